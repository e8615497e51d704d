#!/usr/bin/env bash
# The node picker at the node list's cap (2,000 nodes): the app's resident memory and CPU with the
# picker closed (the peer) and open and idle, on a virtual display (Xvfb, software scene graph).
# Layouts, each in a launch of its own (fresh home, keyring and sign-in) against one fake service
# whose node list is scripted:
#   - 20 groups of 100: picker closed; open, the groups folded; open, every group opened;
#   - 2,000 groups of one: picker closed; open.
# Every node is on one loopback port where a listener accepts, so every node gets a latency and
# every number in the picker wobbles on each tick, as in a measured list.
# Memory is VmRSS from /proc/<pid>/status once it holds still (two readings a second apart within
# 1 MB, after at least BENCH_SETTLE seconds); CPU is utime + stime from /proc/<pid>/stat over
# BENCH_WINDOW seconds, as a share of one core.
#
#   bench/node-sheet.sh       (bench/feel.sh runs it last, on its own display)
#
# Environment: BENCH_APP_BUILD_DIR (default <repo>/build-bench; the Tivolan target is built there
# unless BENCH_NO_BUILD=1), BENCH_WINDOW (seconds of each CPU reading, default 10), BENCH_SETTLE
# (seconds a state is left first, default 3), BENCH_JOBS (build jobs, default 4), BENCH_SHEET_PICTURES
# (a folder: a picture of the display is taken there in each open state, for a look by eye).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

BUILD=${BENCH_APP_BUILD_DIR:-$root/build-bench}
WINDOW=${BENCH_WINDOW:-10}
SETTLE=${BENCH_SETTLE:-3}
NODES=2000

if [ -z "${SHEET_STAGE:-}" ]; then
  if [ "${BENCH_NO_BUILD:-0}" != 1 ]; then
    [ -f "$BUILD/CMakeCache.txt" ] || cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$BUILD" -j"${BENCH_JOBS:-4}" --target Tivolan >&2
  fi
  # On the caller's display when it has one (feel.sh), else on a virtual display of our own.
  if [ -n "${DISPLAY:-}" ] && [ -n "${FEEL_INSIDE:-}" ]; then exec env SHEET_STAGE=display "$0" "$@"; fi
  exec env SHEET_STAGE=display xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

BIN=$(cd "$BUILD/bin" && pwd)
source tests/fixtures/demo/demo-steps.sh

hz=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
now_ms() { date +%s%3N; }
# cpu_share PID: the share of one core PID took over WINDOW seconds, in percent.
cpu_share() {
  local t0 c0 t1 c1
  t0=$(now_ms) c0=$(cpu_ticks "$1")
  sleep "$WINDOW"
  t1=$(now_ms) c1=$(cpu_ticks "$1")
  awk -v c=$((c1 - c0)) -v hz="$hz" -v ms=$((t1 - t0)) 'BEGIN { printf "%.1f", 100 * c / hz / (ms / 1000) }'
}
# steady_rss PID: VmRSS in kB once it holds still, 90 s at most.
steady_rss() {
  local deadline=$((SECONDS + 90)) last now
  sleep "$SETTLE"
  last=$(rss_kb "$1")
  while :; do
    sleep 1
    now=$(rss_kb "$1")
    [ $((now > last ? now - last : last - now)) -lt 1024 ] && break
    [ "$SECONDS" -lt "$deadline" ] || die "memory never held still ($last, then $now kB)"
    last=$now
  done
  echo "$now"
}

