# Shared by the app's script tests: sourced after `set -euo pipefail` and
# after the script has read its arguments. Gives a scratch folder $work,
# removed at exit with the game ($game_pid, killed) and the test server
# ($server_pid, stopped) when set; fail MESSAGE, which prints the tail of
# every log in $work and exits 1; and wait_for SECONDS COMMAND...
work=$(mktemp -d)
server_pid=
game_pid=
cleanup() {
    [[ -n $game_pid ]] && kill -KILL "$game_pid" 2>/dev/null || true
    [[ -n $server_pid ]] && kill -TERM "$server_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    for f in "$work"/*.log; do echo "--- $f"; tail -n 40 "$f"; done
    exit 1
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
# The host map pointing the names of the test server started with
# --out "$work/ts" at 127.0.0.1: the API face and the presence face (an
# unmapped name would be looked up in DNS).
server_host_map() {
    local https presence
    https=$(grep -o '"https": [0-9]*' "$work/ts/ports.json" | grep -o '[0-9]*$')
    presence=$(grep -o '"presence": [0-9]*' "$work/ts/ports.json" | grep -o '[0-9]*$')
    echo "api.zz.test:$https:127.0.0.1,presence.zz.test:$presence:127.0.0.1"
}
