/*
 * Runs two confirm-then-submit forms, one that unlinks a network from the account and one that
 * takes the account off this device. Both follow the same path: a button leads to onSubmitForm,
 * the form helper collects addHiddenParameters, and onFormSubmitted changes local state once the
 * server has accepted. A player without an e-mail sign-in also meets an action sheet, whose answer
 * comes back through the delegate method and is matched against m_sheet. The unlinking form must
 * be set up for a network before it appears, since its texts, its request and its clean-up are
 * taken from that set-up.
 */
#include "online/pages/account/OFAccountRemovalControllers.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/pages/account/OFAccountFlow.h"
#include "online/pages/account/OFFanbaseAccountController.h"
#include "online/services/community/OFUserSettingService.h"
#include "platform/core/Format.h"
#include "platform/ui/navigation/NavigationController.h"

namespace {

// These strings do double duty: they are sent as credential_type and are compared with the user's
// profile_picture_source. A changed spelling would break the request and also leave the old
// picture in place.
constexpr const char* kFanbaseCredential = "FbauthCredential";
constexpr const char* kTwitterCredential = "TwitterCredential";

// Does nothing when the page is on no stack, which can happen because these pages still take the
// server's answer after they have left.
void popPage(ui::ViewController& page) {
    if (ui::NavigationController* nav = page.navigationController()) nav->popViewControllerAnimated(true);
}

// The warning label of a removal page.
core::Ref<ui::Label> addWarning(ui::View* root, float y) {
    // The 20-point margins fill the 320-point width (20 + 280 + 20). With a height of 64, the
    // label at y 64 ends at 128, which leaves 6 points before the second one at 134.
    core::Ref<ui::Label> label = OFAccountFlow::addLabel(root, gfx::makeRect(20, y, 280, 64), 15, false);
    return label;
}

}  // namespace

// --- removing a network -------------------------------------------------------------------------

void OFRemoveCredentialController::registerClasses(ui::ClassRegistry& r) {
    // The two set-up methods are registered as named actions beside the button's own, so they can
    // be invoked by name on a page that was itself created by name.
    r.add<OFRemoveCredentialController, ui::ViewController>(
         "OFRemoveCredentialController",
         [] { return core::Ref<OFRemoveCredentialController>(new OFRemoveCredentialController); })
        .action("onSubmitPressed", &OFRemoveCredentialController::onSubmitPressed)
        .action("setupForFanbase", &OFRemoveCredentialController::setupForFanbase)
        .action("setupForTwitter", &OFRemoveCredentialController::setupForTwitter);
}

// Ties the action names a settings row may carry to the set-up methods, under this page's kName.
void OFRemoveCredentialController::registerSettingActions() {
    // Wraps a set-up method in a callable that accepts a plain core::Object. The method pointer is
    // captured by value, so the callable outlives this function, and the cast makes it do nothing
    // for a page of another class.
    const auto action = [](void (OFRemoveCredentialController::*setUp)()) {
        return [setUp](core::Object& page) {
            if (auto* removal = dynamic_cast<OFRemoveCredentialController*>(&page)) (removal->*setUp)();
        };
    };
    OFUserSettingPushController::registerSettingAction(
        kName, "setupForFanbase", action(&OFRemoveCredentialController::setupForFanbase));
    OFUserSettingPushController::registerSettingAction(
        kName, "setupForTwitter", action(&OFRemoveCredentialController::setupForTwitter));
}

// Fixes everything that differs between the networks. It touches no label or button, so it can run
// before the view is loaded; viewWillAppear copies the texts into the views.
void OFRemoveCredentialController::setUp(const char* type, const char* spokenName, const char* title,
                                         bool fanbase) {
    m_credentialType = type;
    m_credentialSpokenName = spokenName;
    m_title = title;
    m_logsOutOfFanbase = fanbase;
    setTitle(title);
}

void OFRemoveCredentialController::setupForFanbase() {
    setUp(kFanbaseCredential, "fanbase", "Remove Fanbase", true);
}

void OFRemoveCredentialController::setupForTwitter() {
    setUp(kTwitterCredential, "twitter", "Remove Twitter", false);
}

