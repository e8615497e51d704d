#!/usr/bin/env bash
# Start-up cost of Tivolan next to the floor of a minimal Qt Quick window, both headless
# (QT_QPA_PLATFORM=offscreen), in the same run on the same machine:
#   - time from process start to the first rendered frame of the window (median of N runs): for
#     Tivolan the splash, drawn above the root view;
#   - time from process start to the first frame that shows the built root view (it loads behind
#     the splash); the floor has one view, so its first frame stands for both;
#   - resident memory (VmRSS) once idle, a moment after the first frame;
#   - which libraries the first screens do not need were loaded anyway (Qt WebEngine must not be
#     until a web page is shown).
# Each process gets a fresh home, settings, cache and runtime directory, so Tivolan starts as on a
# first launch (splash, consent card), finds no stored session and no QML or shader cache.
#
#   bench/startup.sh
#
# Environment: BENCH_APP_BUILD_DIR (default <repo>/build, built here if needed), BENCH_RUNS (default 12),
# BENCH_IDLE_SECONDS (wait after the first frame before reading memory, default 2), BENCH_QPA (the Qt
# platform, default offscreen; bench/feel.sh runs it with xcb on its virtual display), BENCH_FLOOR_ENV
# (VAR=value words set for the floor only: the scene graph Tivolan picks on that display),
# BENCH_COMPARE_APP (a second Tivolan binary, say one built from an earlier commit: it is launched
# in the same turns, the rounds running through the six orders of the three, and the medians of its
# per-round differences from this tree's binary are printed; on a shared machine a change of a few
# milliseconds shows there long before it shows in two separate runs of the script; runs in
# multiples of six keep the orders even).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BENCH_APP_BUILD_DIR:-$root/build}"
runs="${BENCH_RUNS:-12}"
idle="${BENCH_IDLE_SECONDS:-2}"
qpa="${BENCH_QPA:-offscreen}"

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

# measure NAME COMMAND...: prints "<ms to first frame> <ms to root view frame> <rss kB> <late libraries>"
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
    XDG_RUNTIME_DIR="$run" QT_QPA_PLATFORM="$qpa" QT_LOGGING_RULES="tivolan.app.startup.info=true" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" "$@" >/dev/null 2>"$log" &
  pid=$!
  # The floor has no root view behind a splash: its first frame is its root view's.
  local root_line="root view frame at"
  [[ $name == floor ]] && root_line="first frame at"
  local deadline=$((SECONDS + 30))
  until grep -q "first frame at" "$log" 2>/dev/null && grep -q "$root_line" "$log" 2>/dev/null; do
    if [[ $SECONDS -ge $deadline ]] || ! kill -0 "$pid" 2>/dev/null; then
      echo "bench: $name showed no first frame or no root view" >&2; cat "$log" >&2; exit 1
    fi
    sleep 0.01
  done
  local frame root
  frame=$(sed -n 's/.*first frame at \([0-9]*\).*/\1/p' "$log" | head -n1)
  root=$(sed -n "s/.*$root_line \\([0-9]*\\).*/\\1/p" "$log" | head -n1)
  sleep "$idle"
  local rss late="" lib
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  for lib in libQt6WebEngineCore libQt6ShaderTools libzbar libQt6QuickDialogs2 libQt6QuickShapes libQt6QuickTemplates2 libcrypto libQt6Widgets \
    libQt6QuickLayouts libgio-2.0; do
    grep -q "/$lib" "/proc/$pid/maps" && late+="${late:+,}$lib"
  done
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
  rm -rf "$run"
  echo "$((frame - start)) $((root - start)) $rss ${late:-none}"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2] + a[NR/2+1]) / 2)}'; }

compare="${BENCH_COMPARE_APP:-}"
names=(floor tivolan)
[[ -z $compare ]] || names+=(compared)
declare -A frames roots rsses lates
declare -A round_frame round_root
for name in "${names[@]}"; do
  frames[$name]=""; roots[$name]=""; rsses[$name]=""; lates[$name]=none
