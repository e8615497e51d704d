#!/usr/bin/env bash
# A running Tivolan that holds the system proxy (its journal names it as the writer) but whose
# instance socket was removed: a second launch cannot hand over and must end with a non-zero status
# and one line, without touching the proxy, the journal or the crash marker; the first one runs on
# as the only instance. A journal whose writer is gone is still replayed by the next start.
# usage: run-unreachable-owner-test.sh TIVOLAN_BINARY
set -euo pipefail
APP=${1:?usage: run-unreachable-owner-test.sh TIVOLAN_BINARY}
. "$(dirname "$0")/scratch-session.sh"
. "$(dirname "$0")/connected-owner.sh"

start_owner
play_connected

# Its socket file goes (a cleaner, a user): nothing can reach it any more.
rm "$XDG_RUNTIME_DIR/tivolan.sock"

status=0
QT_LOGGING_RULES="" timeout 20 "$APP" "zelvo://pay/result?status=success&order_no=A1" >"$WORK/second.out" 2>"$WORK/second.err" || status=$?
[ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "the second launch exited with $status"
[ "$(wc -l <"$WORK/second.err")" -eq 1 ] || { cat "$WORK/second.err"; fail "the second launch should say one line"; }
grep -q "already running (pid $first)" "$WORK/second.err" || { cat "$WORK/second.err"; fail "the line should name the running one"; }
expect_owner_untouched

expect_replay_after_kill
echo "an unreachable running instance keeps the proxy; the second launch ended with $status"
