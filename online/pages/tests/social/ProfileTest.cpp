// A player's profile and the who-is-playing list against the test server,
// made by name as the dashboard makes them: a profile opened from another
// page carries that player into the banner and popping it gives the banner
// back to the player before; the same player is never pushed twice; the
// follow button follows and unfollows on the server and keeps the
// pending-friends count (never below 0); the profile's two lines; the
// who-is-playing rows open a profile, the empty list (with or without
// linkable networks) shows the no-data text, and a friend's presence change
// reloads the list; the user rows' texts.
#include <gtest/gtest.h>

#include <algorithm>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/dashboard/frame/OFPlayerBannerCell.h"
#include "online/dashboard/frame/OFProfileComparisonUser.h"
#include "online/messaging/OFConversationService.h"
#include "online/pages/social/OFFullScreenImportFriendsMessage.h"
#include "online/pages/social/OFProfileController.h"
#include "online/pages/social/OFUserCells.h"
#include "online/pages/social/OFWhosPlayingController.h"
#include "online/pages/testing/PageStage.h"
#include "online/services/users/OFCredentials.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/layout/Layout.h"

namespace {

using testserver::get;
using testserver::Reply;

// The id that the list is asked for and the id that Bob is recorded as playing have to be the
// same, or his row would not be listed.
constexpr const char* kGame = "1";

// Builds a new record holding an id and a name and nothing more, so a test that needs another
// field writes it with setText. Two calls with the same id give two separate objects, which the
// duplicate-push test depends on.
core::Ref<OFUser> userRecord(int id, const std::string& name) {
    core::Ref<OFUser> user = OFUser::user();
    user->setResourceId(std::to_string(id));
    user->setName(name);
    return user;
}

// The tests stand on two sides of the same traffic: the page stack on the stage, and the test
// server's model and log. A test prepares the model, opens a page, settles, then compares what the
// page shows with what the server holds. Bob and Cy are added to the server for each test with no
// follows and no games, so a test states the relations it needs.
class SocialPages : public pagestesting::PageStage {
protected:
    // The base set-up has to come first, because the services are made from parts() and the
    // players are added to the running server's model.
    void SetUp() override {
        PageStage::SetUp();
        registerRunning(OFProfileService::make(parts()));
        registerRunning(OFFriendsService::make(parts()));
        registerRunning(messaging::OFConversationService::make(parts()));
        registerRunning(OFAbuseReportService::make(parts()));
        // The defaults are reached through a shared accessor and not owned by the fixture, so the
        // count is put back to 0 by hand; a value left by an earlier test would otherwise be the
        // starting point.
        core::UserDefaults::standard().setInteger("OFPendingFriendsCount", 0);
        m_bob = srv().model().addUser("Bob");
        m_cy = srv().model().addUser("Cy");
    }
    // The signed-in player's profile as the stack's root, in his context.
    OFProfileController* showOwnProfile() {
        // The page is shown first, then the navigation learns who the current user is, and only
        // then is the banner refreshed, so that it is drawn for Ann and not for whoever stood
        // there before.
        show(OFProfileController::kName);
        stage().navigation()->setCurrentUser(userRecord(m_user, "Ann").get());
        stage().navigation()->refreshBanner();
        EXPECT_TRUE(settle());
        return profile();
    }
    // Lets pushes and pops finish (the stage's manual clock), then waits for
    // the requests they started.
    bool settle() {
        // The clock moves before the wait. In the other order the wait could end while a push is
        // still sliding in, before its page has asked for anything.
        stage().driver().advance(1.0);
        return waitLoaded();
    }
    // Gives null when the page on top is of another kind, so a caller that is not sure of the top
    // page checks before using it.
    OFProfileController* profile() { return dynamic_cast<OFProfileController*>(stage().page()); }
    // Reads the name from the banner actually on display. A missing banner or label becomes the
    // text "(no banner)", so a test fails with a readable comparison instead of crashing on a null
    // pointer.
    std::string bannerName() {
        auto* banner = dynamic_cast<OFPlayerBannerCell*>(stage().navigation()->bannerView()->bannerSubview());
        return banner && banner->playerNameLabel() ? banner->playerNameLabel()->text() : "(no banner)";
    }
    // The root counts too: the player's own profile alone is 1, and Bob's profile over it makes 2.
    size_t depth() { return stage().navigation()->viewControllers().size(); }
    // Asks the server's model and not the page, so it proves that a follow really arrived. The
    // direction matters: follows(m_user, m_bob) is the player following Bob, not the reverse.
    bool follows(int follower, int followed) {
        const auto ids = srv().model().social().followedBy(follower);
        return std::find(ids.begin(), ids.end(), followed) != ids.end();
    }
    // Opens the list by its registered name with its parameters. The local reference ends with
    // this function, so the returned pointer is good only as long as the stage holds the page.
    OFWhosPlayingController* showWhosPlaying() {
        core::Ref<ui::ViewController> page = OFControllerLoader::loadWithParamsDictionary(
            "WhosPlaying", {{"applicationId", kGame}, {"userId", "me"}});
        auto* list = dynamic_cast<OFWhosPlayingController*>(page.get());
        // An EXPECT and not an ASSERT, because gtest's ASSERT macros can't be used in a function
        // that returns a value. The null is handed on, and callers stop on it themselves.
        EXPECT_NE(list, nullptr);
        if (list) show(list);
        EXPECT_TRUE(settle());
        return list;
    }

