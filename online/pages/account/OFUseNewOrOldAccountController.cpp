/*
 * Lists the accounts used on this device and switches to the one tapped, or to one reached through
 * the e-mail login. viewDidLoad finds the source of the rows, doIndexAction asks it for them, and
 * a tap starts a bootstrap whose two callbacks either drop or restore the tokens set aside
 * beforehand. Both ways of signing in meet in showLoggedIn, while cancelling the e-mail login goes
 * through popBackToRoot.
 */
#include "online/pages/account/OFUseNewOrOldAccountController.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/resource/OFUser.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFFramedContentWrapperView.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/tables/OFResourceControllerMap.h"
#include "online/pages/OFPages.h"
#include "online/pages/account/OFAccountSetupBaseController.h"
#include "online/pages/account/OFZaruZudivAccountLoginController.h"
#include "online/pages/shell/OFShowMessageAndReturnController.h"
#include "online/services/users/OFServiceDeviceUsers.h"
#include "platform/core/Log.h"

void OFUseNewOrOldAccountController::registerClasses(ui::ClassRegistry& registry) {
    registry
        .add<OFUseNewOrOldAccountController, ui::TableViewController>(
            "OFUseNewOrOldAccountController",
            [] { return core::Ref<OFUseNewOrOldAccountController>(new OFUseNewOrOldAccountController); })
        .outlet("footerButton", &OFUseNewOrOldAccountController::setFooterButton)
        .action("clickedUseOld", &OFUseNewOrOldAccountController::clickedUseOld);
}

bool OFUseNewOrOldAccountController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    setTitle(kTitle);
    return true;
}

void OFUseNewOrOldAccountController::viewDidLoad() {
    // A source given through setDeviceUsers before the view loads wins, and the running service is
    // then not looked up, so service() stays null.
    if (!m_deviceUsers) {
        m_service = core::keepAlive(OFClientServices::get<OFUserService>());
        if (m_service) m_deviceUsers = OFServiceDeviceUsers::forThisInstallation(m_service);
    }
    // Called last, so the source is in place before the base can ask for the index.
    OFTableSequenceControllerHelper::viewDidLoad();
}

void OFUseNewOrOldAccountController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<OFUser>(kCellName);
}

void OFUseNewOrOldAccountController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    if (!m_deviceUsers) {
        core::log("UseNewOrOldAccount: the user service is not running; the device's accounts stay unknown");
        // The failure delegate still has to be invoked, or the caller would wait for an answer
        // that never comes.
        failure.invoke(nullptr);
        return;
    }
    m_deviceUsers->findUsersForLocalDevice(success, failure);
}

float OFUseNewOrOldAccountController::contentWidth() {
    ui::View* page = view();
    // In a framed stack the view is a wrapper that may be wider than the page inside it, so the
    // wrapped view is measured when there is one.
    if (auto* wrapper = dynamic_cast<OFFramedContentWrapperView*>(page))
        if (wrapper->wrappedView()) page = wrapper->wrappedView();
    return page->frame().size.width;
}

void OFUseNewOrOldAccountController::onTableHeaderCreated(ui::ViewController*) {
    // The base has the header view; the footer view comes with it, once.
    const float width = contentWidth();
    if (ui::View* header = tableHeaderView()) {
        gfx::Rect frame = header->frame();
        frame.size.width = width;
        header->setFrame(frame);
    }
    // Loading with this page as owner is what fills m_footerButton through the registered outlet.
    // The view is kept, so a later header reuses it and only its width is set again.
    if (!m_footerView) m_footerView = OFControllerLoader::loadView(kFooterViewName, this);
    if (!m_footerView) return;
    gfx::Rect frame = m_footerView->frame();
    frame.size.width = width;
    m_footerView->setFrame(frame);
    // Handed to the table after the frame is set, so the table receives the footer at its final
    // width.
    if (ui::TableView* table = tableView()) table->setTableFooterView(m_footerView.get());
    // The caps of 7 keep the picture's edges unstretched while its middle fills the button's
    // width.
    if (m_footerButton)
        if (ui::Image* picture = m_footerButton->currentBackgroundImage())
            m_footerButton->setBackgroundImage(picture->stretchable(kButtonCap, kButtonCap).get(),
                                               ui::ControlStateBit::Normal);
}

void OFUseNewOrOldAccountController::onCellWasClicked(core::Object* record, const ui::IndexPath&) {
    auto* user = dynamic_cast<OFUser*>(record);
    // Rows that hold no user are ignored before anything is changed.
    if (!user) return;
    showLoadingScreen();
    // Must come before the bootstrap, which may store new tokens. From here one of the two
    // callbacks has to finish the job: forget after success, putBack after failure.
    m_setAsideTokens.setAside();
    ZaruZudiv::doBootstrap(
        false, user->userId(),
        OFDelegate(this, CORE_SELECTOR(OFUseNewOrOldAccountController, bootstrapSucceeded)),
        OFDelegate(this, CORE_SELECTOR(OFUseNewOrOldAccountController, bootstrapFailed)));
}

void OFUseNewOrOldAccountController::bootstrapSucceeded(core::Object*, core::Object*) {
    // The switch has taken, so the former account's tokens are no longer needed for a way back.
    m_setAsideTokens.forget();
    showLoggedIn();
}

// The player keeps the account they had and is told the switch did not
// take, rather than shown a login.
void OFUseNewOrOldAccountController::bootstrapFailed(core::Object*, core::Object*) {
    hideLoadingScreen();
    // Restored before the failure page is pushed, so the player is already back on the former
    // account when it shows.
    m_setAsideTokens.putBack();
    OFAccountFlow::pushUnableToLogIn(navigationController());
}

void OFUseNewOrOldAccountController::showLoggedIn() {
    hideLoadingScreen();
    // Done even when no page can be pushed below, because the account has changed and the other
    // tabs would still show the former one.
    OFDashboard::reloadInactiveTabBars();
    core::Ref<ui::ViewController> screen = OFAccountSetupBaseController::getStandardLoggedInController();
    ui::NavigationController* stack = navigationController();
    // The page may have left its stack by the time the answer comes, as callbacks are accepted
    // even then. In that case nothing is pushed.
    if (!screen || !stack) return;
    // Only the message page has a target to pop to. The target is the stack's first page, so
    // Continue skips this chooser, and the empty check protects the call to front.
    if (auto* message = dynamic_cast<OFShowMessageAndReturnController*>(screen.get()))
        if (!stack->viewControllers().empty())
            message->setControllerToPopTo(stack->viewControllers().front().get());
    stack->pushViewController(screen.get(), true);
}

void OFUseNewOrOldAccountController::clickedUseOld() {
    core::Ref<OFZaruZudivAccountLoginController> login = OFPages::load<OFZaruZudivAccountLoginController>();
    if (!login || !navigationController()) return;
    login->setHideIntroFlowSpacer(true);
    // Both delegates point back to this page, so the login's end is handled here and not by
    // whoever opened the chooser.
    login->setCompletionDelegate(
        OFDelegate(this, CORE_SELECTOR(OFUseNewOrOldAccountController, loginSucceeded)));
    login->setCancelDelegate(OFDelegate(this, CORE_SELECTOR(OFUseNewOrOldAccountController, loginCancelled)));
    navigationController()->pushViewController(login.get(), true);
}

void OFUseNewOrOldAccountController::popBackToRoot() {
    // Runs before the navigation check, so the tabs are reloaded even when there is no stack to
    // pop.
    OFDashboard::reloadInactiveTabBars();
    if (navigationController()) navigationController()->popToRootViewControllerAnimated(true);
}
