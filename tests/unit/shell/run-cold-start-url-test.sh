#!/usr/bin/env bash
# A payment-return URL that starts Tivolan reaches its observer once: the event is recorded with its
# order number before and after the root view comes on screen, exactly once.
# usage: run-cold-start-url-test.sh TIVOLAN_BINARY
set -euo pipefail
APP=${1:?usage: run-cold-start-url-test.sh TIVOLAN_BINARY}
WORK=$(mktemp -d)
app=""
cleanup() {
  if [ -n "$app" ]; then
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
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
    kill -0 "$app" 2>/dev/null || { echo "the app ended"; cat "$1"; exit 1; }
    sleep 0.05
  done
}

"$APP" "zelvo://pay/result?status=success&order_no=A1" >"$WORK/app.log" 2>&1 &
app=$!
event='"event":"payment_return","params":{"order_no":"A1","status":"success"}'
wait_for "$WORK/app.log" "$event"
# The root view has come on screen and run its start-up since: a late second delivery would show now.
wait_for "$WORK/app.log" "=== DIAG startup: restoreSession done"
count=$(grep -c "$event" "$WORK/app.log")
[ "$count" -eq 1 ] || { echo "the payment return was handled $count times"; cat "$WORK/app.log"; exit 1; }
echo "the launch URL reached its observer once"
