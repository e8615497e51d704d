#!/usr/bin/env bash
# Builds every libFuzzer target (tests/fuzz/fuzz_*.cpp) in a separate clang build and runs each
# for a bounded time. Exits non-zero when a target fails to build, crashes, leaks, hits a
# sanitizer report, times out on an input or runs out of memory.
#
#   tests/fuzz/run-fuzz.sh [seconds] [target...]
#
# seconds   time per target (default: $FUZZ_SECONDS, else 30)
# target    run only these targets, e.g. fuzz_dns_parse (default: all)
#
# Environment: FUZZ_BUILD_DIR (default <repo>/build-fuzz), FUZZ_BUILD_JOBS (default: all
# cores), FUZZ_INPUT_TIMEOUT (seconds one input may take, default 10).
# The growing corpus of a target lives in <build>/corpus/<target>; a checked-in seed folder
# tests/fuzz/corpus/<target> and a dictionary tests/fuzz/<target>.dict are used when present.
# Crash inputs land in <build>/artifacts/<target>/; rerun one with <build>/tests/fuzz/<target> <file>.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
fuzz_src="$root/tests/fuzz"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-30}"
if [[ $# -gt 0 && $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
if ! [[ $seconds =~ ^[0-9]+$ ]] || [[ $seconds -eq 0 ]]; then
  echo "run-fuzz: time per target must be a positive number of seconds, got '$seconds'" >&2
  exit 2
fi
input_timeout="${FUZZ_INPUT_TIMEOUT:-10}"
build_jobs="${FUZZ_BUILD_JOBS:-$(nproc)}"

# The same glob tests/fuzz/CMakeLists.txt uses, so a new fuzz_*.cpp is picked up without edits.
mapfile -t all_targets < <(find "$fuzz_src" -maxdepth 1 -name 'fuzz_*.cpp' -printf '%f\n' | sed 's/\.cpp$//' | sort)
if [[ ${#all_targets[@]} -eq 0 ]]; then
  echo "run-fuzz: no fuzz_*.cpp in $fuzz_src" >&2
  exit 2
fi
if [[ $# -gt 0 ]]; then
  targets=()
  for wanted in "$@"; do
    if [[ " ${all_targets[*]} " != *" $wanted "* ]]; then
      echo "run-fuzz: unknown target '$wanted' (have: ${all_targets[*]})" >&2
      exit 2
    fi
    targets+=("$wanted")
  done
else
  targets=("${all_targets[@]}")
fi

sanitizers="-fsanitize=fuzzer-no-link,address,undefined"
echo "== configure $build"
mkdir -p "$build"
if ! CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DTIVOLAN_FUZZ=ON -DTIVOLAN_BUILD_APP=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_C_FLAGS=$sanitizers" "-DCMAKE_CXX_FLAGS=$sanitizers" >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2
  echo "run-fuzz: configure failed" >&2
  exit 1
fi

# Only the fuzz targets: other code that does not build with clang must not block them, and one
# broken target must not hide the results of the others.
failed=()
runnable=()
for t in "${targets[@]}"; do
  echo "== build $t"
  if cmake --build "$build" -j "$build_jobs" --target "$t"; then
    runnable+=("$t")
  else
    failed+=("$t (build)")
  fi
done

# Recoverable UBSan reports only print by default; make them crashes libFuzzer records.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"

mkdir -p "$build/logs"
for t in "${runnable[@]}"; do
  exe="$build/tests/fuzz/$t"
  corpus="$build/corpus/$t"
  artifacts="$build/artifacts/$t/"
  log="$build/logs/$t.log"
  mkdir -p "$corpus" "$artifacts"
  args=(-max_total_time="$seconds" -timeout="$input_timeout" -artifact_prefix="$artifacts" -print_final_stats=1)
  [[ -f "$fuzz_src/$t.dict" ]] && args+=(-dict="$fuzz_src/$t.dict")
  dirs=("$corpus")
  [[ -d "$fuzz_src/corpus/$t" ]] && dirs+=("$fuzz_src/corpus/$t")

  echo "== run $t for ${seconds}s"
  "$exe" "${args[@]}" "${dirs[@]}" >"$log" 2>&1
  status=$?
  if [[ $status -eq 0 ]]; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    echo "   ok: ${runs:-?} inputs, corpus $(find "$corpus" -type f | wc -l) files"
  else
    echo "   FAILED (exit $status), log $log" >&2
    tail -n 40 "$log" >&2
    failed+=("$t (exit $status)")
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "run-fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
echo "run-fuzz: all ${#runnable[@]} targets ran ${seconds}s clean"
