/*
 * Builds one scene: the tabbed dashboard opened on its game tab and filled with sample data
 * instead of a server's answers. The registered maker pairs showGameTab with a client that reports
 * itself online, and showGameTab then works in one pass through set-up, tab, sample records,
 * badges and placement in the window. The order matters, since classes are registered before the
 * dashboard is made and records can go only to a page that already exists. Ticker, settings and
 * user defaults are shared with the rest of the program, so the function resets or restores what
 * it changes there.
 */
#include "app/GameTabScenes.h"

#include "app/ScoreScenes.h"
#include "app/UiHost.h"
#include "online/client/front/OFClientContext.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/dashboard/dashboard/OFDashboardGeometry.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/ticker/OFTickerProxy.h"
#include "online/kernel/settings/OFSettings.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFFeaturedGameCell.h"
#include "online/pages/game/OFGameProfileController.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "online/pages/samples/OFGameDiscoverySamples.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/views/Window.h"

namespace app {
namespace {

constexpr double kGameTabLeadSeconds = 2.5;
constexpr int kPendingFriendsAndMessages = 4;

void showGameTab(UiHost& host, ui::Window* window) {
    useDashboardState(host);
    // Loader names and class registrations have to be in place before the dashboard and its pages
    // are asked for further down.
    OFControllerLoader::setClassNamePrefix("OF");
    OFControllerLoader::setAssetFileSuffix("Of");
    OFPages::registerClasses();
    OFTabbedDashboardController::registerClasses(ui::ClassRegistry::shared());
    // The ticker's queue is shared and may hold messages from an earlier use, so it is emptied
    // before the three are queued and again when the scene ends.
    OFTickerProxy::reset();
    // Queued at the front in turn: the list reads in the server's order.
    for (const char* message : {"New leaderboard: Longest Drift", "Road works on the coast",
                                "Weekend cup: the longest run on the Ridge road wins a gold badge"})
        OFTickerProxy::queueNewMessage(message);
    host.atEnd(&OFTickerProxy::reset);

    core::Ref<OFTabbedDashboardController> dashboard = OFTabbedDashboardController::dashboard();
    dashboard->setOnlineMode();
    {
        // The scene's client runs with no server and no approval, so the
        // game tab would open on the offline or the approval page: it is
        // made as it is with both, and the two are put back at once.
        OFSettings* settings = OFSettings::Instance();
        const std::string serverUrl = settings ? settings->getSettingOr("server-url") : std::string();
        if (settings) settings->setSetting("server-url", "https://api.zz.test/");
        core::UserDefaults& defaults = core::UserDefaults::standard();
        // An optional tells a missing approval from a stored one: a missing one is removed again
        // afterwards, so the player's defaults do not gain a key they never had.
        const std::optional<std::string> approval = defaults.stringForKey(ZaruZudivKeys::kUserRuzezApproval);
        defaults.setString(ZaruZudivKeys::kUserRuzezApproval, "YES");
        // The page is chosen during this call, so it has to stay between the temporary values and
        // their restoring.
        dashboard->showTabViewControllerNamed(OFTabbedDashboardController::kTabNowPlaying);
        if (approval)
            defaults.setString(ZaruZudivKeys::kUserRuzezApproval, *approval);
        else
            defaults.removeObject(ZaruZudivKeys::kUserRuzezApproval);
        if (settings) settings->setSetting("server-url", serverUrl);
    }
    // The cast yields null for any other top page, which then goes without the sample record.
    if (auto* page =
            dynamic_cast<OFGameProfileController*>(dashboard->navigationController()->topViewController())) {
        page->setGameProfileInfo(OFDashboardSamples::gameProfileInfo().get());
    }
    // The banner strip above the buttons: the service's featured pictures
    // over the now-playing banner.
    if (auto* stack = dynamic_cast<OFFramedNavigationController*>(dashboard->navigationController()))
        if (auto* banner = stack->bannerView()
                               ? dynamic_cast<OFFeaturedGameCell*>(stack->bannerView()->bannerSubview())
                               : nullptr)
            banner->onFeaturedGamesDownloaded(OFGameDiscoverySamples::featuredLinks().get());
    ZaruZudivNotifications::postUnviewedChallengeCountChangedTo(2);
    ZaruZudivNotifications::postUnreadAnnouncementCountChangedTo(1);
    dashboard->tabBarItems()[1]->setBadgeValue(kPendingFriendsAndMessages);

    const OFDashboardViewPlacement placement = dashboardViewPlacement(1, window->bounds().size);
    ui::View* view = dashboard->view();
    view->setTransform(placement.transform);
    view->setBounds(placement.bounds);
    view->setCenter(placement.center);
    window->addSubview(view);
    // The local reference ends with this function, so the host holds the controller while its view
    // is on screen.
    host.keeps(dashboard.get());
    host.shows(view);
    // Only a hand-stepped clock can be moved on; under a real one the cast gives null and the
    // scene starts without the lead.
    if (auto* stepped = dynamic_cast<core::ManualClock*>(&core::Clock::current()))
        stepped->advance(kGameTabLeadSeconds);
}

// The game tab's client: online, as the scene shows it.
class GameTabSceneClient : public OFClientContext {
public:
    bool isOnline() override { return true; }
};

}  // namespace

void registerGameTabScenes(SceneRegistry& registry) {
    registry.startGroup(kDashboardGroup);
    registry.add("dashboard-game-tab",
                 "the tabbed dashboard on the game tab: the featured banner over the game's profile "
                 "buttons, the ticker scrolling a server message and the tabs' badges",
                 [] {
                     static GameTabSceneClient* client =
                         new GameTabSceneClient;  // outlives the scene's pages
                     return menuSceneWithUi(inClientContext(*client, showGameTab));
                 });
}

}  // namespace app
