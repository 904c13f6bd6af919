#!/bin/sh
# Run inside an X display (xvfb-run): opens the "ui-form" scene in a real
# SDL window, clicks its name field and types into it with xdotool (real X
# key events), each step once the window has answered the one before in the
# app's log (the form ready for typing, the field focused, then the typed
# text), never after a fixed sleep. Then ends the app as a closed window
# would (SIGTERM, which SDL turns into its quit event) and prints its log,
# whose last "ui-form: Name" line holds the field's text. A step the window
# does not answer within 30 s ends the script with status 1, naming it, as
# does an app that does not end with the close's status
# (app/tests/game_exit.sh).
# Usage: type-into-window.sh VARNOTREK_SCENES TEXT (the scenes' binary)
set -u
app="$1"
text="$2"
. "$(dirname "$0")/../../app/tests/game_exit.sh"
log=$(mktemp)
# The frames only bound a run whose answers never come.
"$app" --scene ui-form --frames 100000 >"$log" 2>&1 &
pid=$!

# Waits until the app's log holds the line $1 (whole, as written), while
# the app runs, for up to 30 s.
answered() {
  tries=0
  until grep -q -x -F -- "$1" "$log"; do
    kill -0 "$pid" 2>/dev/null || return 1
    tries=$((tries + 1))
    [ "$tries" -le 300 ] || return 1
    sleep 0.1
  done
}

failed=""
if ! answered "ui-form: ready for typing"; then
  failed="the form was not shown"
elif ! window=$(timeout 30 xdotool search --sync --name Varnotrek | head -n 1) || [ -z "$window" ]; then
  failed="no window named Varnotrek appeared"
else
  xdotool mousemove --window "$window" 160 182 click 1  # the name field (screen points)
  if ! answered "ui-form: Name focused"; then
    failed="the click did not focus the name field"
  else
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool type --delay 30 "$text"
    answered "ui-form: Name \"$text\"" || failed="the field did not show the typed text"
  fi
fi
closing=$(mktemp)
close_game "$pid" "the app" 2>"$closing" || [ -n "$failed" ] || failed=$(cat "$closing")
rm -f "$closing"
cat "$log"
rm -f "$log"
if [ -n "$failed" ]; then
  echo "type-into-window: $failed" >&2
  exit 1
fi
