#!/usr/bin/env bash
# The first run toured as a new player meets it, against testserver-run: a
# fresh install that has not answered the approval question yet. The game
# asks at its start; "Don't Use" leaves the menu alone, and the high-score
# screen asks again; "Use ZaruZudiv" looks the device up and makes its
# account; the new account's "I already have an account" opens the e-mail
# login, whose "Use Fanbase or Twitter" shows the account types and whose
# "Create a new account" makes a second account; its "OK" keeps the name it
# came with, the linking screen's "Continue" ends the flow, and the
# dashboard opens approved. The settings' "Remove This Device" removes that
# second account from the device and logs out; ONLINE SCORES opens the
# offline dashboard (the store holds the game's leaderboards since the
# login) on its enable page, whose "Enable ZaruZudiv" logs the device in
# as the first account, still on it ("Welcome back!"),
# but the player is Tester, the game seed's returning player: "This isn't
# me" opens the e-mail login, where he signs in, to the linking screen,
# whose Twitter link the server refuses once for want of extended
# credentials: the Twitter password typed again and the Fanbase permission
# granted, the link goes once more; then the dashboard, where the
# achievement he completed on another device is unlocked and shared to
# Twitter. The server, started to refuse one request each, answers the
# forums with its maintenance notice and fails the challenges, and each page
# gives way to its error screen; "Close" closes the dashboard. The approval
# is then stored in the user defaults.
#
# The tour is the STEPS table below, one line a step (tour_steps.sh says
# how a step is written and checked).
#
# Usage: tour_first_run.sh VARNOTREK TESTSERVER-RUN [SHOTS-FOLDER]
# The screenshots go to SHOTS-FOLDER (default: a scratch folder removed at
# the end), with the game's log (first-run.log) and the server's
# (first-run-server.log).
set -euo pipefail
game=$1
server=$2
shots=${3:-}
source "$(dirname "$0")/script_support.sh"
source "$(dirname "$0")/tour_steps.sh"
[[ -n $shots ]] || shots=$work/shots
mkdir -p "$shots"

