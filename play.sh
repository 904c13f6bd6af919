#!/usr/bin/env bash
# Sets up, builds (release) and plays the game. Arguments go to the game,
# e.g. ./play.sh --headless --frames 120 --screenshot shot.png
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
# A first set-up leaves the tests and benchmarks out; a build folder set up
# before keeps its own choice (a developer's, with the tests, stays so).
options=()
[[ -f build/release/CMakeCache.txt ]] || options=(-DVT_BUILD_TESTS=OFF -DVT_BUILD_BENCH=OFF)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release "${options[@]}" >/dev/null
cmake --build build/release -j "$(nproc)" --target varnotrek
exec build/release/app/varnotrek "$@"
