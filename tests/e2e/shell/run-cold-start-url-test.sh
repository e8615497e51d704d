#!/usr/bin/env bash
# A payment-return URL that starts Tivolan reaches its observer once: the event is recorded with its
# order number before and after the root view comes on screen, exactly once.
# usage: run-cold-start-url-test.sh TIVOLAN_BINARY
set -euo pipefail
APP=${1:?usage: run-cold-start-url-test.sh TIVOLAN_BINARY}
. "$(dirname "$0")/scratch-session.sh"

"$APP" "zelvo://pay/result?status=success&order_no=A1" >"$WORK/app.log" 2>&1 &
first=$!
event='"event":"payment_return","params":{"order_no":"A1","status":"success"}'
wait_for "$WORK/app.log" "$event"
# The root view has come on screen and run its start-up since: a late second delivery would show now.
wait_for "$WORK/app.log" "=== DIAG startup: restoreSession done"
count=$(grep -c "$event" "$WORK/app.log")
[ "$count" -eq 1 ] || { echo "the payment return was handled $count times"; cat "$WORK/app.log"; exit 1; }
echo "the launch URL reached its observer once"