// The texts stay blank here because they depend on the chosen network, and viewWillAppear writes
// them on each appearance.
void OFRemoveCredentialController::loadView() {
    core::Ref<ui::View> root = OFAccountFlow::screenView();
    m_headerTitle = OFAccountFlow::addLabel(root.get(), gfx::makeRect(20, 20, 280, 30), 20, true);
    m_warningText = addWarning(root.get(), 64);
    m_warningTextTwo = addWarning(root.get(), 134);
    m_submitButton =
        OFAccountFlow::addButton(root.get(), gfx::makeRect(30, 220, 260, 44), "", {0.72f, 0.16f, 0.14f, 1});
    m_submitButton->addTarget(
        this, core::CallSelector(CORE_SELECTOR(OFRemoveCredentialController, onSubmitPressed)),
        ui::ControlEvent::TouchUpInside);
    setView(root.get());
}

// After setupForTwitter, for example, the first warning reads "You are about to disconnect twitter
// from your account.", and both the header and the button read "Remove Twitter".
void OFRemoveCredentialController::viewWillAppear(bool animated) {
    const char* name = m_credentialSpokenName.c_str();
    m_warningText->setText(core::format("You are about to disconnect %s from your account.", name));
    m_warningTextTwo->setText(core::format("You will no longer be able use your %s profile picture.", name));
    m_headerTitle->setText(m_title);
    m_submitButton->setTitle(m_title, ui::ControlStateBit::Normal);
    OFFormControllerHelper::viewWillAppear(animated);
}

void OFRemoveCredentialController::onSubmitPressed() {
    if (m_credentialType.empty()) return;  // never set up: nothing to remove
    // With an e-mail and password the player can still get back into the account, so the request
    // goes out without a question.
    if (OFAccountFlow::playerHasEmailSignIn()) {
        onSubmitForm(view());
        return;
    }
    // The sheet is kept in m_sheet because the delegate method recognises its answer by comparing
    // pointers.
    m_sheet = ui::ActionSheet::sheetWithTitle(
        core::format(
            "By disconnecting %s you will have no way of recovering your account if you lose your "
            "device. You may secure your account by tapping 'Go Back' and choosing 'Secure Account'.",
            m_credentialSpokenName.c_str()),
        this, std::string("Go Back"), std::string("Continue"), {});
    OFAccountFlow::showInTopLevelView(*m_sheet, view());
}

void OFRemoveCredentialController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet* sheet,
                                                                        int32_t index) {
    // An answer from a sheet this page is not currently holding is ignored, so one sheet cannot
    // trigger two submissions.
    if (!sheet || sheet != m_sheet.get()) return;
    // Popping the page may drop the stack's reference to it, so this one keeps the object alive
    // until the method returns.
    const core::Ref<OFRemoveCredentialController> keep = core::keepAlive(this);
    sheet->setDelegate<OFRemoveCredentialController>(nullptr);
    m_sheet = nullptr;
    // Sending needs the destructive button, "Continue". Any other index counts as going back,
    // including one that matches no button.
    if (index == sheet->destructiveButtonIndex())
        onSubmitForm(view());
    else
        popPage(*this);
}

// The type is not empty when the request comes from onSubmitPressed, which returns early on a page
// that was never set up.
void OFRemoveCredentialController::addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) {
    parameters->addAsciiParameter("credential_type", m_credentialType);
}

// Runs after the server has accepted the removal, so the local records change here and not when
// the button is tapped.
void OFRemoveCredentialController::onFormSubmitted() {
    const core::Ref<OFRemoveCredentialController> keep = core::keepAlive(this);
    if (m_logsOutOfFanbase) OFFanbaseAccountController::logoutSavedSession(m_fanbaseSession.get());
    OFClientContext& session = OFAccountFlow::clientContext();
    // The picture is cleared only if it came from the network being removed. With
    // "TwitterCredential" removed and a source of "FbauthCredential", the user is left untouched.
    // No local user means there is nothing to clear.
    if (core::Ref<OFUser> user = session.localUser();
        user && user->textOr("profile_picture_source") == m_credentialType) {
        user->setText("profile_picture_url", "");
        user->setText("profile_picture_source", "");
        user->setText("uses_fanbase_profile_picture", "false");
        // Hands the edited user back to the session as its local user, after the three fields have
        // been changed together.
        session.setLocalUser(user.get());
    }
    // Any type other than Twitter's selects the Fbauth flag, so a third network would need its own
    // case here.
    ZaruZudiv::setUserFlag(m_credentialType == kTwitterCredential
                               ? ZaruZudivKeys::kLastLoggedInUserTwitterCredential
                               : ZaruZudivKeys::kLastLoggedInUserFbauthCredential,
                           false);
    popPage(*this);
}

