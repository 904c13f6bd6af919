/*
 * Runs the social network's login in a dialog and turns its result into form submissions.
 * promptToLogin builds a session with this form as delegate and shows the dialog. sessionDidLogin
 * then stores the user id and session, which addHiddenParameters later reads, and calls the
 * subclass hook. If posting permission is wanted, a second dialog follows, and its success raises
 * m_updateServerPostingPermissions, which switches the URL and parameters for one further
 * submission. Failures end in displayError, which closes both dialogs and leaves the form. Dialogs
 * and sessions call back through delegate pointers, so these are detached before anything is
 * dropped.
 */
#include "online/pages/account/OFFanbaseAccountController.h"

#include <string>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/net/OFErrorText.h"
#include "online/fanbase/FBLoginDialog.h"
#include "online/fanbase/FBUrls.h"
#include "online/fanbase/OFFBDialog.h"
#include "online/kernel/settings/OFSettings.h"
#include "online/pages/web/OFWebLinks.h"
#include "platform/core/Format.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/views/Device.h"
#include "platform/web/WebUrl.h"

// closeDialog detaches this form from a dialog and from that dialog's session. m_fbSession is
// detached separately because it is kept after the login dialog has gone, and a session held
// elsewhere would otherwise call a destroyed form.
OFFanbaseAccountController::~OFFanbaseAccountController() {
    closeDialog(m_loginDialog);
    closeDialog(m_permissionDialog);
    if (m_fbSession) m_fbSession->removeDelegate(this);
}

// The callback setting must end in a slash, because "fbauth/get_session" is appended to it as it
// stands.
core::Ref<FBSession> OFFanbaseAccountController::sessionFromSettings(const OFSettings& settings,
                                                                     FBSessionDelegate* delegate) {
    return FBSession::sessionForApplicationWithProxy(
        settings.getSettingOr("fanbase-application-key"),
        settings.getSettingOr("fanbase-callback-url") + "fbauth/get_session", FBHosts::fromSettings(settings),
        FBSessionStores{ZaruZudiv::secretStore(), nullptr}, delegate);
}

void OFFanbaseAccountController::logoutSavedSession(FBSession* session) {
    core::Ref<FBSession> saved = core::keepAlive(session);
    // Without a live session, one is rebuilt from the settings with a null delegate, so no form
    // hears about this logout.
    if (!saved)
        if (const OFSettings* settings = OFSettings::Instance())
            saved = sessionFromSettings(*settings, nullptr);
    if (!saved) return;
    // Resuming comes first because a session just built from the settings has not yet taken up the
    // saved login that logout is meant to end.
    saved->resume();
    saved->logout();
}

void OFFanbaseAccountController::viewDidLoad() {
    OFAccountSetupBaseController::viewDidLoad();
    navigationItem()->setHidesBackButton(true);
}

void OFFanbaseAccountController::viewWillAppear(bool animated) {
    OFAccountSetupBaseController::viewWillAppear(animated);
    // Each appearance starts from the failure icon; only sessionDidLogin replaces it with the
    // success icon.
    showStatusImage("ZaruZudivStatusIconNotificationFailure.png");
    OFAccountFlow::setIntroFrameFullscreen(true);
}

void OFFanbaseAccountController::viewDidAppear(bool animated) {
    OFAccountSetupBaseController::viewDidAppear(animated);
    if (!m_skipLoginOnAppear) promptToLogin();
}

void OFFanbaseAccountController::viewWillDisappear(bool animated) {
    OFAccountSetupBaseController::viewWillDisappear(animated);
    closeLoginDialog();
    OFAccountFlow::setIntroFrameFullscreen(false);
}

void OFFanbaseAccountController::showStatusImage(const char* name) {
    if (m_fbLoggedInStatusImageView) m_fbLoggedInStatusImageView->setImage(ui::Image::named(name).get());
}