    int m_bob = 0, m_cy = 0;
};

TEST_F(SocialPages, AProfileOpenedFromAnotherPageShowsThatPlayerAndPopGivesTheBannerBack) {
    // Two different application ids give the "2 games" of the profile's line. No follow is set for
    // Bob, which gives the line about having no friends.
    srv().model().social().setPlays(m_bob, "1", 120);
    srv().model().social().setPlays(m_bob, "2", 30);
    showOwnProfile();
    EXPECT_EQ(bannerName(), "Ann");

    // The record is a temporary that this statement's end releases, so whatever the page needs
    // from it later the page has to keep for itself.
    OFProfileController::showProfileForUser(userRecord(m_bob, "Bob").get());
    ASSERT_TRUE(settle());
    OFProfileController* bob = profile();
    ASSERT_NE(bob, nullptr);
    ASSERT_EQ(depth(), 2u);
    EXPECT_EQ(bob->title(), "Bob's Profile");
    EXPECT_EQ(bannerName(), "Bob");
    // Exactly one request carries Bob's id. The player's own profile beneath has another id in its
    // path, so it does not add to this count.
    EXPECT_EQ(srv().log().all(get("profiles/" + std::to_string(m_bob) + "/")).size(), 1u);
    EXPECT_EQ(bob->friendsSubtextLabel()->text(), "Bob has not added any friends");
    EXPECT_EQ(bob->gamesSubtextLabel()->text(), "Bob has played 2 games");
    EXPECT_FALSE(bob->actionPanelView()->isHidden()) << "another player's profile has the actions";
    screenshot(testFile("profile-bob.png"));

    // Popped without animation, yet still settled before the checks, since the page that comes
    // back may have work of its own to finish.
    stage().navigation()->popViewControllerAnimated(false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(depth(), 1u);
    EXPECT_EQ(bannerName(), "Ann");
}

TEST_F(SocialPages, TheSamePlayerIsNeverPushedTwice) {
    showOwnProfile();
    OFProfileController::showProfileForUser(userRecord(m_bob, "Bob").get());
    ASSERT_TRUE(settle());
    ASSERT_EQ(depth(), 2u);

    // Another record of the same player (as a second row naming him brings).
    OFProfileController::showProfileForUser(userRecord(m_bob, "Bob").get());
    // The lookup answers null when this player is already shown, which tells a caller that there
    // is nothing to push. The record here is a new object, so the match can't rest on the record's
    // address.
    EXPECT_EQ(OFProfileController::getProfileControllerForUser(userRecord(m_bob, "Bob").get(),
                                                               stage().navigation()),
              nullptr);
    EXPECT_EQ(depth(), 2u);

    // A different player is pushed.
    OFProfileController::showProfileForUser(userRecord(m_cy, "Cy").get());
    // The stack is now the player's own profile, Bob's and Cy's, hence a depth of 3; the check for
    // the same player does not stop a different one.
    ASSERT_TRUE(settle());
    EXPECT_EQ(depth(), 3u);
    EXPECT_EQ(bannerName(), "Cy");
}

TEST_F(SocialPages, FollowingAndUnfollowingChangesTheServerTheButtonAndThePendingCount) {
    // Needed for the second step below: Bob counts as pending after an unfollow only because he
    // follows the player.
    srv().model().social().follow(m_bob, m_user);  // Bob follows the player: a pending friend
    showOwnProfile();
    core::Ref<OFUser> bobRecord = userRecord(m_bob, "Bob");
    // The follow set in the server's model does not reach a record made by hand, so the same fact
    // is written into the record that the page is given.
    bobRecord->setText("following_local_user", "true");
    OFProfileController::showProfileForUser(bobRecord.get());
    ASSERT_TRUE(settle());
    OFProfileController* page = profile();
    ASSERT_NE(page, nullptr);
    OFDefaultButton* button = page->toggleFriendButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->currentTitle(), OFProfileController::kFollowTitle);

    // One tap and the state it must leave. The button toggles, so each step starts from the follow
    // state of the one before, and the steps can't be reordered or run alone.
    struct Step {
        int64_t pendingBefore;
        bool followsAfter;
        const char* titleAfter;
        OFDefaultButton::Dress dressAfter;
        int64_t pendingAfter;
    };
    // The count goes 0 to 0, 0 to 1, then 1 to 0. In the first step following a follower would
    // take one off and give -1, so that step is the one that shows the floor at 0.
    const Step steps[] = {
        // Following a follower with no pending friend counted: stays 0.
        {0, true, OFProfileController::kUnfollowTitle, OFDefaultButton::Dress::RedBordered, 0},
        // Unfollowing him makes him pending again.
        {0, false, OFProfileController::kFollowTitle, OFDefaultButton::Dress::GreenBordered, 1},
        // Following him back takes him off the pending count.
        {1, true, OFProfileController::kUnfollowTitle, OFDefaultButton::Dress::RedBordered, 0},
    };
    for (const Step& s : steps) {
        // Written before every tap, so the number checked afterwards comes from this tap alone and
        // not from a sum over the steps.
        ZaruZudiv::setPendingFriendsCount(s.pendingBefore);
        stage().driver().tap(button);
        ASSERT_TRUE(waitLoaded());
        EXPECT_EQ(follows(m_user, m_bob), s.followsAfter);
        // This is the very record handed to the page, so the page has to update that object and
        // not just a copy of its own. Other views holding the record then see the change as well.
        EXPECT_EQ(bobRecord->followedByLocalUser(), s.followsAfter);
        // The button was fetched once before the loop, so the page has to change the title and
        // dress of the same button in place.
        EXPECT_EQ(button->currentTitle(), s.titleAfter);
        EXPECT_EQ(button->dress(), s.dressAfter);
        EXPECT_EQ(ZaruZudiv::pendingFriendsCount(), s.pendingAfter);
    }
}

TEST_F(SocialPages, AFailedFollowLeavesTheButtonAndThePlayerAsTheyWere) {
    showOwnProfile();
    core::Ref<OFUser> bobRecord = userRecord(m_bob, "Bob");
    OFProfileController::showProfileForUser(bobRecord.get());
    ASSERT_TRUE(settle());
    // The refusal is set up after the profile has loaded, so that it is the tap's own request
    // which meets it.
    srv().on(testserver::post("users/" + std::to_string(m_bob) + "/following.xml")).reply(Reply::status(500));
    stage().driver().tap(profile()->toggleFriendButton());
    ASSERT_TRUE(waitLoaded());
    // Both the record and the title are checked after the answer has come, so a change made ahead
    // of the server's reply would have to be undone by now to pass.
    EXPECT_FALSE(bobRecord->followedByLocalUser());
    EXPECT_EQ(profile()->toggleFriendButton()->currentTitle(), OFProfileController::kFollowTitle);
}

// "Message" on another player's profile whose conversation the server
// refuses: the error alert, the loading screen gone, and the profile stays
// on top (no conversation opens).
TEST_F(SocialPages, AFailedMessageStartAlertsAndKeepsTheProfile) {
    showOwnProfile();
    OFProfileController::showProfileForUser(userRecord(m_bob, "Bob").get());
    ASSERT_TRUE(settle());
    OFProfileController* bob = profile();
    ASSERT_NE(bob, nullptr);
    // Limited to one answer, so just the first attempt to start a conversation is refused.
    srv().on(testserver::post("discussions.xml")).times(1).reply(Reply::status(500));
    bob->onInstantMessage();
    // The alert appears once the refused request has come back, so the test polls for a sheet and
    // does not look just once.
    ASSERT_TRUE(until([] { return !ui::ModalSheet::sheets().empty(); }));
    auto* alert = dynamic_cast<ui::AlertView*>(ui::ModalSheet::sheets().back());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), OFProfileController::kErrorTitle);
    EXPECT_EQ(alert->message(), OFProfileController::kErrorMessage);
    // Asks for the only matching request in the log, so a second attempt after the refusal would
    // be noticed, and checks that the conversation was meant for Bob.
    EXPECT_EQ(srv().log().only(testserver::post("discussions.xml")).paramValue("discussion[other_user_id]"),
              std::to_string(m_bob));
    // Closed without animation, so that no sheet is left over the profile when the page on top is
    // checked.
    alert->dismissWithClickedButtonIndex(0, false);
    ASSERT_TRUE(waitLoaded(1)) << "the loading screen is gone";
    // Compares pointers: it has to be the same profile object as before, not a new one pushed in
    // its place.
    EXPECT_EQ(stage().page(), bob);
    EXPECT_EQ(depth(), 2u);
}