STEPS=(
    # Asked at the start, over the menu: not now.
    "Don't Use         | dashboard closed                      |                                              |"
    # The menu's splash, then HIGH SCORES: the high-score screen asks again.
    "@160,240          |                                       |                                              |"
    "@185,290          | [OFUserRuzezApprovalController]       |                                              | approval-again"
    # The device's accounts looked up (none) and a new one made.
    "Use ZaruZudiv     | [OFDoBootstrapController]             | GET .*/users/for_device.xml\\?udid=           |"
    "I already have an account | [OFZaruZudivAccountLoginController] | POST .*/bootstrap.xml                | account-login"
    "Use Fanbase or Twitter | [OFSelectAccountTypeController]  |                                              | account-types"
    "Back              | [OFZaruZudivAccountLoginController]   |                                              |"
    "Create a new account | page \"Creating New Account\": OK      | POST .*/bootstrap.xml                        | new-account"
    "OK                | [OFLinkSocialNetworksController]      |                                              | link-networks"
    "Continue          | dashboard tabs                        |                                              | dashboard-approved"
    # Approved: the game's pages load.
    "Leaderboards      | [OFLeaderboardController]             | GET .*/leaderboards.xml                      | leaderboards-approved"
    # The account made last removed from the device: the player logs out.
    "My Ruzez          | [OFMyRuzezController]                 |                                              |"
    "Settings          | [OFUserSettingController]             |                                              |"
    "wheel:160,300,-16 |                                       |                                              |"
    "Remove This Device | [OFRemoveDeviceFromAccountController] |                                             |"
    "Continue          |                                       |                                              | remove-device-warned"
    "Remove and Log Out | dashboard closed                     | GET .*/users/remove_from_device.xml          |"
    # ONLINE SCORES: logged out, the game's leaderboards are in the store
    # since the login, so the offline dashboard opens on its enable page;
    # the device still has the first account, which it logs in as.
    "@160,463          | [OFEnableZaruZudivInDashboardController] |                                           | enable-online"
    "Enable ZaruZudiv  | [OFExistingAccountController]         |                                              | existing-account"
    "This isn't me     | [OFZaruZudivAccountLoginController]   |                                              |"
    "@168,178          |                                       |                                              |"
    "keys:tester       |                                       |                                              |"
    "123               |                                       |                                              |"
    "keys:@            |                                       |                                              |"
    "ABC               |                                       |                                              |"
    "keys:zz           |                                       |                                              |"
    "123               |                                       |                                              |"
    "keys:.            |                                       |                                              |"
    "ABC               |                                       |                                              |"
    "keys:test         |                                       |                                              |"
    "@168,224          |                                       |                                              |"
    "keys:racer        |                                       |                                              | email-login-typed"
    "hide              |                                       |                                              |"
    "Log In            | [OFLinkSocialNetworksController]      | POST .*/session.xml -> 200                   |"
    # Twitter linked from the linking screen: the server, started to refuse
    # the link once for want of extended credentials, gets the Twitter
    # password again and the Fanbase posting permission, then the link once
    # more.
    "Connect Twitter   | [OFTwitterAccountLoginController]     |                                              |"
    "@168,194          |                                       |                                              |"
    "keys:driver       |                                       |                                              |"
    "Next              |                                       |                                              |"
    "keys:secret       |                                       |                                              |"
    "hide              |                                       |                                              |"
    "Connect           | [OFTwitterExtendedCredentialController] | POST .*/users_credentials.xml -> 430       | twitter-credential"
    "@160,154          |                                       |                                              |"
    "keys:secret       |                                       |                                              |"
    "hide              |                                       |                                              |"
    "Post              | [OFFanbaseExtendedCredentialController] | POST .*/extended_credentials.xml           | fanbase-credential"
    # The network's login form, filled with its member's e-mail and
    # password, then its permission prompt.
    "Log in with Fanbase |                                     | GET sn-www.*/login.php                       | fanbase-login"
    "Log in            |                                       | POST sn-www.*/login.php                      | fanbase-permission"
    "Allow             | page \"Finding Friends\"              | POST .*/users_credentials.xml -> 200         | twitter-linked"
    "Continue          | [OFLinkSocialNetworksController]      |                                              |"
    "Continue          | dashboard tabs                        |                                              |"
    "My Ruzez          | [OFMyRuzezController]                 |                                              | my-page-existing-account"
    # Tester's achievement, completed on another device, is unlocked here
    # too: the list offers to share it.
    "Varnotrek          | [OFGameProfileController]             |                                              |"
    "Achievements      | page \"Achievements\"                 |                                              | achievements-unlocked"
    "Share an achievement | [OFSelectAchievementToShareController] |                                            | share-achievement"
    "20 km without bonus points | [OFSendSocialNotificationController] | GET .*/users_credentials             | post-achievement"
    # Posted to Twitter, linked above.
    "Send              | [OFSelectAchievementToShareController] | POST .*/notifications.xml -> 200           |"
    # The server down for maintenance as the forums load, then failing the
    # challenges: each page gives way to its error screen.
    "Varnotrek          | [OFGameProfileController]             |                                              |"
    # The forums' rules, shown as they open; their picture waits for the
    # forums' answer (no spinner), so however slow the machine the notice
    # has come before "Ok" is tapped.
    "Forums            | [OFServerMaintenanceNoticeController] | GET .*/client_applications/1/forums.xml      | forums-rules"
    "Ok                |                                       |                                              | maintenance"
    "Varnotrek          | [OFGameProfileController]             |                                              |"
    "Challenges        | [OFDeadEndErrorController]            | GET .*/challenges_users.xml                  | dead-end"
    "Close             | dashboard closed                      |                                              |"
)

# The approval asked at the start is pictured before the first step.
readonly FIRST=150
taps=()
plan_steps $FIRST
shotsArgs+=(--screenshot "$shots/approval.png@$((FIRST - 1))")
frames=$((frame + GAP))

# (The server outlives the test's limit, 600 s or 1,200 s under the sanitizers: app/CMakeLists.txt.)
start_test_server --max-seconds 1200 --refuse GET:client_applications/:id/forums.xml@0=maintenance \
    --refuse GET:challenges_users.xml@0=error --refuse POST:users_credentials.xml@0=extended-credentials
play_against_test_server
"$game" --headless --seed 7 --frames "$frames" "${taps[@]}" "${shotsArgs[@]}" >"$work/run.log" 2>&1 ||
    fail "the tour did not finish: $(grep -m1 'nothing showed' "$work/run.log" || tail -n 1 "$work/run.log")"
cp "$work/run.log" "$shots/first-run.log"
cp "$work/server.log" "$shots/first-run-server.log"

# Nothing is sent before the approval: the device's lookup comes first.
first=$(grep -m1 -E '^#[0-9]+ conn' "$work/server.log" || true)
grep -q "users/for_device.xml" <<<"$first" || fail "the first request was not the device's lookup: $first"
grep -q "Varnotrek: showing high-scores" "$work/run.log" || fail "the high-score screen did not show"
check_steps "$work/run.log" "$work/server.log"
[[ -s $shots/approval.png ]] || fail "no screenshot approval.png"
grep -A1 "<key>ZaruZudivUserOptionUserRuzezApproval</key>" "$defaults" | grep -q "<string>YES</string>" ||
    fail "the approval was not stored"
echo "PASS: ${#STEPS[@]} steps through the first run, $(ls "$shots"/*.png | wc -l) screenshots in $shots"
