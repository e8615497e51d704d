#!/usr/bin/env bash
# A started Tivolan runs its start-up restore, and a second launch with a payment-return URL
# reaches the running one and ends with 0.
# usage: run-second-launch-test.sh TIVOLAN_BINARY
set -euo pipefail
APP=${1:?usage: run-second-launch-test.sh TIVOLAN_BINARY}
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

"$APP" >"$WORK/first.log" 2>&1 &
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
timeout 20 "$APP" "zelvo://pay/result?status=success&order_no=A1" >"$WORK/second.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { echo "the second launch exited with $status"; cat "$WORK/second.log"; exit 1; }
wait_for "$WORK/first.log" "opened zelvo://pay/result -> tivolan.payReturn"
kill -0 "$first" || { echo "the first instance is gone"; exit 1; }
# The observers are installed: the payment return is recorded with its order number.
wait_for "$WORK/first.log" '"event":"payment_return","params":{"order_no":"A1","status":"success"}'
# The opened URL's query itself is never logged.
grep -q "order_no=A1" "$WORK/first.log" && { echo "the query reached the log"; exit 1; }
echo "second launch reached the running instance"
