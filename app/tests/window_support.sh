# Shared by the app's window scripts (two_runs.sh, dashboard_window.sh,
# achievement_banner.sh):
# sourced after script_support.sh. The script runs under its own virtual X
# server whose screen file the screenshots are cut from: a script calls
# own_x_server "$0" "$@" first, which runs it again under xvfb-run and exits
# with its status (a screen of WINDOW_SCREEN_SIZE, 640x640 unless the
# script sets it before). Then, with $log (the game's output), $game_pid, $shots
# and, once open_window has found it, $window:
#  count_of TEXT, written_more_than TEXT N: the game's log lines
#    "Varnotrek: ..." holding TEXT (the screen log, app/ScreenLog.h);
#  wait_for_line TEXT N: waits until such a line was written more than N
#    times, or fails;
#  alive: fails when the game has ended;
#  click X Y: a real click at the window's point X,Y;
#  click_until TEXT N X Y: clicks until such a line was written more than N
#    times (a status banner over a button takes the clicks until it has gone);
#  shot NAME.png: the window as it shows, into $shots.
#  approved_window_against_test_server MAX_SECONDS: the test server started,
#    a fresh install against it with the online features approved, shown on
#    this script's own X server.
own_x_server() {
    [[ -n ${WINDOW_SCREEN:-} ]] && return 0
    local script=$1 screen status=0
    shift
    screen=$(mktemp -d)
    # -noreset: the server resets whenever its last client leaves (each
    # xdotool call that polls for the window is one), and a game connecting
    # during a reset is refused and cannot open its window.
    WINDOW_SCREEN=$screen xvfb-run -a -s "-screen 0 ${WINDOW_SCREEN_SIZE:-640x640}x24 -fbdir $screen -noreset" \
        bash "$script" "$@" || status=$?
    rm -rf "$screen"
    exit "$status"
}
# A fresh install against the started test server (living at most
# MAX_SECONDS), the online features approved, the game shown on this
# script's own X server: the common start of the scripts that drive the
# dashboard in a window.
approved_window_against_test_server() {
    start_test_server --max-seconds "$1"
    local display=$DISPLAY
    play_against_test_server
    approve_in_defaults
    export DISPLAY=$display
}
window_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
count_of() { grep -F "Varnotrek: " "$log" | grep -c -F -- "$1" || true; }
written_more_than() { [[ $(count_of "$1") -gt $2 ]]; }
wait_for_line() { wait_for 60 written_more_than "$1" "$2" || fail "the game did not get to \"$1\""; }
alive() { kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(tail -n 3 "$log")"; }
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
click_until() {
    for _ in {1..12}; do
        click "$3" "$4"
        wait_for 5 written_more_than "$1" "$2" && return 0
    done
    fail "clicking at $3,$4 did not get to \"$1\""
}
shot() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$window")"
    python3 "$window_tests/window_shot.py" "$WINDOW_SCREEN/Xvfb_screen0" "$X" "$Y" "$WIDTH" "$HEIGHT" "$shots/$1" ||
        fail "no screenshot $1"
}
# What the display holds, for a failure's message: each window's id and name.
windows_on_display() {
    local id
    for id in $(xdotool search --name '' 2>/dev/null | head -n 20); do
        echo "$id \"$(xdotool getwindowname "$id" 2>&1)\""
    done
}
# Waits for the game's window (started as $game_pid) and focuses it: $window.
open_window() {
    wait_for 30 bash -c 'xdotool search --name Varnotrek >/dev/null 2>&1' ||
        fail "no window came up on $DISPLAY; xdotool said: $(xdotool search --name Varnotrek 2>&1 | tail -n 3);" \
            "the display's windows: $(windows_on_display | tr '\n' ' ')"
    window=$(xdotool search --name Varnotrek | head -n 1)
    xdotool windowfocus --sync "$window" 2>/dev/null || true
}
