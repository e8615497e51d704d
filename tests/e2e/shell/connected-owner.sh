# Sourced by the launch tests that play a running Tivolan holding the system proxy (after
# scratch-session.sh): a file-backed proxy with the user's own settings, the first instance started
# ($first), and the state a connected instance leaves (the proxy pointed at its core, its journal
# naming it), with copies to compare byte for byte.
export TIVOLAN_PROXY_FILE="$WORK/proxy.json" QT_LOGGING_RULES="tivolan.*.info=true"
STATE="$XDG_DATA_HOME/Tivolan/Tivolan"
JOURNAL="$STATE/proxy-journal.json"
MARKER="$STATE/running.marker"

fail() { echo "$1"; [ -f "$WORK/first.log" ] && { echo "--- first:"; cat "$WORK/first.log"; }; exit 1; }
start_time() { sed 's/.*) //' "/proc/$1/stat" | cut -d' ' -f20; }  # field 22 of /proc/<pid>/stat
# The user's own settings, and the same pointed at the core as a connected app leaves them.
proxy_file() {  # proxy_file SERVER PORT
  printf '{\n  "services": [\n    {\n      "service": "Wi-Fi",\n      "enabled": true,\n      "server": "%s",\n      "port": "%s"\n    }\n  ]\n}\n' "$1" "$2"
}
proxy_file corp 8080 >"$WORK/user.json"
proxy_file localhost 1080 >"$WORK/connected.json"
journal_of() {  # journal_of PID START_TIME
  printf '{"backend": "file:%s", "port": 1080, "services": [{"service": "Wi-Fi", "enabled": true, "server": "corp", "port": "8080"}], "writer": {"pid": %s, "start_time": %s}}\n' \
    "$TIVOLAN_PROXY_FILE" "$1" "$2"
}

# Starts the first instance and waits until it listens and has its crash marker.
start_owner() {
  cp "$WORK/user.json" "$TIVOLAN_PROXY_FILE"
  "$APP" >"$WORK/first.log" 2>&1 &
  first=$!
  local deadline=$((SECONDS + 20))
  until [ -S "$XDG_RUNTIME_DIR/tivolan.sock" ] && [ -f "$MARKER" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the first instance never listened"
    kill -0 "$first" 2>/dev/null || fail "the first instance ended"
    sleep 0.05
  done
}

# The first instance is connected: the proxy points at its core and its journal names it.
play_connected() {
  cp "$WORK/connected.json" "$TIVOLAN_PROXY_FILE"
  journal_of "$first" "$(start_time "$first")" >"$JOURNAL"
  cp "$JOURNAL" "$WORK/journal.before"
  cp "$MARKER" "$WORK/marker.before"
  marker_mtime=$(stat -c %Y.%y "$MARKER")
}

# What a later launch must leave as it found it.
expect_owner_untouched() {
  cmp -s "$TIVOLAN_PROXY_FILE" "$WORK/connected.json" || fail "the second launch changed the proxy"
  cmp -s "$JOURNAL" "$WORK/journal.before" || fail "the second launch changed the journal"
  cmp -s "$MARKER" "$WORK/marker.before" && [ "$(stat -c %Y.%y "$MARKER")" = "$marker_mtime" ] ||
    fail "the second launch touched the crash marker"
  kill -0 "$first" 2>/dev/null || fail "the first instance is gone"
}

# The first instance ends for good without restoring (killed): its journal is a leftover now, and
# the next start puts the user's settings back.
expect_replay_after_kill() {
  kill -KILL "$first"
  wait "$first" 2>/dev/null || true
  first=""
  "$APP" >"$WORK/third.log" 2>&1 &
  first=$!
  wait_for "$WORK/third.log" "proxy journal of an earlier run replayed"
  cmp -s "$TIVOLAN_PROXY_FILE" "$WORK/user.json" || fail "the leftover journal was not replayed"
  [ ! -e "$JOURNAL" ] || fail "the replayed journal is still there"
}
