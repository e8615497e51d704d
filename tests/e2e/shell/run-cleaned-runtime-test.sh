#!/usr/bin/env bash
# A cleaner empties the runtime folder under a running Tivolan that holds the system proxy: its lock
# file and its socket both go. The running one takes its lock again and makes its socket again, so
# later launches, payment returns included, reach it and end, leaving the proxy, the journal and the
# crash marker as they were. Launches that come right after the lock file alone was removed, before
# the running one has taken it back, hand over too: one app, never two. Once the owner is killed,
# the next start still replays its journal.
# usage: run-cleaned-runtime-test.sh TIVOLAN_BINARY
set -euo pipefail
APP=${1:?usage: run-cleaned-runtime-test.sh TIVOLAN_BINARY}
. "$(dirname "$0")/scratch-session.sh"
. "$(dirname "$0")/connected-owner.sh"

# A launch with a payment return that must hand it to the running one and end: launch_only ORDER
launch_only() {
  local status=0
  timeout 20 "$APP" "zelvo://pay/result?status=success&order_no=$1" >"$WORK/$1.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { cat "$WORK/$1.log"; fail "$1: the launch exited with $status"; }
  if grep -q "restoreSession" "$WORK/$1.log"; then fail "$1: the launch ran as a second app"; fi
}
# The same, and the running one got the URL: later_launch ORDER
later_launch() {
  launch_only "$1"
  wait_for "$WORK/first.log" "\"order_no\":\"$1\""
  expect_owner_untouched
}

start_owner
play_connected

rm "$XDG_RUNTIME_DIR/tivolan.lock" "$XDG_RUNTIME_DIR/tivolan.sock"
wait_for "$WORK/first.log" "listening anew"
[ -S "$XDG_RUNTIME_DIR/tivolan.sock" ] || fail "the socket was not made again"
[ -f "$XDG_RUNTIME_DIR/tivolan.lock" ] || fail "the lock was not taken again"
later_launch cleaned

# The lock file alone goes, and a launch comes at once: it may take the new lock before the running
# one does, and must then hand over to it all the same.
for n in 1 2 3 4 5; do
  rm "$XDG_RUNTIME_DIR/tivolan.lock"
  later_launch "at-once-$n"
done

# The running one cannot take the lock back first while it is stopped (SIGSTOP): the launch takes
# the new lock file, finds the running one answering on its socket and hands over all the same. The
# running one gets the URL once it runs again, and takes its lock back.
kill -STOP "$first"
rm "$XDG_RUNTIME_DIR/tivolan.lock"
launch_only stopped-owner
grep -q "a running instance answers on" "$WORK/stopped-owner.log" || { cat "$WORK/stopped-owner.log"; fail "the launch did not take the lock first"; }
kill -CONT "$first"
wait_for "$WORK/first.log" '"order_no":"stopped-owner"'
expect_owner_untouched
launch_only after-the-stop
wait_for "$WORK/first.log" '"order_no":"after-the-stop"'
expect_owner_untouched

expect_replay_after_kill
echo "a running instance whose runtime folder was cleaned stays the one app and is reached"
