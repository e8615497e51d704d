#!/usr/bin/env bash
# Renders the placeholder window headless in each language and checks the pictures: present,
# non-trivial, and different from one another (the texts change with the language).
set -euo pipefail
app=$1
out=$2
export QT_QPA_PLATFORM=offscreen
mkdir -p "$out"
for lang in zh-Hans zh-Hant en; do
  rm -f "$out/placeholder-$lang.png"
  "$app" --render-png "$out/placeholder-$lang.png" --lang "$lang"
  size=$(stat -c %s "$out/placeholder-$lang.png")
  if [ "$size" -lt 2000 ]; then
    echo "placeholder-$lang.png is only $size bytes"; exit 1
  fi
  head -c 8 "$out/placeholder-$lang.png" | od -An -tx1 | grep -q "89 50 4e 47 0d 0a 1a 0a" || {
    echo "placeholder-$lang.png is not a PNG"; exit 1; }
done
sums=$(for lang in zh-Hans zh-Hant en; do sha256sum < "$out/placeholder-$lang.png"; done | sort -u | wc -l)
if [ "$sums" -ne 3 ]; then
  echo "the three languages rendered only $sums distinct pictures"; exit 1
fi
echo "pictures in $out"
