// The Games tab and the played-games pages against the test server, made by
// name as the dashboard makes them: the discovery index with its banner
// moved into the strip (a tap on its picture opens its link), the taps (news
// item, category, friend finder, a game not owned at its row's middle and at
// its icon, an owned game on the player's list), the five picks reloaded by a shake and by "Shuffle"
// (the shake pause on the stepped clock), a player's games with the All and
// Favorites tabs and the friends line, the played-game row's columns, and a
// long category name wrapping whole in a taller row.
#include <gtest/gtest.h>

#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/dashboard/frame/OFBannerFrame.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFGameDiscoveryCells.h"
#include "online/pages/game/OFGameDiscoveryNewsItemController.h"
#include "online/pages/game/OFGameProfileController.h"
#include "online/pages/game/OFPlayedGameController.h"
#include "online/pages/samples/OFGameDiscoverySamples.h"
#include "online/pages/social/OFImportFriendsController.h"
#include "online/pages/tests/game/GamesPageStage.h"
#include "online/pages/web/OFApplicationDescriptionController.h"
#include "online/services/social/OFProfileRecords.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/views/Accelerometer.h"

namespace {

using testserver::get;

// Adds two helpers to the stage for discovery pages: one opens a page by its name, the other
// counts how often the server was asked for it. The tests use the two together: the first visit
// makes one request, so a later reload shows as a count one higher.
class GamesTab : public gamespagestesting::GamesPageStage {
protected:
    // The page "PlayedGame" as discovery page `name`, shown and loaded.
    OFPlayedGameController* showDiscoveryPage(const std::string& name) {
        core::Ref<OFPlayedGameController> loaded = OFPages::load<OFPlayedGameController>();
        auto* page = loaded.get();
        // An ASSERT macro returns without a value and so can't be used in a method that returns a
        // pointer. The failure is recorded here and null handed back, and the callers stop on it
        // with their own ASSERT_NE.
        EXPECT_NE(page, nullptr);
        if (!page) return nullptr;
        // The name goes in before the page is shown, so that the load which showing it brings is
        // already the one for this discovery page.
        page->setTargetDiscoveryPageName(name);
        show(page);
        EXPECT_TRUE(waitLoaded());
        return page;
    }
    // Counts over the server's whole log rather than since the last call, so a test that reloads a
    // page expects 1, 2, 3 and so on. The cast to int lets the result be compared with plain
    // literals without mixing signed and unsigned.
    int requestsFor(const std::string& page) {
        return static_cast<int>(srv().log().count(get("game_discovery_categories/" + page + ".xml")));
    }
};

TEST_F(GamesTab, TheTabListsTheCategoriesAndMovesTheBannerIntoTheStrip) {
    core::Ref<OFGameDiscoveryController> root = show<OFGameDiscoveryController>();
    auto* page = root.get();
    ASSERT_NE(page, nullptr) << "the Games tab's root is the discovery index";
    ASSERT_TRUE(waitLoaded());
    // A single index request brings both the rows and the banner. The banner belongs to the same
    // answer, as the reload at the end of this test shows by leaving it out.
    EXPECT_EQ(srv().log().count(get("game_discovery_categories")), 1u);
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{
                              "Ruzez Five | Five picks for you | Shake for five more",
                              "Racing | Roads, rallies and drifts | 4 games",
                              "Puzzle | Bridges and junctions | 2 games",
                              "What are my friends playing? | Find your friends | Import from your networks",
                              "Coast road open | New stages this week",
                              "Winter tyres | Snowline gets studded tyres",
                          }))
        << "the banner's section is not a row";
    for (ui::TableViewCell* row : stage().table()->visibleCells())
        EXPECT_EQ(dashboardtesting::labelsCutShort(*row), std::vector<std::string>{})
            << "a long name shrinks to its row";
    // The cast gives null for a missing banner and for a resource of another type alike, so the
    // check below covers both.
    auto* banner = dynamic_cast<OFGameDiscoveryImageHyperlink*>(page->headerBannerResource());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->targetDiscoveryActionName, "racing");
    // Gives the strip a second of stepped time to take the banner before its subview is read.
    stage().driver().advance(1);
    auto* strip =
        dynamic_cast<OFGameDiscoveryImageHyperlinkCell*>(stage().navigation()->bannerView()->bannerSubview());
    ASSERT_NE(strip, nullptr) << "the strip shows the banner cell";
    // Compares pointers: the cell in the strip must show the very record the page holds, not an
    // equal one.
    EXPECT_EQ(strip->resource(), banner);
    // A tap on the banner's picture opens its link.
    ASSERT_NE(strip->imageView(), nullptr);
    stage().driver().tap(strip->imageView());
    // Waits for the top page to differ rather than for a page of the expected type. The index is
    // itself an OFPlayedGameController, so waitForTopPage with that type could be satisfied by the
    // page being left.
    stage().waitUntil([&] {
        stage().driver().advance(1.0 / 60);
        return stage().page() != page;
    });
    stage().driver().advance(kPushSeconds);
    auto* linked = dynamic_cast<OFPlayedGameController*>(stage().page());
    ASSERT_TRUE(linked && linked != page) << "the banner opens the page it links";
    EXPECT_EQ(linked->targetDiscoveryPageName(), "racing");
    ASSERT_TRUE(waitLoaded());
    // Back to the index before its footer is read, since table() is then taken from the page on
    // top again.
    stage().navigation()->popViewControllerAnimated(false);
    stage().driver().advance(1);
    ASSERT_NE(stage().table()->tableFooterView(), nullptr);
    EXPECT_EQ(dashboardtesting::labelTexts(*stage().table()->tableFooterView()),
              OFGameDiscoveryController::kFooterText);

    // A page without the banner's section clears the banner.
    testserver::GameCatalogue::Page plain;
    // One game and nothing else, so the new index has no section a banner could come from.
    plain.entries = {testserver::GameCatalogue::game("3", "Tunnel Sprint", false)};
    srv().model().games().setPage("", plain);
    // Changing the server's model does not touch a page already loaded; it takes a new request for
    // the page to see it. The check then asks the page again instead of using the banner pointer
    // from the first load.
    page->reloadDataFromServer();
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(page->headerBannerResource(), nullptr);
    EXPECT_FALSE(page->isBannerAvailableNow());
}

