#!/usr/bin/env bash
# Runs every benchmark of a Release build once, as quickly as it can
# (one iteration of each; VT_BENCH_SMOKE shrinks the few that fix their own
# iteration counts): a benchmark that crashes, fails or prints no closing
# table of ratios fails the run, and so does one that runs past its time
# limit (BENCH_TIME_LIMIT seconds each, default 120: a real run of any of
# them ends within a minute or two, its smoke run within seconds), so a
# benchmark that grew too slow to run by hand is caught here. Each
# benchmark's time is printed. The figures mean nothing here; real runs are
# by hand (docs/benchmarks.md). Test suites built beside the benchmarks
# (*_tests, run by ctest) are not benchmarks.
#   scripts/ci/bench-smoke.sh [BUILD_DIR]      (default build/release)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/release}"
mapfile -t benches < <(find "$build/bench" -type f -executable -name 'bench_*' ! -name '*_tests' | sort)
[ ${#benches[@]} -gt 0 ] || { echo "bench-smoke: no benchmark in $build/bench" >&2; exit 1; }
mkdir -p "$build/bench-smoke"
limit="${BENCH_TIME_LIMIT:-120}"
failed=()
for exe in "${benches[@]}"; do
  name=$(basename "$exe")
  log="$build/bench-smoke/$name.log"
  start=$SECONDS
  status=0
  VT_BENCH_SMOKE=1 timeout -k 10 "$limit" "$exe" --benchmark_min_time=0 --benchmark_color=false >"$log" 2>&1 ||
    status=$?
  echo "bench-smoke: $name: $((SECONDS - start)) s"
  if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    echo "bench-smoke: $name did not end within $limit s; the end of its output:" >&2
    tail -n 20 "$log" >&2
    failed+=("$name")
  elif [ "$status" != 0 ]; then
    echo "bench-smoke: $name failed (status $status); the end of its output:" >&2
    tail -n 20 "$log" >&2
    failed+=("$name")
  elif ! grep -Eq '^work[ (]' "$log"; then
    echo "bench-smoke: $name printed no closing table of ratios (log: $log)" >&2
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "bench-smoke: ${#failed[@]} of ${#benches[@]} benchmarks failed: ${failed[*]}" >&2
  exit 1
fi
echo "bench-smoke: ${#benches[@]} benchmarks ran once each and printed their tables"
