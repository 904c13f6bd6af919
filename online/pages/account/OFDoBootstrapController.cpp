/*
 * Settles which account this installation uses, then hands the player on to the next page.
 * viewDidAppear and retry both enter at lookUp, whose answer arrives in findUsersSucceeded or
 * findUsersFailed. With no account or one, the flow goes through bootstrap to bootstrapSucceeded,
 * which pushes a page; with several, a chooser page takes over. Every failure ends in
 * showMessageAndHideLoading, from where the player can retry or close. m_completeDelegate travels
 * along to the pushed page, or is invoked by skip when the flow ends here.
 */
#include "online/pages/account/OFDoBootstrapController.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/client/resource/OFUser.h"
#include "online/dashboard/frame/OFDashboardDevice.h"
#include "online/kernel/net/OFReachability.h"
#include "online/pages/OFPages.h"
#include "online/pages/account/OFAccountFlow.h"
#include "online/pages/account/OFExistingAccountController.h"
#include "online/pages/account/OFNewAccountController.h"
#include "online/services/users/OFServiceDeviceUsers.h"
#include "online/services/users/OFUserService.h"

void OFDoBootstrapController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFDoBootstrapController, ui::ViewController>(
         "OFDoBootstrapController",
         [] { return core::Ref<OFDoBootstrapController>(new OFDoBootstrapController); })
        .action("retry", &OFDoBootstrapController::retry)
        .action("skip", &OFDoBootstrapController::skip);
}

std::string OFDoBootstrapController::failedMessage() {
    return std::string(
               "ZaruZudiv failed to initialize. Restarting this application while connected to the "
               "internet, or reinstalling it, may fix this error. E-mail ") +
           kSupportAddress + " if you're having trouble.";
}

void OFDoBootstrapController::loadView() {
    using namespace OFAccountFlow;
    core::Ref<ui::View> root = screenView();
    m_title.setLabel(addLabel(root.get(), gfx::makeRect(20, 60, 280, 34), 22, true).get());
    m_title.setText("Connecting");
    core::Ref<ui::Label> message = addLabel(root.get(), gfx::makeRect(20, 110, 280, 150), 15, false);
    // The message and both buttons start hidden, so the page opens with just its title and the
    // spinner; showMessageAndHideLoading reveals them.
    message->setHidden(true);
    m_message.setLabel(message.get());
    m_activity = ui::ActivityIndicator::indicatorWithStyle(ui::ActivityIndicatorStyle::Gray);
    m_activity->setCenter(gfx::Point{160, 180});
    // With this set, stopAnimating alone takes the spinner off the page and startAnimating brings
    // it back.
    m_activity->setHidesWhenStopped(true);
    m_activity->startAnimating();
    root->addSubview(m_activity.get());
    m_retryButton =
        addButton(root.get(), gfx::makeRect(40, 280, 240, 44), "Retry", OFAccountFlow::kMainButtonFace);
    m_closeButton =
        addButton(root.get(), gfx::makeRect(40, 336, 240, 40), "Close", OFAccountFlow::kOtherButtonFace);
    m_retryButton->addTarget(this, core::CallSelector(CORE_SELECTOR(OFDoBootstrapController, retry)),
                             ui::ControlEvent::TouchUpInside);
    m_closeButton->addTarget(this, core::CallSelector(CORE_SELECTOR(OFDoBootstrapController, skip)),
                             ui::ControlEvent::TouchUpInside);
    m_retryButton->setHidden(true);
    m_closeButton->setHidden(true);
    setView(root.get());
}

void OFDoBootstrapController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    // This page shows failures itself, so the dashboard's own error screens are held back; dismiss
    // allows them again.
    OFDashboard::allowErrorScreens(false);
    navigationItem()->setHidesBackButton(true);
}

void OFDoBootstrapController::viewDidAppear(bool animated) {
    OFViewController::viewDidAppear(animated);
    if (navigationController()) navigationController()->setNavigationBarHidden(true, true);
    // Runs on each appearance, so coming back from a page pushed on top starts a fresh lookup.
    lookUp();
    OFAccountFlow::setIntroFrameFullscreen(false);
}

void OFDoBootstrapController::lookUp() {
    OFReachability* reach = OFReachability::Instance();
    // Without a reachability object the server counts as reachable, and the lookup itself has to
    // find out.
    if (reach && !reach->isGameServerReachable()) {
        showMessageAndHideLoading(kOfflineMessage);
        return;
    }
    // The lookup object is made on first need and kept for later retries; one given through
    // setDeviceUsers is used as it is.
    if (!m_users) {
        OFUserService* service = OFClientServices::get<OFUserService>();
        if (!service) {
            core::log("DoBootstrap: the user service is not running");
            // A missing service ends like a failed lookup. m_users is still null then, so Retry
            // looks for the service again.
            findUsersFailed(nullptr, nullptr);
            return;
        }
        m_users = OFServiceDeviceUsers::forThisInstallation(core::keepAlive(service));
    }
    m_users->findUsersForLocalDevice(
        OFDelegate(this, CORE_SELECTOR(OFDoBootstrapController, findUsersSucceeded)),
        OFDelegate(this, CORE_SELECTOR(OFDoBootstrapController, findUsersFailed)));
}