// A category name too long for one line, even shrunk, wraps whole at the
// wrapped size: two lines keep the row's height, more make the row taller,
// and the two lines under the name move down with it, inside the row.
// An index the server answers without categories (and without a banner):
// no rows, and the page's text that none were found.
TEST_F(GamesTab, AnIndexWithoutCategoriesSaysNoneWereFound) {
    // The model is emptied before the page is shown, so the very first answer is the one without
    // categories.
    srv().model().games().setPage("", testserver::GameCatalogue::Page{});
    core::Ref<ui::ViewController> root = show("GameDiscovery");
    auto* page = dynamic_cast<OFGameDiscoveryController*>(root.get());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitLoaded());
    // Proves that the index was asked for and answered. Without it, the empty row list below would
    // also fit a page that had sent no request.
    EXPECT_EQ(srv().log().count(get("game_discovery_categories")), 1u);
    EXPECT_EQ(rowTexts(), std::vector<std::string>{});
    ASSERT_NE(page->emptyDataSetView(), nullptr) << "the empty page shows";
    EXPECT_EQ(dashboardtesting::labelTexts(*page->emptyDataSetView()),
              OFGameDiscoveryController::kNoCategoriesMessage);
}

// Lays out two rows whose names both wrap, one onto two lines and one onto at least three, and
// follows each row from top to bottom: name, subtext, secondary text, text area, row edge. Each
// part must end before the next begins, so a taller name that fails to push the others down is
// caught.
TEST_F(GamesTab, ALongCategoryNameWrapsWholeAndItsRowGrowsToFit) {
    static constexpr const char* kLongName =
        "Coastal rallies, mountain passes, night convoys and harbour sprints for every driver";
    const float width = 143;  // the text's room beside the picture
    const core::Ref<gfx::SystemFont> wrapped =
        gfx::SystemFont::boldSystemFontOfSize(OFGameDiscoveryCategoryCell::kWrappedNameFontSize);
    ASSERT_GT(
        gfx::sizeWithFont(kLongName, wrapped.get(), gfx::Size{width, 1e6f}, gfx::LineBreakMode::WordWrap)
            .height,
        2 * wrapped->lineHeight() + 1)
        << "the name must need three lines to show the fault";
    testserver::GameCatalogue::Page page;
    page.entries = {
        testserver::GameCatalogue::category("201", "What are my friends playing?", "Find your friends",
                                            "Import from your networks", "friends", "Friends"),
        testserver::GameCatalogue::category("202", kLongName, "Roads, rallies and drifts", "12 games",
                                            "racing", "Racing")};
    srv().model().games().setPage("", page);
    show("GameDiscovery");
    ASSERT_TRUE(waitLoaded());
    ui::TableView* table = stage().table();
    struct Case {
        int row;
        bool taller;
    };
    // Row 0 is the control: its name also wraps, yet must keep kHeight exactly. Row 1 must exceed
    // it. A row that grew for every wrapped name would pass the second case and fail the first.
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        auto* cell = dynamic_cast<OFGameDiscoveryCategoryCell*>(table->cellForRowAtIndexPath({0, c.row}));
        ASSERT_NE(cell, nullptr) << "row " << c.row;
        EXPECT_EQ(dashboardtesting::labelsCutShort(*cell), std::vector<std::string>{}) << "row " << c.row;
        const float height = table->rectForRowAtIndexPath({0, c.row}).height();
        if (c.taller)
            EXPECT_GT(height, OFGameDiscoveryCategoryCell::kHeight) << "the row grows for a third line";
        else
            EXPECT_EQ(height, OFGameDiscoveryCategoryCell::kHeight) << "two lines keep the row's height";
        // The table's row rectangle and the cell's own frame have to agree, or the cell would
        // overlap the next row or leave a gap.
        EXPECT_EQ(cell->frame().height(), height);
        const gfx::Rect name = cell->nameLabel()->frame();
        // Both rows are expected at the wrapped size, the short name as well as the long one, so
        // the difference in height comes from the number of lines and not from the font.
        EXPECT_EQ(cell->nameLabel()->font()->pointSize(), OFGameDiscoveryCategoryCell::kWrappedNameFontSize);
        EXPECT_LE(name.maxY(), cell->subtextLabel()->frame().origin.y) << "row " << c.row;
        EXPECT_LE(cell->subtextLabel()->frame().maxY(), cell->secondaryTextLabel()->frame().origin.y);
        // The labels are held against the bounds of the view that contains them. The next check
        // then places that view by its frame inside the row, so the two together keep the last
        // line within the row.
        EXPECT_LE(cell->secondaryTextLabel()->frame().maxY(), cell->textContentView()->bounds().maxY())
            << "row " << c.row << ": the last line leaves the row";
        EXPECT_LE(cell->textContentView()->frame().maxY(), height);
    }
}