// Uses plain TEST, because both lines are static functions of a name, a flag and a count and need
// neither stage nor server.
TEST(ProfileLines, SayHowManyFriendsAndGames) {
    struct Case {
        const char* name;
        bool local;
        uint32_t count;
        const char* friends;
        const char* games;
    };
    // The local flag picks "You have" over the name, so "Ann" appears in none of the results. A
    // count of 1 takes the singular, 2 and 3 take the plural, and 0 replaces the number with a
    // sentence of its own.
    const Case cases[] = {
        {"Ann", true, 3, "You have 3 friends", "You have played 3 games"},
        {"Ann", true, 1, "You have 1 friend", "You have played 1 game"},
        {"Bob", false, 0, "Bob has not added any friends", "Bob has not played any games"},
        {"Bob", false, 2, "Bob has 2 friends", "Bob has played 2 games"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OFProfileController::friendsLine(c.name, c.local, c.count), c.friends);
        EXPECT_EQ(OFProfileController::gamesLine(c.name, c.local, c.count), c.games);
    }
}

TEST_F(SocialPages, WhosPlayingListsTheFriendsWhoPlayAndARowOpensTheirProfile) {
    // The player follows both, but only Bob is given the game. Cy's absence then shows that the
    // list is narrowed by game and not just by friendship.
    srv().model().social().follow(m_user, m_bob);
    srv().model().social().follow(m_user, m_cy);
    srv().model().social().setPlays(m_bob, kGame, 250);
    OFWhosPlayingController* list = showWhosPlaying();
    ASSERT_NE(list, nullptr);
    const testserver::LogEntry request = srv().log().only(get("users.xml"));
    EXPECT_EQ(request.paramValue("with_client_application"), kGame);
    EXPECT_EQ(request.paramValue("user_id"), "me");

    // Cy does not play the game; the "Online Now" section is empty.
    std::vector<std::string> rows;
    // Rows are gathered over all the sections, so the single expected row also proves that no
    // section holds an extra one.
    for (int section = 0; section < static_cast<int>(list->sections().size()); ++section)
        for (const std::string& row : rowTexts(section)) rows.push_back(row);
    ASSERT_EQ(rows.size(), 1u);
    // Both scores read 250 because this game is the only one he has: the score in the game is 250,
    // and the sum over his games is 250 too.
    EXPECT_EQ(rows[0], "Bob | Last played Varnotrek | 250 | 250")
        << "his score in the game, and over his games";

    // Each section's header names it (the empty "Online Now" shows none).
    std::vector<std::string> titles;
    // One title is collected per section, so comparing the list with {"All"} also proves that
    // there is exactly one section; an empty "Online Now" would have added a second title.
    for (int section = 0; section < static_cast<int>(list->sections().size()); ++section) {
        core::Ref<ui::View> header = list->createPlainTableSectionHeader(section);
        ASSERT_NE(header, nullptr);
        auto* title = dynamic_cast<ui::Label*>(header->viewWithTag(1));
        ASSERT_NE(title, nullptr);
        titles.push_back(title->text());
    }
    EXPECT_EQ(titles, std::vector<std::string>{"All"});
    // The index equal to the number of sections is one past the last, and the list has to answer
    // null for it.
    EXPECT_EQ(list->createPlainTableSectionHeader(static_cast<int>(list->sections().size())), nullptr);

    // "All" is the last section, so its index is taken from the count: with one section that is 1
    // - 1 = 0.
    const int allSection = static_cast<int>(list->sections().size()) - 1;
    tapRow(0, allSection);
    ASSERT_TRUE(settle());
    ASSERT_NE(profile(), nullptr);
    EXPECT_EQ(bannerName(), "Bob");
    EXPECT_TRUE(profile()->toggleFriendButton()->currentTitle() == OFProfileController::kUnfollowTitle)
        << "the row's record says the player follows Bob";
}

