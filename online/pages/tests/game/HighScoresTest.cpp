// The leaderboard list and the high-score page against the test server,
// made by name as the dashboard makes them: the two first pages asked at
// once and shown only when both have answered, merged into "My Score",
// "Friends" and "Everyone"; each tab's interval; a superseded scope's late
// answer dropped; the offline page's single tab; distances in the unit the
// option names and the map offered only when sharing is not off; a row's
// tap opening the player's profile in that player's context. The map
// ("Mapping"): the pins of a search against the test server with a fixed
// location, their badges and titles, the refresh button's rules and its
// search, a failed search, the callout's button, the 180th meridian.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

#include "online/client/front/OFLocation.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/client/testing/TestContext.h"
#include "online/cloud/OFCloudStorageService.h"
#include "online/dashboard/frame/OFColors.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFSegmentedView.h"
#include "online/kernel/storage/OFCompressableData.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFGameDelegates.h"
#include "online/pages/game/OFHighScoreController.h"
#include "online/pages/game/OFHighScoreMapViewController.h"
#include "online/pages/game/OFHighScoreShare.h"
#include "online/pages/game/OFLeaderboardController.h"
#include "online/pages/social/OFProfileController.h"
#include "online/pages/social/OFSendSocialNotificationController.h"
#include "online/pages/testing/PageStage.h"
#include "online/services/scores/OFLeaderboardRecords.h"
#include "online/services/store/OFOfflineService.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/testing/LocationServiceStandIn.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/map/MapTileView.h"
#include "platform/ui/testing/ViewHelpers.h"

namespace {

using testserver::get;

// The server's model, the store's definition and the page's leaderboard all use this one id.
// Requests, stored scores and definitions meet through it, so a board added for a single test
// needs its own id in all three places, as "623115" gets below.
constexpr const char* kBoard = "623114";
constexpr const char* kScoresPath = "client_applications/@me/high_scores.xml";
// In seconds, the unit the scores' times are reckoned in. Di's best is put back by 10 * 86400 =
// 864000 seconds, which is beyond both the one-day and the seven-day interval.
constexpr int64_t kDay = 86400;

// The client state the pages and the store ask: online unless told, and
// where the player is.
struct ScoresContext : OFClientContext {
    bool online = true;
    std::optional<geo::Location> location;
    // A borrowed pointer: whoever sets it keeps the search alive and sets this back to null before
    // the search goes.
    OFLocation* search = nullptr;  // when set, where the player is comes from the client's search
    std::string userId;
    core::Ref<OFGameProfilePageInfo> localGame;
    bool isOnline() override { return online; }
    core::Ref<OFGameProfilePageInfo> localGameProfileInfo() override { return localGame; }
    // A search that is set wins outright. If it has found nothing, its empty answer is passed on
    // and the fixed location is not tried, so a failed search really leaves the player without a
    // place.
    std::optional<geo::Location> userLocation() override {
        return search ? search->userLocation() : location;
    }
    std::string lastLoggedInUserId() override { return userId; }
};

// The world these tests share. The player is Ann with 900 and follows only Bo (1200), while Cy
// (1500) and Di (2000) are strangers. By score that makes Di 1, Cy 2, Bo 3 and Ann 4 for all time.
// Di's best is ten days old, so today and this week hold three rows with Cy first. Changing a
// number here changes the expected rows in many tests.
class HighScores : public pagestesting::PageStage {
protected:
    // The base comes first because the folder, the player's id, the provider and the server used
    // below are its own. The store then has to be attached and registered before the board's
    // definition is written into it.
    void SetUp() override {
        PageStage::SetUp();
        // The distance-unit option is a saved user default: this test's own.
        setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        // Reset after the variable is set, so that the defaults used from here on belong to the
        // folder just named. The other order could bring in options saved elsewhere, and the
        // distance unit decides whether the map is offered.
        core::UserDefaults::resetStandard();
        context.userId = std::to_string(m_user);
        store = std::make_unique<OFOfflineService>(
            context, OFOfflineService::Options{(m_folder / "ruzez_offline").string(), "1.0.0", ""});
        store->attach(*m_provider, m_front);
        store->setRegistered(true);
        // The same board is made known twice, here to the client's store and below to the server's
        // model. The scores pages take the definition from the store, while the rows come from the
        // server.
        storeBoardDefinition();
        testserver::Model& m = srv().model();
        m.achievementBoard().addLeaderboard({.id = kBoard, .name = "Longest Drive"});
        bo = m.addUser("Bo");
        cy = m.addUser("Cy");
        di = m.addUser("Di");
        // One direction only: the player follows Bo. The friends' page therefore lists Bo and the
        // player himself, and leaves out Cy and Di although both have better scores.
        m.social().follow(m_user, bo);
        m.scoreBoard().setBest(m_user, "Ann", kBoard, 900, m.now());
        m.scoreBoard().setBest(bo, "Bo", kBoard, 1200, m.now());
        m.scoreBoard().setBest(cy, "Cy", kBoard, 1500, m.now());
        m.scoreBoard().setBest(di, "Di", kBoard, 2000, m.now() - 10 * kDay);  // not today, not this week
    }
    // The stage goes down while the store still exists, then the store is dropped. The defaults
    // are reset again at the end so that a later test does not go on with this one's distance
    // unit.
    void TearDown() override {
        PageStage::TearDown();
        store = nullptr;
        core::UserDefaults::resetStandard();
        unsetenv("XDG_CONFIG_HOME");
    }

    // The board's definition in the store, as the login's bootstrap leaves
    // it in the game: the scores pages and the map read its name and order.
    void storeBoardDefinition(const char* id = kBoard, const char* name = "Longest Drive") {
        core::Ref<OFLeaderboard_Sync> board(
            static_cast<OFLeaderboard_Sync*>(OFLeaderboard_Sync::create().get()));
        board->setResourceId(id);
        board->name = name;
        board->active = board->visible = board->descendingSortOrder = true;
        board->startVersion = "0000.00.00";
        board->endVersion = "9999.00.00";
        ASSERT_TRUE(store->leaderboards().synchLeaderboardsList({board}, {}, context.userId, false));
    }
    // The page made by name with the board set and this test's client.
    core::Ref<OFHighScoreController> makeScores(const char* id = kBoard, const char* name = "Longest Drive") {
        core::Ref<OFHighScoreController> page = OFPages::load<OFHighScoreController>();
        if (!page) return nullptr;
        core::Ref<OFLeaderboard> board(dynamic_cast<OFLeaderboard*>(OFLeaderboard::create().get()));
        board->setResourceId(id);
        board->name = name;
        page->setLeaderboard(board.get());
        page->setClientContext(&context);
        return page;
    }
    // The same, shown on the stage.
    core::Ref<OFHighScoreController> showScores(const char* id = kBoard, const char* name = "Longest Drive") {
        core::Ref<OFHighScoreController> page = makeScores(id, name);
        if (page) show(page.get());
        return page;
    }
    // Chooses a tab through the page's header, as a touch does.
    void chooseTab(OFHighScoreController& page, const std::string& tab) {
        auto* header = dynamic_cast<OFTabbedPageHeaderController*>(page.tableHeaderController());
        ASSERT_NE(header, nullptr);
        header->tabBarDidSelectTabNamed(header->tabBar(), tab);
    }
    // A section without a title reads "-", so that it still takes its place in the list and a
    // comparison shows where it stands.
    std::vector<std::string> sectionTitles(OFHighScoreController& page) {
        std::vector<std::string> titles;
        for (const auto& section : page.sections()) titles.push_back(section->title.value_or("-"));
        return titles;
    }
    // In the order the server logged them. One load of the scores page adds two entries, the
    // friends' and everybody's, in no promised order. The map's searches go to the same path and
    // are counted here too; mapRequests() picks those out.
    std::vector<testserver::LogEntry> scoreRequests() { return srv().log().all(get(kScoresPath)); }
    // An absent parameter reads "-", which is different from one sent with an empty value. That
    // lets a table of expected texts say "not sent" for a parameter, as the all-time tab does for
    // its interval.
    static std::string paramOf(const testserver::LogEntry& entry, const char* name) {
        const std::string* value = entry.request.param(name);
        return value ? *value : "-";
    }

