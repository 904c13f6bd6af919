#!/usr/bin/env bash
# The crawler: the game binary against testserver-run, from a fresh install
# answered as the tour answers it (tour_steps.sh's first launch) and a run
# that posts its scores; then the menu's HIGH SCORES opens the dashboard and
# the game walks it itself (--crawl, app/Crawler.h): from the part's start
# it taps every row, button and tab it finds through the views' own hit
# testing, breadth-first, logs the screen each tap reached and goes back,
# to the part's depth. The script fails on
#  - the crawler's findings: a screen with no way back, an empty untitled
#    page, a screen that never settled, the dashboard gone, a row whose tap
#    changed nothing (but the rows a named rule allows, app/CrawlRules.h), a
#    request that removes, refused before it was sent;
#  - an alert (the screen log's `alert "TITLE"`);
#  - an error page (the dead end, the maintenance notice, the must-be-online
#    page);
#  - a request the server answered 4xx or 5xx (its log's "-> NNN");
#  - a removal sent (a network unlinked, the account removed from the
#    device): the crawler never taps a destructive button, and its gate
#    refuses any request that removes (CrawlRules.h);
#  - a screen the part names in REACHED not reached (the page it walks);
# except the cases listed below with their reason. The texts never tapped
# are listed with theirs.
#
# The crawl comes in parts (PART below), each from its own server and
# install, so ctest runs them side by side.
#
# Usage: crawl.sh VARNOTREK TESTSERVER-RUN PART [OUT-FOLDER]
# OUT-FOLDER (default: a scratch folder removed at the end) keeps the game's
# log (run.log), the server's (server.log) and the screens reached
# (screens.txt: one line a page class and title, in the order reached).
set -euo pipefail
game=$1
server=$2
part=$3
shots=${4:-}
source "$(dirname "$0")/script_support.sh"
source "$(dirname "$0")/tour_steps.sh"
# A desktop player: no on-screen keyboard (its keys would be tapped too).
unset VARNOTREK_KEYBOARD
[[ -n $shots ]] || shots=$work/out
mkdir -p "$shots"

# Each part: its crawls, one after another in the same install, each
# "START | DEPTH": where it starts (the tab's name, then texts tapped from
# its root, " > " between) and how deep it goes (a screen that many taps
# from its start is logged, not walked).
# A part with scores=yes posts a run's scores first, so the boards have a
# row (the other parts leave the scoring run out: it is a fifth of a
# part's time under the sanitizers). SERVER_ARGS go to testserver-run.
scores=no
SERVER_ARGS=()
PART_NOT_TAPPED=()
REACHED=()
case $part in
    game-tab) CRAWLS=("Varnotrek | 1" "Varnotrek > Achievements | 1" "Varnotrek > Leaderboards | 1") ;;
    challenges) CRAWLS=("Varnotrek > Challenges | 2") ;;
    boards) CRAWLS=("Varnotrek > Leaderboards > Points | 1") scores=yes ;;
    board-distance) CRAWLS=("Varnotrek > Leaderboards > Distance | 1") scores=yes ;;
    forums) CRAWLS=("Varnotrek > Forums | 1" "Varnotrek > Forums > General | 1" "Varnotrek > Forums > Suggestions | 1") ;;
    chat) CRAWLS=("Varnotrek > Forums > Chat Rooms | 2") ;;
    # A thread's posts: each opens its author's profile (the Moderator,
    # another player the server knows).
    forum-thread) CRAWLS=("Varnotrek > Forums > General > Welcome | 1") ;;
    fan-club) CRAWLS=("Varnotrek > Fan Club | 1" "Varnotrek > Fan Club > Developer Announcements | 1") ;;
    invite) CRAWLS=("Varnotrek > Fan Club > Invite a Friend to Play | 1") ;;
    my-page) CRAWLS=("My Ruzez | 1" "My Ruzez > My Games | 1") ;;
    settings) CRAWLS=("My Ruzez > Settings | 1" "My Ruzez > Settings > Switch User | 1") ;;
    # The removal pages with both networks linked and no e-mail sign-in: a
    # network's page asks its warning sheet at its button, which the
    # crawler answers with "Go Back"; the device's page asks its warning as
    # it opens, answered on the way with "Continue" so the page shows
    # (walked; its removal never tapped: listed below).
    settings-removal) CRAWLS=("My Ruzez > Settings > Remove Fanbase | 1" "My Ruzez > Settings > Remove Twitter | 1"
                              "My Ruzez > Settings > Remove This Device > Continue | 1")
                      SERVER_ARGS=(--linked-networks)
                      REACHED=("[OFRemoveCredentialController] \"Remove Fanbase\"" "[OFRemoveCredentialController] \"Remove Twitter\""
                               "[OFRemoveDeviceFromAccountController]") ;;
    # The same account secured by an e-mail sign-in: the removal pages ask
    # nothing and send at their buttons, which are listed (below); the
    # crawl's gate refuses whatever else would remove.
    settings-secured) CRAWLS=("My Ruzez > Settings | 1" "My Ruzez > Settings > Remove Twitter | 1"
                              "My Ruzez > Settings > Remove This Device | 1")
                      SERVER_ARGS=(--linked-networks --email-logins)
                      PART_NOT_TAPPED=(
                          "Remove Fanbase | with an e-mail sign-in it unlinks the network at once (the settings row and the page's button)"
                          "Remove Twitter | the same for Twitter")
                      REACHED=("[OFUserSettingController] \"Settings\"" "[OFRemoveCredentialController] \"Remove Twitter\""
                               "[OFRemoveDeviceFromAccountController]") ;;
    friends) CRAWLS=("My Ruzez > My Friends | 2") ;;
    message-center) CRAWLS=("My Ruzez > Message Center | 2") ;;
    games) CRAWLS=("Games | 1" "Games > What are my friends playing? | 1") ;;
    game-lists) CRAWLS=("Games > Ruzez Five | 1" "Games > Racing | 1" "Games > Puzzle | 1") ;;
    *) echo "crawl.sh: no part \"$part\" (see app/CMakeLists.txt)" >&2
       exit 2 ;;