TEST_F(SocialPages, AnEmptyWhosPlayingListShowsTheNoDataText) {
    struct Case {
        const char* name;
        std::string reply;
    };
    // This metadata names one linkable network. It stands beside the rows in the reply and not
    // among them, so the list can be empty and still carry it.
    const std::string credential =
        "<table_meta_data><users_credential><credential_type>twitter</credential_type></users_credential>"
        "</table_meta_data>";
    // An empty reply means that the server answers from its model, where nobody plays. That case
    // stays first, because both cases share one server and the canned reply of the second would
    // otherwise already be in place.
    const Case cases[] = {
        {"nobody plays", ""},
        // Linkable networks: the import-friends message naming them, with
        // the no-data text before it.
        {"with linkable networks",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resource_sections>" + credential +
             "<resource_section><name>All</name><resources/></resource_section></resource_sections>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.reply.empty()) srv().on(get("users.xml")).reply(Reply::xml(c.reply));
        OFWhosPlayingController* list = showWhosPlaying();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->metaDataOfType<OFUsersCredential>().size(), c.reply.empty() ? 0u : 1u);
        // The cast gives null for any other kind of controller, which is what the case without
        // networks expects.
        auto* message = dynamic_cast<OFFullScreenImportFriendsMessage*>(list->emptyDataSetController());
        if (c.reply.empty()) {
            EXPECT_EQ(list->emptyDataSetMessage(),
                      std::optional<std::string>(OFWhosPlayingController::kEmptyMessage));
            EXPECT_EQ(message, nullptr);
            continue;
        }
        ASSERT_NE(message, nullptr) << "the import-friends message stands in for the empty list";
        EXPECT_EQ(message->owner(), list);
        ASSERT_NE(message->messageLabel(), nullptr);
        const std::string text = message->messageLabel()->text();
        // A reverse search limited to position 0 finds the text only at the very start, so a
        // result of 0 means that the message begins with the no-data text.
        EXPECT_EQ(text.rfind(OFWhosPlayingController::kEmptyMessage, 0), 0u) << text;
        EXPECT_NE(text.find("Twitter"), std::string::npos) << text;
    }
}