    // Declared before the store, which is built on it: members are destroyed in reverse order, so
    // the context outlasts the store.
    ScoresContext context;
    std::unique_ptr<OFOfflineService> store;
    int bo = 0, cy = 0, di = 0;
};

// Holds back one of the two answers to catch the page between them. With the friends' answer
// outstanding, both requests must already be logged, which shows that neither waits for the other,
// and the page must keep its rows back and its loading screen up.
TEST_F(HighScores, BothPagesAreAskedAtOnceAndRowsShowOnlyWhenBothHaveAnswered) {
    testserver::Gate friendsHeld =
        srv().on(get(kScoresPath).param("friends_leaderboard", "1")).times(1).hang();
    core::Ref<OFHighScoreController> page = showScores();
    ASSERT_TRUE(until([&] { return scoreRequests().size() == 2; }));
    // Everybody's page answers; the friends' is held: nothing shows yet.
    ASSERT_TRUE(until([&] { return page->hasGlobalAnswer(); }));
    EXPECT_TRUE(page->sections().empty());
    EXPECT_TRUE(page->isLoadingInProcess());
    EXPECT_TRUE(page->isShowingLoadingScreen());

    friendsHeld.release();
    ASSERT_TRUE(waitLoaded());
    EXPECT_FALSE(page->isLoadingInProcess());
    std::vector<testserver::LogEntry> requests = scoreRequests();
    ASSERT_EQ(requests.size(), 2u);
    // Counted over both requests instead of read from a fixed position, since either may reach the
    // server first. Exactly one has to be the friends' request.
    int friendsAsks = 0;
    for (const auto& request : requests) {
        EXPECT_EQ(paramOf(request, "leaderboard_id"), kBoard);
        EXPECT_EQ(paramOf(request, "interval"), "-") << "all time sends no interval";
        if (paramOf(request, "friends_leaderboard") == "1") {
            ++friendsAsks;
            EXPECT_EQ(paramOf(request, "follower_id"), "me");
        }
    }
    EXPECT_EQ(friendsAsks, 1);
    screenshot(testFile("highscores.png"));  // the evidence when a row reads wrong
    EXPECT_EQ(sectionTitles(*page), (std::vector<std::string>{"My Score", "Friends", "Everyone"}));
    // The rank belongs to the section's own list. Ann is 4th among everybody (2000, 1500, 1200,
    // 900), and "My Score" shows that rank, but she is 2nd in "Friends", where only Bo is ahead.
    // The second row here is the share row.
    EXPECT_EQ(rowTexts(0), (std::vector<std::string>{"4. Ann | 900", OFShareHighScoreCell::kText}));
    EXPECT_EQ(rowTexts(1), (std::vector<std::string>{"1. Bo | 1200", "2. Ann | 900"}));
    EXPECT_EQ(rowTexts(2),
              (std::vector<std::string>{"1. Di | 2000", "2. Cy | 1500", "3. Bo | 1200", "4. Ann | 900"}));
}

// One scores page serves both cases: each pass installs a delegate, taps the share row, reads the
// posting page and pops it again. The default text takes the score, the board's name and the
// game's name; a game that implements the brag call replaces the text and may add a message.
TEST_F(HighScores, TheShareRowUnderTheOwnScoreOpensThePostingPageFilledIn) {
    clienttesting::TestContext session;
    // The game's name in the default text comes from this session, as the fixture's own context
    // has no local game here. Of the two names given, the first is the one that appears in the
    // line.
    session.localGame = OFGameProfilePageInfo::defaultInfo("Varnotrek", "Trek");
    clienttesting::CurrentContext current(session);
    registerRunning(OFUsersCredentialService::make(parts()));
    registerRunning(OFSocialNotificationService::make(parts()));
    struct GameText : OFBragDelegate {
        // Answers yes to this one operation only. The two optional arguments of the call below are
        // its results, and both are filled in, so the second case can tell the text and the
        // message apart.
        bool implements(Operation op) const override { return op == Operation::bragAboutHighScore; }
        void bragAboutHighScore(const OFHighScore&, const OFLeaderboard& board,
                                std::optional<std::string>& text,
                                std::optional<std::string>& message) override {
            text = "Top that on " + board.name + "!";
            message = "rematch?";
        }
    } gameText;
    OFDelegatesContainer delegates;
    struct Case {
        const char* what;
        // Null means that no game delegate is there to be asked, which is the case for the default
        // text.
        OFBragDelegate* brag;
        std::string line, message;
    };
    const Case cases[] = {
        {"the default text", nullptr, "I scored 900 on the Longest Drive leaderboard in Varnotrek.", ""},
        {"the game's text", &gameText, "Top that on Longest Drive!", "rematch?"},
    };
    core::Ref<OFHighScoreController> page = showScores();
    ASSERT_TRUE(waitLoaded());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delegates.bragDelegate = c.brag;
        OFGameDelegates::install(&delegates);
        // The arguments are row, then section: row 1 of section 0 is the share row just under "4.
        // Ann". The clock is advanced after the tap so that the posting page has settled on the
        // stage before it is looked up.
        tapRow(1, 0);
        stage().driver().advance(1.0);
        auto* posting = dynamic_cast<OFSendSocialNotificationController*>(stage().page());
        ASSERT_NE(posting, nullptr);
        EXPECT_EQ(posting->submitTextCell()->prePopulatedText()->text(), c.line);
        EXPECT_EQ(posting->submitTextCell()->message()->text(), c.message);
        ASSERT_NE(posting->notification(), nullptr);
        EXPECT_EQ(posting->notification()->imageIdentifier, std::optional<std::string>("game_icon"));
        // Back to the scores page without animation, and a second for the stage to settle, so that
        // the next pass finds the share row under its tap again.
        stage().navigation()->popViewControllerAnimated(false);
        stage().driver().advance(1.0);
    }
    // The container and the game's delegate are locals of this test, so the installed pointer is
    // taken away before they go out of scope.
    OFGameDelegates::install(nullptr);
}

// The share row needs the title "My Score" and a score with a real rank. Each refused case breaks
// one part: a rank of -1, another section's title with rank 1, and a section with no score in it.
// No server or stage is needed, because the decision looks at the section alone.
TEST(HighScoreShareRow, OnlyTheRankedOwnScoreGetsTheShareRow) {
    struct Case {
        const char* title;
        std::optional<int64_t> rank;  // none: an empty section
        bool offered;
    };
    for (const Case& c : {Case{"My Score", 4, true}, Case{"My Score", -1, false}, Case{"Friends", 1, false},
                          Case{"My Score", std::nullopt, false}}) {
        core::Ref<OFPaginatedSeries> page = OFPaginatedSeries::paginatedSeries();
        if (c.rank) {
            core::Ref<OFHighScore> score = OFHighScore::forSubmission(900);
            score->rank = *c.rank;
            page->addObject(score.get());
        }
        core::Ref<OFTableSectionDescription> section =
            OFTableSectionDescription::sectionWithTitle(c.title, page.get());
        EXPECT_EQ(OFHighScoreShare::sectionOffersShare(*section), c.offered)
            << c.title << " " << c.rank.value_or(0);
    }
}

