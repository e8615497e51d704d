#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs every test (unit, e2e, qml).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}

# The cores this process may run on: its CPU affinity (taskset, cpusets: what nproc counts), and no
# more than the CPU quota of its control group (a container started with --cpus), which nproc
# does not read.
cores=$(nproc)
quota=""
if [ -r /sys/fs/cgroup/cpu.max ]; then
  read -r quota period < /sys/fs/cgroup/cpu.max || true
elif [ -r /sys/fs/cgroup/cpu/cpu.cfs_quota_us ] && [ -r /sys/fs/cgroup/cpu/cpu.cfs_period_us ]; then
  quota=$(cat /sys/fs/cgroup/cpu/cpu.cfs_quota_us)
  period=$(cat /sys/fs/cgroup/cpu/cpu.cfs_period_us)
fi
if [[ "$quota" =~ ^[0-9]+$ ]] && [[ "${period:-}" =~ ^[0-9]+$ ]] && (( quota > 0 && period > 0 )); then
  quota_cores=$(( (quota + period - 1) / period ))
  (( quota_cores < cores )) && cores=$quota_cores
fi

# Debug information as line tables only (-g1): a failure's backtrace still names functions, files
# and lines, and the build takes about a fifth less time than with full debug information (-g).
# Optimisation and assertions are those of RelWithDebInfo.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
cmake --build "$BUILD_DIR" -j"$cores"
export QT_QPA_PLATFORM=offscreen
# The tests mostly wait (for timers, loopback peers, child processes and frames) rather than
# compute, so twice as many run at once as there are cores. More than that starves the ones that
# do compute: eight at a time on one core took the Qt Quick tests past their time limits, and six
# on two cores gained little over four.
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(( cores * 2 ))" --timeout 300
