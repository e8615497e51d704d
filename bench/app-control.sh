# Sourced by the bench scripts that drive the Tivolan window through its --test-control commands
# (see Tivolan/App/TestControl.h), after tests/fixtures/demo/demo-steps.sh (`die`, WORK, pids).
# `start_app` starts "$BIN/Tivolan" as the coprocess APP with the environment APP_ENV, its errors in
# WORK/app.log, and returns once its root view is built; APP_PID is its pid.
# `send COMMAND...` prints the app's answer line; anything else on its standard output is skipped.
# Bash hands the app's pipes only to this shell and its command substitutions: never call it inside
# a pipeline. `until_state REGEX SECONDS` asks for the state until it matches.
start_app() {
  coproc APP { exec env "${APP_ENV[@]}" "$BIN/Tivolan" --test-control 2>"$WORK/app.log"; }
  APP_PID=$APP_PID
  pids+=("$APP_PID")
  local deadline=$((SECONDS + 30))
  until [[ $(send state) == *signInSheet=* ]]; do
    [ "$SECONDS" -lt "$deadline" ] || die "the root view was not built"
    sleep 0.2
  done
}
send() {
  local reply
  kill -0 "$APP_PID" 2>/dev/null || die "the app ended before '$1'"
  echo "$*" >&"${APP[1]}"
  while read -r -t 20 reply <&"${APP[0]}"; do
    case $reply in ok*) echo "$reply"; return 0 ;; error*) die "'$1': $reply" ;; esac
  done
  die "no answer to '$1'"
}
until_state() {
  local deadline=$((SECONDS + $2)) state
  while :; do
    state=$(send state)
    [[ $state =~ $1 ]] && return 0
    [ "$SECONDS" -lt "$deadline" ] || die "state never matched '$1': $state"
    sleep 0.2
  done
}
