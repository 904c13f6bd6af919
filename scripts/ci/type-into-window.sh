#!/bin/sh
# Run inside an X display (xvfb-run): opens the "ui-form" scene in a real
# SDL window, clicks its name field and types into it with xdotool (real
# X key events), then prints the app's log, whose last "ui-form: Name" line
# holds the field's text. Usage: type-into-window.sh VARNOTREK TEXT
set -u
app="$1"
text="$2"
"$app" --scene ui-form --frames 300 &
pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name Varnotrek 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -n "$window" ]; then
  sleep 1
  xdotool mousemove --window "$window" 160 182 click 1  # the name field (screen points)
  sleep 0.3
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool type --delay 30 "$text"
fi
wait "$pid"
