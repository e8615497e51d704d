#!/usr/bin/env bash
# Renders the main window headless in each language and state and checks the pictures: present,
# non-trivial, and different between languages (the texts and the text logo change).
set -euo pipefail
app=$1
out=$2
export QT_QPA_PLATFORM=offscreen
mkdir -p "$out"
for screen in splash consent connect profile; do
  for lang in zh-Hans zh-Hant en; do
    png="$out/window-$screen-$lang.png"
    rm -f "$png"
    "$app" --render-png "$png" --lang "$lang" --screen "$screen"
    size=$(stat -c %s "$png")
    if [ "$size" -lt 2000 ]; then
      echo "$(basename "$png") is only $size bytes"; exit 1
    fi
    head -c 8 "$png" | od -An -tx1 | grep -q "89 50 4e 47 0d 0a 1a 0a" || { echo "$(basename "$png") is not a PNG"; exit 1; }
  done
  sums=$(for lang in zh-Hans zh-Hant en; do sha256sum < "$out/window-$screen-$lang.png"; done | sort -u | wc -l)
  if [ "$sums" -ne 3 ]; then
    echo "$screen: the three languages rendered only $sums distinct pictures"; exit 1
  fi
done
echo "pictures in $out"