void OFFanbaseAccountController::promptToLogin() {
    // A non-null m_loginDialog marks a login in progress, so a repeated tap or appearance can't
    // stack a second dialog or log out the session in use.
    if (m_loginDialog) return;
    logoutFromFanbase();
    const OFSettings* settings = OFSettings::Instance();
    if (!settings) {
        displayError("The social network is not configured.");
        return;
    }
    core::Ref<FBSession> session = sessionFromSettings(*settings, this);
    if (!session) {
        displayError("The social network could not be reached.");
        return;
    }
    // The session is stored before any login has succeeded, so holding m_fbSession does not mean
    // the player is logged in. It lets logoutFromFanbase detach and end an attempt that was
    // abandoned.
    m_fbSession = session;
    core::Ref<OFFBDialog> dialog = OFFBDialog::dialogWithSession(session.get());
    dialog->setDelegate(this);
    // Stored before the dialog is shown, so a callback arriving during show already finds it in
    // m_loginDialog.
    m_loginDialog = dialog;
    if (ui::Screen::mainScreen().isLargeScreen())
        dialog->showInView(view());
    else
        dialog->show();
}

void OFFanbaseAccountController::closeDialog(core::Ref<FBDialog>& dialog) {
    // Moving the reference out empties the member first, so a nested call for the same dialog
    // finds null and returns, while the local reference keeps the dialog alive to the end of this
    // method.
    core::Ref<FBDialog> closing = std::move(dialog);
    if (!closing) return;
    // Both delegates go before the dismissal, so closing from here does not come back as a cancel.
    // After a successful login this also means that m_fbSession stays set but no longer reports to
    // this form.
    if (FBSession* session = closing->session()) session->removeDelegate(this);
    closing->setDelegate(nullptr);
    closing->dismissWithSuccess(false, true);
}

void OFFanbaseAccountController::closeLoginDialog() {
    closeDialog(m_loginDialog);
}

void OFFanbaseAccountController::logoutFromFanbase() {
    if (m_fbSession) {
        // Detached before logout so that ending the old session can't call back into the form.
        // Until the next login, the hidden parameters would carry user id 0 and an empty session
        // key.
        m_fbSession->removeDelegate(this);
        m_fbSession->logout();
    }
    m_fbuid = 0;
    m_fbSession = nullptr;
}

void OFFanbaseAccountController::sessionDidLogin(FBSession* session, uint64_t uid) {
    // The hook may submit the form and so lead to its removal; this reference keeps the object
    // valid for the lines after it.
    const core::Ref<OFFanbaseAccountController> keep = core::keepAlive(this);
    m_fbuid = uid;
    // The session is retained before the login dialog is released, and both values are set before
    // sessionLoggedIn, since a submission started there reads them in addHiddenParameters.
    m_fbSession = core::keepAlive(session);
    showStatusImage("ZaruZudivStatusIconNotificationSuccess.png");
    closeLoginDialog();
    sessionLoggedIn(session, uid);
    // The permission is asked for after the hook, so a form that submits from the hook starts its
    // ordinary submission first, with the flag still false.
    if (!m_getPostingPermission) return;
    core::Ref<FBPermissionDialog> permission =
        FBPermissionDialog::permissionDialogWithSession(session, kPostingPermission);
    if (!permission) return;
    permission->setDelegate(this);
    m_permissionDialog = permission;
    permission->show();
}

void OFFanbaseAccountController::dialogDidSucceed(FBDialog* dialog) {
    // Success of the login dialog is ignored here because sessionDidLogin handles it. Any other
    // dialog is taken to be the permission dialog.
    if (!dialog || dialog == m_loginDialog.get()) return;
    const core::Ref<OFFanbaseAccountController> keep = core::keepAlive(this);
    m_permissionDialog = nullptr;
    // Must be set before onSubmitForm, because the submission URL and hidden parameters are chosen
    // from it.
    m_updateServerPostingPermissions = true;
    onSubmitForm(nullptr);
}

// Only forgets or closes dialogs; leaving the form is up to the subclass. For a cancelled
// permission dialog, closeLoginDialog normally finds nothing to close.
void OFFanbaseAccountController::dialogDidCancel(FBDialog* dialog) {
    if (dialog == m_permissionDialog.get()) m_permissionDialog = nullptr;
    closeLoginDialog();
}

