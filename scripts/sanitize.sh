#!/usr/bin/env bash
# Builds the core, its tests and the end-to-end suites under AddressSanitizer (+UBSan) and
# ThreadSanitizer, each in its own build directory, and runs the core's unit tests and every
# e2e test (robustness suite and libvesk harness included) under each.
#
#   scripts/sanitize.sh [address|thread]...     (default: both)
#
# Environment: SANITIZE_BUILD_ROOT (default: the repository; dirs build-asan and build-tsan),
# SANITIZE_JOBS (default: all cores). Exits non-zero when a build fails or a test fails or
# reports.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
base="${SANITIZE_BUILD_ROOT:-$root}"
jobs="${SANITIZE_JOBS:-$(nproc)}"
kinds=("$@")
[[ ${#kinds[@]} -gt 0 ]] || kinds=(address thread)

# Sanitizer findings fail the test that caused them.
# Asio 1.22's recycling allocator frees blocks from aligned_alloc with operator delete; the
# mismatch check would abort every coroutine program at its first accept.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0:alloc_dealloc_mismatch=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"

# ThreadSanitizer cannot map its shadow with the address randomisation of recent kernels.
run_prefix=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  run_prefix=(setarch "$(uname -m)" -R)
fi

failed=()
for kind in "${kinds[@]}"; do
  case $kind in
    address) build="$base/build-asan" ;;
    thread) build="$base/build-tsan" ;;
    *) echo "sanitize: unknown sanitizer '$kind' (address or thread)" >&2; exit 2 ;;
  esac
  echo "== $kind: configure and build in $build"
  mkdir -p "$build"
  if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIVOLAN_BUILD_APP=OFF \
    -DTIVOLAN_SANITIZE="$kind" >"$build/sanitize-configure.log" 2>&1; then
    cat "$build/sanitize-configure.log" >&2
    failed+=("$kind (configure)")
    continue
  fi
  # Keep going past a target that does not build, so one broken test does not hide the others;
  # its tests then show up as not run.
  if ! cmake --build "$build" -j"$jobs" -- -k 0 >"$build/sanitize-build.log" 2>&1; then
    grep -E 'error|FAILED' "$build/sanitize-build.log" | head -n 40 >&2
    failed+=("$kind (build, log $build/sanitize-build.log)")
  fi
  echo "== $kind: core tests and e2e tests"
  # -L e2e carries the robustness suite and the libvesk harness; -L unit the unit tests of the
  # wire format, the core and its UDP plane (the only unit tests of a build without the app).
  if ! "${run_prefix[@]}" ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 240 \
    -L e2e >"$build/sanitize-e2e.log" 2>&1; then
    grep -E 'tests passed|\*\*\*Failed|Timeout|SUMMARY|WARNING: ThreadSanitizer|ERROR: AddressSanitizer' "$build/sanitize-e2e.log" | head -n 40 >&2
    failed+=("$kind (e2e, log $build/sanitize-e2e.log)")
  fi
  if ! "${run_prefix[@]}" ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 240 \
    -L unit >"$build/sanitize-core.log" 2>&1; then
    grep -E 'tests passed|\*\*\*Failed|Timeout|SUMMARY|WARNING: ThreadSanitizer|ERROR: AddressSanitizer' "$build/sanitize-core.log" | head -n 40 >&2
    failed+=("$kind (core, log $build/sanitize-core.log)")
  fi
  grep -h 'tests passed' "$build/sanitize-e2e.log" "$build/sanitize-core.log" 2>/dev/null | sed "s/^/   $kind: /"
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "sanitize: failed: ${failed[*]}" >&2
  exit 1
fi
echo "sanitize: ${kinds[*]} clean"
