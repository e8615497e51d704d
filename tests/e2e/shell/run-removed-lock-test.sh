#!/usr/bin/env bash
# A running Tivolan that holds the system proxy loses its lock file (a desktop cleaning its runtime
# folder): it takes the lock again on a new file, so the next launch still finds it, hands its URL
# over and ends, leaving the proxy, the journal and the crash marker byte for byte as they were.
# The journal still puts the user's settings back once the owner is killed.
# usage: run-removed-lock-test.sh TIVOLAN_BINARY
set -euo pipefail
APP=${1:?usage: run-removed-lock-test.sh TIVOLAN_BINARY}
. "$(dirname "$0")/scratch-session.sh"
. "$(dirname "$0")/connected-owner.sh"

start_owner
play_connected

rm "$XDG_RUNTIME_DIR/tivolan.lock"
wait_for "$WORK/first.log" "took the lock again"
[ -f "$XDG_RUNTIME_DIR/tivolan.lock" ] || fail "no new lock file"

status=0
timeout 20 "$APP" "zelvo://pay/result?status=success&order_no=A1" >"$WORK/second.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$WORK/second.log"; fail "the second launch exited with $status"; }
wait_for "$WORK/first.log" "opened zelvo://pay/result -> tivolan.payReturn"
grep -q "restoreSession" "$WORK/second.log" && fail "the second launch ran as an app"
expect_owner_untouched

# The lock file replaced by another file under the running owner: the same.
taken=$(grep -c "took the lock again" "$WORK/first.log")
mv "$XDG_RUNTIME_DIR/tivolan.lock" "$WORK/old.lock"
: >"$XDG_RUNTIME_DIR/tivolan.lock"
deadline=$((SECONDS + 20))
until [ "$(grep -c "took the lock again" "$WORK/first.log")" -gt "$taken" ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the replaced lock file was not taken again"
  sleep 0.05
done
status=0
timeout 20 "$APP" >"$WORK/third-launch.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$WORK/third-launch.log"; fail "the launch after the replaced lock exited with $status"; }
expect_owner_untouched

expect_replay_after_kill
echo "a running instance whose lock file was removed stays the only one and keeps the proxy"
