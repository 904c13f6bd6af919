# Shared by the app's script tests: sourced after `set -euo pipefail` and
# after the script has read its arguments. Gives a scratch folder $work,
# removed at exit with the test server ($server_pid, stopped) when set; the
# game still running at exit ($game_pid) is closed as its window would be
# and judged (game_exit.sh: a script that passed fails when the game does
# not end with the close's status), or killed when the script failed; fail
# MESSAGE, which prints the tail of every log in $work and exits 1;
# wait_for SECONDS COMMAND...; a fresh install (fresh_install); and the test
# server's set-up (start_test_server, play_against_test_server).
source "$(dirname "${BASH_SOURCE[0]}")/game_exit.sh"
work=$(mktemp -d)
server_pid=
game_pid=
cleanup() {
    local status=$?
    if [[ -n $game_pid && $status == 0 ]]; then
        close_game "$game_pid" "the game" || { status=1; echo "FAIL: the game did not close as a window's close has it"; }
    elif [[ -n $game_pid ]]; then
        kill -KILL "$game_pid" 2>/dev/null || true
    fi
    [[ -n $server_pid ]] && kill -TERM "$server_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    for f in "$work"/*.log; do echo "--- $f"; tail -n 40 "$f"; done
    exit 1
}
# The login's greeting in a game's log: "Online client: Welcome back, NAME",
# or "Online client: Hi NAME! You have 1 new challenge." while something
# waits for the player (testserver-run's game seed welcomes each new player
# with a challenge and an invitation, and the bootstrap counts them).
# logged_in LOG: the log holds one; greeted_player LOG: the name the last
# one gave.
login_greeting='^Online client: (Welcome back, |Hi [^!]+! You have )'
logged_in() { grep -Eq "$login_greeting" "$1"; }
greeted_player() {
    sed -En 's/^Online client: (Welcome back, (.*)|Hi ([^!]+)! You have .*)$/\2\3/p' "$1" | tail -n 1
}
# Waits up to $1 seconds for the command in the other arguments to succeed.
wait_for() {
    local seconds=$1
    shift
    for ((i = 0; i < seconds * 10; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
# The host map pointing every name the test server started with
# --out "$work/ts" serves at 127.0.0.1, as it prints it at start (the API
# face and its aliases, the blob, media, store and affiliate hosts, the
# social network's faces, presence; an unmapped name would be looked up in
# DNS).
server_host_map() {
    wait_for 20 grep -q "VARNOTREK_HOST_MAP=" "$work/server.log" || fail "the test server printed no host map"
    grep -m1 -o "VARNOTREK_HOST_MAP=.*" "$work/server.log" | sed 's/^VARNOTREK_HOST_MAP=//'
}
# Starts $server (testserver-run) with --out "$work/ts" (which it makes)
# and the other arguments, its log in $work/server.log, and waits for its
# ports.
start_test_server() {
    "$server" --out "$work/ts" "$@" >"$work/server.log" 2>&1 &
    server_pid=$!
    wait_for 20 test -s "$work/ts/ports.json" || fail "the test server did not start"
}
# A fresh install in $work, as a player would have it: its own settings,
# data and documents folders (the score file is $VARNOTREK_DOCUMENTS/
# newScore.plist, the user defaults $defaults), no server configured, no
# sound device, no session bus.
fresh_install() {
    export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data VARNOTREK_DOCUMENTS=$work/documents
    export ALSOFT_DRIVERS=null
    unset DBUS_SESSION_BUS_ADDRESS VARNOTREK_ONLINE_SETTINGS VARNOTREK_HOST_MAP
    defaults=$XDG_CONFIG_HOME/varnotrek/UserDefaults.plist
    mkdir -p "$(dirname "$defaults")" "$VARNOTREK_DOCUMENTS"
}
# A fresh install pointed at the started test server: its settings, its
# authority trusted and its names mapped (VARNOTREK_HOST_MAP), no display;
# nothing answered yet (the tours answer the first run in a first launch).
play_against_test_server() {
    fresh_install
    export VARNOTREK_ONLINE_SETTINGS=$work/ts/zaruzudiv_internal_settings.xml
    export VARNOTREK_TRUST_ANCHORS=$work/ts/ca.pem VARNOTREK_HOST_MAP=$(server_host_map)
    unset DISPLAY WAYLAND_DISPLAY
}
# For the scripts that test what follows the first run: the online features
# approved in the user defaults, by a player done with the first run's
# linking screen, written before the first launch.
approve_in_defaults() {
    cat >"$defaults" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>ZaruZudivUserOptionUserRuzezApproval</key><string>YES</string><key>ZaruZudivUserOptionDoneWithGetTheMost</key><true/></dict></plist>
PLIST
}