void OFFanbaseAccountController::dialogDidFailWithError(FBDialog*, const core::Error& error) {
    displayError(OFErrorText::description(error));
}

bool OFFanbaseAccountController::dialogShouldOpenURLInExternalBrowser(FBDialog*, const std::string& url) {
    if (!web::isHttpUrl(url)) return false;
    // Kept for the alert's answer, which comes later through alertViewClickedButtonAtIndex; a
    // newer link replaces an older one.
    m_urlToLaunch = url;
    const std::string message =
        core::format("Exit %s and open %s in your web browser?", ZaruZudiv::applicationDisplayName().c_str(),
                     FBUrlHost(url).c_str());
    if (core::Ref<ui::AlertView> alert = ui::AlertView::alertWithTitle(
            kOpenLinkTitle, message, this, std::string("Cancel"), {kOpenLinkButton}))
        alert->show();
    return false;
}

void OFFanbaseAccountController::alertViewClickedButtonAtIndex(ui::AlertView*, int32_t index) {
    // Index 0 is "Cancel" and index 1 is "Open Link". The alert from displayError has no delegate,
    // so its "Ok" never arrives here.
    if (index == 1 && !m_urlToLaunch.empty()) OFWebLinks::openOutside(m_urlToLaunch);
}

void OFFanbaseAccountController::requestDidFailWithError(FBRequest*, const core::Error& error) {
    displayError(OFErrorText::description(error));
}

void OFFanbaseAccountController::requestWasCancelled(FBRequest*) {
    const OFSettings* settings = OFSettings::Instance();
    // Without settings the message simply ends after "profile at ".
    displayError(kNameUnavailable + (settings ? FBHosts::fromSettings(*settings).webUrl : std::string()));
}

void OFFanbaseAccountController::displayError(const std::string& message) {
    // Popping can release the last outside reference to the form, so it holds itself until the
    // method returns.
    const core::Ref<OFFanbaseAccountController> keep = core::keepAlive(this);
    closeLoginDialog();
    closeDialog(m_permissionDialog);
    core::Ref<ui::AlertView> alert =
        ui::AlertView::alertWithTitle(kConnectErrorTitle, message, nullptr, std::string("Ok"), {});
    if (alert) alert->show();
    // Pops only when this form is on top; otherwise the pop would remove some other screen.
    if (navigationController() && navigationController()->topViewController() == this)
        navigationController()->popViewControllerAnimated(true);
}

std::string OFFanbaseAccountController::getFormSubmissionUrl() {
    return m_updateServerPostingPermissions ? "extended_credentials.xml" : fanbaseSubmissionUrl();
}

void OFFanbaseAccountController::addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) {
    OFAccountSetupBaseController::addHiddenParameters(parameters);
    parameters->addAsciiParameter("credential_type", "fbauth");
    parameters->addAsciiParameter("credential[fbuid]", std::to_string(m_fbuid));
    // A missing session and a session without a key are treated alike: the parameter is still
    // sent, with an empty value.
    const std::optional<std::string> key = m_fbSession ? m_fbSession->sessionKey() : std::nullopt;
    parameters->addAsciiParameter("credential[session_key]", key.value_or(""));
    if (addingAdditionalCredential()) parameters->addAsciiParameter("enable_stream_integration", "true");
    if (m_updateServerPostingPermissions)
        parameters->addAsciiParameter("credential[has_extended_credentials]", "true");
}

void OFFanbaseAccountController::onAfterFormSubmitted() {
    OFAccountSetupBaseController::onAfterFormSubmitted();
    // Cleared once the submission is over, so the next one uses the ordinary URL again. An
    // override that needs to know which submission ended must read the flag before calling this
    // method.
    m_updateServerPostingPermissions = false;
}

void OFFanbaseAccountController::onPresentingErrorDialog() {
    // promptToLogin logs out first, so the refused session is not offered again.
    promptToLogin();
}
