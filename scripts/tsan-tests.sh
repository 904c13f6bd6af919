#!/usr/bin/env bash
# Builds the suites of the code that starts threads with ThreadSanitizer in
# build/tsan (or $TSAN_BUILD_DIR) and runs each binary whole
# (scripts/run-suites.py: a suite, or a filter, that runs no test fails): the
# run loop, operation queues and threads (platform_core_tests), the desktop
# events watch's bus thread (platform_desktop_tests), the texture cache's
# loader threads (engine_textures_tests), the image picker's thumbnail
# workers (platform_ui_pickers_tests, its ImagePicker cases), the threaded
# director loop (engine_director_tests, its ThreadedFast cases), the sound
# engine (sound_*_tests), URL loading (platform_net_url_tests), the local test
# server with its connection threads (testserver_server_tests), the online
# kernel's delegates invoked from worker threads
# (online_kernel_delegate_tests), the image cache's picture decodes
# (online_client_front_tests, its ImageCacheDecoding cases), the desktop
# location search's worker and
# bus threads (online_kernel_location_tests), the presence socket, STOMP
# client and presence service (online_presence_*_tests), and the web view
# with its picture decodes on worker threads (platform_web_view_tests).
# Everything else (the online client, its pages and dashboard, the game, the
# app) runs on the main thread's run loop and starts no thread:
# scripts/checks/threads.py fails CI on a thread started anywhere its table
# (scripts/checks/threads.txt) does not name with a suite run here. Only
# those targets are built, at -O1 (instrumented code runs several times
# slower at -O0); docs/build.md gives the step's cost. A race report ends the
# binary (halt_on_error) and fails the run. scripts/tsan.supp silences only
# what the GL driver's, the audio library's and the desktop bus libraries'
# own code does (called_from_lib), never a race whose stack merely passes
# through them; the web view's suite, which draws, runs without the
# lock-order check (below). Extra arguments go to every test binary;
# --build-only (first) builds the suites and runs none (CI builds ahead).
#
# The suites above run the code that starts threads. Many more suites start
# threads as they drive that code (the test server's connection threads in
# the network suites, the image cache's and the texture cache's workers
# under the pages and scenes): scripts/thread-census.sh lists every suite
# whose binary starts a thread, and docs/build.md gives the list and the
# cost. With VT_TSAN_THREADED=1 those suites are built and run here too
# (threaded_suites below); CI does not set it yet (docs/build.md).
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=false
if [ "${1:-}" = "--build-only" ]; then
  build_only=true
  shift
fi
jobs="$(nproc)"
suites=(
  platform_core_tests
  platform_desktop_tests
  engine_textures_tests
  "platform_ui_pickers_tests=ImagePicker.*"
  "engine_director_tests=*ThreadedFast*"
  sound_engine_tests
  sound_loading_tests
  sound_manager_tests
  platform_net_url_tests
  testserver_server_tests
  online_kernel_delegate_tests
  online_kernel_location_tests
  "online_client_front_tests=ImageCacheDecoding.*"
  online_presence_socket_tests
  online_presence_stomp_tests
  online_presence_service_tests
)
# The suite that draws through the GL driver (the web view's): the driver's
# shader compiler holds more than 64 locks at once on the drawing thread,
# which overflows the sanitizer's lock-order checker, and it aborts the suite
# (a CHECK in sanitizer_deadlock_detector.h, no race). It runs with races
# reported as everywhere, without the lock-order check.
drawing_suites=(
  platform_web_view_tests
)
# The other suites whose binaries start threads (scripts/thread-census.sh):
# those that only load (the test server's threads, the image cache's
# decodes), then those that also draw through the GL driver (run without
# the lock-order check, as the web view's).
threaded_suites=(
  json_scoreserver_server_tests json_tests online_client_events_tests online_client_net_tests
  online_client_poller_tests online_client_session_tests online_cloud_net_tests online_fanbase_network_tests
  online_kernel_net_tests online_kernel_xml_tests online_messaging_services_tests online_services_net_tests
  online_services_social_tests
)
threaded_drawing_suites=(
  app_scenes_tests game_net_tests game_run_tests game_screens_tests online_app_challenges_tests
  online_app_firstrun_tests online_app_screens_tests online_app_session_tests online_dashboard_forms_wired_tests
  online_dashboard_pictures_tests online_dashboard_tables_wired_tests online_dashboard_wired_tests
  online_fanbase_dialogs_tests online_pages_challenges_tests online_pages_community_tests
  online_pages_friends_tests online_pages_game_tests online_pages_inbox_tests online_pages_invites_tests
  online_pages_owntab_tests online_pages_settings_tests online_pages_shell_tests online_pages_social_tests
  online_pages_web_tests platform_gl_context_tests platform_ui_tests
)
if [ "${VT_TSAN_THREADED:-0}" = 1 ]; then
  suites+=("${threaded_suites[@]}")
  drawing_suites+=("${threaded_drawing_suites[@]}")
fi
targets=()
only=()
drawing_only=()
for s in "${suites[@]}"; do
  targets+=("${s%%=*}")
  only+=(--only "$s")
done
for s in "${drawing_suites[@]}"; do
  targets+=("${s%%=*}")
  drawing_only+=(--only "$s")
done

# Warnings are the ASan, Release and clang builds' job: at -O1 with the
# thread sanitizer's instrumentation g++ 12 reports null dereferences that
# cannot happen (a pointer read right after its type was checked), so this
# build does not turn warnings into errors.
build="${TSAN_BUILD_DIR:-build/tsan}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
      -DVT_SANITIZE=thread -DVT_BUILD_BENCH=OFF -DVT_WERROR=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
! $build_only || exit 0

export VT_SOURCE_DIR="$PWD"
options="halt_on_error=1:suppressions=$PWD/scripts/tsan.supp"
TSAN_OPTIONS="$options:second_deadlock_stack=1" scripts/run-suites.py "$build" --jobs "$jobs" "${only[@]}" -- "$@"
TSAN_OPTIONS="$options:detect_deadlocks=0" scripts/run-suites.py "$build" --jobs "$jobs" "${drawing_only[@]}" -- "$@"