// Visits each kind of row in turn from one index page, going back between visits. Rows count from
// 0 in the order the first test lists them: 1 is "Racing", 3 the friend finder and 4 the first
// news item.
TEST_F(GamesTab, RowsOpenNewsCategoriesFriendImportAndGames) {
    show("GameDiscovery");
    ASSERT_TRUE(waitLoaded());
    // Kept for the whole test: later pages are compared with it, and it is asked for its reload
    // flag while the friend import covers it.
    auto* index = dynamic_cast<OFPlayedGameController*>(stage().page());
    ASSERT_NE(index, nullptr);

    // The stage runs no client for the pages the rows push: the news item and
    // the game's description first show the offline page.
    expectLog("no client or no server to ask for game_discovery_news_items/301.iphone");
    expectLog("no client or no server to ask for client_applications/2/application_descriptions.iphone");
    tapRow(4);  // "Coast road open"
    auto* news = waitForTopPage<OFGameDiscoveryNewsItemController>();
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->getTitle(), "News");
    // The provider has to be set before loadWebContent, which is called again here because the
    // push had nobody to ask. The log must then hold exactly one news request, the one from this
    // second load.
    news->setProvider(m_provider.get());  // the test's client, as the running one in the game
    news->loadWebContent();
    ASSERT_TRUE(
        stage().waitUntil([&] { return srv().log().count(get("game_discovery_news_items/:id")) == 1; }));
    EXPECT_EQ(srv().log().only(get("game_discovery_news_items/:id")).request.path,
              "/game_discovery_news_items/301.iphone");
    stage().navigation()->popViewControllerAnimated(false);

    tapRow(1);  // "Racing"
    auto* racing = waitForTopPage<OFPlayedGameController>();
    // The type alone doesn't prove that a page was pushed, because the index is an
    // OFPlayedGameController too; hence the comparison with it.
    ASSERT_TRUE(racing && racing != index);
    EXPECT_EQ(racing->targetDiscoveryPageName(), "racing");
    EXPECT_EQ(racing->title(), "Racing");
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(requestsFor("racing"), 1);

    // The same row is tapped at each spot, and each tap must open the same description. The pop
    // and the second of stepped time at the end of the round put the list back on top for the next
    // tap.
    for (const dashboardtesting::RowSpot spot : dashboardtesting::kRowSpots) {
        SCOPED_TRACE(dashboardtesting::rowSpotName(spot));
        ASSERT_TRUE(tapRow(1, 0, spot));  // "Other Road": not owned; its icon as well
        auto* description = waitForTopPage<OFApplicationDescriptionController>();
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->resourceId(), "2");
        // The placement carries the name of the discovery page the tap came from, here "racing".
        EXPECT_EQ(description->appBannerPlacement(), "playedGameController_racing_1");
        stage().navigation()->popViewControllerAnimated(false);
        stage().driver().advance(1);
    }

    stage().navigation()->popToRootViewControllerAnimated(false);
    stage().driver().advance(1);

    // Taken once the index is back on top and before the tap, so that loads made earlier in the
    // test don't matter and the reload after the import counts as exactly one more.
    const size_t indexLoads = srv().log().count(get("game_discovery_categories"));
    tapRow(3);  // the friend finder
    ASSERT_NE(waitForTopPage<OFImportFriendsController>(), nullptr);
    // The import page marks the index while covering it; the request itself goes out once the
    // index is shown again.
    EXPECT_TRUE(index->reloadWhenShownNext());
    stage().navigation()->popViewControllerAnimated(false);
    ASSERT_TRUE(stage().waitUntil([&] {
        stage().driver().advance(1.0 / 60);
        return srv().log().count(get("game_discovery_categories")) == indexLoads + 1;
    })) << "coming back from the friend import reloads the list";
}

