#!/usr/bin/env bash
# The whole product toured as a player would, against testserver-run, from
# a fresh install: its first launch answers the first run (the online
# features approved, a new account, the linking screen's "Continue") and
# quits, and every later launch finds the user defaults it saved; a run
# posts its scores;
# then the game starts at its menu, HIGH SCORES shows the high-score screen
# with the dashboard over it, the dashboard's pages are visited by tapping
# what they show (--tap-text: the pages' own titles, buttons and rows, never
# a scene name), the dashboard closes, ONLINE SCORES opens it again, and it
# closes again.
#
# The tour comes in parts (PART: game-tab, my-page, friends,
# invitations-and-games), each the tables below, one line a step
# (tour_steps.sh says how a step is written and checked), played from the
# dashboard's first page. Each part is a tour of its own: its own server,
# install, first launch and scoring run, so the parts run side by side.
# A page is added to a part with one line.
#
# Usage: tour.sh VARNOTREK TESTSERVER-RUN PART [SHOTS-FOLDER]
# The screenshots go to SHOTS-FOLDER (default: a scratch folder removed at
# the end), with the game's log (run.log) and the server's (server.log).
set -euo pipefail
game=$1
server=$2
part=$3
shots=${4:-}
source "$(dirname "$0")/script_support.sh"
source "$(dirname "$0")/tour_steps.sh"
[[ -n $shots ]] || shots=$work/shots
mkdir -p "$shots"

