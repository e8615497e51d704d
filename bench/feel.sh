#!/usr/bin/env bash
# What a person feels of Tivolan, on a virtual display (Xvfb: the window is drawn in software, as on
# a machine without a GPU), each row next to a minimal Qt Quick window measured in the same run:
#   - CPU (share of one core, from /proc over BENCH_WINDOW seconds) and wake-ups a second (context
#     switches of the GUI thread, and of all threads) in each state: the home tab idle with the
#     mascot looping (signed out); the sign-in sheet open and idle; a member's home tab, idle and
#     disconnected; connected with the window shown, minimised and hidden (closed to the background);
#   - the download speed the app shows while a transfer paced by its sender runs through the core,
#     read from the app every BENCH_SPEED_READ seconds, each reading against the pace;
#   - resident memory before the in-app web viewer is opened, while it shows a page, and after it
#     was closed (the app's own process, and with its helper processes);
#   - start-up: bench/startup.sh on the same display (first frames and idle memory against the floor);
#   - the node picker at the node list's cap: bench/node-sheet.sh on the same display (memory with the
#     picker closed and open, CPU while it stays open).
# The app is driven through its --test-control commands against loopback stand-ins only: the test
# node, the fake service, IP-echo services for the egress check (baked into this build, as in the
# demo), a web server, a private keyring in a private D-Bus session, a file as the system proxy.
#
#   bench/feel.sh
#
# Environment: BENCH_APP_BUILD_DIR (default <repo>/build-bench, configured and built here),
# BENCH_WINDOW (seconds a state is measured, default 10), BENCH_SETTLE (seconds a state is left to
# settle first, default 3), BENCH_PACE (bytes a second the paced sender sends, default 3300000),
# BENCH_SPEED_READ (seconds between speed readings, default 0.7), BENCH_EGRESS_PORT (first of three
# fixed echo ports, default 28491), BENCH_JOBS (build jobs, default 4), BENCH_STARTUP (0 skips the
# start-up rows), BENCH_NODE_SHEET (0 skips the node picker rows).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

BUILD=${BENCH_APP_BUILD_DIR:-$root/build-bench}
WINDOW=${BENCH_WINDOW:-10}
SETTLE=${BENCH_SETTLE:-3}
PACE=${BENCH_PACE:-3300000}
READ_EVERY=${BENCH_SPEED_READ:-0.7}
EGRESS=${BENCH_EGRESS_PORT:-28491}
MAINLAND_PORT=$EGRESS FOREIGN_PORT=$((EGRESS + 1)) TRACE_PORT=$((EGRESS + 2))

if [ -z "${FEEL_INSIDE:-}" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DTIVOLAN_EGRESS_MAINLAND_TARGETS=demo-cn|127.0.0.1|/cityjson|$MAINLAND_PORT" \
    "-DTIVOLAN_EGRESS_FOREIGN_TARGETS=demo-foreign|127.0.0.1|/|$FOREIGN_PORT" \
    "-DTIVOLAN_EGRESS_LITERAL_TARGET=demo-trace|127.0.0.1|/cdn-cgi/trace|$TRACE_PORT" >/dev/null
  cmake --build "$BUILD" -j"${BENCH_JOBS:-4}" --target Tivolan vesk-client vesk-test-node >&2
  # A virtual display and a private D-Bus session of its own, then the rest of this script in them.
  exec env FEEL_INSIDE=1 xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$0" "$@"
fi

BIN=$(cd "$BUILD/bin" && pwd)
source tests/fixtures/demo/demo-steps.sh
floor="$BUILD/bench/startup-floor"
mkdir -p "$BUILD/bench"
# shellcheck disable=SC2046
g++ -std=c++20 -O2 -fPIC -o "$floor" bench/startup_floor.cpp $(pkg-config --cflags --libs Qt6Quick Qt6Gui Qt6Qml Qt6Core)

source tests/fixtures/demo/window-stand-ins.sh
prepare_app_home

# Loopback stand-ins: the test node, the fake service, the egress check's echo services, a web page
# for the viewer, and a sender that paces what it sends.
start_window_stand_ins "$BIN" "$MAINLAND_PORT" "$FOREIGN_PORT" "$TRACE_PORT"
mkdir -p "$WORK/www"
python3 - "$WORK/www" "$PACE" <<'PY'
import os, sys
with open(os.path.join(sys.argv[1], "index.html"), "w") as f:
    f.write("<!doctype html><html><body style='background:#222;color:#eee;font-family:sans-serif'>"
            "<h1>In-app viewer</h1>" + "<p>A page of the bench, served on loopback.</p>" * 200 + "</body></html>")
with open(os.path.join(sys.argv[1], "big.bin"), "wb") as f:
    f.truncate(int(sys.argv[2]) * 12)  # twelve seconds of the pace
PY
python3 tests/fixtures/demo/paced_web.py --directory "$WORK/www" >"$WORK/web.log" 2>&1 &
pids+=($!)
wait_for "$WORK/web.log" "web ready"
WEB_PORT=$(sed -n 's/.*port=\([0-9]*\).*/\1/p' "$WORK/web.log")

point_bundle_at_service "$BIN/tivolan-bundle.json"
printf '{"services": [{"service": "Wi-Fi", "enabled": false, "server": "", "port": ""}]}\n' >"$PROXY_FILE"

hz=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# switches PID: "<thread id> <context switches>" for each of its threads.
switches() {
  local task
  for task in /proc/"$1"/task/*; do
    awk -v tid="${task##*/}" '/ctxt_switches/ {s += $2} END {print tid, s + 0}' "$task/status" 2>/dev/null || true
  done
}
now_ms() { date +%s%3N; }
# measure_state PID: "<cpu %> <GUI-thread wake-ups/s> <all threads' wake-ups/s>" over WINDOW seconds.
# Wake-ups are counted per thread: a thread that ends within the window (a pool thread left idle)
# takes its count with it, and a plain sum over the threads would then fall.
measure_state() {
  local pid=$1 t0 c0 s0 t1 c1 s1
  sleep "$SETTLE"
  t0=$(now_ms) c0=$(cpu_ticks "$pid") s0=$(switches "$pid")
  sleep "$WINDOW"
  t1=$(now_ms) c1=$(cpu_ticks "$pid") s1=$(switches "$pid")
  awk -v c=$((c1 - c0)) -v hz="$hz" -v ms=$((t1 - t0)) -v gui="$pid" -v before="$s0" -v after="$s1" '
    BEGIN {
      n = split(before, lines, "\n")
      for (i = 1; i <= n; i++) { split(lines[i], f, " "); at_start[f[1]] = f[2] }
      n = split(after, lines, "\n")
      for (i = 1; i <= n; i++) {
        split(lines[i], f, " ")
        d = f[2] - at_start[f[1]]
        all += d
        if (f[1] == gui) main += d
      }
      printf "%.1f %.1f %.1f", 100 * c / hz / (ms / 1000), main / (ms / 1000), all / (ms / 1000)
    }'
}
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
# Resident memory of a process and every process below it.
tree_rss_kb() {
  local total=0 p
  for p in $(pstree -p -T "$1" | grep -o '([0-9]*)' | tr -d '()'); do
    total=$((total + $(awk '/^VmRSS:/ {print $2}' "/proc/$p/status" 2>/dev/null || echo 0)))
  done
  echo "$total"
}

