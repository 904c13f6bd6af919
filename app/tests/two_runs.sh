#!/usr/bin/env bash
# Two runs in a row in a real window, as a player at a desktop plays them
# (a fresh install, no server configured), under its own virtual X server
# with xdotool's real mouse and key events:
#  run 1: the car crashes (a seeded run that reaches 2 km: it enters the
#         default best-ten list); the name alert; "Zoe" typed and Return
#         (OK); the high-score screen lists the name and the score file
#         holds it; the game still runs;
#  run 2: BACK to the menu, PLAY; the pause button; "Main Menu"; the menu;
#         the game still runs and the score file still holds the name.
# Screenshots of the window go to SHOTS: name-entry.png (the name typed),
# after-run-1.png (the high-score screen) and after-run-2.png (the menu).
# Then three launches as a player starts the game (no arguments), on a
# desktop whose work area the script sets (_NET_WORKAREA): the window opens
# at 640 × 960, the largest whole multiple of 320 × 480 that fits 1280 ×
# 1000; resized to 400 × 600 and closed, it opens at 400 × 600 again; on a
# work area 560 high, which that size no longer fits, at 320 × 480. Each
# close must end the game with the close's status (game_exit.sh).
# Usage: two_runs.sh VARNOTREK SHOTS
set -euo pipefail
game=$1
shots=$2
mkdir -p "$shots"
source "$(dirname "$0")/script_support.sh"
source "$(dirname "$0")/window_support.sh"
WINDOW_SCREEN_SIZE=1280x1024 own_x_server "$0" "$@"
fresh_install
scores=$VARNOTREK_DOCUMENTS/newScore.plist
log=$work/game.log

names_of_rows() { grep -o '<string>[^<]*</string>' "$scores" | sed 's/<[^>]*>//g' | tr '\n' ' '; }

# Run 1 starts at once: a seeded run whose road, traffic and crash are
# the same on every machine; the stepped clock moves only with the frames.
"$game" --scene run --seed 2 >"$log" 2>&1 &
game_pid=$!
open_window
wait_for_line "showing run" 0
any_alert() { [[ $(count_of 'alert "') -gt 0 ]]; }
wait_for 300 any_alert || fail "run 1 did not end in a crash"
[[ $(count_of 'alert "NEW HIGHSCORE"') == 1 ]] || fail "run 1 did not enter the list: $(names_of_rows)"
xdotool type --delay 60 Zoe
sleep 0.5  # the name drawn, for the screenshot only
shot name-entry.png
xdotool key Return
wait_for_line "showing high-scores" 0
alive
grep -q "<string>Zoe</string>" "$scores" || fail "the score file does not hold the name: $(names_of_rows)"
sleep 0.5  # the new screen drawn, for the screenshot only
shot after-run-1.png

# Run 2: back to the menu (its splash first: the menu was not shown yet)
# and play again; pause and leave for the menu.
click_until "showing menu" 0 35 20  # BACK
click 160 240                       # the splash: the menu's first show since the game started
click_until "showing run" 1 185 210  # PLAY
click_until 'alert "GAME PAUSED"' 0 300 15  # the pause button
click_until "showing menu" 1 160 258        # Main Menu
alive
grep -q "<string>Zoe</string>" "$scores" || fail "the name is gone from the score file: $(names_of_rows)"
sleep 0.5
shot after-run-2.png

# The player's window.
window_size() { xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p; s/^HEIGHT=//p' | paste -sd x; }
size_is() { [[ $(window_size) == "$1" ]]; }
work_area() { xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0,0,$1,$2"; }
end_game() {  # as a player closes it: ends with the close's status (game_exit.sh)
    close_game "$game_pid" "the game" || fail "the game did not close as a window's close has it"
    game_pid=
}
players_launch() {
    "$game" >"$work/player.log" 2>&1 &
    game_pid=$!
    open_window
    wait_for 10 size_is "$1" || fail "a player's launch opened at $(window_size), not $1"
}
end_game
work_area 1280 1000
players_launch 640x960
shot player-window.png
xdotool windowsize "$window" 400 600
wait_for 10 size_is 400x600 || fail "the window was not resized: $(window_size)"
end_game
players_launch 400x600
end_game
work_area 1280 560
players_launch 320x480
end_game
echo "PASS: two runs in a row; the game still runs; the score file holds Zoe; a player's window fits the work area and keeps the size he gives it"
