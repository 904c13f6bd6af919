#!/usr/bin/env bash
# The dashboard as a player opens it from the game, against testserver-run
# (a fresh install with the online features approved): on the high-score
# screen, ONLINE SCORES opens the tabbed dashboard
#  - three tabs show: the game's, "My Ruzez" and "Games";
#  - the ticker fetches the server's messages once and scrolls the first
#    ("Road works on the coast") at 75 points a second: for (its width +
#    the strip's) / 75 s; the next one never starts before that has passed
#    (the log's times are when each scroll began; a slow frame under load
#    may only delay the next);
#  - the game tab's profile page shows the buttons the bootstrap's record of
#    the game offers (leaderboards, achievements, since the game defines
#    some, and challenges) without asking apps/<id>.xml again;
#  - after a run has posted its scores: Leaderboards lists the boards, a
#    board asks for the friends' and everybody's first pages (two GETs of
#    high_scores.xml, one with friends_leaderboard) and shows "Distance";
#    "Today" asks both again with interval=1; the player's row opens that
#    player's own profile page (profiles/me, titled with the name the login
#    welcomed).
# Usage: online_dashboard.sh VARNOTREK TESTSERVER-RUN
set -euo pipefail
game=$1
server=$2
source "$(dirname "$0")/script_support.sh"

start_test_server --max-seconds 300
play_against_test_server
approve_in_defaults

# A run posts its scores first, so the board has a row.
"$game" --headless --seed 7 --autopilot --crash-at-km 2 >"$work/run1.log" 2>&1 || fail "the scoring run failed"
# ONLINE SCORES sits at the bottom of the high-score screen; then, once the
# dashboard is in: Leaderboards (the game tab's first button), the first
# board, the "Today" tab, the first row (the player's own score).
"$game" --headless --scene high-scores --frames 1500 --tap 160,463@400 \
    --tap 83,115@650 --tap 160,98@850 --tap 160,92@1100 --tap 160,172@1250 \
    --screenshot "$work/dashboard.png@1500" >"$work/run.log" 2>&1 || fail "the game failed"
logged_in "$work/run.log" || fail "the game did not log in"
grep -q "Varnotrek: showing high-scores" "$work/run.log" || fail "the high-score screen did not show"

dashboard=$(grep "Varnotrek: dashboard tabs" "$work/run.log" | tail -n 1)
[[ -n $dashboard ]] || fail "ONLINE SCORES did not open the tabbed dashboard"
grep -Eq 'tabs "[^"]+" "My Ruzez" "Games",' <<<"$dashboard" || fail "not the three tabs: $dashboard"

[[ $(grep -c "GET .*/tickers.xml" "$work/server.log") == 1 ]] || fail "the ticker's messages were not fetched once"
first=$(grep -m1 "Varnotrek: ticker \"" "$work/run.log") || fail "the ticker showed no message"
second=$(grep "Varnotrek: ticker \"" "$work/run.log" | sed -n 2p)
[[ -n $second ]] || fail "the ticker's second message never came"
grep -q 'ticker "Road works on the coast" ' <<<"$first" || fail "not the server's first message: $first"
# "... ticker "TEXT" W points in S at T s for D s": D = (W + S) / 75, and
# the second starts no earlier than T + D.
read -r width strip start seconds < <(sed -E 's/.*" ([0-9]+) points in ([0-9]+) at ([0-9.]+) s for ([0-9.]+) s$/\1 \2 \3 \4/' <<<"$first")
next=$(sed -E 's/.* at ([0-9.]+) s for .*$/\1/' <<<"$second")
awk -v w="$width" -v s="$strip" -v d="$seconds" 'BEGIN { want = (w + s) / 75; exit !(d > want - 0.01 && d < want + 0.01) }' ||
    fail "the first message scrolls for $seconds s, not ($width + $strip) / 75 s"
awk -v a="$start" -v b="$next" -v d="$seconds" 'BEGIN { exit !(b - a > d - 0.05) }' ||
    fail "the second message started $(awk -v a="$start" -v b="$next" 'BEGIN { print b - a }') s after the first, before its $seconds s were over"

grep -q "GET .*/apps/[^/]*\.xml" "$work/server.log" && fail "the game tab asked again for the profile the bootstrap gave"
page=$(grep 'Varnotrek: dashboard tabs .*, page "[^"]*": .*\[OFGameProfileController\]' "$work/run.log" | tail -n 1 || true)
[[ -n $page ]] || fail "the game tab did not show the bootstrap's game: $dashboard"
grep -q ': Leaderboards | Achievements | Challenges | ' <<<"$page" || fail "not the offered buttons: $page"

boards=$(grep "GET .*/high_scores.xml?leaderboard_id=" "$work/server.log" | grep -v "interval=" || true)
[[ $(grep -c . <<<"$boards") == 2 ]] || fail "a board did not ask for its two first pages: $boards"
[[ $(grep -c "friends_leaderboard=" <<<"$boards") == 1 ]] || fail "not one friends' and one everybody's page: $boards"
grep -q 'page "Distance"' "$work/run.log" || fail "the board's score page did not show"
today=$(grep "GET .*/high_scores.xml?leaderboard_id=.*interval=1" "$work/server.log" || true)
[[ $(grep -c . <<<"$today") == 2 ]] || fail "\"Today\" did not ask both pages again with interval=1: $today"
# The row is the player's own: the player's profile (profiles/me), titled
# with the name the login welcomed.
player=$(greeted_player "$work/run.log")
[[ -n $player ]] || fail "the login named no player"
grep -q "GET .*/profiles/me/" "$work/server.log" || fail "the player's row did not ask for the player's own profile"
profile=$(grep -o 'page "[^"]*'"'"'s Profile" \[OFProfileController\]' "$work/run.log" | tail -n 1 || true)
[[ $profile == "page \"$player's Profile\" [OFProfileController]" ]] ||
    fail "the player's row did not open $player's profile page: ${profile:-none}"
echo "PASS: three tabs, the ticker at 75 points a second, the game tab's buttons from the bootstrap ($page)," \
    "a board's two first pages, \"Today\" with interval=1, the player's row opening $player's profile"

