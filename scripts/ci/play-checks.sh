#!/usr/bin/env bash
# The game as a player starts it: ./play.sh a few frames headless and in a real
# window under a virtual X server (both the splash of the `menu` scene's
# reference picture), keys typed into the window reaching a text
# field, and the autopilot driving a seeded run past the second road look
# (51 km) headless and in a window, with the same last frame byte for byte,
# that of the reference picture app/tests/autopilot-seed-7.png pixel for pixel.
# Run after the Release build (./play.sh reuses build/release).
set -euo pipefail
cd "$(dirname "$0")/../.."
# The game's score file goes to a folder of the build, not the user's own.
export VARNOTREK_DOCUMENTS="$PWD/build/ci-documents"
app=build/release/app/varnotrek
scenes=build/release/app/varnotrek-scenes
pngcheck=build/release/tools/pngcheck/pngcheck

rm -f build/headless.png build/xvfb.png build/xvfb.log
./play.sh --headless --frames 10 --screenshot build/headless.png
"$pngcheck" build/headless.png || { echo "CI: the headless screenshot is missing or flat" >&2; exit 1; }
xvfb-run -a ./play.sh --frames 30 --screenshot build/xvfb.png 2>&1 | tee build/xvfb.log
grep -q "frames in a window" build/xvfb.log || { echo "CI: the game did not play in a window under Xvfb" >&2; exit 1; }
"$pngcheck" build/xvfb.png || { echo "CI: the Xvfb screenshot is missing or flat" >&2; exit 1; }
# Both show the splash the `menu` scene draws, pixel for pixel.
for shot in build/headless.png build/xvfb.png; do
  "$pngcheck" --compare app/tests/scenes/menu.png "$shot" ||
    { echo "CI: $shot is not the menu scene's picture (app/tests/scenes/menu.png)" >&2; exit 1; }
done

# Keys typed into the real window reach a text field (each step once the
# window has answered the one before; the script fails, naming the step,
# when one is not answered).
xvfb-run -a scripts/ci/type-into-window.sh "$scenes" typed 2>&1 | tee build/xdotool.log
grep -q 'ui-form: Name "typed"' build/xdotool.log || { echo "CI: typed keys did not reach the text field" >&2; exit 1; }

# The autopilot exits 1 if the car crashes before 51 km; each run stops with
# a screenshot of that frame. The two runs play side by side (each keeps a
# core busy for the whole run); the headless one's output follows.
rm -f build/autopilot-headless.png build/autopilot-xvfb.png
"$app" --headless --seed 7 --autopilot --screenshot build/autopilot-headless.png \
  >build/autopilot-headless.log 2>&1 &
headless=$!
window_status=0
xvfb-run -a "$app" --seed 7 --autopilot --screenshot build/autopilot-xvfb.png || window_status=$?
headless_status=0
wait "$headless" || headless_status=$?
cat build/autopilot-headless.log
[ "$headless_status" -eq 0 ] || { echo "CI: the autopilot's headless run did not pass 51 km" >&2; exit 1; }
[ "$window_status" -eq 0 ] || { echo "CI: the autopilot's run in a window did not pass 51 km" >&2; exit 1; }
"$pngcheck" build/autopilot-headless.png build/autopilot-xvfb.png
# One seed, one run: the window's frame is the headless one, byte for byte,
# and both are the reference's frame (the run's road, cars, score and
# distance where they were), so a run that changed shows here too.
cmp -s build/autopilot-headless.png build/autopilot-xvfb.png ||
  { echo "CI: the seeded run differs between headless and a window" >&2; exit 1; }
"$pngcheck" --compare app/tests/autopilot-seed-7.png build/autopilot-headless.png \
  --diff build/autopilot-diff.png ||
  { echo "CI: the seeded run's last frame is not app/tests/autopilot-seed-7.png's (differences in red: build/autopilot-diff.png)" >&2; exit 1; }
echo "play-checks: headless, window, typed keys and both autopilot runs passed"
