#include "app/GamesScenes.h"

#include "app/ScoreScenes.h"
#include "online/client/front/OFClientContext.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/game/OFFanClubController.h"
#include "online/pages/game/OFGameDiscoverySamples.h"
#include "online/pages/game/OFPlayedGameController.h"

namespace app {
namespace {

constexpr const char* kScenePlayerId = "1";

// The client as the games scenes show it: online, player 1.
class GamesSceneClient : public OFClientContext {
public:
    bool isOnline() override { return true; }
    std::string lastLoggedInUserId() override { return kScenePlayerId; }
};

// `makePage`'s page in a framed stack while the scene's client is the
// current one.
UiHost::Build gamesPageStack(PageMaker makePage) {
    return [makePage = std::move(makePage)](UiHost& host, ui::Window* window) {
        static GamesSceneClient* client = new GamesSceneClient;  // outlives every scene's pages
        OFClientContext* previous = OFClientContext::current();
        OFClientContext::setCurrent(client);
        host.atEnd([previous] { OFClientContext::setCurrent(previous); });
        dashboardPageStack(makePage)(host, window);
    };
}

// A games page by name answering from `records`.
core::Ref<ui::ViewController> gamesPage(const char* name,
                                        std::function<core::Ref<OFPaginatedSeries>()> records) {
    core::Ref<ui::ViewController> made = OFControllerLoader::load(name);
    if (auto* page = dynamic_cast<OFPlayedGameController*>(made.get()))
        page->setSource(
            [records = std::move(records)](uint32_t, const OFDelegate& success, const OFDelegate&) {
                success.invoke(records().get());
            });
    return made;
}

core::Ref<ui::ViewController> discoveryIndex() {
    core::Ref<ui::ViewController> page = gamesPage("GameDiscovery", &OFGameDiscoverySamples::discoveryIndex);
    page->setTitle("Games");
    return page;
}

core::Ref<ui::ViewController> playedGames() {
    core::Ref<ui::ViewController> page =
        gamesPage("PlayedGame", [] { return OFGameDiscoverySamples::playedGames(kScenePlayerId); });
    page->setTitle("Games Played");
    return page;
}

core::Ref<ui::ViewController> fanClub() {
    core::Ref<ui::ViewController> made = OFControllerLoader::load("FanClub");
    if (auto* page = dynamic_cast<OFFanClubController*>(made.get()))
        page->setRules(OFFanClubController::Rules{true, true, true});
    return made;
}

}  // namespace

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
    registry.add("dashboard-fan-club", "a game's fan club: its six rows, icons first",
                 [] { return menuSceneWithUi(gamesPageStack(fanClub)); });
}

}  // namespace app