// Drives the shared accelerometer by hand and reads the outcome from the request count: 1 after
// the first load, 2 after the first shake, 3 after the shake that follows the pause, 4 after the
// button.
TEST_F(GamesTab, TheFivePicksReloadOnAShakeAndOnShuffle) {
    ui::Accelerometer* meter = ui::Accelerometer::sharedAccelerometer();
    // Read before the page is shown, because the page sets its own interval of 0.1. The last check
    // compares against this value.
    const double interval = meter->updateInterval();
    OFPlayedGameController* page = showDiscoveryPage("ruzez_five");
    ASSERT_NE(page, nullptr);
    const std::vector<std::string> first = rowTexts();
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(meter->delegate(), page);
    EXPECT_DOUBLE_EQ(meter->updateInterval(), 0.1);
    ASSERT_TRUE(page->isWatchingShakes());

    // Two strong readings with the same sign on one axis. The swing back to -1.6 further down is
    // what completes the shake.
    meter->deliverReading(1.8, 0, 0);
    meter->deliverReading(1.9, 0, 0);
    EXPECT_EQ(requestsFor("ruzez_five"), 1) << "a push one way only is not a shake";
    meter->deliverReading(-1.6, 0, 0);
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(requestsFor("ruzez_five"), 2);
    const std::vector<std::string> second = rowTexts();
    // Relies on the server answering a repeated request with a different set of picks, so equal
    // rows would mean the new answer was not shown.
    EXPECT_NE(second, first);

    // Paused until one second after the loading screen went.
    meter->deliverReading(2, 0, 0);
    // A full shake, there and back, but delivered during the pause. It must be dropped and not
    // kept for later: otherwise the count further down would be 4 instead of 3.
    meter->deliverReading(-2, 0, 0);
    EXPECT_FALSE(page->isWatchingShakes());
    // 0.9 seconds falls just short of the pause's one second, and the further 0.2 brings the total
    // to 1.1, just past it.
    stage().driver().advance(0.9);
    EXPECT_FALSE(page->isWatchingShakes());
    stage().driver().advance(0.2);
    EXPECT_TRUE(page->isWatchingShakes());
    // This shake runs along the third axis where the first ran along the first, and 1.5 each way
    // is enough.
    meter->deliverReading(0, 0, 1.5);
    meter->deliverReading(0, 0, -1.5);
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(requestsFor("ruzez_five"), 3);

    ui::BarButtonItem* shuffle = page->navigationItem()->rightBarButtonItem();
    ASSERT_NE(shuffle, nullptr);
    EXPECT_EQ(shuffle->title(), "Shuffle");
    // Sent straight after a load, when shakes are still paused. The count of 4 shows that the
    // pause does not hold back the button.
    shuffle->sendAction();
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(requestsFor("ruzez_five"), 4);

    // Called directly instead of popping the page, so the page can still be compared with the
    // delegate afterwards.
    page->viewDidDisappear(false);
    EXPECT_NE(meter->delegate(), page) << "leaving gives the accelerometer back";
    EXPECT_DOUBLE_EQ(meter->updateInterval(), interval);
}

