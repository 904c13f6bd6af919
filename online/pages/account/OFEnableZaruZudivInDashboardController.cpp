/*
 * Offers a player who has the online features off a choice between turning them on and going to
 * the leaderboards. The Enable button sends the approval, and switchToOnlineMode receives the
 * answer and has the dashboard's tabs built anew. The Leaderboards button pushes its page for the
 * game that gameProfileInfo returns; viewWillAppear asks the same method whether that button is
 * shown at all, so both go by the same rule for picking the game.
 */
#include "online/pages/account/OFEnableZaruZudivInDashboardController.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/dashboard/dashboard/OFRootController.h"
#include "online/dashboard/frame/OFTabBarController.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFLeaderboardController.h"
#include "platform/core/Format.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/navigation/NavigationController.h"

namespace {

// Compares with the width of 142 the button has in loadView, where it shares the row.
constexpr float kSingleButtonWidth = 220;

}  // namespace

void OFEnableZaruZudivInDashboardController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFEnableZaruZudivInDashboardController, ui::ViewController>(
         "OFEnableZaruZudivInDashboardController",
         [] {
             return core::Ref<OFEnableZaruZudivInDashboardController>(
                 new OFEnableZaruZudivInDashboardController);
         })
        .action("clickedEnableZaruZudiv", &OFEnableZaruZudivInDashboardController::clickedEnableZaruZudiv)
        .action("clickedLeaderboards", &OFEnableZaruZudivInDashboardController::clickedLeaderboards);
}

void OFEnableZaruZudivInDashboardController::setGameProfileInfo(OFGameProfilePageInfo* info) {
    m_gameProfileInfo = core::keepAlive(info);
}

core::Ref<OFGameProfilePageInfo> OFEnableZaruZudivInDashboardController::gameProfileInfo() const {
    // The local game's profile is fetched on each call and not stored, so one that becomes
    // available later is picked up.
    return m_gameProfileInfo ? m_gameProfileInfo : ZaruZudiv::localGameProfileInfo();
}

void OFEnableZaruZudivInDashboardController::loadView() {
    using namespace OFAccountFlow;
    core::Ref<ui::View> root = screenView();
    m_appName.setLabel(addLabel(root.get(), gfx::makeRect(20, 60, 280, 60), 22, true).get());
    core::Ref<ui::Label> pitch = addLabel(root.get(), gfx::makeRect(30, 130, 260, 80), 15, false);
    pitch->setText("Turn on the online features to post scores, unlock achievements and race your friends.");
    // The two buttons share one row: this one ends at 14 + 142 = 156, the next starts at 164 and
    // ends at 306, which leaves a gap of 8 between them.
    m_enableButton = addButton(root.get(), gfx::makeRect(14, 250, 142, 46), "Enable ZaruZudiv",
                               OFAccountFlow::kMainButtonFace);
    m_leaderboardsButton =
        addButton(root.get(), gfx::makeRect(164, 250, 142, 46), "Leaderboards", {0.25f, 0.55f, 0.3f, 1});
    for (ui::Button* button : {m_enableButton.get(), m_leaderboardsButton.get()})
        button->titleLabel()->setFont(gfx::SystemFont::boldSystemFontOfSize(13).get());
    m_enableButton->addTarget(
        this,
        core::CallSelector(CORE_SELECTOR(OFEnableZaruZudivInDashboardController, clickedEnableZaruZudiv)),
        ui::ControlEvent::TouchUpInside);
    m_leaderboardsButton->addTarget(
        this, core::CallSelector(CORE_SELECTOR(OFEnableZaruZudivInDashboardController, clickedLeaderboards)),
        ui::ControlEvent::TouchUpInside);
    setView(root.get());
}

void OFEnableZaruZudivInDashboardController::viewDidLoad() {
    OFViewController::viewDidLoad();
    // The text has to wait until the view is loaded, since loadView is what gives m_appName its
    // label.
    m_appName.setText(core::format("%s is Ruzez Enabled!", m_shown.applicationName().c_str()));
}

void OFEnableZaruZudivInDashboardController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    const core::Ref<OFGameProfilePageInfo> game = gameProfileInfo();
    // No profile at all is treated like a game without leaderboards; only a game that has them
    // keeps the row as loadView laid it out.
    if (game && game->hasLeaderboards()) return;
    const gfx::Point enable = m_enableButton->center();
    const gfx::Point boards = m_leaderboardsButton->center();
    gfx::Rect alone = m_enableButton->frame();
    alone.size.width = kSingleButtonWidth;  // room for the whole title once it stands alone
    m_enableButton->setFrame(alone);
    m_enableButton->setCenter(gfx::Point{(enable.x + boards.x) / 2, boards.y});
    m_leaderboardsButton->setHidden(true);
}

void OFEnableZaruZudivInDashboardController::clickedEnableZaruZudiv() {
    // Error screens are held back while the approval is under way; switchToOnlineMode allows them
    // again.
    OFDashboard::allowErrorScreens(false);
    ZaruZudiv::userDidApproveRuzez(
        true, OFDelegate(this, CORE_SELECTOR(OFEnableZaruZudivInDashboardController, switchToOnlineMode)));
}

void OFEnableZaruZudivInDashboardController::switchToOnlineMode(core::Object*, core::Object*) {
    // This comes before the checks below, so error screens return even when there is no tab bar to
    // rebuild.
    OFDashboard::allowErrorScreens(true);
    OFRootController* root = OFDashboard::getRootController();
    auto* tabs = root ? dynamic_cast<OFTabBarController*>(root->contentController()) : nullptr;
    if (!tabs) return;
    // Unloading comes first so that pages built before the switch are dropped and the first tab is
    // loaded afresh; the other way round, the tab just shown would be thrown away.
    tabs->forceUnloadAllTabs();
    tabs->showTabAtIndex(0);
}

void OFEnableZaruZudivInDashboardController::clickedLeaderboards() {
    core::Ref<OFLeaderboardController> boards = OFPages::load<OFLeaderboardController>();
    if (!boards || !navigationController()) return;
    // The profile is handed over before the push, so the page knows its game before it appears.
    // The temporary Ref lives until the end of this statement, which keeps the pointer valid
    // during the call.
    boards->setGameProfileInfo(gameProfileInfo().get());
    navigationController()->pushViewController(boards.get(), true);
}