declare -A row
report() { row[$1]=$2; printf '   %-40s %s\n' "$1" "$2" >&2; }

# The floor: the minimal Qt Quick window, idle.
say "minimal Qt Quick window"
"$floor" >/dev/null 2>"$WORK/floor.log" &
FLOOR=$!
pids+=("$FLOOR")
wait_for "$WORK/floor.log" "first frame at"
report floor "$(measure_state "$FLOOR")"
kill "$FLOOR"

say "Tivolan"
# WebEngine's sandbox refuses to run as root (a CI container): the viewer's page then needs it off.
[ "$(id -u)" != 0 ] || APP_ENV+=(QTWEBENGINE_DISABLE_SANDBOX=1)
source bench/app-control.sh
start_app
send home >/dev/null
report "home idle, mascot looping" "$(measure_state "$APP_PID")"
send sheet signin >/dev/null
report "sign-in sheet open, idle" "$(measure_state "$APP_PID")"
send sheet none >/dev/null

# The web viewer: memory before, while it shows a page, and after it was closed.
sleep "$SETTLE"
mem_before="$(rss_kb "$APP_PID") $(tree_rss_kb "$APP_PID")"
send web open "http://127.0.0.1:$WEB_PORT/" >/dev/null
sleep $((SETTLE + 5))
mem_open="$(rss_kb "$APP_PID") $(tree_rss_kb "$APP_PID")"
send web close >/dev/null
sleep $((SETTLE + 5))
mem_after="$(rss_kb "$APP_PID") $(tree_rss_kb "$APP_PID")"
report "web viewer memory (app, with helpers kB)" "before $mem_before / open $mem_open / closed $mem_after"

send sign-in user@example.com correct horse >/dev/null
until_state 'signedIn=1 enteringHome=0 membership=1' 30
send sheet none >/dev/null
report "member's home, idle, disconnected" "$(measure_state "$APP_PID")"
send connect >/dev/null
until_state 'connected=1' 40
report "connected, window shown" "$(measure_state "$APP_PID")"
# Xvfb has no window manager, and without one a window asked to minimise stays on screen. For this
# state a small one (twm) manages the window: minimised, the window is iconified (unmapped), as on
# a desktop. Without twm the row is measured on a window that is still shown, and says so.
minimised_row="connected, window minimised"
if command -v twm >/dev/null && command -v xprop >/dev/null && command -v xwininfo >/dev/null; then
  window_id=$(xwininfo -root -tree | awk '/\("Tivolan" "Tivolan"\)/ {print $1; exit}')
  printf 'RandomPlacement\nNoTitle\nIconifyByUnmapping\n' >"$WORK/twmrc"
  # twm's fonts are the X server's own, which it finds only under the C locale.
  LC_ALL=C LANG=C twm -f "$WORK/twmrc" 2>"$WORK/twm.log" &
  WM=$!
  pids+=("$WM")
  # wm_state STATE SECONDS: waits until the window manager has put the window in STATE.
  wm_state() {
    local deadline=$((SECONDS + $2))
    until xprop -id "$window_id" WM_STATE 2>/dev/null | grep -q "window state: $1"; do
      [ "$SECONDS" -lt "$deadline" ] || die "the window never reached WM_STATE $1"
      sleep 0.1
    done
  }
  wm_state Normal 10
  send window minimise >/dev/null
  wm_state Iconic 10
  report "$minimised_row" "$(measure_state "$APP_PID")"
  send window show >/dev/null
  wm_state Normal 10
  kill "$WM"; wait "$WM" 2>/dev/null || true