GAME_TAB=(
    # The game tab, opened with the high-score screen: the game's profile page.
    "Leaderboards      | [OFLeaderboardController]             | GET .*/leaderboards.xml                      | leaderboards"
    "Distance          | page \"Distance\"                     | GET .*/high_scores.xml\\?leaderboard_id=      | high-scores"
    "Today             |                                       | GET .*/high_scores.xml.*interval=1            | high-scores-today"
    "@292,46           | [OFHighScoreMapViewController]        | GET .*/high_scores.xml.*geolocation           | map"
    "Distance          | [OFHighScoreController]               |                                              |"
    "1. Player 3       | [OFProfileController]                 | GET .*/profiles/                             | profile"
    # The player's own picture in the banner: where the picture comes from.
    "@27,97            | [OFSelectProfilePictureController]    | GET .*/profile_picture                       | profile-picture"
    "Varnotrek          | [OFGameProfileController]             |                                              | game-tab"
    "Achievements      | [OFAchievementListController]         |                                              | achievements"
    "Varnotrek          | [OFGameProfileController]             |                                              |"
    # Tester's challenge, waiting for the new player.
    "Challenges        | [OFChallengeListController]           | GET .*/challenges                            | challenges"
    "Beat My Distance  | [OFChallengeDetailController]         | GET .*/challenges_users.xml.*challenge_id=    | challenge-detail"
    "Challenges        | [OFChallengeListController]           |                                              |"
    "Varnotrek          |                                       |                                              |"
    "Forums            | [OFForumTopicListController]          | GET .*/discussions                           | forums"
    "Ok                |                                       |                                              |"
    "General           | [OFForumThreadListController]         | GET .*/topics/[0-9]+/discussions.xml         | forum-threads"
    "Welcome           | [OFForumThreadViewController]         | GET .*/discussions/[0-9]+/posts.xml          | forum-thread"
    "General           | [OFForumThreadListController]         |                                              |"
    "Compose           | [OFPostNewMessage]                    |                                              | forum-compose"
    "General           | [OFForumThreadListController]         |                                              |"
    "Forums & Chat     | [OFForumTopicListController]          |                                              |"
    "Chat Rooms        | [OFSelectChatRoomDefinitionController] | GET .*/chat_room_definitions                | chat-rooms"
    "Lobby             | [OFSelectChatRoomInstanceController]  | GET .*/chat_room_instances                   | chat-room-instances"
    "Lobby 1           | [OFChatRoomController]                | GET .*/chat_room_instances/join              | chat-room"
    "Lobby             | [OFSelectChatRoomInstanceController]  |                                              |"
    "Varnotrek          | [OFGameProfileController]             |                                              |"
    "Fan Club          | [OFFanClubController]                 |                                              | fan-club"
    "Add Game as Favorite | [OFFavoriteThisGameController]     |                                              | favorite"
    "Fan Club          | [OFFanClubController]                 |                                              |"
    "Subscribe to Newsletter | [OFNewsLetterController]       |                                              | newsletter"
    "Fan Club          | [OFFanClubController]                 |                                              |"
    "Developer Announcements | [OFAnnouncementBrowserController] |                                             | announcements"
    "Coast road open   | [OFAnnouncementDetailController]      | GET .*/discussions/11/posts.xml              | announcement"
    "Back              | [OFAnnouncementBrowserController]     |                                              |"
    "Fan Club          | [OFFanClubController]                 |                                              |"
    "Varnotrek          | [OFGameProfileController]             |                                              |"
)
# The player's own tab: the pages reached from it, the settings, the
# message centre.
MY_PAGE=(
    # From the game tab, where the dashboard opens.
    "Who's Playing     | [OFWhosPlayingController]             | GET .*/users.xml.*with_client_application    | whos-playing"
    "My Ruzez          | [OFMyRuzezController]                 | GET .*/profiles/viewed_own                   | my-page"
    "Help              | [OFHelpController]                    | GET .*/help.iphone                           | help"
    # The help page's link to the studio's other games (a web link by page name).
    "@110,321          | [OFFeaturedGamesController]           | GET .*/featured_apps_by_dev.iphone           | featured-games"
    "Help              | [OFHelpController]                    |                                              |"
    "My Ruzez          | [OFMyRuzezController]                 |                                              |"
    "Settings          | [OFUserSettingController]             | GET .*/users/@me/settings.xml                | settings"
    "Location Sharing  | [OFShareLocationController]           |                                              | share-location"
    "Settings          | [OFUserSettingController]             |                                              |"
    # The rows below the list's first screen, scrolled to with the wheel.
    # (The tour's account links no network, so the settings offer no
    # network's rows: removing one is the settings suite's and the
    # dashboard-remove-network scene's.)
    # The player has no e-mail sign-in: the account's rows offer no e-mail
    # or password change (their pages are the account scenes'), and
    # removing the device warns first, and "Go Back" leaves the account as
    # it is.
    "wheel:160,300,-10 |                                       |                                              | settings-below"
    "Change Name       | [OFChangeNameController]              |                                              | change-name"
    "Settings          | [OFUserSettingController]             |                                              |"
    "Remove This Device | [OFRemoveDeviceFromAccountController] |                                             | remove-device"
    "Go Back           | [OFUserSettingController]             |                                              |"
    "My Ruzez          | [OFMyRuzezController]                 |                                              |"
    "Message Center    | [OFInboxTopLevelController]           |                                              | message-center"
    "Invitations       | [OFInvitationsController]             | GET .*/invites.xml                           | invitations"
    "Invited by Tester | [OFViewInviteController]              | GET .*/client_webviews/invites/[0-9]+        | invitation"
    "Invitations       | [OFInvitationsController]             |                                              |"
    "Inbox             | [OFInboxTopLevelController]           |                                              |"
    "IM Conversations  |                                       |                                              | conversations"
    "Inbox             | [OFInboxTopLevelController]           |                                              |"
    "Starred Forum Posts | page \"Starred Threads\"                  |                                      | starred-posts"
    "My Ruzez          | [OFMyRuzezController]                 |                                              |"
    "My Games          | [OFPlayedGameController]              |                                              | my-games"
    "My Ruzez          | [OFMyRuzezController]                 |                                              |"
    "My Friends        | [OFFriendsController]                 |                                              | friends"
    # The network's login form comes filled with its member's e-mail and
    # password (testserver-run's fake): "Log in" sends it.
)
# Friends: the social network and Twitter linked through the server's
# fakes, a conversation, a followed player in a new conversation's picker.
FRIENDS=(
    "My Ruzez          | [OFMyRuzezController]                 |                                              |"
    "My Friends        | [OFFriendsController]                 |                                              |"
    "Import from Fanbase | [OFFanbaseAccountLoginController]   | GET sn-www.*/login.php                       | fanbase-login"
    "Log in            |                                       | POST sn-www.*/login.php                      | fanbase-connected"
    "Continue          | [OFFriendsController]                 | POST .*/users_credentials.xml                |"
    "My Ruzez          | [OFMyRuzezController]                 |                                              |"
    "My Friends        | [OFFriendsController]                 |                                              |"
    # Twitter linked through the server's fake: a name and a password typed.
    "Import from Twitter | [OFTwitterAccountLoginController]   |                                              | twitter-login"
    "@165,217          |                                       |                                              |"
    "keys:driver       |                                       |                                              |"
    "Next              |                                       |                                              |"
    "keys:secret       |                                       |                                              | twitter-typed"
    "hide              |                                       |                                              |"
    "Connect           | page \"Finding Friends\"              | POST .*/users_credentials.xml                | twitter-connected"
    "Continue          | [OFFriendsController]                 |                                              |"
    "My Ruzez          | [OFMyRuzezController]                 |                                              |"
    "My Friends        | [OFFriendsController]                 |                                              |"
    "Find by Name      | [OFFindUserController]                |                                              | find-user"
    # A conversation: the other player found by name (the search field, then
    # its name typed), the profile's Message, a line typed and sent, and the
    # thread polled for it (the next step waits for the line to show).
    "@160,97           |                                       |                                              |"
    "keys:tester       |                                       |                                              |"
    "Search            |                                       | GET .*/users.xml\\?name=tester              | find-user-results"
    "Tester            | page \"Tester's Profile\"              | GET .*/profiles/1/                           | other-profile"
    "Message           | [OFConversationController]            | POST .*/discussions.xml                      | conversation"
    "@140,458          |                                       |                                              |"
    "keys:hello there  |                                       |                                              | conversation-typing"
    "Send              |                                       | POST .*/discussions/[0-9]+/posts.xml         | conversation-sent"
    # The sent line comes back with the thread's next poll.
    "hello there       |                                       | GET .*/posts.xml\\?last_seen_post_id=       |"
    "Tester's Profile  | [OFProfileController]                 |                                              |"
    # Tester followed, a new conversation's friend picker lists him.
    "Add Friend        |                                       | POST .*/users/[0-9]+/following.xml          | following"
    "My Ruzez          | [OFMyRuzezController]                 |                                              |"
    "Message Center    | [OFInboxTopLevelController]           |                                              |"
    "IM Conversations  |                                       |                                              |"
    "Compose           | [OFFriendPickerController]            | GET .*/users.xml\\?full_alphabetical_list=1   | friend-picker"
    "Cancel            |                                       |                                              |"
)
INVITATIONS_AND_GAMES=(
    # The game tab keeps its page when another tab shows.
    "Who's Playing     | [OFWhosPlayingController]             |                                              |"
    "My Ruzez          | [OFMyRuzezController]                 |                                              |"
    # An invitation to the game for a contact of the player's address book
    # ($XDG_DATA_HOME/varnotrek/contacts.vcf); the new player has no friend
    # to invite.
    "Varnotrek          | [OFWhosPlayingController]             |                                              |"
    # The game tab tapped again goes back to its first page.
    "Varnotrek          | [OFGameProfileController]             |                                              |"
    "Fan Club          | [OFFanClubController]                 |                                              |"
    "Invite a Friend to Play | [OFSelectInviteTypeController]  | GET .*/invite_definitions/primary            | invite"
    "Ruzez Friends     | [OFSelectFriendsToInviteController]   | GET .*/invites/new/invitable_friends         | invite-friends"
    "Done              | [OFSelectInviteTypeController]        |                                              |"
    "Contacts          | [OFSelectContactsToInviteController]  |                                              | invite-contacts"
    "Add Contact       |                                       |                                              | people-picker"
    "Giulia Rossi      |                                       |                                              | contact-card"
    "giulia.rossi@example.org | [OFSelectContactsToInviteController] |                                       | invite-contacts-added"
    "Done              | [OFSelectInviteTypeController]        |                                              | invite-selected"
    "Invite            | [OFInviteFriendsController]           |                                              | invite-compose"
    "Send              | [OFInviteCompleteController]          | POST .*/invites.xml                          | invite-sent"
    "OK                |                                       |                                              |"
    "Games             | [OFGameDiscoveryController]           | GET .*/game_discovery                        | games"
    "Coast road open   | [OFGameDiscoveryNewsItemController]   | GET .*/game_discovery_news_items/            | news-item"
    "Games             | [OFGameDiscoveryController]           |                                              |"
    "Racing            | [OFPlayedGameController]              | GET .*/game_discovery_categories/racing.xml  | racing"
    # A game's row by its name (Varnotrek's is the game tab's too; no friend
    # of the player plays a game yet, so no row has a friends line).
    "Other Road        | [OFApplicationDescriptionController]  | GET .*/application_descriptions              | app-description"
)

