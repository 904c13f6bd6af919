// Achievements and the offline record against the local test server: the
// bootstrap filling the store and the next one carrying the synchronisation
// dates, an unlock stored, posted with its exact parameters and confirmed,
// a repeated unlock refused, and unlocks kept while the server is down (or
// before anyone logged in) going out exactly once after the next login.
#include <regex>
#include <tuple>

#include "online/services/testing/SampleBoards.h"
#include "online/services/testing/ServicesNet.h"

namespace {

using servicestesting::ServicesNet;
using testserver::post;
using testserver::Reply;

// Gives the server two achievements, 17 and 18, and two leaderboards, where board 4 aggregates
// board 3. The tests then compare three views of the same unlock: the rows in the store, the
// requests in the server's log and what the server's model received.
class AchievementRoad : public ServicesNet {
protected:
    void SetUp() override {
        ServicesNet::SetUp();
        auto& board = srv().model().achievementBoard();
        servicestesting::addFarAchievements(board);
        for (auto [id, name, aggregate] :
             {std::tuple{"3", "Distance", false}, std::tuple{"4", "All runs", true}}) {
            testserver::LeaderboardDefinition definition;
            definition.id = id;
            definition.name = name;
            definition.aggregate = aggregate;
            board.addLeaderboard(definition);
        }
        // The aggregate comes first and the board that feeds it second, which the store later
        // shows as the row "4|3".
        board.addAggregation("4", "3");
    }

