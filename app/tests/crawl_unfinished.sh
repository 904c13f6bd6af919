#!/usr/bin/env bash
# A crawl that cannot walk to its end fails with a line that says so: on a
# scene that never opens the dashboard, stopped by --frames (it used to
# exit 0 having tapped nothing) and left to itself (it used to run for good).
# Usage: crawl_unfinished.sh VARNOTREK
set -euo pipefail
game=$1
source "$(dirname "$0")/script_support.sh"
fresh_install
log=$work/game.log

status=0
"$game" --headless --frames 60 --crawl Home >"$log" 2>&1 || status=$?
[[ $status -eq $failed_status ]] || fail "a crawl stopped by --frames ended with status $status, not $failed_status"
grep -q -F "Varnotrek: the crawl was stopped before its end" "$log" || fail "no line says the crawl was stopped"

status=0
timeout 300 "$game" --headless --crawl Home >"$log" 2>&1 || status=$?
[[ $status -ne 124 ]] || fail "a crawl without a dashboard did not end"
[[ $status -eq $failed_status ]] || fail "a crawl without a dashboard ended with status $status, not $failed_status"
grep -q -F "crawl found: no dashboard showed to crawl in" "$log" || fail "no finding names the missing dashboard"
echo "crawl unfinished: both ways fail with their line"