esac

# Never tapped, with why: each leaves the dashboard, the account or the
# machine, and the crawl could not come back to walk on.
NOT_TAPPED=(
    "Close           | closes the dashboard (the ticker strip's button)"
    "Import from Fanbase | opens the social network's own login dialog, its pages the network's (the friends' tour logs in through it)"
    "Start Challenge | starts the challenge's run: the dashboard closes for the game (the challenge suites play it)"
    "Remove and Log Out | removes the account from the device and logs out (the settings suite sends it)"
    "${PART_NOT_TAPPED[@]}"
)
# Alerts that are the product's answer to what the crawler did, with why.
ALERTS=(
    "alert \"\": We will never ask for your password | the forums' rules, shown before the forums open"
    "alert \"No Friends Selected\" | an invitation's Done with no friend picked: the form says so"
    "alert \"Enable Account Retrieval\" | the developer newsletter's switch turned on by an account without an e-mail sign-in: the settings page asks for one first"
    "alert \"Oops! There was a problem:\": Enter your Twitter details. | the Twitter form's Connect with its fields empty (the crawler types nothing): the server's answer, shown"
)
# Requests the server may answer with an error status, with why.
REQUESTS=(
    "/users_credentials.xml -> 422 | the Twitter form's Connect with its fields empty, refused by the server (the alert above)"
)
# Findings of the crawler that are not faults, with why.
FINDINGS=(
)

trim() { sed -E 's/^ +//; s/ +$//' <<<"$1"; }
column() { trim "$(cut -d'|' -f"$2" <<<"$1")"; }
skipArgs=()
for entry in "${NOT_TAPPED[@]}"; do skipArgs+=(--crawl-skip "$(column "$entry" 1)"); done

start_test_server --max-seconds 600 "${SERVER_ARGS[@]}"
play_against_test_server
# Where the player is: the high scores offer their map.
export VARNOTREK_LOCATION=45.46,9.19
first_launch
[[ $scores == no ]] || "$game" --headless --seed 7 --autopilot --crash-at-km 2 >"$work/scoring.log" 2>&1 ||
    fail "the scoring run failed"
# Each crawl: the menu's HIGH SCORES shows the high-score screen with the
# dashboard over it, and the game crawls from there.
: >"$work/run.log"
for crawl in "${CRAWLS[@]}"; do
    status=0
    "$game" --headless --seed 7 --tap 160,240@30 --tap 185,290@90 --crawl "$(column "$crawl" 1)" \
        --crawl-depth "$(column "$crawl" 2)" "${skipArgs[@]}" >"$work/crawl.log" 2>&1 || status=$?
    cat "$work/crawl.log" >>"$work/run.log"
    grep -q "Varnotrek: crawl done" "$work/crawl.log" ||
        fail "the crawl from $(column "$crawl" 1) did not finish (status $status)"
    # A crawl with a finding ends with the failure's status (game_exit.sh);
    # any other end but 0 (a sanitizer's report, a signal) fails here.
    [[ $status == "$ended_status" ]] ||
        { [[ $status == "$failed_status" ]] && grep -q "Varnotrek: crawl found: " "$work/crawl.log"; } ||
        fail "the crawl from $(column "$crawl" 1): the game exited with status $status"
done
cp "$work/run.log" "$work/server.log" "$shots/"

# Lines of FILE matching the extended regular expression PATTERN, less those
# matching the first column of any entry of the list named LIST.
unexpected() {
    local file=$1 pattern=$2 list=$3[@] entry lines
    lines=$(grep -E -- "$pattern" "$file" || true)
    for entry in "${!list}"; do
        [[ -z $lines ]] && break
        lines=$(grep -Fv -- "$(column "$entry" 1)" <<<"$lines" || true)
    done
    printf '%s' "$lines"
}
problems=
add() { [[ -z $2 ]] || problems+="$1:"$'\n'"$2"$'\n'; }
add "the crawler found" "$(unexpected "$work/run.log" "Varnotrek: crawl found: " FINDINGS)"
add "alerts" "$(unexpected "$work/run.log" 'Varnotrek: alert "' ALERTS)"
add "error pages" "$(grep -E '\[OF(DeadEndError|ServerMaintenanceNotice|MustBeOnlineError)Controller\]' "$work/run.log" || true)"
add "requests answered with an error" "$(unexpected "$work/server.log" ' -> [45][0-9][0-9]' REQUESTS)"
# The crawl leaves the player's account as it found it: nothing removed.
add "removals sent" "$(grep -E '/(users_credentials/remove|users/remove_from_device)\.xml' "$work/server.log" || true)"
sed -nE 's/.*Varnotrek: crawl reached (.*) at depth ([0-9]+) by .*/\2 \1/p' "$work/run.log" >"$shots/screens.txt"
for screen in "${REACHED[@]}"; do
    grep -qF -- "$screen" "$shots/screens.txt" || add "a screen the part walks not reached" "$screen"
done
[[ -z $problems ]] || fail "the crawl of $part:"$'\n'"$problems"
echo "PASS: the crawl of $part:"
grep -o 'crawl done: .*' "$work/run.log"
