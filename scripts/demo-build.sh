#!/usr/bin/env bash
# Configures and builds the demo's one build tree: the core, the test node, the headless app road
# (tivolan-demo) and the Tivolan window, with the window's egress check pointed at echo servers on
# loopback. scripts/demo.sh and scripts/demo-window.sh both use it; a second run only rebuilds what
# changed. The build's output goes to a log, shown only when the build fails; meanwhile its progress
# shows (scripts/build-progress.sh): on one line on a terminal, else a line a minute.
#
# env: DEMO_BUILD_DIR (default build-demo), DEMO_JOBS (default all CPUs), DEMO_EGRESS_PORT (first of
#      the three fixed loopback echo ports baked into the build, default 28471)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${DEMO_BUILD_DIR:-build-demo}
EGRESS=${DEMO_EGRESS_PORT:-28471}
MAINLAND_PORT=$EGRESS FOREIGN_PORT=$((EGRESS + 1)) TRACE_PORT=$((EGRESS + 2))
mkdir -p "$BUILD"
LOG="$BUILD/demo-build.log"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

echo "== building the core, the test node and the app into $BUILD (its output in $LOG)"
start=$SECONDS
# No debug information: the demo is run, not debugged, and without it the build is much shorter.
if ! {
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "${launcher[@]}" \
    "-DTIVOLAN_EGRESS_MAINLAND_TARGETS=demo-cn|127.0.0.1|/cityjson|$MAINLAND_PORT" \
    "-DTIVOLAN_EGRESS_FOREIGN_TARGETS=demo-foreign|127.0.0.1|/|$FOREIGN_PORT" \
    "-DTIVOLAN_EGRESS_LITERAL_TARGET=demo-trace|127.0.0.1|/cdn-cgi/trace|$TRACE_PORT" &&
    cmake --build "$BUILD" -j"${DEMO_JOBS:-$(nproc)}" --target vesk-client vesk-test-node tivolan-demo Tivolan
} 2>&1 | bash scripts/build-progress.sh "$LOG"; then
  echo "== the build failed; the last lines of $LOG:" >&2
  tail -n 60 "$LOG" >&2
  exit 1
fi
echo "== build ready in $((SECONDS - start)) s"
