#!/usr/bin/env bash
# Checks that every tracked C/C++ file is formatted as .clang-format says.
# Prints one line when all are; otherwise clang-format's report for each file
# that is not (fix with: clang-format -i FILE) and exits with status 1.
set -euo pipefail
cd "$(dirname "$0")/../.."
mapfile -t files < <(git ls-files '*.h' '*.hpp' '*.c' '*.cpp')
if ! printf '%s\0' "${files[@]}" | xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run -Werror; then
  echo "format: files above differ from .clang-format (fix: clang-format -i FILE)" >&2
  exit 1
fi
echo "format: all ${#files[@]} C++ files follow .clang-format"
