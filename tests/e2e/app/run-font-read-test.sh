#!/usr/bin/env bash
# The app reads the font configuration on a pool thread while its application object is made.
# fontconfig reads the environment without a lock, so nothing may write the environment until that
# reading is done. Run with a watch preloaded that holds the reading open and ends the process when
# the environment is written meanwhile: offscreen (the path the pictures take, and as root the web
# engine's sandbox switch) and, where Xvfb is installed, on a display without OpenGL (the software
# scene graph's switch).
#
#   run-font-read-test.sh <Tivolan binary> <watch library>
set -euo pipefail
app=$1
watch=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_DATA_HOME=$scratch/home/.local/share
export XDG_CACHE_HOME=$scratch/home/.cache XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

launch() {
  local name=$1
  shift
  local status=0
  env LD_PRELOAD="$watch" "$@" "$app" --render-png "$scratch/$name.png" --screen splash >"$scratch/$name.log" 2>&1 ||
    status=$?
  grep -q "font configuration read held open" "$scratch/$name.log" || {
    cat "$scratch/$name.log"
    echo "FAIL ($name): the font configuration was not read through the watch"
    exit 1
  }
  if [ "$status" -ne 0 ]; then
    cat "$scratch/$name.log"
    echo "FAIL ($name): exit status $status"
    exit 1
  fi
  echo "ok: $name"
}

launch offscreen QT_QPA_PLATFORM=offscreen
if command -v xvfb-run >/dev/null 2>&1; then
  # Xvfb has no GLX here, so the app switches OpenGL off for the application object and back on after.
  launch display xvfb-run -a -s "-screen 0 640x480x24 -extension GLX" env QT_QPA_PLATFORM=xcb
else
  echo "Xvfb not installed: the display launch is left out"
fi