TEST_F(SocialPages, AFriendsPresenceChangeReloadsTheListWhileItShows) {
    OFWhosPlayingController* list = showWhosPlaying();
    ASSERT_NE(list, nullptr);
    // The first load is the baseline for the counts that follow.
    ASSERT_EQ(srv().log().count(get("users.xml")), 1u);
    core::NotificationCenter::defaultCenter().postNotificationName(OFNSNotificationFriendPresenceChanged,
                                                                   nullptr);
    ASSERT_TRUE(waitLoaded());
    // Polled in addition to the wait before it, so the check holds even if the reload reaches the
    // server's log a little later.
    EXPECT_TRUE(dashboardtesting::DashboardStage::waitUntil(
        [&] { return srv().log().count(get("users.xml")) >= 2; }));

    // The page is told that it is going but stays alive on the stage. The notification could
    // therefore still reach it, and the test shows that it no longer acts on one.
    list->viewWillDisappear(false);
    core::NotificationCenter::defaultCenter().postNotificationName(OFNSNotificationFriendPresenceChanged,
                                                                   nullptr);
    ASSERT_TRUE(waitLoaded());
    // Exactly 2 is the first load plus one reload. It also shows that the first notification
    // caused a single reload and not several.
    EXPECT_EQ(srv().log().count(get("users.xml")), 2u) << "no reload once the page has gone";
}

// ---- the rows

core::Ref<OFUser> playerWith(bool online) {
    // Dee is not added to the server; the rows are filled from this record alone. Fields are set
    // as text, booleans and numbers included, so online is "true" or "false" and the score is
    // "1200".
    core::Ref<OFUser> user = userRecord(7, "Dee");
    user->setText("online", online ? "true" : "false");
    user->setText("last_played_game_name", "Varnotrek");
    user->setText("gamer_score", "1200");
    return user;
}