// The counterpart of the shake test: a page with another name leaves the accelerometer's delegate
// alone and gets no button on the right.
TEST_F(GamesTab, OtherDiscoveryPagesDoNotWatchShakes) {
    ui::Accelerometer* meter = ui::Accelerometer::sharedAccelerometer();
    OFPlayedGameController* page = showDiscoveryPage("racing");
    ASSERT_NE(page, nullptr);
    EXPECT_NE(meter->delegate(), page);
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem(), nullptr);
}

TEST_F(GamesTab, APlayersGamesHaveAllAndFavoritesTabsAndTheFriendsLine) {
    // The friends line counts the followed players who play each game.
    testserver::SocialState& social = srv().model().social();
    // Bo plays game 1, Cy plays games 1 and 2, and Di plays neither. That makes two friends for
    // "Varnotrek" and one for "Other Road", which covers the plural and the singular wording.
    for (const char* name : {"Bo", "Cy", "Di"}) {
        const int friendId = srv().model().addUser(name);
        social.follow(m_user, friendId);
        if (std::string(name) != "Di") social.setPlays(friendId, "1", 10);
        if (std::string(name) == "Cy") social.setPlays(friendId, "2", 10);
    }
    // Counting every player instead of the followed ones would turn the 2 for game 1 into 3.
    social.setPlays(srv().model().addUser("Ed"), "1", 10);  // not followed
    core::Ref<OFPlayedGameController> loaded = show<OFPlayedGameController>();
    auto* page = loaded.get();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitLoaded());
    // No scope was set, so this also pins down the page's default.
    EXPECT_EQ(page->scope(), OFPlayedGameController::kPlayersGames);
    const std::vector<std::string> all = rowTexts();
    ASSERT_EQ(all.size(), 3u) << "the leading row and two games";
    EXPECT_EQ(all[0], "Ruzez Games");
    EXPECT_EQ(all[1], "Varnotrek | 2 friends have this game | 40");
    EXPECT_EQ(all[2], "Other Road | 1 friend has this game | 40");
    testserver::LogEntry request = srv().log().only(get("profiles/:id/list_games"));
    // param gives null when the parameter was not sent at all. The All tab must leave it out,
    // while the Favorites tab below must send it.
    EXPECT_EQ(request.param("only_favorites"), nullptr);
    EXPECT_EQ(request.paramValue("per_page"), "10");

    page->onFavoriteGamesSelected();
    ASSERT_TRUE(waitLoaded());
    EXPECT_TRUE(page->inFavoriteTab());
    EXPECT_EQ(rowTexts(),
              (std::vector<std::string>{"Ruzez Games", "Varnotrek | 2 friends have this game | 40"}));
    const auto lists = srv().log().all(get("profiles/:id/list_games"));
    // Switching tabs asks the server again rather than filtering the rows already there, so the
    // log now holds two lists and the last one is the favorites' request.
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_NE(lists.back().param("only_favorites"), nullptr);

    page->onAllGamesSelected();
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(rowTexts().size(), 3u);

    // The leading row takes index 0, so the first game is row 1.
    tapRow(1);  // "Varnotrek": the player has it
    ASSERT_NE(waitForTopPage<OFGameProfileController>(), nullptr) << "an owned game opens its profile";
}

