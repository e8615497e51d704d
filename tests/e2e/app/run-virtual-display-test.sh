#!/usr/bin/env bash
# The real window on a display without direct rendering (Xvfb), as a person without a GPU driver
# has it: the window draws in software and OpenGL stays out of the process, and a web page still
# shows in the in-app viewer (Qt WebEngine then composites in software too). Exit 77 (skipped)
# where Xvfb is missing.
#
#   run-virtual-display-test.sh <Tivolan binary>
set -euo pipefail
app=$1

if [[ -z ${TIVOLAN_VD_INSIDE:-} ]]; then
  for tool in xvfb-run Xvfb convert import python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  export TIVOLAN_VD_INSIDE=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

fail() { echo "FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# A page of one colour, served on loopback.
mkdir -p "$scratch/www" "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"
echo '<html><body style="margin:0;background:#d00000"></body></html>' >"$scratch/www/index.html"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$scratch/www" >"$scratch/web.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q "port" "$scratch/web.log" && break; sleep 0.1; done
port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$scratch/web.log" | head -n1)
[[ -n $port ]] || fail "the page server did not start"

env_vars=(HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" XDG_DATA_HOME="$scratch/home/data"
  XDG_CACHE_HOME="$scratch/home/cache" XDG_RUNTIME_DIR="$scratch/run"
  DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" QT_QPA_PLATFORM=xcb)
# WebEngine's sandbox refuses to run as root (a CI container).
[[ $(id -u) != 0 ]] || env_vars+=(QTWEBENGINE_DISABLE_SANDBOX=1)
coproc APP { exec env "${env_vars[@]}" "$app" --test-control 2>"$scratch/app.log"; }
app_pid=$APP_PID
pids+=("$app_pid")

send() {
  local reply
  kill -0 "$app_pid" 2>/dev/null || { cat "$scratch/app.log" >&2; fail "the app ended before '$*'"; }
  echo "$*" >&"${APP[1]}"
  while read -r -t 20 reply <&"${APP[0]}"; do
    case $reply in ok*) echo "$reply"; return 0 ;; error*) fail "'$*': $reply" ;; esac
  done
  fail "no answer to '$*'"
}
# The colour of one screen pixel as "r g b".
pixel() { import -window root -crop 1x1+"$1"+"$2" -depth 8 txt:- | sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'; }

deadline=$((SECONDS + 30))
until [[ $(send state) == *signInSheet=* ]]; do
  [[ $SECONDS -lt $deadline ]] || fail "the root view was not built"
  sleep 0.2
done
if grep -E "libLLVM|swrast_dri|libGLX_mesa" "/proc/$app_pid/maps" >/dev/null; then
  fail "OpenGL's software driver was loaded: $(grep -oE '[^ /]*(LLVM|swrast|mesa)[^ ]*' "/proc/$app_pid/maps" | sort -u | tr '\n' ' ')"
fi
# A first launch encrypts no request body: the cipher's library loads when one is. The tray's menu
# is drawn by the desktop: the widget library has no reason to be in the process at all.
for lib in libcrypto.so libQt6Widgets.so; do
  if grep -q "/$lib" "/proc/$app_pid/maps"; then fail "$lib was loaded for the first screens"; fi
done

# The app's resident memory, less the pages of WebEngine's files that another process maps too (a
# test beside this one with a page open): only the last process that maps a page can give it back.
rss_kb() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / {web = ($6 ~ /WebEngine|qtwebengine_/)}
       /^Rss:/ {kb += $2}
       web && /^Shared_(Clean|Dirty):/ {kb -= $2}
       END {print kb}' "/proc/$1/smaps"
}
rss_before=$(rss_kb "$app_pid")
send web open "http://127.0.0.1:$port/" >/dev/null
deadline=$((SECONDS + 40))
# The viewer spans the window below its bar; the window sits at the screen's corner (no window manager).
until read -r r g b <<<"$(pixel 200 500)" && ((r > 180 && g < 40 && b < 40)); do
  [[ $SECONDS -lt $deadline ]] || { cat "$scratch/app.log" >&2; fail "the page never showed (pixel: $(pixel 200 500))"; }
  sleep 0.5
done
[[ -n $(pgrep -P "$app_pid" || true) ]] || fail "no web helper process was started"

rss_open=$(rss_kb "$app_pid")

send web close >/dev/null
[[ $(send state) == *webViewer=0* ]] || fail "the viewer did not close"
# Once the last page is gone WebEngine's memory goes back to the system. Without the sandbox (root)
# its helper processes end with the page too; with it, Chromium's zygote helpers stay for the app's
# life and are not counted here.
margin_kb=$((30 * 1024))
deadline=$((SECONDS + 60))
helpers_left() { [[ $(id -u) == 0 ]] && pgrep -P "$app_pid"; return 0; }
until [[ -z $(helpers_left) ]] && (($(rss_kb "$app_pid") <= rss_before + margin_kb)); do
  kill -0 "$app_pid" 2>/dev/null || fail "the app ended after the viewer closed"
  [[ $SECONDS -lt $deadline ]] || fail "memory after the page closed: $(rss_kb "$app_pid") kB against $rss_before kB before it opened ($rss_open kB open); helpers left: $(helpers_left | tr '\n' ' ')"
  sleep 0.5
done
echo "resident kB (less WebEngine's shared pages): before $rss_before, open $rss_open, closed $(rss_kb "$app_pid")"
kill -0 "$app_pid" 2>/dev/null || fail "the app ended after the viewer closed"
if grep -q "Cannot create platform OpenGL context" "$scratch/app.log"; then fail "the app warned about OpenGL it left out"; fi
echo "PASS: software drawing without OpenGL, and the web page shown"
