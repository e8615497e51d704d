#!/usr/bin/env bash
# Start-up cost of Tivolan next to the floor of a minimal Qt Quick window, both headless
# (QT_QPA_PLATFORM=offscreen), in the same run on the same machine:
#   - time from process start to the first rendered frame of the window (median of N runs);
#   - resident memory (VmRSS) once idle, a moment after the first frame;
#   - whether Qt WebEngine was loaded (it must not be until a web page is shown).
# Each process gets a fresh home, settings and runtime directory, so Tivolan starts as on a first
# launch (splash, consent card) and finds no stored session.
#
#   bench/startup.sh
#
# Environment: BENCH_APP_BUILD_DIR (default <repo>/build, built here if needed), BENCH_RUNS (default 7),
# BENCH_IDLE_SECONDS (wait after the first frame before reading memory, default 2).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BENCH_APP_BUILD_DIR:-$root/build}"
runs="${BENCH_RUNS:-7}"
idle="${BENCH_IDLE_SECONDS:-2}"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
cmake --build "$build" -j3 --target Tivolan >&2
floor="$build/bench/startup-floor"
mkdir -p "$build/bench"
# shellcheck disable=SC2046
g++ -std=c++20 -O2 -fPIC -o "$floor" "$root/bench/startup_floor.cpp" $(pkg-config --cflags --libs Qt6Quick Qt6Gui Qt6Qml Qt6Core)

work=$(mktemp -d)
pid=""
cleanup() {
  if [[ -n $pid ]]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# measure NAME COMMAND...: prints "<ms to first frame> <rss kB> <webengine loaded: yes/no>"
measure() {
  local name=$1; shift
  local home="$work/$name-$RANDOM"
  # The runtime directory is a tmpfs, as the desktop's own is.
  local run
  run=$(mktemp -d -p /dev/shm tivolan-bench-run.XXXXXX)
  mkdir -p "$home"
  local log="$home/stderr.log"
  local start
  start=$(date +%s%3N)
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    XDG_RUNTIME_DIR="$run" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tivolan.app.startup.info=true" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" "$@" >/dev/null 2>"$log" &
  pid=$!
  local deadline=$((SECONDS + 30))
  until grep -q "first frame at" "$log" 2>/dev/null; do
    if [[ $SECONDS -ge $deadline ]] || ! kill -0 "$pid" 2>/dev/null; then
      echo "bench: $name showed no first frame" >&2; cat "$log" >&2; exit 1
    fi
    sleep 0.01
  done
  local frame
  frame=$(sed -n 's/.*first frame at \([0-9]*\).*/\1/p' "$log" | head -n1)
  sleep "$idle"
  local rss webengine=no
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  grep -q "libQt6WebEngineCore" "/proc/$pid/maps" && webengine=yes
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
  rm -rf "$run"
  echo "$((frame - start)) $rss $webengine"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2] + a[NR/2+1]) / 2)}'; }

declare -A frames rsses engines
for name in floor tivolan; do
  frames[$name]=""; rsses[$name]=""; engines[$name]=no
done
# Taken in turns, so a slow moment of the machine weighs on both.
for ((i = 1; i <= runs; i++)); do
  for name in floor tivolan; do
    if [[ $name == floor ]]; then out=$(measure floor "$floor"); else out=$(measure tivolan "$build/bin/Tivolan"); fi
    read -r ms rss web <<<"$out"
    frames[$name]+="$ms"$'\n'; rsses[$name]+="$rss"$'\n'
    [[ $web == yes ]] && engines[$name]=yes
  done
done

floor_ms=$(printf '%s' "${frames[floor]}" | median)
app_ms=$(printf '%s' "${frames[tivolan]}" | median)
floor_rss=$(printf '%s' "${rsses[floor]}" | median)
app_rss=$(printf '%s' "${rsses[tivolan]}" | median)
ratio=$(awk -v a="$app_ms" -v f="$floor_ms" 'BEGIN {printf "%.2f", a / f}')
verdict=$(awk -v a="$app_ms" -v f="$floor_ms" 'BEGIN {print (a <= 1.5 * f) ? "within 1.5x" : "ABOVE 1.5x"}')

echo "== start-up, headless (offscreen), median of $runs runs taken in turns, $(nproc) CPUs"
printf '%-22s %14s %14s %12s\n' "" "first frame" "RSS idle" "WebEngine"
printf '%-22s %11s ms %11s kB %12s\n' "minimal Qt Quick" "$floor_ms" "$floor_rss" "${engines[floor]}"
printf '%-22s %11s ms %11s kB %12s\n' "Tivolan" "$app_ms" "$app_rss" "${engines[tivolan]}"
echo "first frame: Tivolan / floor = $ratio ($verdict; aim: within 1.5x)"
echo "memory: Tivolan / floor = $(awk -v a="$app_rss" -v f="$floor_rss" 'BEGIN {printf "%.2f", a / f}')"
[[ ${engines[tivolan]} == no ]] || { echo "Qt WebEngine was loaded at start-up"; exit 1; }
