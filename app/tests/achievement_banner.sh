#!/usr/bin/env bash
# An unlock in a real run, as a player meets it: the game in a real window
# under its own virtual X server, against testserver-run (the game's
# achievements defined there), a fresh install with the online features
# approved; the autopilot drives a seeded run. The first achievement the run
# reaches shows the dashboard's achievement banner over the run: its title
# in quotes and its gamer score (the screen log's banner line), for four
# seconds; the server is sent the unlock. The window's screenshot, which
# must show the banner, goes to SHOTS/achievement-banner.png, with the
# game's log.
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

# The server outlives the script's waits (the greeting, the run to its first
# achievement, the looks, the unlock: some 340 s at the most), within the
# test's own 600 s.
approved_window_against_test_server 560

achievement_banner='banner [OFAchievementNotificationView]'
"$game" --seed 7 --autopilot --crash-at-km 30 >"$log" 2>&1 &
game_pid=$!
open_window
greeting_shown() { grep -Eq "banner \\[OFNotificationView\\]: (Welcome back|Hi [^!]+! You have)" "$log"; }
wait_for 60 greeting_shown || fail "the game did not get to the login's greeting"  # logged in
wait_for 240 written_more_than "$achievement_banner" 0 || fail "no achievement banner came: $(tail -n 5 "$log")"
# The seeded game runs faster than real time: the banner's four seconds of
# the run's clock can pass within a real second, so the game is held
# (SIGSTOP; its window keeps its last frame) for each look and let on for a
# moment between two, until two looks in a row show the banner's navy over
# the same share (at least half) of a strip along the window's top or
# bottom edge: the banner is on screen and has stopped sliding.
seen= band= last=
for ((look = 0; look < 200; look++)); do
    kill -STOP "$game_pid"
    shot achievement-banner.png
    band=$(python3 "$window_tests/banner_band.py" "$shots/achievement-banner.png")
    kill -CONT "$game_pid"
    if [[ ${band%% *} -ge 50 && $band == "$last" ]]; then
        seen=$band
        break
    fi
    last=$band
    sleep 0.01
done
[[ -n $seen ]] || fail "the banner never showed still on screen: the last shot's navy share and edge $band"
cp "$log" "$shots/game.log"
line=$(grep -F "Varnotrek: $achievement_banner" "$log" | head -n 1)
[[ $line =~ \]:\ \'[^\']+\'\ \|\ [0-9]+$ ]] || fail "the banner does not show a title in quotes and a score: $line"
unlocked() { grep -q "POST .*/users/@me/unlocked_achievements.xml" "$work/server.log"; }
wait_for 30 unlocked || fail "the server was not sent the unlock"
close_game "$game_pid" "the game" || fail "the game did not close as a window's close has it"
game_pid=
echo "PASS: ${line#*Varnotrek: }; still on screen at look $((look + 1)) (navy over ${seen%% *}% of its ${seen#* } strip)"
