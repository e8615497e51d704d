#!/usr/bin/env bash
# Prints how many cores this process may use: its CPU affinity (taskset, cpusets: what nproc
# counts), and no more than the smallest CPU quota of its own control group and every group above
# it, rounded up to whole cores. nproc reads no quota, and the quota is not always set on the
# process's own group: a container's --cpus sets it on the container's group, but
# `systemd-run -p CPUQuota=200%` or a CI service in a slice sets it on that unit or slice, which,
# without a cgroup namespace, lies below the mount root and above the process.
#
# Reads cgroup v2 (cpu.max) and v1 (cpu.cfs_quota_us over cpu.cfs_period_us, in the cpu
# controller's hierarchy). A group path that the mount does not show (a container that mounts only
# its own group) falls back to the mount root, which then is that group.
#
# env: CGROUP_ROOT (default /sys/fs/cgroup) and PROC_SELF_CGROUP (default /proc/self/cgroup), where
#      the control groups are mounted and which groups this process is in; tests point them at a
#      tree of their own.
set -euo pipefail

root=${CGROUP_ROOT:-/sys/fs/cgroup}
root=${root%/}
membership=${PROC_SELF_CGROUP:-/proc/self/cgroup}
cores=$(nproc)

# limit QUOTA PERIOD: lowers `cores` to the whole cores the quota allows; "max", -1 or anything
# unreadable sets no limit.
limit() {
  local quota=$1 period=$2
  [[ "$quota" =~ ^[0-9]+$ && "$period" =~ ^[0-9]+$ ]] || return 0
  (( quota > 0 && period > 0 )) || return 0
  local allowed=$(( (quota + period - 1) / period ))
  (( allowed < cores )) && cores=$allowed
  return 0
}

# walk BASE PATH READER: calls READER on BASE+PATH and on every folder above it up to BASE.
walk() {
  local base=$1 path=$2 reader=$3
  path=${path%/}
  local dir=$base$path
  # A path the mount does not show, or one that climbs out of it: only the mount root is ours.
  if [[ "$path" == *"/.."* || ! -d "$dir" ]]; then
    dir=$base
  fi
  while :; do
    "$reader" "$dir"
    [[ "$dir" == "$base" ]] && break
    dir=${dir%/*}
  done
}

read_v2() {
  local quota="" period=""
  [ -r "$1/cpu.max" ] && read -r quota period <"$1/cpu.max" || true
  limit "$quota" "$period"
}

read_v1() {
  local quota="" period=""
  [ -r "$1/cpu.cfs_quota_us" ] && read -r quota <"$1/cpu.cfs_quota_us" || true
  [ -r "$1/cpu.cfs_period_us" ] && read -r period <"$1/cpu.cfs_period_us" || true
  limit "$quota" "$period"
}

# Lines of /proc/self/cgroup: "ID:CONTROLLERS:PATH"; v2's has ID 0 and no controllers, v1's name
# theirs ("cpu" or "cpu,cpuacct").
v2_path="" v1_path=""
if [ -r "$membership" ]; then
  while IFS=: read -r id controllers path; do
    if [[ "$id" == 0 && -z "$controllers" ]]; then
      v2_path=$path
    elif [[ ",$controllers," == *,cpu,* ]]; then
      v1_path=$path
    fi
  done <"$membership"
fi

if [ -e "$root/cgroup.controllers" ]; then
  walk "$root" "${v2_path:-/}" read_v2
else
  for mount in "$root/cpu" "$root/cpu,cpuacct" "$root/cpuacct,cpu"; do
    if [ -d "$mount" ]; then
      walk "$mount" "${v1_path:-/}" read_v1
      break
    fi
  done
fi
echo "$cores"