// The page opens on all time, so the table starts with "Today" and ends with "All Time": each
// choice is then a change of scope and brings a fresh pair of requests. Before that the header's
// labels are checked for tint and position.
TEST_F(HighScores, EachTabSendsItsIntervalAndShowsItsScope) {
    core::Ref<OFHighScoreController> page = showScores();
    ASSERT_TRUE(waitLoaded());
    auto* header = dynamic_cast<OFTabbedPageHeaderController*>(page->tableHeaderController());
    ASSERT_TRUE(header && header->tabBar());
    for (const auto& item : header->tabBar()->items()) {
        // The chosen tab is left out because the light tint is expected only of the tabs that are
        // not active.
        if (item->isActive()) continue;
        EXPECT_EQ(item->nameLabel()->textColor(), OFColors::segmentLabelColor())
            << item->name() << ": the header's own light tint, as on every segmented header";
    }
    for (const auto& item : header->tabBar()->items()) {
        const gfx::Rect label = item->nameLabel()->frame();
        EXPECT_EQ(label.origin.x, 28) << item->name() << ": left-aligned, 28 points in";
        EXPECT_LE(label.origin.x + label.size.width, item->bounds().size.width)
            << item->name() << ": ends inside its segment, shrinking a name that does not fit";
    }
    struct Case {
        const char* tab;
        const char* interval;
        OFHighScoreController::TimeScope scope;
        size_t everyone;  // Di's old score counts only for all time
    };
    const Case cases[] = {{"Today", "1", OFHighScoreController::Day, 3},
                          {"This week", "7", OFHighScoreController::Week, 3},
                          {"All Time", "-", OFHighScoreController::AllTime, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        // The count before the choice marks where the new pair begins. With 2 requests logged, the
        // new ones are at 2 and 3. Both must carry the interval, so it does not matter which is
        // the friends' one.
        const size_t before = scoreRequests().size();
        chooseTab(*page, c.tab);
        EXPECT_EQ(page->timeScope(), c.scope);
        ASSERT_TRUE(waitLoaded());
        std::vector<testserver::LogEntry> requests = scoreRequests();
        ASSERT_EQ(requests.size(), before + 2);
        EXPECT_EQ(paramOf(requests[before], "interval"), c.interval);
        EXPECT_EQ(paramOf(requests[before + 1], "interval"), c.interval);
        EXPECT_EQ(rowTexts(2).size(), c.everyone);
    }
}

// Three loads are in play: all time on opening, the week, then today. At two requests each the log
// reads 2, 4 and 6, so entries 4 and 5 are today's. The week's friends' answer is held until
// today's rows are on screen and then let go, to see that it changes nothing.
TEST_F(HighScores, ALateAnswerOfASupersededScopeIsDropped) {
    core::Ref<OFHighScoreController> page = showScores();
    ASSERT_TRUE(waitLoaded());
    // "This week" is chosen and its friends' page held; "Today" follows at once.
    testserver::Gate weekHeld =
        srv().on(get(kScoresPath).param("friends_leaderboard", "1").param("interval", "7")).times(1).hang();
    chooseTab(*page, "This week");
    ASSERT_TRUE(until([&] { return scoreRequests().size() == 4; }));
    // Everybody's week answer taken first: only the held one is late.
    ASSERT_TRUE(until([&] { return page->hasGlobalAnswer(); }));
    chooseTab(*page, "Today");
    // Loading can finish although the week's answer is still held: the page waits for the current
    // scope's two answers and not for those of a scope it has left.
    ASSERT_TRUE(waitLoaded());
    std::vector<testserver::LogEntry> requests = scoreRequests();
    ASSERT_EQ(requests.size(), 6u) << "the new scope is asked for at once";
    EXPECT_EQ(paramOf(requests[4], "interval"), "1");
    EXPECT_EQ(paramOf(requests[5], "interval"), "1");
    const std::vector<std::string> today = rowTexts(2);
    EXPECT_EQ(today, (std::vector<std::string>{"1. Cy | 1500", "2. Bo | 1200", "3. Ann | 900"}));

    // A new best this week: the held answer, were it shown, would list Ed.
    srv().model().scoreBoard().setBest(srv().model().addUser("Ed"), "Ed", kBoard, 3000, srv().model().now());
    // The capture starts before the answer is released, so the line cannot slip by. Waiting for it
    // proves that the late answer arrived and was turned away; without that wait the rows might
    // look right merely because the answer was still on its way.
    core::LogCapture log{"dropped a late answer of a superseded load"};
    weekHeld.release();
    ASSERT_TRUE(until([&] { return log.contains("dropped a late answer of a superseded load"); }));
    EXPECT_EQ(page->timeScope(), OFHighScoreController::Day);
    EXPECT_EQ(rowTexts(2), today);
    EXPECT_FALSE(page->isLoadingInProcess());
}

TEST_F(HighScores, OfflineTheSingleTabListsTheScoresKeptOnTheDeviceWithoutARequest) {
    // Set before the page is made, so the page is offline from its first load.
    context.online = false;
    core::Ref<OFHighScoreController> page = showScores();
    ASSERT_TRUE(waitLoaded());
    auto* header = dynamic_cast<OFTabbedPageHeaderController*>(page->tableHeaderController());
    ASSERT_NE(header, nullptr);
    ASSERT_NE(header->tabBar(), nullptr);
    std::vector<std::string> tabs;
    for (const auto& item : header->tabBar()->items()) tabs.push_back(item->name());
    EXPECT_EQ(tabs, (std::vector<std::string>{"My Scores"}));
    EXPECT_EQ(scoreRequests().size(), 0u);
    // The bests of the set-up were given to the server's model and not to the store, so there is
    // nothing on the device to list. The page falls back to its empty message, which speaks of the
    // player's own scores and names the board.
    EXPECT_EQ(
        page->emptyDataSetMessage(),
        std::optional<std::string>(
            "All of your high scores for Longest Drive will show up here. You have not posted any yet."));
    EXPECT_FALSE(page->showsMapButton());
}

// Online, a board nobody has posted to: both pages are asked, no section
// shows, and the page says nobody has posted to the board, by its name.
TEST_F(HighScores, OnlineABoardWithoutScoresSaysNobodyHasPostedToIt) {
    constexpr const char* kEmptyBoard = "623115";
    srv().model().achievementBoard().addLeaderboard({.id = kEmptyBoard, .name = "Night Run"});
    // The new board needs both sides, as the fixture's does: the server must know it to answer
    // with an empty list, and the store must hold its definition for the page.
    storeBoardDefinition(kEmptyBoard, "Night Run");
    core::Ref<OFHighScoreController> page = showScores(kEmptyBoard, "Night Run");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(scoreRequests().size(), 2u);
    // The second request matters here too: an empty screen says nobody has posted only after both
    // pages came back empty for this board, so neither may have asked about the fixture's board.
    for (const auto& request : scoreRequests()) EXPECT_EQ(paramOf(request, "leaderboard_id"), kEmptyBoard);
    EXPECT_EQ(sectionTitles(*page), std::vector<std::string>{});
    EXPECT_EQ(page->emptyDataSetMessage(),
              std::optional<std::string>("No one has posted high scores for Night Run yet."));
    ASSERT_NE(page->emptyDataSetView(), nullptr);
    EXPECT_EQ(dashboardtesting::labelTexts(*page->emptyDataSetView()),
              "No one has posted high scores for Night Run yet.");
}

// The distance goes in as miles and is written with two decimals. Under unit 2 it stays miles;
// under 0 and 1 it is converted, so 1 mile becomes 1.609 and reads "1.61 kms away". A distance of
// zero gives no text at all, whatever the unit.
TEST(HighScoreDistances, MilesOnlyUnderUnitTwoAndKilometresOtherwise) {
    struct Case {
        double miles;
        int64_t unit;
        std::optional<std::string> text;
    };
    const Case cases[] = {{1.0, 2, "1.00 miles away"},   {1.0, 0, "1.61 kms away"}, {1.0, 1, "1.61 kms away"},
                          {12.5, 2, "12.50 miles away"}, {0.0, 2, std::nullopt},    {0.0, 0, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(OFHighScoreCell::distanceText(c.miles, c.unit), c.text)
            << c.miles << " under unit " << c.unit;
}

// Three conditions must hold together. The first two rows meet them all under both units that
// allow sharing; each of the other three breaks exactly one: unit 1 turns sharing off, then the
// location is missing, then the client is offline.
TEST_F(HighScores, TheMapIsOfferedOnlyOnlineWithALocationAndSharingNotOff) {
    struct Case {
        bool online;
        int64_t unit;
        bool located;
        bool map;
    };
    const Case cases[] = {{true, 0, true, true},
                          {true, 2, true, true},
                          {true, 1, true, false},
                          {true, 2, false, false},
                          {false, 2, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "online " << c.online << ", unit " << c.unit << ", located " << c.located);
        context.online = c.online;
        context.location =
            c.located ? std::optional<geo::Location>(geo::Location{51.5, -0.12}) : std::nullopt;
        // The client's state, the location and the unit are all in place before the page is made,
        // and each case gets a new page, so no case depends on a page noticing a later change.
        ZaruZudiv::setUserDistanceUnit(c.unit);
        core::Ref<OFHighScoreController> page = showScores();
        ASSERT_TRUE(waitLoaded());
        EXPECT_EQ(page->showsMapButton(), c.map);
    }
}

// A tap on a player's row, at its middle or on the player's picture.
TEST_F(HighScores, ATapOnAPlayersRowOpensTheirProfileAndPopRestoresTheLocalPlayer) {
    runProfileServices();
    core::Ref<OFHighScoreController> page = showScores();
    ASSERT_TRUE(waitLoaded());
    OFFramedNavigationController* stack = stage().navigation();
    OFUser* before = stack->currentUser();
    const std::optional<std::string> localId = before ? before->resourceId() : std::nullopt;

    for (const dashboardtesting::RowSpot spot : dashboardtesting::kRowSpots) {
        SCOPED_TRACE(dashboardtesting::rowSpotName(spot));
        ASSERT_TRUE(tapRow(0, 1, spot));  // Bo, first of the friends
        ASSERT_NE(dynamic_cast<OFProfileController*>(stack->topViewController()), nullptr);
        ASSERT_NE(stack->currentUser(), nullptr);
        EXPECT_EQ(stack->currentUser()->resourceId(), std::optional<std::string>(std::to_string(bo)));
        EXPECT_EQ(stack->currentUser()->name(), "Bo");

        stack->popViewControllerAnimated(false);
        EXPECT_EQ(stack->topViewController(), page.get());
        OFUser* after = stack->currentUser();
        EXPECT_EQ(after ? after->resourceId() : std::nullopt, localId);
        stage().driver().advance(1);
    }
}

TEST_F(HighScores, TheLeaderboardListOpensTheTappedBoardsScoresForTheSameGame) {
    core::Ref<OFGameProfilePageInfo> game = OFGameProfilePageInfo::defaultInfo("Varnotrek", "varnotrek");
    game->setResourceId("1");
    core::Ref<OFLeaderboardController> made = OFPages::load<OFLeaderboardController>();
    // The reference above keeps the page alive; this plain pointer is for use only within the
    // test.
    auto* list = made.get();
    ASSERT_NE(list, nullptr);
    list->setGameProfileInfo(game.get());
    show(list);
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Longest Drive"}));
    EXPECT_EQ(srv().log().count(get("client_applications/:app/leaderboards.xml")), 1u);
    EXPECT_FALSE(list->isComparison());

    tapRow(0);
    auto* scores = dynamic_cast<OFHighScoreController*>(stage().navigation()->topViewController());
    ASSERT_NE(scores, nullptr);
    ASSERT_NE(scores->leaderboard(), nullptr);
    EXPECT_EQ(scores->leaderboard()->name, "Longest Drive");
    // The very same object is expected, not an equal one: the list hands its game on to the scores
    // page, so that both pages speak of one game.
    EXPECT_EQ(scores->gameProfileInfo(), game.get());
}

// A dashboard launch's name after the leaderboard list is a board's id: its
// scores page for the list's game, as a tap on its row; an id no board has
// pushes nothing; after another page the name is a screen's name.
TEST_F(HighScores, ALaunchOpensTheScoresOfTheBoardNamedAfterTheLeaderboardList) {
    core::Ref<OFGameProfilePageInfo> game = OFGameProfilePageInfo::defaultInfo("Varnotrek", "varnotrek");
    core::Ref<OFLeaderboardController> list = OFPages::load<OFLeaderboardController>();
    ASSERT_NE(list, nullptr);
    list->setGameProfileInfo(game.get());
    OFLeaderboardService* boards = &store->leaderboards();

    // The answer has three forms: no value when the page asked about is not a leaderboard list, so
    // the name is not a board's id; a value holding null when it is the list but no board has the
    // id; and a value holding the page to push. A caller must check the outer value before the
    // inner one.
    std::optional<core::Ref<ui::ViewController>> after =
        OFLeaderboardController::scoresPageAfter(*list, kBoard, boards);
    ASSERT_TRUE(after && *after);
    // A second reference to the page. The variable above is assigned again for the unknown id,
    // which would otherwise let the page go while the pointer below is still used in the last
    // check.
    const core::Ref<ui::ViewController> page = *after;
    auto* scores = dynamic_cast<OFHighScoreController*>(page.get());
    ASSERT_NE(scores, nullptr);
    ASSERT_NE(scores->leaderboard(), nullptr);
    EXPECT_EQ(scores->leaderboard()->name, "Longest Drive");
    EXPECT_EQ(scores->gameProfileInfo(), game.get());

    // Announced before the call that logs it, so that the message counts as expected for this
    // test.
    expectLog("Definition for leaderboard nine was not found");
    after = OFLeaderboardController::scoresPageAfter(*list, "nine", boards);
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, nullptr);
    EXPECT_FALSE(OFLeaderboardController::scoresPageAfter(*scores, kBoard, boards));
}

TEST_F(HighScores, AComparedPlayerIsNamedInTheListsAndTheScoresRequests) {
    // A plain page at the bottom of the stack, since the pages under test are pushed on top of
    // something in the compared player's context and are not shown as the first page.
    core::Ref<ui::ViewController> root = ui::ViewController::viewController();
    root->setView(ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 416)).get());
    show(root.get());
    core::Ref<OFUser> compared = OFUser::user();
    compared->setResourceId(std::to_string(bo));
    compared->setName("Bo");
    OFFramedNavigationController* stack = stage().navigation();

    core::Ref<OFLeaderboardController> made = OFPages::load<OFLeaderboardController>();
    auto* list = made.get();
    ASSERT_NE(list, nullptr);
    stack->pushViewControllerInContextOfLocalUserComparedTo(list, false, compared.get());
    ASSERT_TRUE(waitLoaded());
    EXPECT_TRUE(list->isComparison());
    // The last entry in the log is the request of the list just pushed. Its compared_user_id has
    // to be Bo's id, which shows that the comparison travels from the push through the page to the
    // server.
    const testserver::LogEntry boards =
        srv().log().all(get("client_applications/:app/leaderboards.xml")).back();
    EXPECT_EQ(paramOf(boards, "compared_user_id"), std::to_string(bo));

    core::Ref<OFHighScoreController> scores = makeScores();
    ASSERT_NE(scores, nullptr);
    stack->pushViewControllerInContextOfLocalUserComparedTo(scores.get(), false, compared.get());
    // Both of the page's requests are awaited, because the friends' and everybody's must each name
    // the compared player.
    ASSERT_TRUE(until([&] { return scoreRequests().size() == 2; }));
    for (const auto& request : scoreRequests())
        EXPECT_EQ(paramOf(request, "compared_user_id"), std::to_string(bo));
}