TEST_F(GamesTab, TheFriendsGamesAndTheEmptyTexts) {
    core::Ref<OFPlayedGameController> loaded = OFPages::load<OFPlayedGameController>();
    auto* page = loaded.get();
    ASSERT_NE(page, nullptr);
    // The scope decides which list is asked for, so it has to be set before the page is shown and
    // loads.
    page->setScope(OFPlayedGameController::kFriendsGames);
    show(page);
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(rowTexts().at(0), "Friends' Games");
    EXPECT_EQ(srv().log().only(get("apps.xml")).paramValue("scope"), "people-of-interest");
    EXPECT_EQ(page->noDataFoundMessage(),
              "You have not added any ZaruZudiv friends yet. Find friends on the friends tab.");
    // The message follows the scope and tab of the moment, so it can be read for each combination
    // without emptying the list.
    page->setScope(OFPlayedGameController::kPlayersGames);
    EXPECT_EQ(page->noDataFoundMessage(), "Failed to download games list");
    page->onFavoriteGamesSelected();
    EXPECT_EQ(
        page->noDataFoundMessage(),
        "You don't have any favorite games. To favorite this game go to the game tab and press the Fan Club "
        "button.");
    // Selecting the Favorites tab started a load; it is waited for so that the test does not end
    // with the request still under way.
    ASSERT_TRUE(waitLoaded());
}

// ---- the played-game row

struct StatCase {
    const char* name;
    // The user "me" is replaced by the signed-in player's id when the record is filled. The
    // entries are added in the order written, and the cases vary that order on purpose.
    std::vector<std::tuple<const char*, bool, uint32_t, bool>> stats;  // user, has game, score, favourite
    bool hasIcon;
    bool cart, secondColumn, divider;
    const char* firstScore;
    const char* secondScore;
    bool firstWins, secondWins, firstStar, secondStar;
};