if [ "$SHEET_STAGE" = launch ]; then
  # One launch, inside a D-Bus session of its own: "$SERVICE" serves the list already; prints
  # "<rss closed> <cpu closed> <rss open> <cpu open> [<rss opened groups> <cpu opened groups>]".
  source tests/fixtures/demo/window-stand-ins.sh
  prepare_app_home
  source bench/app-control.sh
  start_app
  send home >/dev/null
  send sign-in user@example.com correct horse >/dev/null
  until_state "signedIn=1 enteringHome=0 membership=1 .* nodes=$NODES " 60
  send sheet none >/dev/null
  out="$(steady_rss "$APP_PID") $(cpu_share "$APP_PID")"
  send sheet nodes >/dev/null
  until_state "nodeSheet=1" 10
  # picture NAME: the display as it is now, when pictures are asked for.
  picture() { [ -z "${BENCH_SHEET_PICTURES:-}" ] || import -window root "$BENCH_SHEET_PICTURES/$SHEET_LAYOUT-$1.png"; }
  out+=" $(steady_rss "$APP_PID") $(cpu_share "$APP_PID")"
  picture open
  if [ "${SHEET_EXPAND:-0}" = 1 ]; then
    send nodes expand >/dev/null
    out+=" $(steady_rss "$APP_PID") $(cpu_share "$APP_PID")"
    picture opened-groups
  fi
  echo "$out"
  kill "$APP_PID"
  wait "$APP_PID" 2>/dev/null || true
  exit 0
fi

# The fake service and the listener every node's latency probe reaches.
SECRET="test-only-bench-$(openssl rand -hex 8)"
python3 tests/fixtures/fake_service/fake_service.py --port 0 --secret "$SECRET" >"$WORK/service.log" 2>&1 &
pids+=($!)
wait_for "$WORK/service.log" "listening on"
SERVICE=$(sed -n 's/.*listening on \(http:[^ ]*\).*/\1/p' "$WORK/service.log" | head -n1)
python3 -c '
import socket, sys
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind(("127.0.0.1", 0)); s.listen(64)
print("probe listener port=%d" % s.getsockname()[1], flush=True)
while True:
    c, _ = s.accept(); c.close()
' >"$WORK/probe.log" 2>&1 &
pids+=($!)
wait_for "$WORK/probe.log" "probe listener"
PROBE_PORT=$(sed -n 's/.*port=\([0-9]*\).*/\1/p' "$WORK/probe.log")
source tests/fixtures/demo/window-stand-ins.sh
point_bundle_at_service "$BIN/tivolan-bundle.json"

# layout GROUP_SIZE EXPAND: one launch with the node list in groups of GROUP_SIZE.
layout() {
  curl -sS -X POST "$SERVICE/__test/reset" >/dev/null
  curl -sS -X POST "$SERVICE/__test/script" --data-binary @- >/dev/null <<JSON
{"path": "/endpoints", "method": "GET", "status": 200, "times": 1000,
 "hostile": {"endpoints": $NODES, "group_size": $1, "port": $PROBE_PORT}}
JSON
  SHEET_STAGE=launch SHEET_LAYOUT="groups-of-$1" SHEET_EXPAND=$2 BIN="$BIN" SERVICE="$SERVICE" \
    dbus-run-session -- "$0"
}
say "20 groups of 100"
read -r g_closed g_closed_cpu g_open g_open_cpu g_expanded g_expanded_cpu <<<"$(layout 100 1)"
say "2,000 groups of one"
read -r o_closed o_closed_cpu o_open o_open_cpu <<<"$(layout 1 0)"

mb() { awk -v kb="$1" 'BEGIN { printf "%.0f", kb / 1024 }'; }
delta() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.0f", (a - b) / 1024 }'; }
echo "== node picker at $NODES nodes, Xvfb, $(nproc) CPUs, load $(cut -d' ' -f1 /proc/loadavg), CPU over ${WINDOW} s"
printf '%-44s %12s %16s %8s\n' "state" "resident MB" "open - closed" "CPU %"
row() { printf '%-44s %12s %16s %8s\n' "$1" "$(mb "$2")" "${3:-}" "$4"; }
row "20 groups of 100, picker closed" "$g_closed" "" "$g_closed_cpu"
row "20 groups of 100, picker open" "$g_open" "$(delta "$g_open" "$g_closed") MB" "$g_open_cpu"
row "20 groups of 100, open, every group opened" "$g_expanded" "$(delta "$g_expanded" "$g_closed") MB" "$g_expanded_cpu"
row "2,000 groups of one, picker closed" "$o_closed" "" "$o_closed_cpu"
row "2,000 groups of one, picker open" "$o_open" "$(delta "$o_open" "$o_closed") MB" "$o_open_cpu"
echo "aim: open - closed within +80 MB, CPU open under 5 %"
