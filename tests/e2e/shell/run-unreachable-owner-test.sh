#!/usr/bin/env bash
# A running Tivolan that holds the system proxy (its journal names it as the writer) but whose
# instance socket was removed: a second launch cannot hand over and must end with a non-zero status
# and one line, without touching the proxy, the journal or the crash marker; the first one runs on
# as the only instance. A journal whose writer is gone is still replayed by the next start.
# usage: run-unreachable-owner-test.sh TIVOLAN_BINARY
set -euo pipefail
APP=${1:?usage: run-unreachable-owner-test.sh TIVOLAN_BINARY}
. "$(dirname "$0")/scratch-session.sh"
export TIVOLAN_PROXY_FILE="$WORK/proxy.json" QT_LOGGING_RULES="tivolan.*.info=true"
STATE="$XDG_DATA_HOME/Tivolan/Tivolan"
JOURNAL="$STATE/proxy-journal.json"
MARKER="$STATE/running.marker"

fail() { echo "$1"; [ -f "$WORK/first.log" ] && { echo "--- first:"; cat "$WORK/first.log"; }; exit 1; }
start_time() { sed 's/.*) //' "/proc/$1/stat" | cut -d' ' -f20; }  # field 22 of /proc/<pid>/stat
# The user's own settings, and the same pointed at the core as a connected app leaves them.
cat >"$WORK/user.json" <<'JSON'
{
  "services": [
    {
      "service": "Wi-Fi",
      "enabled": true,
      "server": "corp",
      "port": "8080"
    }
  ]
}
JSON
cat >"$WORK/connected.json" <<'JSON'
{
  "services": [
    {
      "service": "Wi-Fi",
      "enabled": true,
      "server": "localhost",
      "port": "1080"
    }
  ]
}
JSON
journal_of() {  # journal_of PID START_TIME
  printf '{"backend": "file:%s", "port": 1080, "services": [{"service": "Wi-Fi", "enabled": true, "server": "corp", "port": "8080"}], "writer": {"pid": %s, "start_time": %s}}\n' \
    "$TIVOLAN_PROXY_FILE" "$1" "$2"
}

cp "$WORK/user.json" "$TIVOLAN_PROXY_FILE"
"$APP" >"$WORK/first.log" 2>&1 &
first=$!
deadline=$((SECONDS + 20))
until [ -S "$XDG_RUNTIME_DIR/tivolan.sock" ] && [ -f "$MARKER" ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the first instance never listened"
  kill -0 "$first" 2>/dev/null || fail "the first instance ended"
  sleep 0.05
done

# The first instance is connected: the proxy points at its core and its journal names it.
cp "$WORK/connected.json" "$TIVOLAN_PROXY_FILE"
journal_of "$first" "$(start_time "$first")" >"$JOURNAL"
cp "$JOURNAL" "$WORK/journal.before"
cp "$MARKER" "$WORK/marker.before"
marker_mtime=$(stat -c %Y.%y "$MARKER")

# Its socket file goes (a cleaner, a user): nothing can reach it any more.
rm "$XDG_RUNTIME_DIR/tivolan.sock"

status=0
QT_LOGGING_RULES="" timeout 20 "$APP" "zelvo://pay/result?status=success&order_no=A1" >"$WORK/second.out" 2>"$WORK/second.err" || status=$?
[ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "the second launch exited with $status"
[ "$(wc -l <"$WORK/second.err")" -eq 1 ] || { cat "$WORK/second.err"; fail "the second launch should say one line"; }
grep -q "already running (pid $first)" "$WORK/second.err" || { cat "$WORK/second.err"; fail "the line should name the running one"; }
cmp -s "$TIVOLAN_PROXY_FILE" "$WORK/connected.json" || fail "the second launch changed the proxy"
cmp -s "$JOURNAL" "$WORK/journal.before" || fail "the second launch changed the journal"
cmp -s "$MARKER" "$WORK/marker.before" && [ "$(stat -c %Y.%y "$MARKER")" = "$marker_mtime" ] ||
  fail "the second launch touched the crash marker"
kill -0 "$first" 2>/dev/null || fail "the first instance is gone"

# The first instance ends for good without restoring (killed): its journal is a leftover now, and
# the next start puts the user's settings back.
kill -KILL "$first"
wait "$first" 2>/dev/null || true
first=""
"$APP" >"$WORK/third.log" 2>&1 &
first=$!
wait_for "$WORK/third.log" "proxy journal of an earlier run replayed"
cmp -s "$TIVOLAN_PROXY_FILE" "$WORK/user.json" || fail "the leftover journal was not replayed"
[ ! -e "$JOURNAL" ] || fail "the replayed journal is still there"
echo "an unreachable running instance keeps the proxy; the second launch ended with $status"
