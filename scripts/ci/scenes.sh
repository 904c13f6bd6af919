#!/usr/bin/env bash
# Plays every registered scene of the scenes' binary (varnotrek-scenes) headless for 60 frames on
# the seeded clock (so slides and fades have settled and every run draws the
# same frame) and compares each screenshot with its reference picture,
# app/tests/scenes/NAME.png, exactly, pixel for pixel (pngcheck --compare:
# the driver draws the same bytes every run, so one changed glyph fails; no
# tolerance, no mask). A scene that draws a wrong, flat or missing picture
# fails, as does a scene without a
# reference or a reference without a scene. Each scene plays in a fresh home
# of its own (XDG folders) and without the machine's location service (no
# system bus), so saved settings of earlier runs, another scene or where
# the machine stands never change a picture; headless scenes play side by side, one a
# core (windows one at a time).
# Shots, and the diff of a picture that differs (differing pixels in red),
# go to BUILD_DIR/scenes/.
#   scripts/ci/scenes.sh [BUILD_DIR]            (default build/release)
#   scripts/ci/scenes.sh --update [BUILD_DIR]   writes the current pictures as
#       the references: on purpose, in the commit that changes what a scene draws
#   scripts/ci/scenes.sh --window [BUILD_DIR]
#       plays every scene in a real window instead (a scene that falls back
#       to headless fails) against the same references: the window's picture
#       must be the headless one. Each core plays its share of the scenes on
#       a virtual X display of its own (xvfb-run). Shots go to
#       BUILD_DIR/scenes-window/.
set -euo pipefail
cd "$(dirname "$0")/../.."
update=false
window=false
case "${1:-}" in
  --update) update=true; shift ;;
  --window) window=true; shift ;;
esac
build="${1:-build/release}"
app="$build/app/varnotrek-scenes"
pngcheck="$build/tools/pngcheck/pngcheck"
references=app/tests/scenes
out="$build/scenes"
surface=(--headless)
if $window; then
  command -v xvfb-run >/dev/null || { echo "scenes: --window needs xvfb-run (scripts/packages.txt)" >&2; exit 1; }
  out="$build/scenes-window"
  surface=()
fi
for tool in "$app" "$pngcheck"; do
  [ -x "$tool" ] || { echo "scenes: $tool is not built" >&2; exit 1; }
