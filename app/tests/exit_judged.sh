#!/usr/bin/env bash
# The scripts that end the game or the scenes binary judge how it ended
# (game_exit.sh): each runs here with a stand-in in the binary's place, the
# real one run under a wrapper that passes the close on and then exits 42
# (as a sanitizer's report, a leak or a crash at shutdown would end it), and
# must fail, naming that status: two_runs.sh (the game closed as its window
# would be) and scripts/ci/type-into-window.sh (the scenes binary).
# Usage: exit_judged.sh VARNOTREK VARNOTREK_SCENES
set -euo pipefail
game=$1
scenes=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/script_support.sh"

# stand_in REAL NAME: a program that runs REAL with its arguments, passes a
# SIGTERM on to it, waits for it to end and exits 42.
stand_in() {
    cat >"$work/$2" <<STANDIN
#!/usr/bin/env bash
"$1" "\$@" &
pid=\$!
trap 'kill -TERM \$pid' TERM
wait \$pid || true
wait \$pid || true
exit 42
STANDIN
    chmod +x "$work/$2"
}
stand_in "$game" varnotrek
stand_in "$scenes" varnotrek-scenes

# expect_failure LOG COMMAND...: COMMAND must fail, its output naming status 42.
expect_failure() {
    local log=$1
    shift
    if "$@" >"$log" 2>&1; then
        fail "$* passed with a stand-in that exits 42"
    fi
    grep -q "status 42" "$log" || fail "$* failed, but not on the exit status 42"
}
expect_failure "$work/two-runs.log" bash "$here/two_runs.sh" "$work/varnotrek" "$work/shots"
expect_failure "$work/typing.log" xvfb-run -a "$here/../../scripts/ci/type-into-window.sh" "$work/varnotrek-scenes" typed
echo "PASS: two_runs.sh and type-into-window.sh fail on a game or scenes binary that exits 42 after its close"
