#!/usr/bin/env bash
# Builds every fuzz target with clang (libFuzzer, ASan, UBSan; the libraries
# instrumented for coverage too) in build/fuzz, then runs each for a few
# seconds on its seed corpus with its dictionary. Prints one line when none
# finds anything; otherwise the fuzzer's report and the saved input, and exits
# with status 1.
#   scripts/checks/fuzz.sh [SECONDS]      (default 5 per target)
#   scripts/checks/fuzz.sh --build-only   builds the targets, runs none
# By hand, one target longer: build/fuzz/fuzz/json/fuzz_json -dict=fuzz/json/json.dict \
#   -max_total_time=60 WORK_FOLDER build/fuzz/fuzz/seeds/fuzz_json
set -euo pipefail
cd "$(dirname "$0")/../.."
build_only=false
if [ "${1:-}" = "--build-only" ]; then
  build_only=true
  shift
fi
seconds="${1:-5}"
jobs="${JOBS:-$(nproc)}"  # build jobs
build=build/fuzz
out="$build/runs"
mkdir -p "$build"

flags="-fsanitize=fuzzer-no-link"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
  -DVT_SANITIZE=address -DVT_BUILD_TESTS=OFF -DVT_BUILD_BENCH=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; echo "fuzz: configuring $build with clang failed" >&2; exit 1; }
if ! cmake --build "$build" -j "$jobs" --target fuzz_all >"$build/build.log" 2>&1; then
  tail -n 60 "$build/build.log" >&2
  echo "fuzz: building the fuzz targets with clang failed (log: $build/build.log)" >&2
  exit 1
fi
if $build_only; then
  echo "fuzz: the targets are built in $build"
  exit 0
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
rm -rf "$out"
mkdir -p "$out"
# One target per core at a time; each writes only its own folder.
run_target() {
  local name="$1" exe="$2" seeds="$3" dict="$4"
  mkdir -p "$out/$name/corpus"
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$out/$name/")
  [ -n "$dict" ] && args+=(-dict="$dict")
  # New inputs go to the first folder; the seeds stay as the build made them.
  if ! "$exe" "${args[@]}" "$out/$name/corpus" "$seeds" >"$out/$name/log" 2>&1; then
    tail -n 60 "$out/$name/log" >&2
    echo "fuzz: $name found a fault in ${seconds} s; input saved as: $(ls "$out/$name"/crash-* "$out/$name"/leak-* "$out/$name"/timeout-* "$out/$name"/oom-* 2>/dev/null | tr '\n' ' ')" >&2
    echo "fuzz: reproduce with: $exe FILE (log: $out/$name/log)" >&2
    return 1
  fi
}
count=0
failed=0
running=0
while IFS=$'\t' read -r name exe seeds dict; do
  [ -n "$name" ] || continue
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_target "$name" "$exe" "$seeds" "$dict" &
  running=$((running + 1))
  count=$((count + 1))
done <"$build/fuzz/targets.txt"
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
[ "$failed" -eq 0 ] || exit 1
[ "$count" -gt 0 ] || { echo "fuzz: no fuzz target was built (is clang the compiler of $build?)" >&2; exit 1; }
echo "fuzz: $count targets ran ${seconds} s each on their seeds without a finding"