done
# A scene line is its name, two spaces, then what it shows.
mapfile -t scenes < <("$app" --list-scenes | sed -n -E 's/^([a-z0-9][a-z0-9-]*)  .*/\1/p')
[ ${#scenes[@]} -gt 0 ] || { echo "scenes: varnotrek-scenes --list-scenes listed no scene" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out" "$references"
# Plays one scene in a home of its own, as on a fresh machine, and checks its
# picture; a scene that fails leaves NAME.failed beside its shot. A scene
# that has not ended within scene_limit seconds (a scene takes about a
# second; a hang would hold CI to its own limit) is killed and fails.
play_scene() {
  local scene=$1 shot="$out/$1.png" home status=0
  home=$(mktemp -d)
  XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    DBUS_SYSTEM_BUS_ADDRESS=unix:path=$home/no-bus \
    timeout -k 10 "$scene_limit" \
    "$app" "${surface[@]}" --seed 1 --scene "$scene" --frames 60 --screenshot "$shot" >"$out/$scene.log" 2>&1 ||
    status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    { echo "scenes: $scene did not end within $scene_limit s; its log:"; tail -n 20 "$out/$scene.log"; } >&2
    touch "$out/$scene.failed"
  elif [ "$status" -ne 0 ]; then
    { echo "scenes: $scene did not play; its log:"; tail -n 20 "$out/$scene.log"; } >&2
    touch "$out/$scene.failed"
  elif $window && ! grep -q "frames in a window" "$out/$scene.log"; then
    { echo "scenes: $scene did not play in a window; its log:"; tail -n 20 "$out/$scene.log"; } >&2
    touch "$out/$scene.failed"
  elif $update; then
    "$pngcheck" "$shot" && cp "$shot" "$references/$scene.png" || touch "$out/$scene.failed"
  elif [ ! -f "$references/$scene.png" ]; then
    echo "scenes: $scene has no reference picture $references/$scene.png (make it with --update)" >&2
    touch "$out/$scene.failed"
  elif ! "$pngcheck" --compare "$references/$scene.png" "$shot" --diff "$out/$scene-diff.png"; then
    touch "$out/$scene.failed"
  fi
  rm -rf "$home"
}
export -f play_scene
# One scene a core: the GL driver rasterises on each scene's own thread
# rather than starting a thread a core in every process.
export LP_NUM_THREADS=0
# A scene that focuses a field pictures the on-screen keyboard, as a touch
# screen shows it (a desktop shows none).
export VARNOTREK_KEYBOARD=screen
# The driver's compiled shaders stay in the user's cache, shared by every
# scene (a fresh home's empty cache made each scene compile them again, a
# third of its time): they hold no state of the game's.
export MESA_SHADER_CACHE_DIR="${MESA_SHADER_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/mesa_shader_cache}"
scene_limit=60
export app pngcheck references out update window scene_limit
export surface_words="${surface[*]}"
side_by_side=$(nproc)
if $window; then
  # Windows on one X display would cover each other, and a covered window
  # does not own those pixels, so its screenshot would read them wrong: each
  # core plays every n-th scene, one at a time, on a display of its own
  # (server numbers apart, so the displays' searches for a free one do not
  # race).
  displays=()
  for ((i = 0; i < side_by_side; ++i)); do
    share=()
    for ((j = i; j < ${#scenes[@]}; j += side_by_side)); do share+=("${scenes[j]}"); done
    [ ${#share[@]} -gt 0 ] || continue
    # (xvfb-run is a POSIX shell script, which drops exported functions.)
    # -noreset: the scenes' games connect one after another, and a server
    # resetting as one leaves can refuse the next.
    xvfb-run -a -n $((99 + 10 * i)) -s "-screen 0 1280x1024x24 -noreset" \
      bash -c "$(declare -f play_scene)"'; surface=($surface_words); for scene; do play_scene "$scene"; done' \
      _ "${share[@]}" &
    displays+=($!)
  done
  for pid in "${displays[@]}"; do
    wait "$pid" || { echo "scenes: a virtual display (xvfb-run) failed" >&2; exit 1; }
  done
else
  printf '%s\0' "${scenes[@]}" |
    xargs -0 -P "$side_by_side" -I{} bash -c 'surface=($surface_words); play_scene "$1"' _ {}
fi
# A scene that left neither its shot nor a failure did not play at all.
failed=()
for scene in "${scenes[@]}"; do
  if [ -e "$out/$scene.failed" ]; then
    failed+=("$scene")
  elif [ ! -f "$out/$scene.png" ]; then
    echo "scenes: $scene left no shot" >&2
    failed+=("$scene")
  fi
done
# A reference whose scene is gone. (Looked up in a table, not through a pipe
# into `grep -q`: grep leaves at its first match, and under pipefail the
# writer's broken pipe would then read as "not found".)
declare -A registered=()
for scene in "${scenes[@]}"; do registered[$scene]=1; done
for reference in "$references"/*.png; do
  [ -e "$reference" ] || continue
  name=$(basename "$reference" .png)
  if [ -z "${registered[$name]:-}" ]; then
    if $update; then
      rm "$reference"
    else
      echo "scenes: $reference belongs to no registered scene" >&2
      failed+=("$name")
    fi
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "scenes: ${#failed[@]} of ${#scenes[@]} scenes failed: ${failed[*]} (shots and diffs in $out)" >&2
  exit 1
fi
if $update; then
  echo "scenes: wrote ${#scenes[@]} reference pictures into $references"
elif $window; then
  echo "scenes: ${#scenes[@]} scenes played in a window match their reference pictures"
else
  echo "scenes: ${#scenes[@]} scenes match their reference pictures"
fi
