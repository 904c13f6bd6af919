#!/usr/bin/env bash
# A run's scores reach the online service, as a player would meet it (the
# game binary against testserver-run, the online features approved in the
# user defaults, a fresh install):
#  online:  the run ends; the server's log shows one signed POST of
#           high_scores.xml carrying the distance (623114) and the points
#           (623124);
#  offline: the server refuses connections; the run ends with its scores
#           stored pending and the game is killed with SIGKILL; started again
#           with the server up, it logs in and the server's log shows exactly
#           one POST with both entries;
#  hang:    the server holds the run's score post; the game ends by itself
#           once its settle time has passed, saying what stays pending; the
#           next launch posts the scores again, answered.
# Usage: online_scores.sh VARNOTREK TESTSERVER-RUN online|offline|hang [KM]
set -euo pipefail
game=$1
server=$2
mode=$3
km=${4:-2}
source "$(dirname "$0")/script_support.sh"
score_posts() { grep -c "POST .*/client_applications/@me/high_scores.xml" "$work/server.log" || true; }
one_score_post() { [[ $(score_posts) -ge 1 ]]; }
# The leaderboard:score entries the server's log printed, one a line.
posted_entries() {
    awk '/high_scores\[\]\[leaderboard_id\]=/ { sub(/.*=/, ""); board = $0 }
         /high_scores\[\]\[score\]=/ { sub(/.*=/, ""); print board ":" $0 }' "$work/server.log" | sort -u
}
stored_locally() { grep -q "Online client: New high score! Saving locally." "$work/run.log"; }

hold=()
[[ $mode == hang ]] && hold=(--hang "POST:client_applications/@me/high_scores.xml@0")
start_test_server --max-seconds 300 "${hold[@]}"
expected_posts=1

play_against_test_server
approve_in_defaults
up=$VARNOTREK_HOST_MAP
refused=api.zz.test:1:127.0.0.1  # nothing listens on port 1: every connection is refused
run=(--headless --seed 7 --autopilot --crash-at-km "$km")

case $mode in
online)
    VARNOTREK_HOST_MAP=$up "$game" "${run[@]}" >"$work/run.log" 2>&1 || fail "the run failed"
    logged_in "$work/run.log" || fail "the game did not log in"
    wait_for 5 one_score_post || fail "no score post reached the server"
    ;;
offline)
    VARNOTREK_HOST_MAP=$refused "$game" "${run[@]}" >"$work/run.log" 2>&1 &
    game_pid=$!
    wait_for 120 stored_locally || fail "the run's end did not store its scores"
    kill_game "$game_pid" "the offline run" --or-ended || fail "the offline run ended badly"  # it may have ended already
    game_pid=
    [[ $(score_posts) == 0 ]] || fail "a score was posted while the server refused connections"
    VARNOTREK_HOST_MAP=$up "$game" --headless --frames 240 >"$work/login.log" 2>&1 || fail "the next launch failed"
    logged_in "$work/login.log" || fail "the next launch did not log in"
    # The launch has ended: whatever it was going to post has reached the server.
    wait_for 10 one_score_post || fail "the pending scores were not posted after login"
    ;;
hang)
    # The game ends on its own although its post is never answered.
    VARNOTREK_HOST_MAP=$up "$game" "${run[@]}" >"$work/run.log" 2>&1 || fail "the run failed"
    [[ $(score_posts) == 1 ]] || fail "the held score post did not reach the server"
    grep -q "Varnotrek: the online client is still busy after .* stays pending for the next launch" \
        "$work/run.log" || fail "the game did not end after its settle time, or did not say what stays pending"
    VARNOTREK_HOST_MAP=$up "$game" --headless --frames 240 >"$work/login.log" 2>&1 || fail "the next launch failed"
    logged_in "$work/login.log" || fail "the next launch did not log in"
    expected_posts=2
    ;;
*) fail "unknown mode $mode" ;;
esac

[[ $(score_posts) == "$expected_posts" ]] || fail "expected $expected_posts score posts, saw $(score_posts)"
grep "POST .*/client_applications/@me/high_scores.xml" "$work/server.log" | grep -q "oauth ok" ||
    fail "the score post was not signed correctly"
entries=$(posted_entries)
[[ $(grep -c "^623114:$km\$" <<<"$entries") == 1 ]] || fail "the distance $km was not posted to 623114: $entries"
[[ $(grep -c "^623124:" <<<"$entries") == 1 ]] || fail "the points were not posted to 623124: $entries"
[[ $(wc -l <<<"$entries") == 2 ]] || fail "the post carried other entries: $entries"
echo "PASS ($mode): one signed post with $(tr '\n' ' ' <<<"$entries")"