done
# Taken in turns, so a slow moment of the machine weighs on each. The order changes every round
# and runs through every order of the binaries, so each is launched right after each of the others
# equally often. Turning one order (floor, Tivolan, compared) round by round launched the compared
# binary mostly right after Tivolan and Tivolan mostly right after the floor: the compared binary
# then read 7-12 ms quicker than the very same binary (bench/README.md).
if [[ ${#names[@]} -eq 3 ]]; then
  orders=("0 1 2" "0 2 1" "1 0 2" "1 2 0" "2 0 1" "2 1 0")
else
  orders=("1 0" "0 1")
fi
for ((i = 1; i <= runs; i++)); do
  for j in ${orders[$(((i - 1) % ${#orders[@]}))]}; do
    name=${names[$j]}
    case $name in
      floor) out=$(measure floor env ${BENCH_FLOOR_ENV:-} "$floor") ;;
      tivolan) out=$(measure tivolan "$build/bin/Tivolan") ;;
      compared) out=$(measure tivolan "$compare") ;;
    esac
    read -r ms root rss late <<<"$out"
    frames[$name]+="$ms"$'\n'; roots[$name]+="$root"$'\n'; rsses[$name]+="$rss"$'\n'
    round_frame[$name,$i]=$ms; round_root[$name,$i]=$root
    [[ $late == none ]] || lates[$name]=$late
  done
done

ratio() { awk -v a="$1" -v f="$2" 'BEGIN {printf "%.2f", a / f}'; }
# verdict VALUE FLOOR AIM: whether VALUE is within AIM times the floor.
verdict() { awk -v a="$1" -v f="$2" -v x="$3" 'BEGIN {print (a <= x * f) ? "within " x "x" : "ABOVE " x "x"}'; }

floor_ms=$(printf '%s' "${frames[floor]}" | median)
app_ms=$(printf '%s' "${frames[tivolan]}" | median)
app_root_ms=$(printf '%s' "${roots[tivolan]}" | median)
floor_rss=$(printf '%s' "${rsses[floor]}" | median)
app_rss=$(printf '%s' "${rsses[tivolan]}" | median)

echo "== start-up, $qpa, median of $runs runs taken in turns, $(nproc) CPUs, load $(cut -d' ' -f1 /proc/loadavg)"
printf '%-18s %13s %17s %13s  %s\n' "" "first frame" "root view frame" "RSS idle" "loaded though not needed"
printf '%-18s %10s ms %14s ms %10s kB  %s\n' "minimal Qt Quick" "$floor_ms" "$floor_ms" "$floor_rss" "${lates[floor]}"
printf '%-18s %10s ms %14s ms %10s kB  %s\n' "Tivolan" "$app_ms" "$app_root_ms" "$app_rss" "${lates[tivolan]}"
echo "first frame (splash): Tivolan / floor = $(ratio "$app_ms" "$floor_ms") ($(verdict "$app_ms" "$floor_ms" 1.3))"
echo "root view on screen:  Tivolan / floor = $(ratio "$app_root_ms" "$floor_ms") ($(verdict "$app_root_ms" "$floor_ms" 1.5))"
echo "memory once idle:     Tivolan / floor = $(ratio "$app_rss" "$floor_rss") ($(verdict "$app_rss" "$floor_rss" 1.4))"
if [[ -n $compare ]]; then
  # differences NAME: this tree's value less the compared binary's, one line per round.
  differences() {
    local -n values=$1
    for ((i = 1; i <= runs; i++)); do echo $((values[tivolan,$i] - values[compared,$i])); done
  }
  echo "compared with $compare:"
  printf '%-18s %10s ms %14s ms %10s kB\n' "compared binary" "$(printf '%s' "${frames[compared]}" | median)" \
    "$(printf '%s' "${roots[compared]}" | median)" "$(printf '%s' "${rsses[compared]}" | median)"
  echo "this tree less compared, median of the rounds: first frame $(differences round_frame | median) ms," \
    "root view $(differences round_root | median) ms"
fi
[[ ${lates[tivolan]} != *WebEngine* ]] || { echo "Qt WebEngine was loaded at start-up"; exit 1; }