void OFDoBootstrapController::retry() {
    // The page goes back to its connecting look before lookUp runs, because lookUp can fail at
    // once when offline, and resetting afterwards would wipe out the error it had just shown.
    m_title.setText("Connecting");
    if (m_message.label()) m_message.label()->setHidden(true);
    m_retryButton->setHidden(true);
    m_closeButton->setHidden(true);
    m_activity->startAnimating();
    lookUp();
}

void OFDoBootstrapController::findUsersSucceeded(core::Object* result, core::Object*) {
    auto* users = dynamic_cast<OFPaginatedSeries*>(result);
    // A null result, or one that is not a series, counts as zero accounts and so takes the path
    // that creates one.
    const size_t count = users ? users->count() : 0;
    if (count == 0) {
        bootstrap(true, std::nullopt);
    } else if (count == 1) {
        auto* user = dynamic_cast<OFUser*>(users->objectAtIndex(0));
        // The single account is logged in by its id; if the entry is not an OFUser, the id is left
        // empty while createAccount stays false.
        bootstrap(false, user ? std::optional(user->userId()) : std::nullopt);
    } else {
        core::Ref<OFExistingAccountController> chooser =
            OFPages::load<OFExistingAccountController>(OFExistingAccountController::kMultipleName);
        if (!chooser) {
            findUsersFailed(nullptr, nullptr);
            return;
        }
        // The chooser gets the lookup object, the list and the complete delegate before it is
        // pushed, so it has them all by the time it appears.
        chooser->setDeviceUsers(m_users);
        chooser->setUsers(users);
        chooser->setCompleteDelegate(m_completeDelegate);
        if (navigationController()) navigationController()->pushViewController(chooser.get(), true);
    }
}

void OFDoBootstrapController::findUsersFailed(core::Object*, core::Object*) {
    // Passing this on gives a failed lookup the same message and buttons as a failed bootstrap.
    bootstrapFailed(nullptr, nullptr);
}

void OFDoBootstrapController::bootstrap(bool createAccount, const std::optional<std::string>& userId) {
    ZaruZudiv::doBootstrap(createAccount, userId,
                           OFDelegate(this, CORE_SELECTOR(OFDoBootstrapController, bootstrapSucceeded)),
                           OFDelegate(this, CORE_SELECTOR(OFDoBootstrapController, bootstrapFailed)));
}

void OFDoBootstrapController::bootstrapSucceeded(core::Object*, core::Object*) {
    core::Ref<ui::ViewController> next;
    // The page is chosen by the stored flag and not by how many accounts the lookup found.
    if (ZaruZudiv::userFlag(ZaruZudivKeys::kLastLoggedInUserIsNewUser)) {
        core::Ref<OFNewAccountController> account = OFPages::load<OFNewAccountController>();
        if (account) {
            account->setHideNavigationBar(true);
            account->setCloseDashboardOnCompletion(true);
            account->setCompleteDelegate(m_completeDelegate);
            if (OFDashboardDevice::isLargeScreen()) account->hideContentFrame();
        }
        next = account;
    } else {
        core::Ref<OFExistingAccountController> account = OFPages::load<OFExistingAccountController>();
        if (account) account->setCompleteDelegate(m_completeDelegate);
        next = account;
    }
    // When the page cannot be loaded, the flow ends through skip, so the complete delegate is
    // still invoked and the player is not left with a running spinner.
    if (!next) {
        skip();
        return;
    }
    if (navigationController()) navigationController()->pushViewController(next.get(), false);
}

void OFDoBootstrapController::bootstrapFailed(core::Object*, core::Object*) {
    showMessageAndHideLoading(failedMessage());
}

void OFDoBootstrapController::showMessageAndHideLoading(const std::string& message) {
    // Before loadView has run, the spinner and buttons are null, so there is nothing to update.
    if (!isViewLoaded()) return;
    m_activity->stopAnimating();
    m_title.setText("Error");
    if (m_message.label()) m_message.label()->setHidden(false);
    m_message.setText(message);
    m_retryButton->setHidden(false);
    m_closeButton->setHidden(false);
}

void OFDoBootstrapController::dismiss() {
    // Undoes the hold set in viewWillAppear; it must come before the page goes, so the rest of the
    // dashboard can report errors again.
    OFDashboard::allowErrorScreens(true);
    OFDashboard::dismissRootControllerOrItsModal();
}

void OFDoBootstrapController::skip() {
    // Dismissing may release the last outside reference to this page, and m_completeDelegate is
    // still read after that.
    const core::Ref<OFDoBootstrapController> keep = core::keepAlive(this);
    dismiss();
    // The delegate is moved out before it is invoked, so a second skip, even one made from inside
    // the callback, finds the member already empty.
    const OFDelegate complete = std::exchange(m_completeDelegate, OFDelegate{});
    complete.invoke();
}
