#!/usr/bin/env bash
# The dashboard in a real window, as a player at a desktop uses it (no
# on-screen keyboard: the focused field takes the keys, Tab moves to the
# form's next field, Return is the form's return key), against
# testserver-run, under its own virtual X server with xdotool's real mouse
# and key events; a fresh install with the online features approved:
#  - the high-score screen's ONLINE SCORES opens the dashboard;
#  - My Ruzez, Settings, the developer newsletter's switch: the account has
#    no e-mail sign-in, so "Secure Account" opens with the alert "Enable
#    Account Retrieval"; OK; the e-mail (its field takes the keys as the
#    form opens), the password and its confirmation typed with Tab between them, Return: the server is sent the typed
#    e-mail and the password twice (POST users_credentials.xml) and the
#    account is secured;
#  - a conversation: Continue, My Ruzez, My Friends, Find by Name, "tester"
#    typed into the search field (focused as the page opens) and Return (the search), Tester's row, his
#    profile's Message (the conversation starts, its message box focused),
#    a line typed with no click and Return: the server is sent the line, and
#    the thread's next poll brings it back; a second line typed with no
#    field focused (the box let the keys go as the first went) is sent as
#    typed, its first key not doubled;
#    the bar's back button goes back to the profile;
#  - a challenge: the game tab, Challenges, Tester's "Beat My Distance",
#    Start Challenge, the "One Shot Challenge" alert's OK: the dashboard
#    closes and a run starts that shows the 3 km to beat; steered by the
#    autopilot, it crashes at 2 km (--autopilot --crash-at-km 2, which act
#    on the run alone): the server is sent the lost result, "Challenge
#    Result" shows it, and its OK lets the run end as any run (the game-over
#    alert), after which the game, its run decided, ends by itself.
# Each step is checked by the game's screen log and the server's request
# log. Screenshots of the window go to SHOTS (dashboard.png,
# secure-account-typed.png, account-secured.png, find-user-results.png,
# other-profile.png, conversation-typing.png, conversation-sent.png,
# challenges.png, challenge-detail.png, one-shot-alert.png,
# challenge-run.png, challenge-result.png), with the game's log.
# Usage: dashboard_window.sh VARNOTREK TESTSERVER-RUN SHOTS
set -euo pipefail
game=$1
server=$2
shots=$3
mkdir -p "$shots"
source "$(dirname "$0")/script_support.sh"
source "$(dirname "$0")/window_support.sh"
own_x_server "$0" "$@"
log=$work/game.log

approved_window_against_test_server 500

# The server's request log: a line "#N conn C METHOD host/path?query" a
# request, its parameters below it ("  name=value").
requested() { grep -Eq "^#[0-9]+ conn [0-9]+ $1" "$work/server.log"; }
wait_for_request() { wait_for 30 requested "$1" || fail "the server saw no $1"; }
# The value of parameter $2 of the last request matching $1.
parameter_of() {
    awk -v want="$1" -v name="  $2=" '
        /^#[0-9]+ conn / { inside = ($0 ~ want) }
        inside && index($0, name) == 1 { value = substr($0, length(name) + 1) }
        END { print value }' "$work/server.log"
}
settle() { sleep 0.5; }  # the screen drawn, for a screenshot only
email=zoe.driver@example.org
password=coast-road-42
# A failure prints the logs' tails with the secrets masked: the typed
# password wherever it shows, and every parameter or query value whose name
# holds "password", "token" or "secret".
mask_secrets() {
    sed -E -e "s/${password//./\\.}/********/g" \
        -e 's/^(  [^=]*(password|token|secret)[^=]*=).*/\1********/I' \
        -e 's/([?&][a-z_]*(password|token|secret)[a-z_]*=)[^& ]*/\1********/Ig'
}
eval "unmasked_$(declare -f fail)"
fail() {
    unmasked_fail "$@" | mask_secrets
    exit 1
}

"$game" --scene high-scores --autopilot --crash-at-km 2 >"$log" 2>&1 &
game_pid=$!
open_window
wait_for_line "showing high-scores" 0
wait_for 30 logged_in "$log" || fail "the game did not log in"

# The dashboard from the high-score screen.
click_until "dashboard tabs" 0 160 463  # ONLINE SCORES
wait_for_line "[OFGameProfileController]" 0
settle
shot dashboard.png

# Secure Account: My Ruzez (the middle tab), Settings, the newsletter's switch.
click_until "[OFMyRuzezController]" 0 160 462
wait_for_request "GET .*/profiles/viewed_own"
click_until "[OFUserSettingController]" 0 160 202
wait_for_request "GET .*/users/@me/settings.xml"
click_until 'page "Secure Account"' 0 257 349
wait_for_line 'alert "Enable Account Retrieval"' 0
click_until 'alert closed: "Enable Account Retrieval"' 0 160 290  # OK, until the alert has gone
wait_for_line "typing into" 0  # the e-mail field, focused as the form opens
xdotool type --delay 40 "$email"
xdotool key Tab
xdotool type --delay 40 "$password"
xdotool key Tab
xdotool type --delay 40 "$password"
settle
shot secure-account-typed.png
xdotool key Return
wait_for_request "POST .*/users_credentials.xml"
secured="POST .*/users_credentials.xml"
[[ $(parameter_of "$secured" credential_type) == http_basic ]] || fail "not an e-mail sign-in sent"
[[ $(parameter_of "$secured" "credential[email]") == "$email" ]] ||
    fail "the server was sent the e-mail \"$(parameter_of "$secured" "credential[email]")\", not the typed one"