    size_t unlockPosts() { return srv().log().count(post("users/@me/unlocked_achievements.xml")); }
    // The server's model knows players by number, the client by string. std::stoi throws on an
    // empty string, so this needs a logged-in player.
    int player() { return std::stoi(state.userId); }
};

TEST_F(AchievementRoad, TheBootstrapFillsTheStoreAndTheNextOneCarriesTheSynchronisationDates) {
    ASSERT_TRUE(bootstrapAndLogIn());
    // The synchronisation time differs from run to run, so the query only asks whether it is set.
    EXPECT_EQ(rows("SELECT id, title, gamerscore, server_sync_at IS NOT NULL FROM achievement_definitions "
                   "ORDER BY id"),
              (std::vector<std::string>{"17|Far|10|1", "18|Farther|20|1"}));
    EXPECT_EQ(rows("SELECT id, name, is_aggregate, server_sync_at IS NOT NULL FROM leaderboards ORDER BY id"),
              (std::vector<std::string>{"3|Distance|0|1", "4|All runs|1|1"}));
    EXPECT_EQ(
        rows("SELECT aggregate_leaderboard_id, leaderboard_pushing_changes_id FROM leaderboard_aggregations"),
        std::vector<std::string>{"4|3"});
    EXPECT_EQ(rows("SELECT id, name FROM users"),
              std::vector<std::string>{state.userId + "|Player " + state.userId});
    ASSERT_EQ(store->leaderboards().getAggregateParents("3").size(), 1u);
    EXPECT_EQ(store->achievements().getAchievementsLocal().size(), 2u);

    // The same store is used again, so this second request carries the dates that the first
    // bootstrap left in it.
    ASSERT_TRUE(bootstrapAndLogIn());
    auto bootstraps = srv().log().all(post("bootstrap.xml"));
    ASSERT_EQ(bootstraps.size(), 2u);
    for (const char* name : {"achievements_sync_date", "leaderboards_sync_date"}) {
        ASSERT_TRUE(bootstraps[0].param(name) && bootstraps[1].param(name)) << name;
        EXPECT_EQ(bootstraps[0].paramValue(name), "1970-01-01 00:00:00") << name;  // nothing synchronised yet
    }
    // The date comes from the clock, so only its form is checked: a year from 2000 to 2099, then
    // month, day and time in the same layout as the starting value.
    EXPECT_TRUE(std::regex_match(bootstraps[1].paramValue("achievements_sync_date").value_or(""),
                                 std::regex(R"(20\d\d-\d\d-\d\d \d\d:\d\d:\d\d)")))
        << bootstraps[1].paramValue("achievements_sync_date").value_or("(none)");
    // The leaderboards' date is the earlier of the player's last confirmed
    // score and the newest definition: without a score it stays at the start.
    EXPECT_EQ(bootstraps[1].paramValue("leaderboards_sync_date"), "1970-01-01 00:00:00");
}

TEST_F(AchievementRoad, AnUnlockIsStoredPostedConfirmedAndCountedOnceAndASecondOneSendsNothing) {
    ASSERT_TRUE(bootstrapAndLogIn());
    auto r = kernelnet::Recorder::make();
    auto handle = store->achievements().updateAchievement("17", 100.0, true, r->onSuccess(), r->onFailure());
    // A handle means that a request is under way; a refused or purely local call returns none.
    ASSERT_TRUE(handle);
    // Stored and pending before any answer.
    EXPECT_EQ(
        rows("SELECT achievement_definition_id, percent_complete, server_sync_at FROM unlocked_achievements"),
        std::vector<std::string>{"17|100.0|NULL"});
    ASSERT_TRUE(waitFor(*r));
    EXPECT_EQ(r->successes, 1);
    auto entry = srv().log().only(post("users/@me/unlocked_achievements.xml"));
    EXPECT_TRUE(entry.oauth.ok);
    // The request also carries parameters that have nothing to do with the unlock, so only the
    // entry's own fields are picked out and compared, in order.
    testserver::Params sent;
    for (const auto& parameter : entry.request.params)
        if (parameter.first.starts_with("achievement_list")) sent.push_back(parameter);
    EXPECT_EQ(sent, (testserver::Params{{"achievement_list[][achievement_definition_id]", "17"},
                                        {"achievement_list[][percent_complete]", "100.000000"}}));
    // After the confirmation the row has its synchronisation date, and its score of 10 is the one
    // from achievement 17's definition.
    EXPECT_EQ(rows("SELECT achievement_definition_id, gamerscore, server_sync_at IS NOT NULL FROM "
                   "unlocked_achievements"),
              std::vector<std::string>{"17|10|1"});
    EXPECT_EQ(state.user->gamerScore(), 10u);
    EXPECT_EQ(state.banners, std::vector<std::string>{"achievement:17:100"});

    auto again = kernelnet::Recorder::make();
    EXPECT_FALSE(
        store->achievements().updateAchievement("17", 100.0, true, again->onSuccess(), again->onFailure()));
    // The failure has already been reported when the call returns, with no reply to wait for.
    EXPECT_EQ(again->failures, 1);
    // Lets any request finish before the posts are counted, so that a wrongly sent second upload
    // would show up.
    EXPECT_TRUE(settled());
    EXPECT_EQ(unlockPosts(), 1u);
    EXPECT_EQ(state.user->gamerScore(), 10u);
    EXPECT_EQ(srv().model().achievementBoard().receivedCount(player(), "17"), 1);
}

TEST_F(AchievementRoad, ProgressIsClampedAndOnlyAStrictImprovementIsStored) {
    ASSERT_TRUE(bootstrapAndLogIn());
    // One step: the percentage handed in, whether a request is started for it, and the percentage
    // the store holds afterwards.
    struct Case {
        double percent;
        bool accepted;
        const char* stored;
    };
    const Case cases[] = {
        {-5.0, false, ""},  // 0 is never above nothing stored
        {50.0, true, "50.0"},
        {50.0, false, "50.0"},
        {40.0, false, "50.0"},
        {150.0, true, "100.0"},  // clamped, and the gamer score counted now
        {std::nan(""), false, "100.0"},
    };
    // The steps share one row and build on each other, so their order matters: the second 50 is
    // refused because 50 is already stored, and 150 is accepted because its clamped value of 100
    // is above 50.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        auto r = kernelnet::Recorder::make();
        auto handle =
            store->achievements().updateAchievement("18", c.percent, false, r->onSuccess(), r->onFailure());
        EXPECT_EQ(bool(handle), c.accepted);
        // Refused steps end this wait too, since they report a failure instead of a success.
        ASSERT_TRUE(waitFor(*r));
        EXPECT_EQ(r->successes, c.accepted ? 1 : 0);
        auto stored =
            rows("SELECT percent_complete FROM unlocked_achievements WHERE achievement_definition_id = 18");
        // Before the first accepted step there is no row at all, which the table writes as an
        // empty string.
        EXPECT_EQ(stored.empty() ? "" : stored[0], c.stored);
    }
    // Achievement 18 is worth 20, counted once on reaching 100 percent; the step to 50 added
    // nothing.
    EXPECT_EQ(state.user->gamerScore(), 20u);
    // The two accepted steps are the only ones that reached the server, and the value sent for 150
    // is already clamped.
    EXPECT_EQ(srv().model().achievementBoard().received(player()),
              (std::vector<std::pair<std::string, std::string>>{{"18", "50.000000"}, {"18", "100.000000"}}));
}

