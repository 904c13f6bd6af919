#!/usr/bin/env bash
# scripts/ci/steps.sh's share for the steps that repeat another step's work:
# off (100 %) on four cores or more, half with fewer, CI_SHARE over either;
# run-suites.py's arguments carry the run's seed (CI_SHARE_SEED when given);
# seconds scale with the share, never below one. (nproc reads
# OMP_NUM_THREADS, which stands in for the machine's cores here.)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
failed=0
expect() {  # expect WHAT GOT WANTED
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: got \"$2\", wanted \"$3\""
    failed=1
  fi
}
share_on() {  # share_on CORES [VAR=VALUE...]: "percent|arguments|seconds of 5"
  env OMP_NUM_THREADS="$1" "${@:2}" bash -c 'source "$0/../ci/steps.sh"
    echo "$(ci_share)|$(ci_share_args)|$(ci_share_seconds 5)"' "$here"
}
expect "eight cores" "$(share_on 8)" "100||5"
expect "four cores" "$(share_on 4)" "100||5"
expect "two cores" "$(share_on 2 CI_SHARE_SEED=4711)" "50|--share 50 --share-seed 4711|2"
expect "two cores, all asked for" "$(share_on 2 CI_SHARE=100)" "100||5"
expect "eight cores, a share asked for" "$(share_on 8 CI_SHARE=10 CI_SHARE_SEED=3)" "10|--share 10 --share-seed 3|1"
seed=$(share_on 2 | sed -n 's/.*--share-seed \([0-9]*\)|.*/\1/p')
[[ $seed =~ ^[0-9]+$ && $seed -ge 1 && $seed -le 99999 ]] || { echo "FAIL: a drawn seed out of 1..99999: \"$seed\""; failed=1; }
[ "$failed" -eq 0 ] && echo "PASS: the repeating steps' share"
exit "$failed"
