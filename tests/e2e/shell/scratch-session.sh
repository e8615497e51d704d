# Sourced by the launch tests that run the app as a process: a private home, data and runtime directory under one
# scratch folder (removed at exit, with the first instance, $first, ended), and a bounded wait.
# usage: . scratch-session.sh   (after `set -euo pipefail`)
WORK=$(mktemp -d)
first=""
cleanup() {
  if [ -n "$first" ]; then
    kill "$first" 2>/dev/null || true
    wait "$first" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" XDG_CACHE_HOME="$WORK/cache"
export XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tivolan.app.*.info=true"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS

wait_for() {  # wait_for FILE PATTERN (20 s at most)
  local deadline=$((SECONDS + 20))
  until grep -q "$2" "$1" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "timed out waiting for '$2' in $1"; cat "$1"; exit 1; }
    sleep 0.05
  done
}
