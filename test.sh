#!/usr/bin/env bash
# Sets up, builds (AddressSanitizer + UBSan + leak checking) and runs every test.
#   ./test.sh [CTEST ARGS...]  every test in a process of its own (ctest), e.g.
#                              ./test.sh -R Scheduler or ./test.sh -L gl
#   ./test.sh --whole          each suite binary once with all its tests in one
#                              process, then the tests outside the suites (the
#                              app's scripts, the rule checks) through ctest;
#                              CI runs this form (docs/build.md)
#   ./test.sh --build-only     sets up and builds, runs nothing
set -euo pipefail
cd "$(dirname "$0")"
whole=false
build_only=false
case "${1:-}" in
  --whole) whole=true; shift ;;
  --build-only) build_only=true; shift ;;
esac
scripts/install-deps.sh
jobs="$(nproc)"
# clang compiles the sanitized build in about half of g++'s time; g++'s own
# warnings are the Release build's (docs/build.md).
cmake -S . -B build/asan -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O0" \
      -DVT_SANITIZE=address -DVT_BUILD_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs"
! $build_only || exit 0
source scripts/sanitizer-env.sh
if $whole; then
  scripts/run-suites.py build/asan --jobs "$jobs"
  ctest --test-dir build/asan --output-on-failure --no-tests=error -j "$jobs" --timeout 300 -LE gtest "$@"
else
  ctest --test-dir build/asan --output-on-failure --no-tests=error -j "$jobs" --timeout 300 "$@"
fi
