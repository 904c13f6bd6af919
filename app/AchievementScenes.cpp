#include "app/AchievementScenes.h"

#include "app/SamplePage.h"
#include "app/ScoreScenes.h"
#include "app/UiHost.h"
#include "online/client/front/OFClientContext.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFAchievementListController.h"
#include "online/pages/samples/OFAchievementSamples.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "online/pages/samples/OFGameDiscoverySamples.h"

namespace app {
namespace {

// The session the scenes show: online, the local player "1001".
class SceneSession : public OFClientContext {
public:
    bool isOnline() override { return true; }
    std::string lastLoggedInUserId() override { return "1001"; }
};

// The list answering from the sample achievements at once: the local
// player's, or the page compared with the player it is compared with.
core::Ref<OFAchievementListController> sampleList() {
    core::Ref<OFAchievementListController> made = OFPages::load<OFAchievementListController>();
    if (!made) return made;
    made->setTitle("Achievements");
    made->setApplicationName("Varnotrek");
    made->setApplicationIconUrl(OFGameDiscoverySamples::gameIconUrl("1"));
    const OFAchievementListController* list = made.get();  // the page holds its source
    return answeringPage(made, [list] {
        if (list->isComparingToOtherUser())
            return OFAchievementSamples::comparedWith(*list->getPageComparisonUser()->resourceId());
        return OFAchievementSamples::localPlayersPage();
    });
}

// The list compared with Bo pushed over the page it was opened from.
void pushComparison(ui::ViewController* opener) {
    OFFramedNavigationController* stack = framedStackOf(opener);
    core::Ref<OFAchievementListController> comparison = sampleList();
    if (!stack || !comparison) return;
    core::Ref<OFUser> other = OFDashboardSamples::bannerPlayer(1002, "Bo Lindqvist", 1250, "Varnotrek", true);
    stack->pushViewControllerInContextOfLocalUserComparedTo(comparison.get(), false, other.get());
}

// A framed stack filling the window: the own list at its root, or the list
// compared with another player pushed over a sample page (a list titled
// "Game").
UiHost::Build achievementStack(bool compared) {
    static SceneSession* session = new SceneSession;  // outlives the scene's pages
    if (!compared)
        return inClientContext(
            *session, dashboardPageStack([] { return core::Ref<ui::ViewController>(sampleList()); }));
    return inClientContext(*session, dashboardPageStack(
                                         [] {
                                             core::Ref<ui::ViewController> opener =
                                                 OFSampleLeaderboardController::controllerWithPages();
                                             opener->setTitle("Game");
                                             return opener;
                                         },
                                         pushComparison));
}

}  // namespace

void registerAchievementScenes(SceneRegistry& registry) {
    registry.startGroup(kDashboardGroup);
    registry.add("dashboard-achievements",
                 "the local player's achievements: two of five unlocked, one under way, a secret one",
                 [] { return menuSceneWithUi(achievementStack(false)); });
    registry.add("dashboard-achievements-compare",
                 "the game's achievements compared with Bo Lindqvist: both players' columns",
                 [] { return menuSceneWithUi(achievementStack(true)); });
}

}  // namespace app