TEST_F(AchievementRoad, AnUnlockMadeWhileTheServerIsDownIsSentOnceAfterTheNextLogin) {
    ASSERT_TRUE(bootstrapAndLogIn());
    // Only the first upload gets the 503; the one sent after the next login meets the server's
    // normal answer.
    srv().on(post("users/@me/unlocked_achievements.xml")).times(1).reply(Reply::status(503));
    auto r = kernelnet::Recorder::make();
    store->achievements().updateAchievement("17", 100.0, false, r->onSuccess(), r->onFailure());
    ASSERT_TRUE(waitFor(*r));
    EXPECT_EQ(r->failures, 1);
    EXPECT_NE(r->lastAddress, nullptr) << "the failed request reaches the caller's failure";
    // A row without a synchronisation date is what marks the unlock as pending.
    EXPECT_EQ(rows("SELECT server_sync_at FROM unlocked_achievements"), std::vector<std::string>{"NULL"});
    EXPECT_EQ(srv().model().achievementBoard().receivedCount(player(), "17"), 0);

    state.online = false;
    // The store is opened anew, so the unlock can only be sent now if its pending row was kept in
    // the database.
    openStore();  // the next launch
    ASSERT_TRUE(bootstrapAndLogIn());
    // The resend follows from the login and may still be running when that returns, so the
    // provider has to settle before anything is counted.
    ASSERT_TRUE(settled());
    EXPECT_EQ(srv().model().achievementBoard().receivedCount(player(), "17"), 1);
    EXPECT_EQ(rows("SELECT server_sync_at IS NOT NULL FROM unlocked_achievements"),
              std::vector<std::string>{"1"});
    ASSERT_TRUE(bootstrapAndLogIn());  // nothing pending any more
    ASSERT_TRUE(settled());
    EXPECT_EQ(srv().model().achievementBoard().receivedCount(player(), "17"), 1);
}

TEST_F(AchievementRoad, UnlocksBeforeAnyLoginAreKeptAndClaimedByTheFirstPlayer) {
    // The definitions from an earlier session; nobody logged in now.
    ASSERT_TRUE(bootstrapAndLogIn());
    // Kept because the id is cleared next; the server's record is looked up under it after the new
    // login.
    const std::string first = state.userId;
    state.userId.clear();
    state.online = false;
    auto r = kernelnet::Recorder::make();
    EXPECT_FALSE(store->achievements().updateAchievement("18", 100.0, false, r->onSuccess(), r->onFailure()));
    EXPECT_EQ(r->failures, 1);  // nothing was sent: the caller is told so
    // Without a player the row is stored under user 0, still pending. It is kept even though the
    // caller was told of a failure.
    EXPECT_EQ(rows("SELECT user_id, server_sync_at FROM unlocked_achievements"),
              std::vector<std::string>{"0|NULL"});
    EXPECT_EQ(unlockPosts(), 0u);

    ASSERT_TRUE(bootstrapAndLogIn());
    ASSERT_TRUE(settled());
    EXPECT_EQ(srv().model().achievementBoard().received(std::stoi(first)),
              (std::vector<std::pair<std::string, std::string>>{{"18", "100.000000"}}));
    // The login rewrote the owner from 0 to the player's id and the upload confirmed the row; no
    // second row was left behind under user 0.
    EXPECT_EQ(rows("SELECT user_id, server_sync_at IS NOT NULL FROM unlocked_achievements"),
              std::vector<std::string>{first + "|1"});
}