TEST_F(HighScores, AGameWithoutLeaderboardsSaysSoWithItsName) {
    core::Ref<OFLeaderboardController> made = OFPages::load<OFLeaderboardController>();
    auto* list = made.get();
    ASSERT_NE(list, nullptr);
    // Replaces the list's request with a function that calls the success delegate at once with an
    // empty series. It is set before the page is shown, since showing starts the fetch. The server
    // is not asked for boards, so the fixture's "Longest Drive" cannot appear.
    list->setFetch([](const std::string&, const std::string&, const OFDelegate& success, const OFDelegate&) {
        success.invoke(OFPaginatedSeries::paginatedSeries().get());
    });
    list->setGameProfileInfo(OFGameProfilePageInfo::defaultInfo("Varnotrek", "varnotrek").get());
    show(list);
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(list->emptyDataSetMessage(),
              std::optional<std::string>("There are no leaderboards for Varnotrek"));
}

}  // namespace

namespace {

// The map's places: the player stands at Westminster; a metre north is
// 1/111195 of a degree.
constexpr geo::Location kWestminster{51.5007, -0.1246};
// One degree along a meridian on a sphere of 6,371 km radius is about 111,195 m. So 1500 m north
// is about 0.0135 degrees. It holds for latitude only; a degree of longitude is shorter away from
// the equator.
constexpr double kDegreesPerMetre = 1 / 111194.93;
constexpr geo::Location kTowerBridge{51.5055, -0.0754};
constexpr geo::Location kParis{48.8566, 2.3522};

// ---- a score's data

// The game as the page's data reaches it: each player's name and the bytes.
struct DataReceivingGame : ZaruZudivDelegate {
    // In order of arrival, one entry per call, so the size also shows whether the game was told
    // twice. A score without a user is noted under "-".
    std::vector<std::pair<std::string, std::string>> received;
    void userDownloadedBlob(const std::string& blob, OFHighScore& score) override {
        received.emplace_back(score.user ? score.user->name() : "-", blob);
    }
};

// Bo's score carries data on the blob host; the others carry none.
class HighScoreData : public HighScores {
protected:
    // The file on the blob host is the packed form of the data, while the tests expect the game to
    // receive the plain bytes, so a download also passes through the unpacking. The local game's
    // id "7" is what the page's game is compared with later.
    void SetUp() override {
        HighScores::SetUp();
        registerRunning(OFCloudStorageService::make(parts()));  // the blob host's downloads
        context.localGame = OFGameProfilePageInfo::defaultInfo("Varnotrek", "Trek");
        context.localGame->setResourceId("7");
        srv().putFile("blob", kBoDataPath,
                      testserver::Reply::raw(OFCompressableData::serializedDataFromData(boData)));
        srv().model().scoreBoard().setBlobUrl(bo, kBoard, srv().url("blob", kBoDataPath));
        delegates.zaruZudivDelegate = &game;
        OFGameDelegates::install(&delegates);
    }
    // The delegates are members of this fixture, so they are uninstalled before anything is torn
    // down and nothing can call them during or after it.
    void TearDown() override {
        OFGameDelegates::install(nullptr);
        HighScores::TearDown();
    }
    // The cells of the rows on screen that show a score, by their name label.
    static std::map<std::string, OFHighScoreCell*> scoreCells(OFHighScoreController& page) {
        std::map<std::string, OFHighScoreCell*> cells;
        for (ui::TableViewCell* cell : page.tableView()->visibleCells())
            if (auto* score = dynamic_cast<OFHighScoreCell*>(cell)) cells[score->nameLabel()->text()] = score;
        return cells;
    }
    // A cell may have no button at all or one that is hidden; both count as not offering the data.
    static bool showsButton(const OFHighScoreCell& cell) {
        return cell.downloadBlobButton() && !cell.downloadBlobButton()->isHidden();
    }
    // Looks at the topmost sheet only. Null means either that no sheet is up or that the top one
    // is not an alert.
    static ui::AlertView* shownAlert() {
        const std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
        return sheets.empty() ? nullptr : dynamic_cast<ui::AlertView*>(sheets.back());
    }

