/*
 * Builds the dashboard's games pages over the menu from sample records. Each scene is made of two
 * parts: a page maker, which loads the stack's root page, and an optional settler, which gets that
 * root once it has appeared and pushes a second page or fills in a badge. Both run with one of two
 * scene clients current, and the pages about the running game need the client that names it. The
 * discovery index and the played games receive their records through gamesPage, which gives the
 * page a source that answers at once.
 */
#include "app/GamesScenes.h"

#include "app/ScoreScenes.h"
#include "online/client/front/OFClientContext.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFFanClubController.h"
#include "online/pages/game/OFFavoriteThisGameController.h"
#include "online/pages/game/OFGameDiscoveryNewsItemController.h"
#include "online/pages/game/OFPlayedGameController.h"
#include "online/pages/samples/OFGameDiscoverySamples.h"
#include "online/services/social/OFProfileRecords.h"
#include "platform/ui/navigation/TableViewController.h"

namespace app {
namespace {

// Serves both as the logged-in player and as the owner of the played games, so the list is the
// player's own; the two uses must keep the same id.
constexpr const char* kScenePlayerId = "1";

// The client as the games scenes show it: online, player 1.
class GamesSceneClient : public OFClientContext {
public:
    bool isOnline() override { return true; }
    std::string lastLoggedInUserId() override { return kScenePlayerId; }
};

// The same client playing Varnotrek: the pages about the running game name it.
class VarnotrekSceneClient : public GamesSceneClient {
public:
    core::Ref<OFGameProfilePageInfo> localGameProfileInfo() override {
        core::Ref<OFGameProfilePageInfo> game = OFGameProfilePageInfo::defaultInfo("Varnotrek", "Varnotrek");
        game->setResourceId(std::string("7"));
        return game;
    }
};

// `makePage`'s page in a framed stack while `client` is the current one;
// `settle` (when given) runs once the page has appeared.
UiHost::Build gamesPageStack(PageMaker makePage, PageSettler settle = nullptr) {
    static GamesSceneClient* client = new GamesSceneClient;  // outlives every scene's pages
    return inClientContext(*client, dashboardPageStack(std::move(makePage), std::move(settle)));
}

// Same as gamesPageStack except for the client: online state and player id are inherited, so the
// only difference a page can meet is localGameProfileInfo.
UiHost::Build varnotrekPageStack(PageMaker makePage, PageSettler settle) {
    static VarnotrekSceneClient* client = new VarnotrekSceneClient;  // outlives every scene's pages
    return inClientContext(*client, dashboardPageStack(std::move(makePage), std::move(settle)));
}

// A games page answering from `records`.
template <class Page>
core::Ref<ui::ViewController> gamesPage(std::function<core::Ref<OFPaginatedSeries>()> records) {
    core::Ref<Page> made = OFPages::load<Page>();
    // The source is installed before the page goes on a stack, so its first request already finds
    // the samples.
    if (made)
        made->setSource(
            [records = std::move(records)](uint32_t, const OFDelegate& success, const OFDelegate&) {
                // The answer is delivered before the request returns. The page number is ignored,
                // so a request for page 2 would be answered from the same function as page 1, and
                // failure is not reported. The temporary series stays alive until invoke returns,
                // which is as long as the raw pointer is lent.
                success.invoke(records().get());
            });
    return made;
}

core::Ref<ui::ViewController> discoveryIndex() {
    core::Ref<ui::ViewController> page =
        gamesPage<OFGameDiscoveryController>(&OFGameDiscoverySamples::discoveryIndex);
    page->setTitle("Games");
    return page;
}

core::Ref<ui::ViewController> playedGames() {
    core::Ref<ui::ViewController> page =
        gamesPage<OFPlayedGameController>([] { return OFGameDiscoverySamples::playedGames(kScenePlayerId); });
    page->setTitle("Games Played");
    return page;
}

// The fan club gets rules here instead of a record source, so it does not go through gamesPage; a
// page that failed to load is returned as null.
core::Ref<ui::ViewController> fanClub() {
    core::Ref<OFFanClubController> made = OFPages::load<OFFanClubController>();
    if (made) made->setRules(OFFanClubController::Rules{true, true, true});
    return made;
}

// The news item's page as the service serves it.
constexpr const char* kCoastRoadNewsPage = R"html(<!DOCTYPE html>
<html><head><title>Coast road open</title>
<style>
body { margin: 0; font-size: 14px; color: #1e242b; background: #eef2f5 }
.banner { padding: 14px; color: white; background: #2a6f97 }
.banner b { font-size: 21px } .banner span { display: block; font-size: 12px; color: #c6e0f0 }
p { margin: 8px 14px }
h2 { margin: 14px 14px 4px; font-size: 15px; color: #2a6f97 }
ul { margin: 4px 14px 4px 30px } li { margin: 3px 0 }
.note { margin: 12px 14px; padding: 8px 10px; border: 1px solid #b8c4cf; border-radius: 6px; background: white;
        font-size: 13px }
</style></head>
<body>
<div class="banner"><b>Coast road open</b><span>Varnotrek &middot; New stages this week</span></div>
<p>The coast road now runs past the lighthouse to the harbour: three new stages along the cliffs, with
trucks on the hairpins and power-ups on the sea wall.</p>
<h2>New this week</h2>
<ul><li>Lighthouse, Cliffs and Harbour stages</li><li>A dusk sky over the sea</li>
<li>A leaderboard for the longest coast run</li></ul>
<div class="note"><b>Tip:</b> keep left after the lighthouse, the hairpin is tighter than it looks.</div>
</body></html>
)html";

// The coast road's news item opened from the Games tab.
void openCoastRoadNews(ui::ViewController* games) {
    OFFramedNavigationController* stack = framedStackOf(games);
    core::Ref<OFGameDiscoveryNewsItemController> news =
        OFGameDiscoveryNewsItemController::controller(OFGameDiscoverySamples::coastRoadNews().get());
    if (!stack || !news) return;
    // The text is given before the push, so the page arrives with its content, and the push
    // without animation puts it in place at once.
    news->showPageText(kCoastRoadNewsPage, "");
    stack->pushViewController(news.get(), false);
}

// The favourite page opened from the fan club, the game already a favourite
// with the player's review, as the server's answer shows it.
void openFavorite(ui::ViewController* club) {
    OFFramedNavigationController* stack = framedStackOf(club);
    core::Ref<OFFavoriteThisGameController> favorite = OFPages::load<OFFavoriteThisGameController>();
    if (!stack || !favorite) return;
    // Pushed first and answered afterwards, the order a real request would follow: onReviewLoaded
    // meets a page already on the stack.
    stack->pushViewController(favorite.get(), false);
    core::Ref<OFPlayerReview> review = OFGameDiscoverySamples::record<OFPlayerReview>();
    review->favorite = true;
    review->review = "The coast road at dusk is the best drive in the game. More cliffs, please!";
    favorite->onReviewLoaded(OFPaginatedSeries::paginatedSeriesWithObject(review.get()).get(), nullptr);
}

// Two announcements the player has not read: the count the service gives
// the announcements row's badge, as after a download at login.
void withUnreadAnnouncements(ui::ViewController* club) {
    // Works on the table's visible cells, which exist only once the table is laid out, so this has
    // to run as a settler and not inside the page maker.
    auto* page = dynamic_cast<ui::TableViewController*>(club);
    if (!page) return;
    // Only rows on screen are reached. A row must be a fan club cell, lead to the announcements
    // page and have a badge view; the other rows keep their badges unchanged.
    for (const auto& cell : page->tableView()->visibleCells())
        if (auto* row = dynamic_cast<OFFanClubCell*>(cell);
            row && row->controllerName() == OFFanClubController::kAnnouncementsPage && row->badgeView())
            row->badgeView()->setValue(2);
}

}  // namespace

// Nothing is built here: each lambda runs when its scene is started, and startGroup comes first so
// that the scenes fall under the dashboard group.
void registerGamesScenes(SceneRegistry& registry) {
    registry.startGroup(kDashboardGroup);
    registry.add(
        "dashboard-games",
        "the Games tab: the featured banner in the strip, the discovery categories, news items and the "
        "footer",
        [] { return menuSceneWithUi(gamesPageStack(discoveryIndex)); });
    registry.add("dashboard-played-games",
                 "a player's games: the All and Favorites tabs, friends who have each game, scores and stars",
                 [] { return menuSceneWithUi(gamesPageStack(playedGames)); });
    registry.add("dashboard-news-item",
                 "a news item opened from the Games tab: the coast road's new stages, titled \"News\"",
                 [] { return menuSceneWithUi(gamesPageStack(discoveryIndex, openCoastRoadNews)); });
    registry.add("dashboard-fan-club", "a game's fan club: its six rows, icons first",
                 [] { return menuSceneWithUi(gamesPageStack(fanClub)); });
    registry.add("dashboard-fan-club-unread",
                 "a game's fan club with two unread announcements: the red badge at the end of "
                 "\"Developer Announcements\"",
                 [] { return menuSceneWithUi(varnotrekPageStack(fanClub, withUnreadAnnouncements)); });
    registry.add("dashboard-favorite",
                 "the favourite page from the fan club: Varnotrek starred, the player's review under it and "
                 "Submit in the bar",
                 [] { return menuSceneWithUi(varnotrekPageStack(fanClub, openFavorite)); });
}

}  // namespace app
