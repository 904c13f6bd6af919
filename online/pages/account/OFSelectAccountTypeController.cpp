/*
 * Builds the screen where a player picks a social network to sign in with. loadView makes the
 * labels and buttons, registerActionsNow binds each button to its handler, and both handlers end
 * in pushAccountSetupControllerFor, which turns one word into a page name and pushes that page.
 * The cancel and completion delegates are handed on unchanged, so the pushed form answers to
 * whoever opened this screen.
 */
#include "online/pages/account/OFSelectAccountTypeController.h"

#include "online/pages/OFPages.h"
#include "online/pages/account/OFAccountFlow.h"
#include "platform/ui/navigation/NavigationController.h"

void OFSelectAccountTypeController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFSelectAccountTypeController, ui::ViewController>(
         "OFSelectAccountTypeController",
         [] { return core::Ref<OFSelectAccountTypeController>(new OFSelectAccountTypeController); })
        .action("onPressedFanbase", &OFSelectAccountTypeController::onPressedFanbase)
        .action("onPressedTwitter", &OFSelectAccountTypeController::onPressedTwitter);
}

void OFSelectAccountTypeController::loadView() {
    using namespace OFAccountFlow;
    core::Ref<ui::View> root = screenView();
    core::Ref<ui::Label> title = addLabel(root.get(), gfx::makeRect(20, 24, 280, 30), 20, true);
    title->setText("Choose Your Account");
    m_socialNetworkNotice = addLabel(root.get(), gfx::makeRect(20, 62, 280, 60), 14, false);
    m_socialNetworkNotice->setText(
        "Did you secure your account with a social network? Log in with it to pick up where you left off.");
    m_fanbaseButton =
        addButton(root.get(), gfx::makeRect(30, 138, 260, 44), "Fanbase", OFAccountFlow::kFanbaseButtonFace);
    m_twitterButton =
        addButton(root.get(), gfx::makeRect(30, 194, 260, 44), "Twitter", OFAccountFlow::kTwitterButtonFace);
    m_zaruZudivNotice = addLabel(root.get(), gfx::makeRect(20, 262, 280, 60), 13, false);
    m_zaruZudivNotice->setText(
        "ZaruZudiv never posts for you without asking. Your scores and friends stay with your account.");
    setView(root.get());
}

// Uses both buttons without a null check, so loadView has to have run first.
void OFSelectAccountTypeController::registerActionsNow() {
    m_twitterButton->addTarget(
        this, core::CallSelector(CORE_SELECTOR(OFSelectAccountTypeController, onPressedTwitter)),
        ui::ControlEvent::TouchUpInside);
    m_fanbaseButton->addTarget(
        this, core::CallSelector(CORE_SELECTOR(OFSelectAccountTypeController, onPressedFanbase)),
        ui::ControlEvent::TouchUpInside);
}

void OFSelectAccountTypeController::pushAccountSetupControllerFor(const std::string& accountType) {
    // "Twitter" becomes "TwitterAccountLogin", so the word must match the start of a page name
    // exactly, capitals included.
    core::Ref<OFAccountSetupBaseController> form =
        OFPages::load<OFAccountSetupBaseController>(accountType + "AccountLogin");
    // Without a form or a stack the press does nothing, and neither delegate is invoked.
    if (!form || !navigationController()) return;
    // Both delegates are set before the push, so the form already has them when it appears.
    form->setCancelDelegate(cancelDelegate());
    form->setCompletionDelegate(completionDelegate());
    navigationController()->pushViewController(form.get(), true);
}

void OFSelectAccountTypeController::viewWillAppear(bool animated) {
    OFAccountSetupBaseController::viewWillAppear(animated);
    OFAccountFlow::setIntroFrameFullscreen(true);
}

void OFSelectAccountTypeController::viewWillDisappear(bool animated) {
    OFAccountSetupBaseController::viewWillDisappear(animated);
    // Undoes the full-screen request made in viewWillAppear.
    OFAccountFlow::setIntroFrameFullscreen(false);
}