    static constexpr const char* kBoDataPath = "scores/bo.blob";
    // 6 + 3000 + 3 = 3009 bytes. The long run gives the packing something to shrink, and the
    // different ends show up a result that was cut short or shifted.
    const std::string boData = std::string("ghost:") + std::string(3000, '\x7f') + "end";
    DataReceivingGame game;
    OFDelegatesContainer delegates;
};

TEST_F(HighScoreData, TheDataOfALocalScoreReachesTheGameBehindTheLoadingScreen) {
    // Held so that the test can look at the page in the middle of the download. Without it the
    // answer could come before the loading screen is checked.
    testserver::Gate held = srv().on(get(kBoDataPath).host("blob")).times(1).hang();
    core::Ref<OFHighScoreController> page = showScores();
    ASSERT_TRUE(waitLoaded());
    std::map<std::string, OFHighScoreCell*> cells = scoreCells(*page);
    ASSERT_EQ(cells.count("1. Bo"), 1u) << "Bo's row in Friends";
    OFHighScoreCell& bos = *cells["1. Bo"];
    EXPECT_TRUE(showsButton(bos));
    const gfx::Rect score = bos.scoreLabel()->frame();
    EXPECT_FLOAT_EQ(score.origin.x + score.size.width, bos.downloadBlobButton()->frame().origin.x - 10)
        << "the score ends at the button";
    for (const auto& [name, cell] : cells) {
        // Bo's row in Everyone is the same score and has the data too, so each label with his name
        // is skipped, not just the one in Friends. For the remaining rows the score runs up to the
        // disclosure indicator, with the same gap of 10 points.
        if (name.find("Bo") != std::string::npos) continue;
        EXPECT_FALSE(showsButton(*cell)) << name << " has no data";
        const gfx::Rect other = cell->scoreLabel()->frame();
        EXPECT_FLOAT_EQ(other.origin.x + other.size.width, cell->disclosureIndicator()->frame().origin.x - 10)
            << name;
    }

    stage().driver().tap(bos.downloadBlobButton());
    EXPECT_TRUE(page->isShowingLoadingScreen());
    stage().driver().advance(1.0);  // the download is held: the loading screen stays
    EXPECT_TRUE(page->isShowingLoadingScreen());
    EXPECT_TRUE(game.received.empty());
    held.release();
    // Waits for the first delivery, then the count must be exactly one. The loading screen has to
    // be gone by the time the game has its data.
    ASSERT_TRUE(until([&] { return !game.received.empty(); }));
    ASSERT_EQ(game.received.size(), 1u);
    EXPECT_EQ(game.received[0].first, "Bo");
    EXPECT_EQ(game.received[0].second, boData);
    EXPECT_FALSE(page->isShowingLoadingScreen());
    EXPECT_EQ(shownAlert(), nullptr);
}

// The page's game decides first and the score's data second: with game "8" even Bo's rows have no
// button. No game given counts as the local game, whose id is "7".
TEST_F(HighScoreData, OnlyTheLocalGamesScoresOfferTheirData) {
    struct Case {
        const char* what;
        std::optional<std::string> gameId;  // the page's game; none: the local game's boards
        bool offered;
    };
    const Case cases[] = {
        {"no game given", std::nullopt, true},
        {"the local game", "7", true},
        {"another game", "8", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::Ref<OFHighScoreController> page = makeScores();
        if (c.gameId) {
            core::Ref<OFGameProfilePageInfo> game = OFGameProfilePageInfo::defaultInfo("Some Game", "Some");
            game->setResourceId(*c.gameId);
            page->setGameProfileInfo(game.get());
        }
        show(page.get());
        ASSERT_TRUE(waitLoaded());
        std::map<std::string, OFHighScoreCell*> cells = scoreCells(*page);
        // Keeps the loop below from passing on an empty table. On a screen showing all the rows
        // there would be six different labels.
        ASSERT_GE(cells.size(), 4u);
        for (const auto& [name, cell] : cells)
            EXPECT_EQ(showsButton(*cell), c.offered && name.find("Bo") != std::string::npos) << name;
    }
}

TEST_F(HighScoreData, AFailedDownloadAlertsAndTellsTheGameNothing) {
    // Points Bo's score at a path where no file was put. The score still has an address, so its
    // button shows and can be tapped; only the download fails.
    srv().model().scoreBoard().setBlobUrl(bo, kBoard, srv().url("blob", "scores/gone.blob"));
    core::Ref<OFHighScoreController> page = showScores();
    ASSERT_TRUE(waitLoaded());
    // The lookup gives null when the row is not on screen, which the next check catches. The map
    // is a temporary, but the cell belongs to the table and outlives it.
    OFHighScoreCell* bos = scoreCells(*page)["1. Bo"];
    ASSERT_NE(bos, nullptr);
    stage().driver().tap(bos->downloadBlobButton());
    ASSERT_TRUE(until([&] { return shownAlert() != nullptr; }));
    ui::AlertView* alert = shownAlert();
    EXPECT_EQ(alert->title(), "Error!");
    EXPECT_EQ(alert->message(),
              "There was a problem downloading the data for this high score. Please try again later.");
    EXPECT_FALSE(page->isShowingLoadingScreen());
    EXPECT_TRUE(game.received.empty());
    // The sheets are kept in one list for the whole process, so an alert left up could be found by
    // the next call of shownAlert().
    alert->dismissWithClickedButtonIndex(0, false);
}

class HighScoreMap : public HighScores {
protected:
    void SetUp() override {
        HighScores::SetUp();
        // A place to stand, and below it a unit other than 1, are what the map needs to be
        // offered. Both can be changed by a test before it makes its page.
        context.location = kWestminster;
        ZaruZudiv::setUserDistanceUnit(0);
    }
    // Every best on the board posted with a position: the player at `mine`,
    // Bo 1,500 m north of Westminster, Cy and Di nearby, and eight more
    // drivers between Bo and the player, so the player ranks 12th.
    void seedPositions(geo::Location mine = kWestminster) {
        testserver::ScoreBoard& board = srv().model().scoreBoard();
        // Latitude first, then longitude, as everywhere in these tests.
        const auto at = [](double lat, double lng) { return std::make_pair(lat, lng); };
        board.setBest(m_user, "Ann", kBoard, 900, std::nullopt, at(mine.latitude, mine.longitude));
        board.setBest(bo, "Bo", kBoard, 1200, std::nullopt,
                      at(kWestminster.latitude + 1500 * kDegreesPerMetre, kWestminster.longitude));
        board.setBest(cy, "Cy", kBoard, 1500, std::nullopt, at(51.5033, -0.1196));
        board.setBest(di, "Di", kBoard, 2000, std::nullopt, at(51.4952, -0.1441));
        for (int i = 0; i < 8; ++i) {
            const std::string name = "Driver " + std::to_string(i + 4);
            board.setBest(srv().model().addUser(name), name, kBoard, 1100 - 10 * i, std::nullopt,
                          at(51.49 + 0.003 * i, -0.13 + 0.004 * i));
        }
    }
    // The page made by name as the high-score page makes it, with this
    // test's client, shown, its first search answered and its zoom ended.
    core::Ref<OFHighScoreMapViewController> showMap() {
        core::Ref<OFHighScoreMapViewController> page = OFPages::load<OFHighScoreMapViewController>();
        if (!page) return nullptr;
        page->setClientContext(&context);
        page->setLeaderboard(kBoard);
        show(page.get());
        EXPECT_TRUE(until([&] { return page->receivedScores(); }));
        stage().driver().advance(1);  // the zoom to the pins ends
        return page;
    }
    // Takes every request for scores and drops those without a geolocation parameter, so that the
    // map's searches can be counted even when the scores page has been shown in the same test.
    std::vector<testserver::LogEntry> mapRequests() {
        std::vector<testserver::LogEntry> all = scoreRequests();
        std::erase_if(
            all, [](const testserver::LogEntry& e) { return e.request.param("geolocation") == nullptr; });
        return all;
    }
    // Pins without a score or without a user are passed over, as the player's own pin may have no
    // score yet. The page owns the pin that is returned; null means no pin bears the name.
    static OFHighScoreAnnotation* pinOf(const OFHighScoreMapViewController& page, const std::string& name) {
        for (const auto& pin : page.annotations())
            if (pin->highScore() && pin->highScore()->user && pin->highScore()->user->name() == name)
                return pin.get();
        return nullptr;
    }
    // The map moved as a drag or a zoom would move it, and the change
    // reported.
    void moveMap(OFHighScoreMapViewController& page, const ui::CoordinateRegion& region) {
        page.mapView()->setRegion(region, false);
        stage().driver().advance(0.1);
    }
    // Visible and enabled together: a button that shows but cannot be pressed does not count.
    static bool refreshShows(const OFHighScoreMapViewController& page) {
        return !page.refreshButton()->isHidden() && page.refreshButton()->isEnabled();
    }
    static ui::AlertView* shownAlert() {
        const std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
        return sheets.empty() ? nullptr : dynamic_cast<ui::AlertView*>(sheets.back());
    }
};

TEST_F(HighScoreMap, TheFirstSearchNamesNoPlaceAndShowsARedPinForThePlayerAndGreenRankedPins) {
    seedPositions();
    core::Ref<OFHighScoreMapViewController> page = showMap();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), "Near Me");
    EXPECT_FALSE(stage().navigation()->isShowingLoadingIndicator());
    EXPECT_FALSE(refreshShows(*page));
    const std::vector<testserver::LogEntry> requests = mapRequests();
    ASSERT_EQ(requests.size(), 1u);
    // "-" stands for a parameter that must not be sent. The first search says only that it wants
    // the area around the player and gives no coordinates; the later ones send lat and lng.
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, const char*>>{{"page", "1"},
                                                          {"leaderboard_id", kBoard},
                                                          {"radius", "100"},
                                                          {"map_me", "location"},
                                                          {"lat", "-"},
                                                          {"lng", "-"}})
        EXPECT_EQ(paramOf(requests[0], name), value) << name;
    screenshot(testFile("highscore-map.png"));

    // Ann, Bo, Cy, Di and the eight drivers. That there are 12 and not 13 shows that the player
    // has a single pin: his score is put on the pin that marks where he is.
    ASSERT_EQ(page->annotations().size(), 12u);
    OFHighScoreAnnotation* mine = page->annotationForUser();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(pinOf(*page, "Ann"), mine) << "the player's own score is shown on his own pin";
    struct Case {
        const char* name;
        bool red;
        const char* badge;
        const char* title;
        const char* subtitle;
    };
    // Badges carry ranks 1 to 9 only; from 10 on the badge reads "-", and so does the player's own
    // red pin. The subtitle gives the full rank in each case. Bo stands 1500 m away, hence "1.5
    // kms". A null title means that the title is not checked for that pin.
    const Case cases[] = {
        {"Ann", true, "-", "Ann [0.0 kms]", "Rank in area 12. 900"},
        {"Di", false, "1", nullptr, "Rank in area 1. 2000"},
        {"Bo", false, "3", "Bo [1.5 kms]", "Rank in area 3. 1200"},
        {"Driver 9", false, "9", nullptr, "Rank in area 9. 1050"},
        {"Driver 10", false, "-", nullptr, "Rank in area 10. 1040"},
        {"Driver 11", false, "-", nullptr, "Rank in area 11. 1030"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OFHighScoreAnnotation* pin = pinOf(*page, c.name);
        ASSERT_NE(pin, nullptr);
        EXPECT_EQ(pin->isLocalPlayersPin(), c.red);
        EXPECT_EQ(pin->rankBadge()->valueText(), c.badge);
        if (c.title) {
            EXPECT_EQ(pin->title(), c.title);
        }
        EXPECT_EQ(pin->subtitle(), c.subtitle);
    }
    // The pins' views: the player's picture with its badge, reused by identifier.
    auto* view =
        dynamic_cast<OFHighScoreAnnotationView*>(page->mapView()->viewForAnnotation(pinOf(*page, "Bo")));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->reuseIdentifier(), "HighScoreAnnotationView");
    // The last subview is drawn on top, so the badge has to be last or the picture could cover it.
    EXPECT_EQ(view->subviews().back().get(), pinOf(*page, "Bo")->rankBadge());
    EXPECT_NE(view->mapImageView(), nullptr);
    EXPECT_EQ(view->leftCalloutAccessoryView(), view->profilePictureView());
}