# The passwords are compared, never printed.
[[ $(parameter_of "$secured" "credential[password]") == "$password" ]] || fail "the server was not sent the typed password"
[[ $(parameter_of "$secured" "credential[password_confirmation]") == "$password" ]] ||
    fail "the server was not sent the typed confirmation"
wait_for_line 'page "Account Secured"' 0
settle
shot account-secured.png
# A conversation: My Friends, Find by Name, "tester" typed and Return.
click_until "[OFUserSettingController]" 1 160 357  # Continue
click_until "[OFMyRuzezController]" 1 160 462
click_until 'page "Ruzez Friends"' 0 160 364
typed_into=$(count_of "typing into")
click_until "[OFFindUserController]" 0 160 392
wait_for_line "typing into" "$typed_into"  # the search field, focused as the page opens
xdotool type --delay 40 tester
xdotool key Return
wait_for_request "GET .*/users.xml\\?name=tester"
settle
shot find-user-results.png
click_until "page \"Tester's Profile\"" 0 160 148
wait_for_request "GET .*/profiles/1/"
settle
shot other-profile.png
boxes=$(count_of "typing into OFTextView")
click_until "[OFConversationController]" 0 88 335  # Message
wait_for_request "POST .*/discussions.xml"
# The page focuses the box it shows (the text view), not a field under it:
# the line is typed with no click.
wait_for_line "typing into OFTextView" "$boxes"
line="see you on the coast road"
xdotool type --delay 40 "$line"
settle
shot conversation-typing.png
let_go=$(count_of "typing done")
xdotool key Return
wait_for_request "POST .*/discussions/[0-9]+/posts.xml"
# The line comes back with the thread's next poll and shows.
sent=$(parameter_of "POST .*/discussions/[0-9]+/posts.xml" "post[body]")
[[ $sent == "$line" ]] || fail "the server was sent the line \"$sent\", not the typed one"
wait_for_request "GET .*/posts.xml\\?last_seen_post_id=[1-9]"
settle
shot conversation-sent.png
# Sent, the box lets the keys go ("typing done"); the next line's first key,
# typed with no field focused, enters the box and is typed once, not twice.
wait_for_line "typing done" "$let_go"
lines_sent() { grep -cE "^#[0-9]+ conn [0-9]+ POST .*/discussions/[0-9]+/posts.xml" "$work/server.log" || true; }
more_lines_sent_than() { [[ $(lines_sent) -gt $1 ]]; }
before=$(lines_sent)
second="ok at nine"
xdotool type --delay 40 "$second"
xdotool key Return
wait_for 30 more_lines_sent_than "$before" || fail "the second line was not sent"
sent=$(parameter_of "POST .*/discussions/[0-9]+/posts.xml" "post[body]")
[[ $sent == "$second" ]] || fail "the server was sent the line \"$sent\", not the typed \"$second\""
# Back: the conversation's bar takes the player back to the profile.
click_until "page \"Tester's Profile\"" 1 60 46

# A challenge: the game tab, Challenges, Tester's "Beat My Distance", Start
# Challenge; the "One Shot Challenge" alert's OK closes the dashboard and a
# run starts.
click_until "[OFGameProfileController]" 1 52 462
click_until "[OFChallengeListController]" 0 83 258  # Challenges
wait_for_request "GET .*/challenges_users.xml"
settle
shot challenges.png
click_until "[OFChallengeDetailController]" 0 160 180  # Beat My Distance
wait_for_request "GET .*/challenges_users.xml\\?challenge_id=1&"
wait_for_line 'page "Challenge": Start Challenge' 0
settle
shot challenge-detail.png
click_until 'alert "One Shot Challenge"' 0 160 300  # Start Challenge
settle
shot one-shot-alert.png
click_until "challenge run started" 0 160 290  # OK
wait_for_line "dashboard closed" 0
wait_for_line "showing run" 0
settle
shot challenge-run.png
# The crash at 2 km: the result goes to the server and shows over the run.
wait_for_line "challenge run ended at 2 km against 3 km: lose" 0
wait_for_request "POST .*/challenges_users/[0-9]+/update.xml"
result="POST .*/challenges_users/[0-9]+/update.xml"
[[ $(parameter_of "$result" "challenges_user[result]") == lose ]] ||
    fail "the server was sent the result \"$(parameter_of "$result" "challenges_user[result]")\", not lose"
[[ $(parameter_of "$result" "challenges_user[result_text]") == "%@ ran out of road at 2 km." ]] ||
    fail "the server was sent the text \"$(parameter_of "$result" "challenges_user[result_text]")\""
wait_for_line 'page "Challenge Result": OK' 0
sleep 4  # the "Submitted Challenge" banner gone from the bar
shot challenge-result.png
# The result's OK: the run ends as any run (the game-over alert), and the
# game, its run decided, ends by itself: clicked until it has.
for _ in {1..12}; do
    kill -0 "$game_pid" 2>/dev/null || break
    click 160 278 2>/dev/null || true
    sleep 3
done
judge_end "$game_pid" "the game, its run decided," "$ended_status" || fail "the game did not end as a run's end has it"
game_pid=
cp "$log" "$shots/"
grep -q "Varnotrek: the run passed 2 km" "$log" || fail "the run did not end as any run: $(tail -n 3 "$log")"
echo "PASS: the dashboard from the high-score screen, the account secured, a conversation line sent with keys typed in a window and a challenge played to its result"
