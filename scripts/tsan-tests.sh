#!/usr/bin/env bash
# Builds the threaded suites with ThreadSanitizer in build/tsan and runs them:
# the run loop, operation queues and threads (platform_core_tests), the
# texture cache's loader threads (engine_textures_tests), the threaded
# director loop (engine_director_tests, its ThreadedFast cases), the sound
# engine (sound_*_tests), URL loading (platform_net_url_tests), the local
# test server with its connection threads (testserver_server_tests) and the
# online kernel's delegates invoked from worker threads
# (online_kernel_delegate_tests), the presence socket, STOMP client and
# presence service against the test server's connection threads
# (online_presence_*_tests). Only those
# targets are built, at -O1 (instrumented code runs several times slower at
# -O0). Each binary runs whole; a race report ends it (halt_on_error) and
# fails the run. scripts/tsan.supp silences the GL driver's and the audio
# library's own libraries only. Extra arguments go to every test binary.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
suites=(
  platform/core/platform_core_tests
  engine/engine_textures_tests
  sound/sound_engine_tests
  sound/sound_loading_tests
  sound/sound_manager_tests
  platform/net/platform_net_url_tests
  tools/testserver/testserver_server_tests
  online/kernel/online_kernel_delegate_tests
  online/presence/online_presence_socket_tests
  online/presence/online_presence_stomp_tests
  online/presence/online_presence_service_tests
)
director=engine/engine_director_tests
targets=()
for s in "${suites[@]}" "$director"; do targets+=("$(basename "$s")"); done

# Warnings are the ASan, Release and clang builds' job: at -O1 with the
# thread sanitizer's instrumentation g++ 12 reports null dereferences that
# cannot happen (a pointer read right after its type was checked), so this
# build does not turn warnings into errors.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
      -DVT_SANITIZE=thread -DVT_BUILD_BENCH=OFF -DVT_WERROR=OFF >/dev/null
cmake --build build/tsan -j "$jobs" --target "${targets[@]}"

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"
export VT_SOURCE_DIR="$PWD"
failed=""
run() {
  local log="build/tsan/$(basename "$1").log"
  if timeout 900 "build/tsan/$1" "${@:2}" >"$log" 2>&1; then
    echo "tsan: $1 passed"
  else
    echo "tsan: $1 failed; see $log" >&2
    failed="$failed $1"
  fi
}
for s in "${suites[@]}"; do run "$s" "$@"; done
run "$director" --gtest_filter='*ThreadedFast*' "$@"
[ -z "$failed" ] || { echo "tsan: failing suites:$failed" >&2; exit 1; }
