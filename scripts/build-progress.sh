#!/usr/bin/env bash
# Copies a build's output (standard input) to LOG as it comes, unchanged, and shows how far the
# build is from ninja's "[done/total]" lines: steps done, the share of the total and the time so
# far. On a terminal that is one line, updated in place; otherwise (a pipe, a CI log) a line a
# minute, so a long build is never silent for long and never floods the output.
#
# usage: build-progress.sh LOG
set -uo pipefail

log=$1
exec 3>"$log"

interactive=false
[ -t 1 ] && interactive=true
start=$SECONDS
last_line=$SECONDS
done_steps=0
total_steps=0
shown=""

# What the build has done so far, in words, into `now`.
now=""
progress() {
  local elapsed=$((SECONDS - start)) time
  printf -v time '%d min %02d s' $((elapsed / 60)) $((elapsed % 60))
  if ((total_steps > 0)); then
    printf -v now '== building: %d of %d steps (%d %%), %s' "$done_steps" "$total_steps" \
      $((done_steps * 100 / total_steps)) "$time"
  else
    printf -v now '== building: no step done yet, %s' "$time"
  fi
}

show() {
  if $interactive; then
    progress
    [ "$now" = "$shown" ] && return
    printf '\r\033[K%s' "$now"
    shown=$now
  elif ((SECONDS - last_line >= 60)); then
    progress
    printf '%s\n' "$now"
    last_line=$SECONDS
  fi
}

# Reads with a time limit, so the time shown goes on while a long step (a link) prints nothing; a
# line cut by the time limit is put together again before it is written.
partial=""
while :; do
  line=""
  IFS= read -r -t 1 line
  status=$?
  if ((status == 0)); then
    line=$partial$line
    partial=""
    printf '%s\n' "$line" >&3
    if [[ "$line" =~ ^\[([0-9]+)/([0-9]+) ]]; then
      done_steps=${BASH_REMATCH[1]}
      total_steps=${BASH_REMATCH[2]}
    fi
  elif ((status > 128)); then
    partial+=$line
  else
    # The end: a last line without a newline is kept as it was.
    [ -n "$partial$line" ] && printf '%s' "$partial$line" >&3
    break
  fi
  show
done
exec 3>&-
if $interactive && [ -n "$shown" ]; then
  progress
  printf '\r\033[K%s\n' "$now"
fi
