# How a game or scenes process a script ends must end, named once for every
# script that ends one (app/tests/*.sh through script_support.sh,
# scripts/ci/type-into-window.sh). POSIX sh, so a sh script can source it.
#  closed_status: a window's close (SIGTERM, which SDL turns into its quit
#    event): the game shuts down as a player's close has it and exits 0; a
#    sanitizer's report, a leak or a crash at shutdown changes it.
#  ended_status: a game that ends by itself (its frames played, its run
#    decided): 0.
#  failed_status: a game that ends by itself and says it failed (a crawl
#    with a finding or stopped short, a run that crashed early): 1; any
#    other status (a sanitizer's report, a signal) is no such failure.
#  killed_status: SIGKILL (a launch cut off on purpose), as `wait` gives it.
#  close_game PID WHAT: closes PID as a window's close would and waits for
#    it; prints what happened and returns 1 unless it ended with closed_status.
#  kill_game PID WHAT [--or-ended]: kills PID and waits for it; returns 1
#    unless it was killed (or, with --or-ended, had already ended by itself).
#  judge_end PID WHAT EXPECTED...: waits for PID, which ends by itself;
#    returns 1 unless its status is one of EXPECTED.
closed_status=0
ended_status=0
failed_status=1
killed_status=137
judge_end() {
    _pid=$1
    _what=$2
    shift 2
    _status=0
    wait "$_pid" || _status=$?
    for _expected in "$@"; do
        [ "$_status" -eq "$_expected" ] && return 0
    done
    echo "$_what ended with status $_status, not $*" >&2
    return 1
}
close_game() {
    kill -TERM "$1" 2>/dev/null || true
    judge_end "$1" "$2 (closed as its window would be)" "$closed_status"
}
kill_game() {
    kill -KILL "$1" 2>/dev/null || true
    if [ "${3:-}" = --or-ended ]; then
        judge_end "$1" "$2 (killed)" "$killed_status" "$ended_status"
    else
        judge_end "$1" "$2 (killed)" "$killed_status"
    fi
}
