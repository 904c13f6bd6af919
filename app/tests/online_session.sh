#!/usr/bin/env bash
# The game binary against testserver-run, as a player would meet it:
#  1. with the online features approved in the user defaults, the game logs
#     in (the server shows one signed bootstrap, without a user id);
#  2. a second launch whose bootstrap the server holds is killed with
#     SIGKILL: the user-defaults file is whole and unchanged;
#  3. a third launch logs in as the same user (its bootstrap sends user_id).
# Usage: online_session.sh VARNOTREK TESTSERVER-RUN
set -euo pipefail
game=$1
server=$2
source "$(dirname "$0")/script_support.sh"
bootstraps() { grep -c "POST .*/bootstrap.xml" "$work/server.log" || true; }
second_bootstrap_arrived() { [[ $(bootstraps) -ge 2 ]]; }

start_test_server --hang POST:bootstrap.xml@1 --max-seconds 120

play_against_test_server
approve_in_defaults

# 1. The first launch logs in.
"$game" --headless --frames 240 >"$work/launch1.log" 2>&1 || fail "the first launch failed"
logged_in "$work/launch1.log" || fail "the first launch did not log in"
[[ $(bootstraps) == 1 ]] || fail "expected one bootstrap, saw $(bootstraps)"
grep -q "oauth ok" "$work/server.log" || fail "the bootstrap was not signed correctly"
grep -q "  user_id=" "$work/server.log" && fail "a fresh install sent a user id"
user_id=$(awk '/<key>ZaruZudivUserOptionLocalUser<\/key>/ { inUser = 1 }
               inUser && /<key>id<\/key>/ { getline; gsub(/.*<string>|<\/string>.*/, ""); print; exit }' "$defaults")
[[ -n $user_id && $user_id != 0 ]] || fail "the user defaults hold no logged-in user"
cp "$defaults" "$work/defaults-after-login"

# 2. The second launch waits on its bootstrap and is killed.
"$game" --headless --frames 100000 >"$work/launch2.log" 2>&1 &
game_pid=$!
wait_for 30 second_bootstrap_arrived || fail "the second launch sent no bootstrap"
sleep 0.5
kill_game "$game_pid" "the second launch" || fail "the second launch was not killed"
game_pid=
cmp -s "$defaults" "$work/defaults-after-login" || fail "the killed launch changed the user defaults"
grep -q "</plist>" "$defaults" || fail "the user defaults are not whole"

# 3. The third launch logs in as the same user.
"$game" --headless --frames 240 >"$work/launch3.log" 2>&1 || fail "the third launch failed"
logged_in "$work/launch3.log" || fail "the third launch did not log in"
[[ $(bootstraps) == 3 ]] || fail "expected three bootstraps, saw $(bootstraps)"
[[ $(grep -c "  user_id=$user_id\$" "$work/server.log") == 2 ]] || fail "user_id $user_id not sent by both later launches"
echo "PASS: logged in as user $user_id, survived SIGKILL mid-bootstrap, logged in again"