TEST_F(AchievementRoad, AnEntryTheServerRefusesStaysPendingAndIsSentAgain) {
    ASSERT_TRUE(bootstrapAndLogIn());
    auto r = kernelnet::Recorder::make();
    // No definition exists for 99. The request as a whole succeeds, so the caller hears a success,
    // but the entry is not confirmed and its row keeps a null date.
    store->achievements().updateAchievement("99", 100.0, false, r->onSuccess(), r->onFailure());
    ASSERT_TRUE(waitFor(*r));
    EXPECT_EQ(r->successes, 1);
    EXPECT_EQ(rows("SELECT server_sync_at FROM unlocked_achievements"), std::vector<std::string>{"NULL"});
    ASSERT_TRUE(bootstrapAndLogIn());
    ASSERT_TRUE(settled());
    // One arrival from the call itself and one from the login that resent the pending row.
    EXPECT_EQ(srv().model().achievementBoard().receivedCount(player(), "99"), 2);
}

}  // namespace

namespace {

TEST_F(AchievementRoad, ListsComeFromTheServerOnlineAndFromTheStoreOffline) {
    ASSERT_TRUE(bootstrapAndLogIn());
    auto r = kernelnet::Recorder::make();
    // An empty application id means the running game, which the path writes as "@me"; "5" is the
    // player to compare with and 2 the page.
    ASSERT_TRUE(store->achievements().getAchievementsForApplication("", "5", 2, true, r->onSuccess(),
                                                                    r->onFailure()));
    ASSERT_TRUE(waitFor(*r));
    auto entry = srv().log().only(testserver::get("client_applications/@me/achievement_definitions.xml"));
    // The page size of 25 is not among the arguments: the store adds it itself.
    for (const auto& [name, value] : testserver::Params{
             {"compared_to_user_id", "5"}, {"page", "2"}, {"per_page", "25"}, {"get_unlocked_info", "1"}}) {
        ASSERT_TRUE(entry.param(name)) << name;
        EXPECT_EQ(entry.paramValue(name), value) << name;
    }
    EXPECT_FALSE(entry.param("by_app"));
    auto* page = dynamic_cast<OFPaginatedSeries*>(r->last.get());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->count(), 2u);

    // The slash in "app/1" has to travel as %2F; sent as it is, it would split the id into two
    // path segments.
    srv()
        .on(testserver::get("client_applications/app%2F1/leaderboards.xml"))
        .reply(Reply::xml("<resources><leaderboard><id>3</id><name>Distance</name>"
                          "<descending_sort_order>true</descending_sort_order></leaderboard></resources>"));
    srv().on(testserver::get("client_applications/*")).reply(Reply::xml("<resources/>"));
    auto boards = kernelnet::Recorder::make();
    ASSERT_TRUE(store->leaderboards().getLeaderboardsForApplication("app/1", "", boards->onSuccess(),
                                                                    boards->onFailure()));
    ASSERT_TRUE(waitFor(*boards));
    // The pattern also fits the achievement list requested earlier, so the newest match is taken.
    auto boardsEntry = srv().log().all(testserver::get("client_applications/*")).back();
    // Compares the raw target up to the query, where the escaped slash is still visible.
    EXPECT_EQ(boardsEntry.request.target.substr(0, boardsEntry.request.target.find('?')),
              "/client_applications/app%2F1/leaderboards.xml");
    // An empty player id leaves the parameter out altogether instead of sending it empty.
    EXPECT_FALSE(boardsEntry.param("compared_user_id"));