// --- removing the device ------------------------------------------------------------------------

void OFRemoveDeviceFromAccountController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFRemoveDeviceFromAccountController, ui::ViewController>("OFRemoveDeviceFromAccountController", [] {
         return core::Ref<OFRemoveDeviceFromAccountController>(new OFRemoveDeviceFromAccountController);
     }).action("submit", &OFRemoveDeviceFromAccountController::submit);
}

// The title label gets no text here; viewWillAppear fills it only when the dashboard is not in
// landscape.
void OFRemoveDeviceFromAccountController::loadView() {
    core::Ref<ui::View> root = OFAccountFlow::screenView();
    m_titleLabel = OFAccountFlow::addLabel(root.get(), gfx::makeRect(20, 20, 280, 30), 20, true);
    m_warningText = OFAccountFlow::addLabel(root.get(), gfx::makeRect(20, 60, 280, 120), 15, false);
    m_submitButton = OFAccountFlow::addButton(root.get(), gfx::makeRect(30, 200, 260, 44),
                                              "Remove and Log Out", {0.72f, 0.16f, 0.14f, 1});
    m_submitButton->addTarget(this,
                              core::CallSelector(CORE_SELECTOR(OFRemoveDeviceFromAccountController, submit)),
                              ui::ControlEvent::TouchUpInside);
    setView(root.get());
}

void OFRemoveDeviceFromAccountController::viewWillAppear(bool animated) {
    OFFormControllerHelper::viewWillAppear(animated);
    navigationItem()->setHidesBackButton(false);
    // The choice is made on each appearance, so a player who secures the account and returns sees
    // the milder text and no sheet.
    if (OFAccountFlow::playerHasEmailSignIn()) {
        m_warningText->setText(
            "You are about to remove your account from this device and log out. You will be able to log in "
            "to "
            "this account at any time with the email address and password you used to secure this account.");
    } else {
        m_warningText->setText(
            "You are about to remove your account from this device and log out. You will not be able to "
            "recover "
            "your account unless you first secure it in the Settings tab!");
        // The sheet comes up on arrival, before the button is tapped, and submit itself asks
        // nothing further.
        m_sheet = ui::ActionSheet::sheetWithTitle(
            "Warning! Your account will be lost and you will not be able to recover it. Tap 'Go Back' to "
            "return "
            "to the Settings tab and choose 'Secure Account'.",
            this, std::string("Go Back"), std::string("Continue"), {});
        OFAccountFlow::showInTopLevelView(*m_sheet, view());
    }
    if (!OFAccountFlow::isDashboardInLandscape()) m_titleLabel->setText("Remove Account");
}

void OFRemoveDeviceFromAccountController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet* sheet,
                                                                               int32_t index) {
    if (!sheet || sheet != m_sheet.get()) return;
    const core::Ref<OFRemoveDeviceFromAccountController> keep = core::keepAlive(this);
    sheet->setDelegate<OFRemoveDeviceFromAccountController>(nullptr);
    m_sheet = nullptr;
    // "Continue" just closes the warning. The player stays on the page and must still tap the
    // button to send the removal.
    if (index == sheet->cancelButtonIndex()) popPage(*this);
}

// The account is named by the last logged-in user's id and the installation by its device
// identifier, so the request identifies both sides of the link to be removed.
void OFRemoveDeviceFromAccountController::addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) {
    parameters->addAsciiParameter("user_id", OFAccountFlow::clientContext().lastLoggedInUserId());
    parameters->addAsciiParameter("udid", ZaruZudiv::deviceIdentifier());
}

// Logging out waits for the server's acceptance, so a refused request leaves the player signed in.
// The whole dashboard is then closed, not just this page.
void OFRemoveDeviceFromAccountController::onFormSubmitted() {
    ZaruZudiv::logoutUser();
    OFDashboard::dismissDashboard();
}
