#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs every test (unit, e2e, qml).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
# The tests mostly wait (for timers, loopback peers, child processes and frames) rather than
# compute, so more of them run at once than there are cores: on two cores eight at a time take
# well under half the time of two.
test_jobs=$(( $(nproc) * 2 ))
(( test_jobs < 8 )) && test_jobs=8
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$test_jobs" --timeout 300
