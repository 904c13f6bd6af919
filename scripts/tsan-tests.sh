#!/usr/bin/env bash
# Builds the threaded suites with ThreadSanitizer in build/tsan and runs each
# binary whole (scripts/run-suites.py: a suite, or a filter, that runs no test
# fails): the run loop, operation queues and threads (platform_core_tests),
# the texture cache's loader threads (engine_textures_tests), the image
# picker's thumbnail workers (platform_ui_pickers_tests, its ImagePicker
# cases), the threaded
# director loop (engine_director_tests, its ThreadedFast cases), the sound
# engine (sound_*_tests), URL loading (platform_net_url_tests), the local test
# server with its connection threads (testserver_server_tests), the online
# kernel's delegates invoked from worker threads
# (online_kernel_delegate_tests), and the presence socket, STOMP client and
# presence service against the test server's connection threads
# (online_presence_*_tests), and the web view with its picture decodes on
# worker threads against local servers (platform_web_view_tests: some 2
# minutes more to build with 3 jobs and a warm cache, 11 s to run). Only
# those targets are built, at -O1 (instrumented code runs several times
# slower at -O0). A race report ends
# the binary (halt_on_error) and fails the run. scripts/tsan.supp silences
# the GL driver's and the audio library's own libraries only. Extra arguments
# go to every test binary.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
suites=(
  platform_core_tests
  engine_textures_tests
  "platform_ui_pickers_tests=ImagePicker.*"
  "engine_director_tests=*ThreadedFast*"
  sound_engine_tests
  sound_loading_tests
  sound_manager_tests
  platform_net_url_tests
  testserver_server_tests
  online_kernel_delegate_tests
  online_presence_socket_tests
  online_presence_stomp_tests
  online_presence_service_tests
  platform_web_view_tests
)
targets=()
only=()
for s in "${suites[@]}"; do
  targets+=("${s%%=*}")
  only+=(--only "$s")
done

# Warnings are the ASan, Release and clang builds' job: at -O1 with the
# thread sanitizer's instrumentation g++ 12 reports null dereferences that
# cannot happen (a pointer read right after its type was checked), so this
# build does not turn warnings into errors.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
      -DVT_SANITIZE=thread -DVT_BUILD_BENCH=OFF -DVT_WERROR=OFF >/dev/null
cmake --build build/tsan -j "$jobs" --target "${targets[@]}"

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"
export VT_SOURCE_DIR="$PWD"
scripts/run-suites.py build/tsan --jobs "$jobs" "${only[@]}" -- "$@"