// Fills a game with one or two players' stats per case and reads back which parts of the row show.
// With two stats the other player takes the first column and the signed-in player the second,
// whichever comes first in the list.
TEST_F(GamesTab, ThePlayedGameRowComparesTheScoresAndOffersTheCart) {
    const std::string me = m_client.userId;
    // In "theirs higher" my 10 is listed first, yet the row reads 50 then 10 and the first column
    // wins. At 30 against 30 neither wins. With a single stat from another player, 80, there is no
    // second column and no winner, but the cart shows.
    const StatCase cases[] = {
        {"mine alone",
         {{"me", true, 120, true}},
         true,
         false,
         false,
         false,
         "120",
         "",
         false,
         false,
         true,
         false},
        {"one stat of another player: mine is 0",
         {{"9", true, 80, false}},
         true,
         true,
         false,
         true,
         "80",
         "0",
         false,
         false,
         false,
         false},
        {"theirs higher",
         {{"me", true, 10, false}, {"9", true, 50, true}},
         true,
         false,
         true,
         true,
         "50",
         "10",
         true,
         false,
         true,
         false},
        {"mine higher",
         {{"9", true, 5, false}, {"me", true, 60, true}},
         true,
         false,
         true,
         true,
         "5",
         "60",
         false,
         true,
         false,
         true},
        {"equal: no winner",
         {{"me", true, 30, false}, {"9", true, 30, false}},
         true,
         false,
         true,
         true,
         "30",
         "30",
         false,
         false,
         false,
         false},
        {"no icon: no cart",
         {{"me", false, 0, false}, {"9", true, 30, false}},
         false,
         false,
         true,
         true,
         "30",
         "0",
         true,
         false,
         false,
         false},
    };
    // One cell serves all the cases, as a reused table row would. Each case must therefore undo
    // what the one before left: the cart shown in the second has to go in the third, and the win
    // icon of "mine higher" has to go in the equal case.
    core::Ref<ui::TableViewCell> loaded = OFControllerLoader::loadCell("PlayedGame");
    auto* cell = dynamic_cast<OFPlayedGameCell*>(loaded.get());
    ASSERT_NE(cell, nullptr);
    for (const StatCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case, since the stats are appended and would otherwise pile up.
        core::Ref<OFPlayedGame> game = OFGameDiscoverySamples::record<OFPlayedGame>();
        game->name = "Harbour Rally";
        game->clientApplicationId = "4";
        game->iconUrl = c.hasIcon ? "icons/game-4.png" : "";
        for (const auto& [user, has, score, favourite] : c.stats) {
            core::Ref<OFUserGameStat> stat = OFGameDiscoverySamples::record<OFUserGameStat>();
            stat->userId = std::string(user) == "me" ? me : user;
            stat->userHasGame = has;
            stat->userGamerScore = score;
            stat->userFavoritedGame = favourite;
            game->userGameStats.push_back(stat);
        }
        // The record is complete before the cell gets it, because the checks below read the cell
        // straight after this call.
        cell->changeResource(game.get());
        EXPECT_FALSE(cell->firstStatView()->isHidden());
        // The table says what is shown while the views say what is hidden, hence the negation here
        // and below.
        EXPECT_EQ(cell->shoppingCartButton()->isHidden(), !c.cart);
        EXPECT_EQ(cell->secondStatView()->isHidden(), !c.secondColumn);
        EXPECT_EQ(cell->comparisonDividerIcon()->isHidden(), !c.divider);
        EXPECT_EQ(cell->firstGamerScoreLabel()->text(), c.firstScore);
        // The second score matters just when its column shows; the "0" in the case with one other
        // player is not compared.
        if (c.secondColumn) {
            EXPECT_EQ(cell->secondGamerScoreLabel()->text(), c.secondScore);
        }
        // Compares image pointers, so it needs the named image to be the same object each time.
        // The second condition rules out a false match when the icon has no image and the named
        // one could not be loaded, as two nulls would be equal.
        const auto wins = [](ui::ImageView* icon) {
            return icon->image() == ui::Image::named(OFPlayedGameCell::kPointsWinIcon).get() && icon->image();
        };
        EXPECT_EQ(wins(cell->firstGamerScoreIcon()), c.firstWins);
        EXPECT_EQ(wins(cell->secondGamerScoreIcon()), c.secondWins);
        EXPECT_EQ(!cell->firstFavoritedIcon()->isHidden(), c.firstStar);
        EXPECT_EQ(!cell->secondFavoritedIcon()->isHidden(), c.secondStar);
        // Unlike a category row with a long name, this row keeps one fixed height whatever it
        // shows.
        EXPECT_EQ(cell->frame().size.height, OFPlayedGameCell::kHeight);
    }
}

}  // namespace
