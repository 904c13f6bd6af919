/*
 * Builds the online score scenes by wrapping closures in one another. Registration only stores
 * makers; once a scene is built, dashboardPageStack installs a fresh dashboard state, sets up the
 * loader, asks the page maker for its page and puts that page in a framed stack over the menu. The
 * page makers replace the pages' requests with closures that answer at once from the sample
 * records. The wrappers for the client context and the local player change global state before the
 * inner build runs, and register its return with host.atEnd.
 */
#include "app/ScoreScenes.h"

#include <functional>
#include <memory>

#include "app/UiHost.h"
#include "online/client/front/OFClientContext.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/resource/OFUser.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFHighScoreController.h"
#include "online/pages/game/OFHighScoreMapViewController.h"
#include "online/pages/game/OFLeaderboardController.h"
#include "online/pages/samples/OFHighScoreSamples.h"

namespace app {
namespace {

// The client as the scenes show it: online, the player located.
class OnlineSceneClient : public OFClientContext {
public:
    bool isOnline() override { return true; }
    std::optional<geo::Location> userLocation() override { return geo::Location{47.37, 8.54}; }
};

// Created on first use and never deleted, so a page holding the pointer can still use it during
// static destruction.
OnlineSceneClient& onlineSceneClient() {
    static OnlineSceneClient* client = new OnlineSceneClient;  // outlives every scene's pages
    return *client;
}

// The map's client: online, the local player "Tester" in London.
class MapSceneClient : public OnlineSceneClient {
public:
    // Replaces the parent's fixed 47.37, 8.54; isOnline() is inherited, so the map's client is
    // online as well.
    std::optional<geo::Location> userLocation() override {
        return geo::Location{OFHighScoreSamples::kMapPlayerLatitude, OFHighScoreSamples::kMapPlayerLongitude};
    }
    std::string lastLoggedInUserId() override { return OFHighScoreSamples::kMapPlayerId; }
};

MapSceneClient& mapSceneClient() {
    static MapSceneClient* client = new MapSceneClient;  // outlives every scene's pages
    return *client;
}

core::Ref<ui::ViewController> leaderboardList() {
    core::Ref<OFLeaderboardController> list = OFPages::load<OFLeaderboardController>();
    if (!list) return nullptr;
    core::Ref<OFGameProfilePageInfo> game = OFGameProfilePageInfo::defaultInfo("Varnotrek", "varnotrek");
    list->setGameProfileInfo(game.get());
    // Success is invoked inside the fetch call itself, with the same boards whatever ids are asked
    // for; the failure delegate goes unused.
    list->setFetch([](const std::string&, const std::string&, const OFDelegate& success, const OFDelegate&) {
        success.invoke(OFHighScoreSamples::leaderboards().get());
    });
    return list;
}

// The high-score page over the sample board; `friends` is its friends' page.
core::Ref<ui::ViewController> highScoresWith(std::function<core::Ref<OFPaginatedSeries>()> friends) {
    core::Ref<OFHighScoreController> page = OFPages::load<OFHighScoreController>();
    if (!page) return nullptr;
    page->setLeaderboard(OFHighScoreSamples::leaderboard().get());
    page->setClientContext(&onlineSceneClient());
    OFHighScoreController::Source source;
    source.getPage = [friends = std::move(friends)](const std::string&,
                                                    const OFHighScoreService::PageQuery& query,
                                                    const OFDelegate& success, const OFDelegate&) {
        // One source serves both sections: friendsOnly picks the friends' page, and otherwise
        // everybody's is sent. The temporary Ref lives to the end of this statement, so the raw
        // pointer stays valid throughout invoke.
        success.invoke(query.friendsOnly ? friends().get() : OFHighScoreSamples::everyonePage().get());
    };
    page->setSource(std::move(source));
    return page;
}

core::Ref<ui::ViewController> highScores() {
    return highScoresWith([] { return OFHighScoreSamples::friendsPage(4); });
}

core::Ref<ui::ViewController> highScoresWithData() {
    return highScoresWith([] { return OFHighScoreSamples::friendsPageWithData(4); });
}

core::Ref<ui::ViewController> highScoreMap() {
    core::Ref<OFHighScoreMapViewController> page = OFPages::load<OFHighScoreMapViewController>();
    if (!page) return nullptr;
    page->setClientContext(&mapSceneClient());
    page->setSearch([](const std::optional<geo::Location>&, int, const std::string&, const std::string&,
                       const OFDelegate& success,
                       const OFDelegate&) { success.invoke(OFHighScoreSamples::nearbyPage().get()); });
    // Set last, so the client and the search are already in place when the page learns its board.
    page->setLeaderboard(OFHighScoreSamples::kBoardId);
    return page;
}

// The map once its first search has answered: the Channel between the pins
// at once (the page's own zoom is animated), the callout of the driver in
// Oxford open (clear of the player's pin).
void settleMap(ui::ViewController* made) {
    auto* page = dynamic_cast<OFHighScoreMapViewController*>(made);
    if (!page || !page->mapView()) return;
    // A centre and its spans in degrees: 50.95 ± 1.8 asks for latitudes 49.15 to 52.75, and 0.25 ±
    // 1.8 for longitudes -1.55 to 2.05.
    page->mapView()->setRegion({{50.95, 0.25}, {3.6, 3.6}}, false);
    // The pin is found by its rank, so this depends on the sample records: with no pin of rank 5,
    // no callout opens.
    for (const core::Ref<OFHighScoreAnnotation>& pin : page->annotations())
        if (pin->rank() == 5) page->mapView()->selectAnnotation(pin.get(), false);
}

}  // namespace

void useDashboardState(UiHost& host) {
    auto state = std::make_shared<OFDashboardState>();
    // The closure holds the one lasting reference, as the local pointer goes when this function
    // returns. Clearing it ends the state; mutable lets the closure change its own copy.
    host.atEnd([state]() mutable { state = nullptr; });
}

UiHost::Build dashboardPageStack(PageMaker makePage, PageSettler settle) {
    return [makePage = std::move(makePage), settle = std::move(settle)](UiHost& host, ui::Window* window) {
        // The state covers the controller loader too, so it must be in place before the prefix and
        // suffix are set and the page is loaded.
        useDashboardState(host);
        OFControllerLoader::setClassNamePrefix("OF");
        OFControllerLoader::setAssetFileSuffix("Of");
        OFPages::registerClasses();
        // Called only after registerClasses(), since the makers here get their pages through
        // OFPages::load.
        core::Ref<ui::ViewController> page = makePage();
        if (!page) return;  // nothing to show: the menu alone
        core::Ref<OFFramedNavigationController> stack =
            OFFramedNavigationController::controllerWithRootViewController(page.get());
        stack->view()->setFrame(window->bounds());
        window->addSubview(stack->view());
        // Called by hand once the view is in the window, so that settle works on a page that has
        // already appeared.
        page->viewDidAppear(false);
        if (settle) settle(page.get());
        // The local reference to the stack ends with this closure, and the window was given only
        // the view, so the host is handed the controller to keep.
        host.keeps(stack.get());
        host.shows(stack->view());
    };
}

UiHost::Build inClientContext(OFClientContext& context, UiHost::Build build) {
    return [&context, build = std::move(build)](UiHost& host, ui::Window* window) {
        // Read when the scene is built, not when the closure is made, so what returns at the end
        // is the context in force just before this scene.
        OFClientContext* previous = OFClientContext::current();
        OFClientContext::setCurrent(&context);
        host.atEnd([previous] { OFClientContext::setCurrent(previous); });
        build(host, window);
    };
}

UiHost::Build withLocalPlayer(core::Ref<OFUser> player, UiHost::Build build) {
    return [player = std::move(player), build = std::move(build)](UiHost& host, ui::Window* window) {
        if (player) {
            // Taken before the swap; the copy in the closure below holds its reference until the
            // scene ends.
            const core::Ref<OFUser> saved = ZaruZudiv::localUser();
            ZaruZudiv::setLocalUser(*player);
            host.atEnd([saved] {
                if (saved) ZaruZudiv::setLocalUser(*saved);
            });
        }
        build(host, window);
    };
}

OFFramedNavigationController* framedStackOf(ui::ViewController* page) {
    // Null also comes back for a page in no stack, or in a stack of another class.
    return page ? dynamic_cast<OFFramedNavigationController*>(page->navigationController()) : nullptr;
}

void registerScoreScenes(SceneRegistry& registry) {
    // Must precede the add() calls, which stamp each scene with the current heading. The lambdas
    // load no page until their scene is made.
    registry.startGroup(kDashboardGroup);
    registry.add("dashboard-leaderboards", "the game's leaderboards, one row each, in a dashboard stack",
                 [] { return menuSceneWithUi(dashboardPageStack(leaderboardList)); });
    registry.add("dashboard-highscores",
                 "a leaderboard's scores: the time-scope tabs, the player's own score, the friends' and "
                 "everybody's sections, distances, the map button",
                 [] { return menuSceneWithUi(dashboardPageStack(highScores)); });
    registry.add("dashboard-high-score-data",
                 "a leaderboard's scores where two friends' scores carry their recorded drive: the download "
                 "button in those rows, their score ending at it",
                 [] { return menuSceneWithUi(dashboardPageStack(highScoresWithData)); });
    registry.add("dashboard-map",
                 "the scores near the player on the map: his red pin in London, green pins with rank badges "
                 "around the Channel, the callout of the driver in Oxford open",
                 [] { return menuSceneWithUi(dashboardPageStack(highScoreMap, settleMap)); });
}

}  // namespace app
