#!/usr/bin/env bash
# A player's first start and exit, headless, with a sound device (OpenAL's
# null output): the menu's music plays, and the run prints only lines a
# player or developer needs. No line per score-file name, and no complaint
# from the audio library at exit about a device left open (the game closes
# its sound device as it terminates).
# Usage: quiet_run.sh VARNOTREK
set -euo pipefail
game=$1
source "$(dirname "$0")/script_support.sh"
fresh_install
log=$work/game.log
"$game" --headless --frames 120 >"$log" 2>&1 || fail "the run failed"
# At least its 120 frames: a loaded machine may present one more before the
# loop stops.
frames=$(sed -n -E 's/^Varnotrek: ([0-9]+) frames headless$/\1/p' "$log")
[[ -n $frames && $frames -ge 120 ]] || fail "the run did not reach its last frame"
# The music found its device: the sound engine did open one to close.
! grep -q -F "cannot play" "$log" || fail "no sound device was opened: $(grep -F 'cannot play' "$log")"
! grep -q -E "^Player[0-9]+ ?$" "$log" || fail "the score file's names were printed"
! grep -q -F "device not closed" "$log" || fail "the sound device was left open at exit"
echo "quiet run: $(wc -l <"$log") lines"
cat "$log"