# Frames: the splash and the menu are the game's own pictures, tapped by
# point (the menu's HIGH SCORES shows the high-score screen with the
# dashboard over it); the steps follow TEXT_GAP or GAP frames apart; after
# the last, "Close", then the high-score screen's ONLINE SCORES (by point)
# opens the dashboard again and "Close" closes it; the game ends on the
# high-score screen.
case $part in
    game-tab) tour_steps=("${GAME_TAB[@]}") ;;
    my-page) tour_steps=("${MY_PAGE[@]}") ;;
    friends) tour_steps=("${FRIENDS[@]}") ;;
    invitations-and-games) tour_steps=("${INVITATIONS_AND_GAMES[@]}") ;;
    *) echo "tour.sh: no part \"$part\" (game-tab, my-page, friends, invitations-and-games)" >&2; exit 2 ;;
esac
# Three quarters of a second before a step that taps a text
# (tour_steps.sh): it waits for its text, and the pages it taps have slid in
# and taken taps by then (half a second was too little for the device
# warning's "Go Back").
TEXT_GAP=45
plan_tour() {
    STEPS=("${tour_steps[@]}")
    taps=(--tap 160,240@30 --tap 185,290@90)
    plan_steps 250
taps+=(--tap-text "Close@$frame" --tap 160,463@$((frame + GAP)) --tap-text "Close@$((frame + 3 * GAP))")
shotsArgs+=(--screenshot "$shots/game-high-scores.png@$((frame + GAP - 1))"
    --screenshot "$shots/dashboard-again.png@$((frame + 3 * GAP - 1))")
    frames=$((frame + 4 * GAP))
}

