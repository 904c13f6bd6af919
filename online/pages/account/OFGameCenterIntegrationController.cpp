/*
 * Shows a closing screen with the game's name, a notice that game centre integration is not
 * available, and a "Continue" button that dismisses the account screens. loadView creates the
 * label, viewWillAppear fills it from m_shown, and onContinue ends the flow.
 */
#include "online/pages/account/OFGameCenterIntegrationController.h"

#include "online/client/front/ZaruZudiv.h"
#include "platform/ui/navigation/NavigationController.h"

void OFGameCenterIntegrationController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFGameCenterIntegrationController, ui::ViewController>("OFGameCenterIntegrationController", [] {
         return core::Ref<OFGameCenterIntegrationController>(new OFGameCenterIntegrationController);
     }).action("onContinue", &OFGameCenterIntegrationController::onContinue);
}

void OFGameCenterIntegrationController::loadView() {
    using namespace OFAccountFlow;
    core::Ref<ui::View> root = screenView();
    // Only the label is attached here; its text waits for viewWillAppear, so an application name
    // set after loading is still picked up.
    m_nowPlaying.setLabel(addLabel(root.get(), gfx::makeRect(20, 60, 280, 30), 20, true).get());
    core::Ref<ui::Label> note = addLabel(root.get(), gfx::makeRect(30, 120, 260, 60), 15, false);
    note->setText(kNotAvailable);
    core::Ref<ui::Button> go =
        addButton(root.get(), gfx::makeRect(30, 300, 260, 44), "Continue", OFAccountFlow::kMainButtonFace);
    go->addTarget(this, core::CallSelector(CORE_SELECTOR(OFGameCenterIntegrationController, onContinue)),
                  ui::ControlEvent::TouchUpInside);
    setView(root.get());
}

void OFGameCenterIntegrationController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    // Cleared first, so an empty application name leaves the label blank instead of showing text
    // from an earlier appearance.
    m_nowPlaying.setText("");
    const std::string name = m_shown.applicationName();
    if (!name.empty()) m_nowPlaying.setText(OFAccountFlow::nowPlayingText(name));
    navigationItem()->setHidesBackButton(true);
}

void OFGameCenterIntegrationController::viewDidAppear(bool animated) {
    OFViewController::viewDidAppear(animated);
    if (navigationController()) navigationController()->setNavigationBarHidden(true, false);
}

void OFGameCenterIntegrationController::onContinue() {
    // Dismissing the root controller may release this screen, so it holds itself until the call
    // returns. The dismissal comes last, after location and error screens have been enabled.
    const core::Ref<OFGameCenterIntegrationController> keep = core::keepAlive(this);
    ZaruZudiv::startLocationManagerIfAllowed();
    OFDashboard::allowErrorScreens(true);
    OFDashboard::dismissRootControllerOrItsModal();
}
