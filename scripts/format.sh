#!/usr/bin/env bash
# Formats the C++ sources with the root .clang-format, or with --check only reports files that
# differ (and fails), as CI does through `ctest -L lint`.
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else  # an unpacked archive
  mapfile -t files < <(find Tivolan core server tests bench -name '*.cpp' -o -name '*.h' | sort)
fi

if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run -Werror "${files[@]}"
  echo "clang-format: ${#files[@]} files as formatted"
else
  clang-format -i "${files[@]}"
fi
