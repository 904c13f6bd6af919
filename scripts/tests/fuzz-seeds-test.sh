#!/usr/bin/env bash
# fuzz/CopySeeds.cmake (a fuzz target's seeds, picked by pattern from the
# sample files): the files matching each pattern are copied; a pattern that
# matches no file fails, naming it, and the target gets no seeds.
#   fuzz-seeds-test.sh CMAKE
set -euo pipefail
cmake_command="$1"
copy_seeds="$(dirname "$0")/../../fuzz/CopySeeds.cmake"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/samples"
touch "$work/samples/a.json" "$work/samples/b.json" "$work/samples/c.xml"
fail() { echo "fuzz-seeds-test: $*" >&2; exit 1; }

"$cmake_command" -DFROM="$work/samples" -DTO="$work/seeds" -DPATTERNS="*.json,c.*" -P "$copy_seeds" ||
  fail "patterns that match copied nothing"
[ "$(ls "$work/seeds" | tr '\n' ' ')" = "a.json b.json c.xml " ] || fail "copied $(ls "$work/seeds")"

if "$cmake_command" -DFROM="$work/samples" -DTO="$work/seeds" -DPATTERNS="*.json,*.jsno" -P "$copy_seeds" \
     >"$work/out" 2>&1; then
  fail "a pattern that matches nothing passed"
fi
grep -q "the pattern \*.jsno matches no sample file" "$work/out" || fail "the failure does not name the pattern: $(cat "$work/out")"
echo "fuzz-seeds-test: matching patterns copy their files; one that matches nothing fails, named"