TEST(UserRowTexts, StatusLineAndOnlineLabel) {
    struct Case {
        const char* name;
        bool local;
        bool online;
        const char* userLine;
        bool userOnlineShown;
        const char* playingLine;
        bool playingOnlineShown;
    };
    // The two kinds of row part company when the local player's record says offline: the user row
    // says "You are playing" and hides the label, while the who-is-playing row treats him as
    // online and shows it. They also differ in their capital, "playing" against "Playing".
    const Case cases[] = {
        {"another player offline", false, false, "Last played Varnotrek", false, "Last played Varnotrek",
         false},
        {"another player online", false, true, "playing Varnotrek", true, "Playing Varnotrek", true},
        {"the local player offline", true, false, "You are playing Varnotrek", false, "Playing Varnotrek",
         true},
        {"the local player online", true, true, "playing Varnotrek", true, "Playing Varnotrek", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Ref<OFUser> user = playerWith(c.online);
        const OFUserRowTexts row = OFUserRowTexts::forUserCell(*user, c.local);
        EXPECT_EQ(row.lastPlayedLine, c.userLine);
        EXPECT_EQ(row.onlineLabelShown, c.userOnlineShown);
        const OFUserRowTexts playing = OFUserRowTexts::forWhosPlayingCell(*user, c.local);
        EXPECT_EQ(playing.lastPlayedLine, c.playingLine);
        EXPECT_EQ(playing.onlineLabelShown, c.playingOnlineShown);
    }
    // A player who has played no game: no line (never "Last played" with
    // nothing after it), the online label as for any player.
    for (const bool online : {false, true}) {
        // Only the online field is added, so the record has no last-played game at all.
        core::Ref<OFUser> newcomer = userRecord(8, "Eve");
        newcomer->setText("online", online ? "true" : "false");
        for (const bool local : {false, true}) {
            SCOPED_TRACE(std::string(online ? "online" : "offline") + (local ? ", local" : ", another"));
            EXPECT_EQ(OFUserRowTexts::forUserCell(*newcomer, local).lastPlayedLine, "");
            // Here the label follows the record alone, for the local player as for another: the
            // missing game empties the line but does not touch the label.
            EXPECT_EQ(OFUserRowTexts::forUserCell(*newcomer, local).onlineLabelShown, online);
            EXPECT_EQ(OFUserRowTexts::forWhosPlayingCell(*newcomer, local).lastPlayedLine, "");
        }
    }
}

// Every interface file of these pages loads with its own class and no
// complaint.
TEST_F(SocialPages, TheirInterfaceFilesLoadWithTheirClasses) {
    const std::pair<const char*, const char*> files[] = {
        {"ProfileControllerOf", "OFProfileController"},
        {"UserCellOf", "OFUserCell"},
        {"SelectableUserCellOf", "OFSelectableUserCell"},
        {"WhosPlayingCellOf", "OFWhosPlayingCell"},
        {"WhosPlayingSectionHeaderViewOf", "View"},
        {"ProfileComparisonUserOf", "OFProfileComparisonUser"},
    };
    for (const auto& [file, className] : files) {
        SCOPED_TRACE(file);
        // Made anew for each file, so a complaint is counted against the file that caused it.
        core::LogCapture log;
        const auto objects =
            ui::Layout::load(*core::Bundle::mainBundle(), file, nullptr, ui::ClassRegistry::shared());
        ASSERT_TRUE(objects.has_value());
        EXPECT_NE(ui::Layout::firstOfKind(*objects, className, ui::ClassRegistry::shared()), nullptr);
        // gtest evaluates the streamed message only when the check fails, and then there is at
        // least one line, so front() is never called on an empty list.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    }
}

// The rows from their interface files, filled by a record.
TEST_F(SocialPages, TheUserRowsFromTheirFilesShowTheRecord) {
    struct Case {
        const char* cell;
        bool online;
        const char* texts;  // the visible labels, in view order
    };
    // A hidden label adds nothing to the joined text, so offline rows lack "ONLINE". The
    // who-is-playing row has one number more: 340 in this game, then 1200 over all games.
    const Case cases[] = {
        {"User", false, "Dee | Last played Varnotrek | 1200"},
        {"User", true, "Dee | ONLINE | playing Varnotrek | 1200"},
        {"SelectableUser", false, "Dee | Last played Varnotrek | 1200"},
        {"WhosPlaying", true, "Dee | ONLINE | Playing Varnotrek | 340 | 1200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cell) + (c.online ? " online" : " offline"));
        core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(c.cell);
        auto* cell = dynamic_cast<OFTableCellHelper*>(loaded.get());
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->hasConstantHeight());
        core::Ref<OFUser> user = playerWith(c.online);
        // This row is filled by a game player, which wraps the user and adds the score in the
        // game; the other rows take the user record directly.
        if (std::string(c.cell) == "WhosPlaying") {
            const core::Ref<core::Object> made = OFGamePlayer::kClass.create();
            core::Ref<OFGamePlayer> player = core::keepAlive(dynamic_cast<OFGamePlayer*>(made.get()));
            ASSERT_NE(player, nullptr);
            player->user = user;
            player->applicationGamerscore = 340;
            cell->changeResource(player.get());
        } else {
            cell->changeResource(user.get());
        }
        EXPECT_EQ(dashboardtesting::labelTexts(*cell), c.texts);
    }
}

// A long name has the online label's room while that label is hidden; a
// reused row gives it back when the next player is online.
TEST_F(SocialPages, ANameReachesOverTheOnlineLabelOnlyWhileThatIsHidden) {
    for (const char* kind : {"User", "SelectableUser"}) {
        SCOPED_TRACE(kind);
        core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(kind);
        auto* cell = dynamic_cast<OFPlayerRowCell*>(loaded.get());
        ASSERT_NE(cell, nullptr);
        // Read once as the fixed mark. The label is only hidden and shown, while the name's frame
        // is the one expected to change.
        const gfx::Rect online = cell->onlineLabel()->frame();
        // The third value matters: going back to online after offline catches a name that stayed
        // wide from the player before.
        for (const bool isOnline : {true, false, true}) {
            cell->changeResource(playerWith(isOnline).get());
            const gfx::Rect name = cell->nameLabel()->frame();
            EXPECT_EQ(cell->onlineLabel()->isHidden(), !isOnline);
            if (isOnline)
                EXPECT_LE(name.maxX(), online.minX()) << "the name stops before the online label";
            else
                EXPECT_EQ(name.maxX(), online.maxX()) << "the name has the hidden label's room";
        }
    }
}

TEST_F(SocialPages, EditingFadesTheScoreAndATickShowsItsPicture) {
    core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell(OFSelectableUserCell::kCellName);
    auto* cell = dynamic_cast<OFSelectableUserCell*>(loaded.get());
    ASSERT_NE(cell, nullptr);
    cell->changeResource(playerWith(false).get());
    // Not animated, so the alpha values can be read right after the call with no clock to advance.
    cell->setEditing(true, false);
    EXPECT_EQ(cell->gamerScoreLabel()->alpha(), 0.0f);
    EXPECT_EQ(cell->ruzezScoreIconImageView()->alpha(), 0.0f);
    EXPECT_EQ(cell->gamerScoreLabel()->superview(), cell->ruzezScoreIconImageView()->superview())
        << "hidden by alpha, still in place";
    cell->setEditing(false, false);
    EXPECT_EQ(cell->gamerScoreLabel()->alpha(), 1.0f);

    // Goes both ways and back again, so a picture that is set once and then stuck would be caught.
    for (const bool ticked : {true, false, true}) {
        cell->setChecked(ticked);
        EXPECT_EQ(cell->checked(), ticked);
        // Compares image objects by address, so it relies on ui::Image::named giving the same
        // object for the same name each time.
        EXPECT_EQ(cell->checkbox()->image(),
                  ui::Image::named(ticked ? OFSelectableUserCell::kCheckedPicture
                                          : OFSelectableUserCell::kUncheckedPicture)
                      .get());
    }
}

TEST_F(SocialPages, AComparisonUserViewShowsThePlayersScore) {
    core::Ref<ui::View> loaded = OFControllerLoader::loadView(OFProfileComparisonUser::kViewName);
    auto* view = dynamic_cast<OFProfileComparisonUser*>(loaded.get());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->avatar(), nullptr);
    core::Ref<OFUser> user = playerWith(false);
    view->setUser(user.get());
    // The view has to hold the record it was given, not a copy, as the comparison is by address.
    EXPECT_EQ(view->user(), user.get());
    EXPECT_EQ(view->score()->text(), "1200");
    EXPECT_EQ(view->avatar()->transform(), gfx::AffineTransform::identity()) << "upright in portrait";
}

}  // namespace