// A player alone on the board: the result centres on his pin with the
// 0.5° the Part's rule gives when the pins do not spread. On the coast that
// is what shows; inland, where it would show land alone, both spans widen
// until a shore is in view, the nearer edge no farther from the centre than
// the search reached. Either way the player sees land and water.
TEST_F(HighScoreMap, AnInlandPlayersFirstViewWidensUntilAShoreShows) {
    struct Case {
        const char* what;
        geo::Location at;
        bool widened;
    };
    const Case cases[] = {{"inland, at Oxford", {51.752, -1.2577}, true},
                          {"on the coast, at Brighton", {50.8225, -0.1372}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context.location = c.at;
        // The only best with a position: the others were given theirs without one by the set-up.
        // The second case moves the same best to Brighton.
        srv().model().scoreBoard().setBest(m_user, "Ann", kBoard, 900, std::nullopt,
                                           std::make_pair(c.at.latitude, c.at.longitude));
        core::Ref<OFHighScoreMapViewController> page = showMap();
        ASSERT_NE(page, nullptr);
        ui::MapView* map = page->mapView();
        const ui::CoordinateRegion shown = map->region();
        // The half degree after the map has fitted it to its own shape, which is what the page's
        // region must be compared with. The raw 0.5 would not match both spans on a screen that is
        // not square.
        const ui::CoordinateRegion rule = map->regionThatFits({c.at, {0.5, 0.5}});
        EXPECT_NEAR(shown.center.latitude, c.at.latitude, 1e-6);
        EXPECT_NEAR(shown.center.longitude, c.at.longitude, 1e-6);
        if (c.widened) {
            EXPECT_GT(shown.span.latitudeDelta, 1.5 * rule.span.latitudeDelta);
            // The widening has a limit: the distance to the nearer edge stays within the search
            // radius, with half a mile allowed for rounding, so the view does not promise scores
            // from places that were not searched.
            EXPECT_LE(page->smallestBoarderDistance(), OFHighScoreMapViewController::kSearchRadius + 0.5);
        } else {
            EXPECT_NEAR(shown.span.latitudeDelta, rule.span.latitudeDelta, 1e-9);
            EXPECT_NEAR(shown.span.longitudeDelta, rule.span.longitudeDelta, 1e-9);
        }
        // The screen: land and water both, each over a good part of it.
        const auto near = [](uint32_t pixel, const gfx::Color& colour) {
            const float wanted[] = {colour.r, colour.g, colour.b};
            for (int i = 0; i < 3; ++i)
                if (std::abs(ui::testing::channel(pixel, i) - int(std::lround(wanted[i] * 255))) > 2)
                    return false;
            return true;
        };
        int land = 0, water = 0, samples = 0;
        const gfx::Size size = map->bounds().size;
        // One sample every 8 points, starting 4 in. Of 2,000 samples more than 100 must be land
        // and more than 20 water; the rest may be pins, lines or labels. The points are converted
        // to the window because the pixels are read from there.
        for (float y = 4; y < size.height; y += 8)
            for (float x = 4; x < size.width; x += 8) {
                const gfx::Point p = map->convertPointToWindow({x, y});
                const uint32_t pixel = stage().driver().pixel(p.x, p.y);
                land += near(pixel, ui::MapColors::kLand);
                water += near(pixel, ui::MapColors::kSea);
                ++samples;
            }
        EXPECT_GT(land, samples / 20) << "land";
        EXPECT_GT(water, samples / 100) << "water";
    }
}

// On a desktop without VARNOTREK_LOCATION the client's search asks the
// desktop's location service (a stand-in on a private bus): its fix offers
// the map, which opens centred there; a service that is missing or refuses
// leaves the page without the map (a refusal turns location use off).
TEST_F(HighScoreMap, OnADesktopTheLocationServicesFixOffersTheMapCentredThere) {
    using Answer = desktop::testing::LocationServiceStandIn::Answer;
    const geo::Location stockholm{59.3293, 18.0686};
    // Moves only the player's best to Stockholm. The other scores stay around London, far outside
    // the search, so they do not pull the centre away from him.
    seedPositions(stockholm);
    unsetenv("VARNOTREK_LOCATION");
    // The unit starts at 0 in each pass and shows how the search ended: a fix sets 2, a missing
    // service leaves 0, and a refusal sets 1, which is also the unit under which the map is not
    // offered.
    const struct {
        Answer answer;
        bool map;
        int64_t unitAfter;
    } cases[] = {{Answer::Fix, true, 2}, {Answer::Absent, false, 0}, {Answer::Refuse, false, 1}};
    expectLog("Location: not available (the location service gave no client");
    expectLog("Location: the desktop's location service refused");
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        ZaruZudiv::setUserDistanceUnit(0);
        // The service has to be there before the search is made, which asks it. Both live for one
        // pass, so each answer meets a new search.
        desktop::testing::LocationServiceStandIn service(c.answer, stockholm);
        core::Ref<OFLocation> search = OFLocation::location();
        context.search = search.get();
        // Waits for the end of the search, not for a fix, as two of the three answers bring none.
        // The scores page is made only then, when the location and the unit are final.
        ASSERT_TRUE(until([&] { return !search->isLocationUpdating(); })) << "the search ends";
        core::Ref<OFHighScoreController> page = showScores();
        ASSERT_TRUE(waitLoaded());
        EXPECT_EQ(page->showsMapButton(), c.map);
        EXPECT_EQ(ZaruZudiv::userDistanceUnit(), c.unitAfter);
        if (c.map) {
            core::Ref<OFHighScoreMapViewController> map = showMap();
            ASSERT_NE(map, nullptr);
            const geo::Location centre = map->mapView()->region().center;
            EXPECT_NEAR(centre.latitude, stockholm.latitude, 1e-6);
            EXPECT_NEAR(centre.longitude, stockholm.longitude, 1e-6);
            // Unlike the first search, this one sends coordinates, written with six decimals:
            // 59.3293 goes out as "59.329300".
            map->findMe();
            ASSERT_TRUE(until([&] { return !map->isSearching(); }));
            EXPECT_EQ(paramOf(mapRequests().back(), "lat"), "59.329300") << "Find Me searched around the fix";
            EXPECT_EQ(paramOf(mapRequests().back(), "lng"), "18.068600");
        }
        // The search is released at the end of this pass, so the context must let go of it first.
        context.search = nullptr;
    }
}