else
  minimised_row="connected, window minimised (no twm: still shown)"
  send window minimise >/dev/null
  report "$minimised_row" "$(measure_state "$APP_PID")"
fi
send window show >/dev/null
send window hide >/dev/null
report "connected, window hidden" "$(measure_state "$APP_PID")"
send window show >/dev/null
until_state 'signInSheet=0' 20

# Speed: a transfer paced by its sender through the core, the app's readings against the pace; then
# the same pace kept by the receiving curl (--limit-rate), as the issue measured it.
SOCKS_PORT=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["services"][0]["port"])' "$PROXY_FILE")
# speed_readings CURL-ARGS...: the download speeds the app shows while curl runs, one a line.
speed_readings() {
  curl -sS -x "socks5h://127.0.0.1:$SOCKS_PORT" -o /dev/null "$@" &
  local curl_pid=$! reading
  sleep 2.5  # two counter samples before the first reading that counts
  for _ in $(seq 1 12); do
    kill -0 "$curl_pid" 2>/dev/null || break
    reading=$(send state)
    reading=$(sed -n 's/.*download=\([0-9]*\)KB\/s.*/\1/p' <<<"$reading")
    echo "$reading"
    sleep "$READ_EVERY"
  done
  wait "$curl_pid" || die "the transfer through the core failed"
}
verdict() {
  awk -v pace="$PACE" '
    { kb = pace / 1024; off = ($1 - kb) / kb; if (off < 0) off = -off; if (off <= 0.25) within++; if ($1 == 0) zeros++; n++
      list = list (n > 1 ? ", " : "") $1 }
    END { printf "%s KB/s (pace %.0f): %d of %d within 25%%, %d zero", list, pace / 1024, within, n, zeros + 0 }'
}
readings=$(speed_readings "http://127.0.0.1:$WEB_PORT/paced/$PACE/12")
speed_sender=$(verdict <<<"$readings")
report "speed, paced by the sender" "$speed_sender"
readings=$(speed_readings --limit-rate "$PACE" "http://127.0.0.1:$WEB_PORT/big.bin")
speed_receiver=$(verdict <<<"$readings")
report "speed, paced by curl --limit-rate" "$speed_receiver"
send disconnect >/dev/null
# The app stays up when its input ends, as it would in the background: ended as a session ends it.
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true

f=(${row[floor]})
echo "== feel, Xvfb, $(nproc) CPUs, load $(cut -d' ' -f1 /proc/loadavg), window ${WINDOW} s after ${SETTLE} s"
printf '%-36s %8s %18s %18s\n' "state" "CPU %" "GUI wake-ups/s" "all wake-ups/s"
for name in floor "home idle, mascot looping" "sign-in sheet open, idle" "member's home, idle, disconnected" \
            "connected, window shown" "$minimised_row" "connected, window hidden"; do
  read -r cpu main all <<<"${row[$name]}"
  printf '%-36s %8s %18s %18s\n' "$name" "$cpu" "$main" "$all"
done
echo "web viewer, resident kB (app, app with its helpers): before $mem_before, open $mem_open, closed $mem_after"
read -r before_app _ <<<"$mem_before"
read -r after_app _ <<<"$mem_after"
echo "  closed - before: $(((after_app - before_app) / 1024)) MB (aim: within 15 MB)"
echo "download speed shown every ${READ_EVERY} s (aim: all within 25 %, none 0)"
echo "  paced by the sender:            $speed_sender"
echo "  paced by curl --limit-rate:     $speed_receiver"

if [ "${BENCH_STARTUP:-1}" != 0 ]; then
  # Xvfb has no direct rendering, so Tivolan draws with the software scene graph there; the floor
  # would take OpenGL on llvmpipe and spend its first second compiling shaders.
  BENCH_APP_BUILD_DIR="$BUILD" BENCH_QPA=xcb BENCH_FLOOR_ENV=QT_QUICK_BACKEND=software bench/startup.sh
fi

if [ "${BENCH_NODE_SHEET:-1}" != 0 ]; then
  BENCH_APP_BUILD_DIR="$BUILD" BENCH_NO_BUILD=1 bench/node-sheet.sh
fi
