#!/usr/bin/env bash
# An unlock in a real run, as a player meets it: the game in a real window
# under its own virtual X server, against testserver-run (the game's
# achievements defined there), a fresh install with the online features
# approved; the autopilot drives a seeded run. The first achievement the run
# reaches shows the dashboard's achievement banner over the run: its title
# in quotes and its gamer score (the screen log's banner line), for four
# seconds; the server is sent the unlock. The window's screenshot goes to
# SHOTS/achievement-banner.png, with the game's log.
# Usage: achievement_banner.sh VARNOTREK TESTSERVER-RUN SHOTS
set -euo pipefail
game=$1
server=$2
shots=$3
mkdir -p "$shots"
source "$(dirname "$0")/script_support.sh"
source "$(dirname "$0")/window_support.sh"
own_x_server "$0" "$@"
log=$work/game.log

approved_window_against_test_server 300

achievement_banner='banner [OFAchievementNotificationView]'
"$game" --seed 7 --autopilot --crash-at-km 30 >"$log" 2>&1 &
game_pid=$!
open_window
wait_for_line "banner [OFNotificationView]: Welcome back" 0  # logged in
wait_for 240 written_more_than "$achievement_banner" 0 || fail "no achievement banner came: $(tail -n 5 "$log")"
sleep 0.6  # slid in (0.25 s), for the screenshot only
shot achievement-banner.png
cp "$log" "$shots/game.log"
line=$(grep -F "Varnotrek: $achievement_banner" "$log" | head -n 1)
[[ $line =~ \]:\ \'[^\']+\'\ \|\ [0-9]+$ ]] || fail "the banner does not show a title in quotes and a score: $line"
unlocked() { grep -q "POST .*/users/@me/unlocked_achievements.xml" "$work/server.log"; }
wait_for 30 unlocked || fail "the server was not sent the unlock"
echo "PASS: ${line#*Varnotrek: }"