    // Offline: the store answers at once, no request.
    state.online = false;
    const size_t requests = srv().log().entries().size();
    auto local = kernelnet::Recorder::make();
    // No handle, yet a success: the recorder already has its answer when the call returns, so
    // there is nothing to wait for.
    EXPECT_FALSE(store->achievements().getAchievementsForApplication("", "", 1, true, local->onSuccess(),
                                                                     local->onFailure()));
    ASSERT_EQ(local->successes, 1);
    EXPECT_EQ(dynamic_cast<OFPaginatedSeries&>(*local->last).count(), 2u);
    auto localBoards = kernelnet::Recorder::make();
    EXPECT_FALSE(store->leaderboards().getLeaderboardsForApplication("", "", localBoards->onSuccess(),
                                                                     localBoards->onFailure()));
    ASSERT_EQ(localBoards->successes, 1);
    // Both of the boards that the bootstrap stored, 3 and 4; the single-board reply for "app/1"
    // did not replace them.
    EXPECT_EQ(dynamic_cast<OFPaginatedSeries&>(*localBoards->last).count(), 2u);
    // Neither of the two offline calls added an entry to the server's log.
    EXPECT_EQ(srv().log().entries().size(), requests);
}

// What the game's notification delegate is told of each call: the list a
// page asks for is a foreground notice (category 1), the leaderboards' 5.2,
// the summary of two or more uploaded unlocks 6.4; the unlock upload 6.1 (a
// request without a banner: seen as the login flow receives it, before any
// login; the flow keeps it, so the provider never settles after it).
TEST_F(AchievementRoad, TheUnlockUploadsNoticeIsAnAchievementSubmission) {
    m_front.reachable = true;  // not signed in yet: the upload goes to the login flow
    auto upload = kernelnet::Recorder::make();
    // The ids and percentages are parallel lists: each id goes with the percentage at the same
    // position.
    store->achievements().updateAchievements({"17"}, {100.0}, upload->onSuccess(), upload->onFailure());
    // Waits for the notice and not for the recorder, because the login flow holds on to the
    // request and no reply comes.
    EXPECT_TRUE(waitUntil([&] { return !m_front.loginNotices.empty(); }));
    EXPECT_EQ(m_front.loginNotices, std::vector<std::string>{"Submitted Unlocked Achivements 6.1"});
}

TEST_F(AchievementRoad, EachCallsNoticeHasTheCategoryAndTypeTheGameIsTold) {
    ASSERT_TRUE(bootstrapAndLogIn());
    ASSERT_TRUE(settled());
    // Drops the notices of the bootstrap and login, so that the comparison below sees just the two
    // lists.
    m_front.notices.clear();
    auto list = kernelnet::Recorder::make();
    store->achievements().getAchievementsForApplication("", "", 1, false, list->onSuccess(),
                                                        list->onFailure());
    // Each list is finished before the next is asked for, which fixes the order of the notices
    // compared below.
    ASSERT_TRUE(waitFor(*list));
    auto boards = kernelnet::Recorder::make();
    store->leaderboards().getLeaderboardsForApplication("", "", boards->onSuccess(), boards->onFailure());
    ASSERT_TRUE(waitFor(*boards));
    EXPECT_EQ(m_front.notices, (std::vector<std::string>{"Downloaded Achievement Information 1.0",
                                                         "Downloaded Leaderboards 5.2"}));

    // Queueing starts no upload of its own; both unlocks go out together with the submission
    // below, which is what makes the summary notice apply.
    store->achievements().queueUpdateAchievement("17", 100.0, false);
    store->achievements().queueUpdateAchievement("18", 100.0, false);
    auto submitted = kernelnet::Recorder::make();
    ASSERT_TRUE(
        store->achievements().submitQueuedUpdateAchievements(submitted->onSuccess(), submitted->onFailure()));
    ASSERT_TRUE(waitFor(*submitted));
    // The summary is shown through the client context, so it is found in the state's last notice
    // and not among the front's notices.
    ASSERT_TRUE(state.lastNotice);
    EXPECT_EQ(clienttesting::noticeLine(state.lastNotice.get()), "Submitted Achievements To Server 6.4");
}

}  // namespace