TEST_F(HighScoreMap, ViewsComeBackFromTheReuseQueueShowingTheirNewPins) {
    seedPositions();
    core::Ref<OFHighScoreMapViewController> page = showMap();
    ASSERT_NE(page, nullptr);
    ui::MapView* map = page->mapView();
    const ui::CoordinateRegion home = map->region();
    // Kept for comparison only. These pointers are not followed later, so it does not matter
    // whether the views still exist.
    std::vector<const ui::AnnotationView*> before;
    for (const auto& pin : page->annotations()) before.push_back(map->viewForAnnotation(pin.get()));
    ASSERT_EQ(std::count(before.begin(), before.end(), nullptr), 0) << "every pin shows";
    moveMap(*page, {kParis, home.span});  // every pin leaves: its view is queued
    EXPECT_EQ(map->viewForAnnotation(page->annotations().front().get()), nullptr);
    // Back again: the queued views are taken by whichever pins show first.
    moveMap(*page, home);
    int reused = 0;
    for (const auto& pin : page->annotations()) {
        auto* view = dynamic_cast<OFHighScoreAnnotationView*>(map->viewForAnnotation(pin.get()));
        ASSERT_NE(view, nullptr);
        // Adds one when this view was among the first ones. The total can reach the old count only
        // if each pin got back a view from the queue, though not necessarily its own.
        reused += std::count(before.begin(), before.end(), view) > 0;
        EXPECT_EQ(view->annotation(), pin.get());
        EXPECT_EQ(view->subviews().back().get(), pin->rankBadge()) << "its own pin's badge on top";
        // A reused view still has the subviews of its last pin until it is prepared for the new
        // one. Exactly one badge shows that the old one was removed and not just covered.
        EXPECT_EQ(
            std::count_if(view->subviews().begin(), view->subviews().end(),
                          [](const auto& sub) { return dynamic_cast<OFBadgeView*>(sub.get()) != nullptr; }),
            1)
            << "no badge of an earlier pin left behind";
    }
    EXPECT_EQ(size_t(reused), before.size()) << "no new view was made";
}

TEST_F(HighScoreMap, TitlesGiveTheDistanceInKilometresUnderEveryUnit) {
    seedPositions();
    core::Ref<OFHighScoreMapViewController> page = showMap();
    ASSERT_NE(page, nullptr);
    // Hides the fixture's member of the same name, which is Bo's user id; here it is his pin.
    OFHighScoreAnnotation* bo = pinOf(*page, "Bo");
    ASSERT_NE(bo, nullptr);
    // Unit 2 makes the list's rows speak of miles, but the pins' titles stay in kilometres. The
    // title is asked for anew after each change of unit, on the same pin.
    const struct {
        int64_t unit;
        const char* title;
    } cases[] = {{0, "Bo [1.5 kms]"}, {1, "Bo [1.5 kms]"}, {2, "Bo [1.5 kms]"}};
    for (const auto& c : cases) {
        ZaruZudiv::setUserDistanceUnit(c.unit);
        EXPECT_EQ(bo->title(), c.title) << "unit " << c.unit;
    }
    // The player's pin before his score is known: his name, "No Score", red.
    core::Ref<OFHighScoreAnnotation> blank = OFHighScoreAnnotation::annotationWithHighScore(
        nullptr, nullptr, OFMapPlayer{kWestminster, std::to_string(m_user), "Ann"});
    EXPECT_EQ(blank->title(), "Ann");
    EXPECT_EQ(blank->subtitle(), "No Score");
    EXPECT_EQ(blank->rankBadge()->valueText(), "-");
    EXPECT_TRUE(blank->isLocalPlayersPin());
    EXPECT_EQ(blank->coordinate(), kWestminster);
}

TEST_F(HighScoreMap, MovingBeyondTheSearchedAreaShowsRefreshAfterTheZoomsQuietChanges) {
    seedPositions();
    core::Ref<OFHighScoreMapViewController> page = showMap();
    ASSERT_NE(page, nullptr);
    const ui::CoordinateRegion searched = page->mapView()->region();
    const double border = page->smallestBoarderDistance();
    ASSERT_GT(border, 0);
    // A degree of latitude is 69.09 miles: the nearer edge is within the
    // half spans' reach.
    EXPECT_LE(border, searched.span.latitudeDelta / 2 * 69.1);
    // The same region is used quietly first and as the last case of the table, where it must bring
    // up the button. That shows it was the count of changes, and not the place, that kept it
    // hidden.
    const ui::CoordinateRegion farAway{kParis, searched.span};
    // The zoom's own report was the first of three quiet changes; two more
    // stay quiet even far away, then the rules apply.
    for (int quiet = 0; quiet < 2; ++quiet) {
        moveMap(*page, farAway);
        EXPECT_FALSE(refreshShows(*page)) << "quiet change " << quiet;
    }
    // The fraction is of the whole latitude span, so 0.5 is the edge itself. 0.05 moves a tenth of
    // the way there, 0.45 nine tenths, and 0.8 puts the centre outside.
    const auto shifted = [&](double northFraction) {
        ui::CoordinateRegion r = searched;
        r.center.latitude += searched.span.latitudeDelta * northFraction;
        return r;
    };
    const auto scaled = [&](double factor) {
        return ui::CoordinateRegion{
            searched.center, {searched.span.latitudeDelta * factor, searched.span.longitudeDelta * factor}};
    };
    struct Case {
        const char* what;
        ui::CoordinateRegion region;
        bool shows;
    };
    // Each region is worked out from the searched one and not from the case before. The very wide
    // view keeps the button hidden although it is zoomed out: 30 degrees of longitude are about
    // 1,290 miles at this latitude. Its centre is unchanged, so the size alone decides.
    const Case cases[] = {
        {"back where it was searched", searched, false},
        {"nudged a little", shifted(0.05), false},
        {"most of the way to the edge", shifted(0.45), true},
        {"the centre outside the area", shifted(0.8), true},
        {"zoomed in well", scaled(0.3), true},
        {"zoomed out well", scaled(3), true},
        {"a view over a thousand miles wide around the same centre", {searched.center, {30, 30}}, false},
        {"Paris", farAway, true},
    };
    for (const Case& c : cases) {
        moveMap(*page, c.region);
        EXPECT_EQ(refreshShows(*page), c.shows) << c.what;
    }
}

