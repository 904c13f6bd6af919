#!/usr/bin/env bash
# Which suites start threads of the product's code (docs/build.md,
# "ThreadSanitizer"): builds scripts/thread-census.c, runs every suite of
# BUILD whole with it preloaded (scripts/run-suites.py), and prints each
# suite that started a thread from its own binary, marked with whether
# scripts/tsan-tests.sh runs it; then the suites that started none. Exits 1
# when a suite that starts threads is not among the ThreadSanitizer suites.
# Usage: scripts/thread-census.sh BUILD_DIR (a Release build with its suites)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: thread-census.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O1 -shared -fPIC -o "$work/thread-census.so" scripts/thread-census.c -ldl
VT_SOURCE_DIR="$PWD" VT_THREAD_CENSUS="$work/starts.txt" LD_PRELOAD="$work/thread-census.so" \
    scripts/run-suites.py "$build" >"$work/run.log" 2>&1 || { cat "$work/run.log"; exit 2; }
touch "$work/starts.txt"
awk -F'\t' '$2 == "product" { print $1 }' "$work/starts.txt" | sort -u >"$work/threaded.txt"
grep -oE '[a-z0-9_]+_tests' scripts/tsan-tests.sh | sort -u >"$work/tsan.txt"
cut -f1 "$build/test-suites.txt" | sort -u >"$work/all.txt"
missing=0
echo "thread-census: suites whose own code starts threads:"
while read -r suite; do
    if grep -qx "$suite" "$work/tsan.txt"; then
        echo "  $suite (ThreadSanitizer runs it)"
    else
        echo "  $suite (NOT run under ThreadSanitizer)"
        missing=1
    fi
done <"$work/threaded.txt"
echo "thread-census: suites that start no thread of their own:"
comm -23 "$work/all.txt" "$work/threaded.txt" | sed 's/^/  /'
exit "$missing"
