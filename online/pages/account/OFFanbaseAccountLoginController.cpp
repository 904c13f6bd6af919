/*
 * Builds the login screen in code and submits as soon as the network login succeeds, through the
 * sessionLoggedIn hook. The addingAdditionalCredential switch decides between signing in and
 * linking: it selects the URL, parameter scope, loading text, label layout and final screen, so it
 * has to be set before the form appears. onAfterFormSubmitted decides whether a submission
 * finishes the form or whether the one for the posting permission is still to come.
 */
#include "online/pages/account/OFFanbaseAccountLoginController.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/pages/account/OFAccountFlow.h"
#include "platform/ui/navigation/NavigationController.h"

void OFFanbaseAccountLoginController::registerClasses(ui::ClassRegistry& r) {
    // The factory lambda can reach the protected constructor because it is written inside a member
    // function. The cast below turns the inherited setter into a pointer to a member of this class
    // that takes a bool.
    r.add<OFFanbaseAccountLoginController, ui::ViewController>(
         "OFFanbaseAccountLoginController",
         [] { return core::Ref<OFFanbaseAccountLoginController>(new OFFanbaseAccountLoginController); })
        .action("promptToLogin", &OFFanbaseAccountLoginController::promptToLogin)
        .property("addingAdditionalCredential",
                  static_cast<void (OFFanbaseAccountLoginController::*)(bool)>(
                      &OFFanbaseAccountLoginController::setAddingAdditionalCredential));
}

void OFFanbaseAccountLoginController::loadView() {
    using namespace OFAccountFlow;
    core::Ref<ui::View> root = screenView();
    core::Ref<ui::Label> title = addLabel(root.get(), gfx::makeRect(60, 24, 240, 30), 20, true);
    title->setText("Fanbase");
    core::Ref<ui::ImageView> status = ui::ImageView::imageViewWithImage(nullptr);
    status->setFrame(gfx::makeRect(24, 24, 30, 30));
    root->addSubview(status.get());
    // Hands the still empty image view to the base class, whose showStatusImage fills it on each
    // appearance and does nothing without a view.
    setLoggedInStatusImageView(status.get());
    m_findFriendsLabel = addLabel(root.get(), gfx::makeRect(20, 64, 280, 44), 14, false);
    m_findFriendsLabel->setText("Connect Fanbase to find your friends who play.");
    m_privacyLabel = addLabel(root.get(), gfx::makeRect(20, 116, 280, 44), 12, false);
    m_privacyLabel->setText("ZaruZudiv never posts to your stream without asking you first.");
    core::Ref<ui::Button> login = addButton(root.get(), gfx::makeRect(30, 180, 260, 44),
                                            "Log in with Fanbase", OFAccountFlow::kFanbaseButtonFace);
    // Lets the player reopen the login by hand, for instance when skipLoginOnAppear suppressed it;
    // a tap while the dialog is open has no effect.
    login->addTarget(this, core::CallSelector(CORE_SELECTOR(OFFanbaseAccountLoginController, promptToLogin)),
                     ui::ControlEvent::TouchUpInside);
    setView(root.get());
}

void OFFanbaseAccountLoginController::viewWillAppear(bool animated) {
    OFFanbaseAccountController::viewWillAppear(animated);
    setTitle(kTitle);
    if (addingAdditionalCredential()) return;
    // When signing in, the friends label is hidden and the privacy label takes its place, moving
    // from y = 116 to y = 64. Repeating this on later appearances gives the same result. Both
    // labels come from loadView, so the view must be loaded by now.
    gfx::Rect privacy = m_privacyLabel->frame();
    privacy.origin.y = m_findFriendsLabel->frame().origin.y;
    m_privacyLabel->setFrame(privacy);
    m_findFriendsLabel->setHidden(true);
}

std::string OFFanbaseAccountLoginController::getLoadingScreenText() const {
    return addingAdditionalCredential() ? "Connecting To Fanbase" : "Logging In To ZaruZudiv";
}

// This scope and fanbaseSubmissionUrl follow the same switch and must change together:
// "users_credential" goes with users_credentials.xml, "credential" with session.xml.
std::string OFFanbaseAccountLoginController::singularResourceName() {
    return addingAdditionalCredential() ? "users_credential" : "credential";
}

std::string OFFanbaseAccountLoginController::fanbaseSubmissionUrl() {
    return addingAdditionalCredential() ? "users_credentials.xml" : "session.xml";
}

void OFFanbaseAccountLoginController::onAfterFormSubmitted() {
    // Read before the base call, which clears the flag. With posting permission wanted, the first
    // submission gives false and the one after the grant gives true; without it, the first
    // submission already gives true.
    m_isComplete = getPostingPermission() ? isUpdatingPostingPermission() : true;
    OFFanbaseAccountController::onAfterFormSubmitted();
}

void OFFanbaseAccountLoginController::dialogDidCancel(FBDialog* dialog) {
    // The pop below may drop the last outside reference, so the form keeps itself alive.
    // Cancelling either dialog, login or permission, leaves the form this way.
    const core::Ref<OFFanbaseAccountLoginController> keep = core::keepAlive(this);
    OFFanbaseAccountController::dialogDidCancel(dialog);
    if (navigationController() && navigationController()->topViewController() == this)
        navigationController()->popViewControllerAnimated(true);
}

core::Ref<ui::ViewController> OFFanbaseAccountLoginController::controllerToPushOnCompletion() {
    // Recorded for signing in and linking alike, before the paths part.
    ZaruZudiv::setUserFlag(ZaruZudivKeys::kLastLoggedInUserFbauthCredential, true);
    if (!addingAdditionalCredential()) return getStandardLoggedInController();
    return connectedController("Connected to Fanbase",
                               "Your ZaruZudiv account is now connected to Fanbase. Any of your Fanbase "
                               "friends with ZaruZudiv will be added to your My Friends list.");
}
