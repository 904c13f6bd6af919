/*
 * Asks the player whether the game may go online, and passes the answer to the front. The two
 * handlers differ in who closes the screen: after a refusal it closes at once, while after an
 * approval it closes only if the front has pushed nothing on top of it. Both hold a reference to
 * the page, since closing can release it in the middle of the handler.
 */
#include "online/pages/account/OFUserRuzezApprovalController.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/pages/account/OFAccountFlow.h"
#include "platform/core/Format.h"

void OFUserRuzezApprovalController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFUserRuzezApprovalController, ui::ViewController>(
         "OFUserRuzezApprovalController",
         [] { return core::Ref<OFUserRuzezApprovalController>(new OFUserRuzezApprovalController); })
        .action("clickedUseRuzez", &OFUserRuzezApprovalController::clickedUseRuzez)
        .action("clickedDontUseRuzez", &OFUserRuzezApprovalController::clickedDontUseRuzez);
}

void OFUserRuzezApprovalController::loadView() {
    using namespace OFAccountFlow;
    core::Ref<ui::View> root = screenView();
    core::Ref<ui::Label> title = addLabel(root.get(), gfx::makeRect(20, 70, 280, 60), 22, true);
    m_appName.setLabel(title.get());
    core::Ref<ui::Label> pitch = addLabel(root.get(), gfx::makeRect(30, 140, 260, 80), 15, false);
    pitch->setText("Post high scores, unlock achievements and race your friends online.");
    m_useButton = addButton(root.get(), gfx::makeRect(40, 250, 240, 46), "Use ZaruZudiv",
                            OFAccountFlow::kMainButtonFace);
    m_useButton->setTag(1);
    m_dontUseButton =
        addButton(root.get(), gfx::makeRect(40, 310, 240, 40), "Don't Use", OFAccountFlow::kOtherButtonFace);
    m_useButton->addTarget(this,
                           core::CallSelector(CORE_SELECTOR(OFUserRuzezApprovalController, clickedUseRuzez)),
                           ui::ControlEvent::TouchUpInside);
    m_dontUseButton->addTarget(
        this, core::CallSelector(CORE_SELECTOR(OFUserRuzezApprovalController, clickedDontUseRuzez)),
        ui::ControlEvent::TouchUpInside);
    setView(root.get());
}

void OFUserRuzezApprovalController::viewDidLoad() {
    OFViewController::viewDidLoad();
    // The title is composed once, so a name given through setApplicationName has to arrive before
    // the view loads.
    m_appName.setText(core::format("%s is ZaruZudiv Enabled!", m_shown.applicationName().c_str()));
}

void OFUserRuzezApprovalController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    // Switched off at each appearance. dismiss is the place in this class that switches error
    // screens on again.
    OFDashboard::allowErrorScreens(false);
    OFAccountFlow::setIntroFrameFullscreen(false);
}

void OFUserRuzezApprovalController::clickedUseRuzez() {
    const core::Ref<OFUserRuzezApprovalController> keep = core::keepAlive(this);
    // The approved delegate is passed along, not invoked here, since the account set-up reports
    // its own completion.
    ZaruZudiv::userDidApproveRuzez(true, m_approvedDelegate);
    // No account screen followed (no server): the flow ends here.
    ui::NavigationController* stack = navigationController();
    // If this page is still on top, or has no stack, no account screen was pushed and nothing else
    // would close it.
    if (!stack || stack->topViewController() == this) dismiss();
}

void OFUserRuzezApprovalController::clickedDontUseRuzez() {
    const core::Ref<OFUserRuzezApprovalController> keep = core::keepAlive(this);
    ZaruZudiv::userDidApproveRuzez(false);
    dismiss();
    // Invoked last, so the refusal is stored and the screen told to close before the delegate
    // runs. It is a member, so the reference above has to last until here.
    m_deniedDelegate.invoke();
}

void OFUserRuzezApprovalController::dismiss() {
    OFDashboard::allowErrorScreens(true);
    OFDashboard::dismissRootControllerOrItsModal();
}
