#!/usr/bin/env bash
# Sets up, builds (AddressSanitizer + UBSan + leak checking) and runs every test.
# Extra arguments go to ctest, e.g. ./test.sh -R Scheduler or ./test.sh -L gl.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
jobs="$(nproc)"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O0" \
      -DVT_SANITIZE=address >/dev/null
cmake --build build/asan -j "$jobs"
# intercept_tls_get_addr=0: the GL driver reaches its thread-local data through
# TLS descriptors, which the interceptor records as bogus blocks that crash the
# leak checker at exit once the driver is unloaded (docs/build.md).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 300 "$@"