start_test_server --max-seconds 600
play_against_test_server
# The player's address book, which the invitation's contact picker reads.
mkdir -p "$XDG_DATA_HOME/varnotrek"
cat >"$XDG_DATA_HOME/varnotrek/contacts.vcf" <<'VCARD'
BEGIN:VCARD
VERSION:3.0
FN:Giulia Rossi
N:Rossi;Giulia;;;
EMAIL;TYPE=HOME:giulia.rossi@example.org
TEL;TYPE=CELL:+39 347 555 0142
END:VCARD
BEGIN:VCARD
VERSION:3.0
FN:Tom Becker
N:Becker;Tom;;;
EMAIL;TYPE=WORK:tom.becker@example.com
END:VCARD
VCARD
# Where the player is: the high scores offer their map.
export VARNOTREK_LOCATION=45.46,9.19
first_launch
plan_tour
# A run posts its scores first, so the boards have a row.
"$game" --headless --seed 7 --autopilot --crash-at-km 2 >"$work/scoring.log" 2>&1 || fail "the scoring run failed"
"$game" --headless --seed 7 --frames "$frames" "${taps[@]}" "${shotsArgs[@]}" >"$work/run.log" 2>&1 ||
    fail "the tour did not finish: $(grep -m1 'nothing showed' "$work/run.log" || tail -n 1 "$work/run.log")"
cp "$work/run.log" "$work/server.log" "$shots/"

grep -q "Varnotrek: showing high-scores" "$work/run.log" || fail "the high-score screen did not show"
# Closed, opened again from the high-score screen, closed again.
awk '/Varnotrek: dashboard closed/ { closed++ } closed == 1 && /Varnotrek: dashboard tabs/ { again = 1 }
     END { exit !(closed == 2 && again) }' "$work/run.log" ||
    fail "the dashboard did not close, open again from ONLINE SCORES and close"
check_steps "$work/run.log" "$work/server.log"
echo "PASS: the tour's $part, ${#STEPS[@]} steps through the dashboard, $(ls "$shots"/*.png | wc -l) screenshots in $shots"