// The mode follows what is in view: "location" when the player's own place is, "score" when only
// the pin of his best is, "no" when neither is. Westminster and Tower Bridge are 0.049 degrees of
// longitude apart, about ten times the span asked for, so the second case has only the pin on
// screen.
TEST_F(HighScoreMap, RefreshSearchesTheVisibleAreaWithItsRadiusAndThePlayersMode) {
    struct Case {
        const char* what;
        geo::Location scoredAt;  // where the player's best was posted
        geo::Location view;      // the centre of the visible area
        double span;
        const char* mode;
    };
    const Case cases[] = {
        {"the player's own place on screen", kWestminster, kWestminster, 0.005, "location"},
        {"his pin on screen away from where he is", kTowerBridge, kTowerBridge, 0.005, "score"},
        {"neither on screen", kWestminster, kParis, 0.05, "no"},
        {"a tiny area still searches a mile", kWestminster, kWestminster, 0.0005, "location"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Seeded again for each case and before the page is shown, so that the first search
        // already finds the player's best where this case wants it.
        seedPositions(c.scoredAt);
        core::Ref<OFHighScoreMapViewController> page = showMap();
        ASSERT_NE(page, nullptr);
        // Two quiet changes after the zoom, then one the rules count as
        // changed: zoomed well in, or away from the searched area.
        for (int quiet = 0; quiet < 3; ++quiet) moveMap(*page, {c.view, {c.span, c.span}});
        ASSERT_TRUE(refreshShows(*page));
        // Read back from the map, because it may fit the region asked for to its own shape. The
        // expected centre and radius must come from what is really shown.
        const ui::CoordinateRegion visible = page->mapView()->region();
        const size_t before = mapRequests().size();
        stage().driver().tap(page->refreshButton());
        ASSERT_TRUE(until([&] { return mapRequests().size() == before + 1; }));
        const testserver::LogEntry sent = mapRequests().back();
        EXPECT_EQ(paramOf(sent, "map_me"), c.mode);
        EXPECT_NEAR(std::stod(paramOf(sent, "lat")), visible.center.latitude, 1e-6);
        EXPECT_NEAR(std::stod(paramOf(sent, "lng")), visible.center.longitude, 1e-6);
        // The nearer of the north and east edges, in miles, times 1.25.
        const double north = geo::distanceInMetres(
            visible.center,
            {visible.center.latitude + visible.span.latitudeDelta / 2, visible.center.longitude});
        const double east = geo::distanceInMetres(
            visible.center,
            {visible.center.latitude, visible.center.longitude + visible.span.longitudeDelta / 2});
        // An edge 10 miles away gives 12.5, which rounds to 13; anything that would round to 0
        // becomes 1. The same rule is checked on plain numbers in the last test.
        const long radius = std::max(1L, std::lround(std::min(north, east) * 0.000621371 * 1.25));
        EXPECT_EQ(paramOf(sent, "radius"), std::to_string(radius));
        if (c.span < 0.001) {
            EXPECT_EQ(paramOf(sent, "radius"), "1");
        }
        ASSERT_TRUE(until([&] { return page->receivedScores(); }));
        EXPECT_FALSE(refreshShows(*page)) << "a new result hides the button";
    }
}

TEST_F(HighScoreMap, AFailedSearchHidesTheLoadingScreenKeepsThePinsAndAlerts) {
    seedPositions();
    core::Ref<OFHighScoreMapViewController> page = showMap();
    ASSERT_NE(page, nullptr);
    const auto pinsBefore = page->annotations();
    ASSERT_FALSE(pinsBefore.empty());
    // Set only after the first search was answered, so it is the next one that fails. It matches
    // nearby searches only and applies once.
    srv().on(get(kScoresPath).param("geolocation", "1")).times(1).reply(testserver::Reply::status(500));
    expectLog("the nearby scores did not load (HTTP 500); the pins shown stay");
    page->findMe();
    ASSERT_TRUE(until([&] { return !page->isSearching(); }));
    stage().driver().advance(0.5);
    EXPECT_FALSE(stage().navigation()->isShowingLoadingIndicator());
    // The same pins in the same order, on the page as well as on the map below: a failure must not
    // clear what the player already sees.
    EXPECT_EQ(page->annotations(), pinsBefore);
    EXPECT_EQ(page->mapView()->annotations().size(), pinsBefore.size());
    ui::AlertView* alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), OFHighScoreMapViewController::kFailureTitle);
    EXPECT_EQ(alert->message(), OFHighScoreMapViewController::kFailureMessage);
    EXPECT_TRUE(refreshShows(*page)) << "the player can search again";
    alert->dismissWithClickedButtonIndex(0, false);
    // Still true after the failure, because the scores of the earlier search remain valid. It
    // therefore tells nothing about the latest search; isSearching() is what ends in either case.
    EXPECT_TRUE(page->receivedScores());
    EXPECT_EQ(paramOf(mapRequests().back(), "lat"), "51.500700") << "Find Me searched around the player";
}

TEST_F(HighScoreMap, TheCalloutButtonOpensThePlayersProfile) {
    runProfileServices();
    seedPositions();
    core::Ref<OFHighScoreMapViewController> page = showMap();
    ASSERT_NE(page, nullptr);
    OFHighScoreAnnotation* bo = pinOf(*page, "Bo");
    ASSERT_NE(bo, nullptr);
    // Selecting the pin is what brings up its callout, and the callout's button can only be tapped
    // once it is on screen, so the clock is moved on first.
    page->mapView()->selectAnnotation(bo, false);
    stage().driver().advance(0.1);
    auto* view = page->mapView()->viewForAnnotation(bo);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(page->mapView()->calloutView(), nullptr);
    auto* more = dynamic_cast<ui::Button*>(view->rightCalloutAccessoryView());
    ASSERT_NE(more, nullptr);
    stage().driver().tap(more);
    OFFramedNavigationController* stack = stage().navigation();
    ASSERT_NE(dynamic_cast<OFProfileController*>(stack->topViewController()), nullptr);
    ASSERT_NE(stack->currentUser(), nullptr);
    EXPECT_EQ(stack->currentUser()->name(), "Bo");
}

TEST_F(HighScoreMap, TheHighScorePagesMapButtonOpensTheMapForItsBoard) {
    core::Ref<OFHighScoreController> scores = showScores();
    ASSERT_TRUE(waitLoaded());
    ASSERT_TRUE(scores->showsMapButton());
    // Calls the page's handler for the button directly. Only the board's id has to reach the map,
    // which then starts its own search without being told.
    scores->clickedMap();
    auto* map = dynamic_cast<OFHighScoreMapViewController*>(stage().navigation()->topViewController());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->leaderboardId(), kBoard);
    ASSERT_TRUE(until([&] { return mapRequests().size() == 1; })) << "the map searches once shown";
}

TEST_F(HighScoreMap, AnAreaAcrossThe180thMeridianHoldsACentreOnEitherSide) {
    seedPositions();
    core::Ref<OFHighScoreMapViewController> page = showMap();
    ASSERT_NE(page, nullptr);
    // Uses up the two quiet changes left after the zoom, close to the place tested, so that the
    // move across the meridian is an ordinary one.
    for (int quiet = 0; quiet < 2; ++quiet) moveMap(*page, {{-17.7, 179.0}, {4, 4}});
    moveMap(*page, {{-17.7, 180.0}, {4, 4}});  // Fiji, across the meridian
    // Records the area now in view. The loop then moves the centre and asks whether it still lies
    // in that recorded area, so the call must come after the move to 180 and before the loop.
    page->setBoundaryCoordinates();
    struct Case {
        double longitude;
        bool inside;
    };
    // The area runs from 178 to 182 degrees, and 182 is the same as -178. -179.5 counts as 180.5
    // and is inside, while -175 counts as 185 and is outside. A plain comparison of the signed
    // numbers would get the eastern side wrong.
    const Case cases[] = {{179.5, true}, {-179.5, true}, {175.0, false}, {-175.0, false}};
    for (const Case& c : cases) {
        page->mapView()->setCenterCoordinate({-17.7, c.longitude}, false);
        EXPECT_EQ(page->isNewCoordinateInsideView(), c.inside) << c.longitude;
    }
}

TEST(HighScoreMapRadius, AtLeastAMileAndRoundedFromAQuarterMore) {
    const struct {
        double miles;
        int radius;
    } cases[] = {{0, 1}, {0.2, 1}, {1.0, 1}, {1.2, 2}, {2.0, 3}, {10, 13}, {80, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(OFHighScoreMapViewController::refreshRadius(c.miles), c.radius) << c.miles;
}

}  // namespace
