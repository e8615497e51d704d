#!/usr/bin/env bash
# A started Tivolan runs its start-up restore, and a second launch with a payment-return URL
# reaches the running one and ends with 0. Links that are not strict URLs (a space, "|", "{", a
# quote, a stray "%") are dropped with a log line: neither launch ends over them.
# usage: run-second-launch-test.sh TIVOLAN_BINARY
set -euo pipefail
APP=${1:?usage: run-second-launch-test.sh TIVOLAN_BINARY}
. "$(dirname "$0")/scratch-session.sh"

"$APP" 'zelvo://pay/result?status=ok|x' >"$WORK/first.log" 2>&1 &
first=$!
deadline=$((SECONDS + 20))
until [ -S "$XDG_RUNTIME_DIR/tivolan.sock" ]; do
  [ "$SECONDS" -lt "$deadline" ] || { echo "the first instance never listened"; cat "$WORK/first.log"; exit 1; }
  kill -0 "$first" 2>/dev/null || { echo "the first instance ended"; cat "$WORK/first.log"; exit 1; }
  sleep 0.05
done

# The root view's appearance reached the start-up coordinator: its restore ran.
wait_for "$WORK/first.log" "=== DIAG startup: restoreSession before ==="

status=0
timeout 20 "$APP" 'zelvo://pay/result?status={a b}"%' "zelvo://pay/result?status=success&order_no=A1" \
  >"$WORK/second.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { echo "the second launch exited with $status"; cat "$WORK/second.log"; exit 1; }
grep -q "ignored an opened link that is not a valid URL" "$WORK/first.log" || { echo "no line for the bad link"; exit 1; }
grep -q "ignored an opened link that is not a valid URL" "$WORK/second.log" || { echo "no line for the bad link"; exit 1; }
wait_for "$WORK/first.log" "opened zelvo://pay/result -> tivolan.payReturn"
kill -0 "$first" || { echo "the first instance is gone"; exit 1; }
# The observers are installed: the payment return is recorded with its order number.
wait_for "$WORK/first.log" '"event":"payment_return","params":{"order_no":"A1","status":"success"}'
# The opened URL's query itself is never logged.
grep -q "order_no=A1" "$WORK/first.log" && { echo "the query reached the log"; exit 1; }
echo "second launch reached the running instance"
