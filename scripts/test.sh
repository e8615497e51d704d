#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs every test (unit, e2e, qml).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}

# The cores this process may run on: its CPU affinity and its control groups' CPU quota
# (scripts/cpu-cores.sh says how it counts).
cores=$(bash scripts/cpu-cores.sh)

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
