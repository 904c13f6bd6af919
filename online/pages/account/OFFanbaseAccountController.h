#pragma once
// The common part of the Fanbase forms (not loaded by name): no fields; the
// social network's login dialog opens when the form comes on screen (unless
// skipLoginOnAppear), and once the player has logged in there the form
// submits by itself (the hook sessionLoggedIn). With getPostingPermission it
// then asks for the permission "publish_stream" and, once granted, submits
// again to extended_credentials.xml with
// credential[has_extended_credentials] = "true".
//
// Hidden parameters: "udid", credential_type "fbauth", credential[fbuid]
// (the network's user id in decimal) and credential[session_key] (the
// session's key, empty without one); signed only when linking. The session
// key is a secret: it goes only to an https server (loopback in tests) and
// is never logged.
//
// A refused submission opens a new login prompt; a dialog or request
// error shows "Fanbase Connect Error" with its text (a cancelled request:
// "Unable to get your name from Fanbase. …" and the network's home page)
// and pops the form; a cancelled login pops the form. A web link tapped
// inside a dialog never opens there: the player is asked ("Open Link In
// Your Web Browser") and "Open Link" opens it in the desktop's browser;
// other links are ignored.
//
// Ownership: owns the open login dialog and the network session; the dialog
// and session know the form only as a delegate, removed before the form or
// the dialog goes. Main thread only.
#include <cstdint>

#include "online/fanbase/FBDialog.h"
#include "online/fanbase/FBRequest.h"
#include "online/fanbase/FBSession.h"
#include "online/kernel/settings/OFSettings.h"
#include "online/pages/account/OFAccountFlow.h"
#include "online/pages/account/OFAccountSetupBaseController.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/images/ImageView.h"

class OFFanbaseAccountController : public OFAccountSetupBaseController,
                                   public FBSessionDelegate,
                                   public FBDialogDelegate,
                                   public FBRequestDelegate,
                                   public ui::AlertViewDelegate {
public:
    static constexpr const char* kConnectErrorTitle = "Fanbase Connect Error";
    static constexpr const char* kPostingPermission = "publish_stream";
    static constexpr const char* kNameUnavailable =
        "Unable to get your name from Fanbase. Please make sure the proper permissions are set on your "
        "profile at ";
    static constexpr const char* kOpenLinkTitle = "Open Link In Your Web Browser";
    static constexpr const char* kOpenLinkButton = "Open Link";

    // The network session the settings describe (application key, session
    // proxy, hosts), saved in the client's secret store; null when the
    // settings name no usable hosts.
    static core::Ref<FBSession> sessionFromSettings(const OFSettings& settings, FBSessionDelegate* delegate);
    // Ends the player's saved network session: `session` (null: the one the
    // settings describe) is resumed and logged out, so its user id, expiry,
    // key and secret and the network's login cookies are gone. Nothing
    // without settings.
    static void logoutSavedSession(FBSession* session = nullptr);

    uint64_t fbuid() const { return m_fbuid; }
    void setFbuid(uint64_t uid) { m_fbuid = uid; }
    FBSession* fbSession() const { return m_fbSession.get(); }
    bool getPostingPermission() const { return m_getPostingPermission; }
    void setGetPostingPermission(bool ask) { m_getPostingPermission = ask; }
    bool skipLoginOnAppear() const { return m_skipLoginOnAppear; }
    void setSkipLoginOnAppear(bool skip) { m_skipLoginOnAppear = skip; }
    FBDialog* loginDialog() const { return m_loginDialog.get(); }
    FBDialog* permissionDialog() const { return m_permissionDialog.get(); }
    // The link the player was last asked to open outside.
    const std::string& urlToLaunch() const { return m_urlToLaunch; }
    void setUrlToLaunch(std::string url) { m_urlToLaunch = std::move(url); }
    ui::ImageView* loggedInStatusImageView() const { return m_fbLoggedInStatusImageView.get(); }

    // Opens the login dialog (nothing while one is open), after logging out
    // of any earlier session.
    void promptToLogin();
    void closeLoginDialog();
    void logoutFromFanbase();
    // The alert, then the form pops itself.
    virtual void displayError(const std::string& message);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // FBSessionDelegate
    void sessionDidLogin(FBSession* session, uint64_t uid) override;
    // FBDialogDelegate
    void dialogDidSucceed(FBDialog* dialog) override;
    void dialogDidCancel(FBDialog* dialog) override;
    void dialogDidFailWithError(FBDialog* dialog, const core::Error& error) override;
    // Asks the player about an http or https link; always answers false
    // (the dialog never follows it).
    bool dialogShouldOpenURLInExternalBrowser(FBDialog* dialog, const std::string& url) override;
    // FBRequestDelegate: a network call made for the form.
    void requestDidFailWithError(FBRequest* request, const core::Error& error) override;
    void requestWasCancelled(FBRequest* request) override;
    // ui::AlertViewDelegate: "Open Link" of the link question.
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, int32_t index) override;

protected:
    OFFanbaseAccountController() = default;
    ~OFFanbaseAccountController() override;

    // The login took (session and user id stored): nothing here.
    virtual void sessionLoggedIn(FBSession*, uint64_t) {}
    // The URL of a submission that is not the posting permission's.
    virtual std::string fanbaseSubmissionUrl() { return {}; }
    bool isUpdatingPostingPermission() const { return m_updateServerPostingPermissions; }

    std::string getFormSubmissionUrl() override;
    void addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) override;
    bool shouldUseOAuth() override { return addingAdditionalCredential(); }
    std::string refusalBeforeSending() override { return passwordTransportRefusal(); }
    void onAfterFormSubmitted() override;
    void onPresentingErrorDialog() override;
    void registerActionsNow() override {}
    // The status image view, for a form built in code.
    void setLoggedInStatusImageView(ui::ImageView* view) {
        m_fbLoggedInStatusImageView = core::keepAlive(view);
    }

private:
    void showStatusImage(const char* name);
    void closeDialog(core::Ref<FBDialog>& dialog);

    uint64_t m_fbuid = 0;
    core::Ref<FBSession> m_fbSession;
    core::Ref<ui::ImageView> m_fbLoggedInStatusImageView;
    bool m_getPostingPermission = false;
    core::Ref<FBDialog> m_loginDialog;
    core::Ref<FBDialog> m_permissionDialog;
    bool m_skipLoginOnAppear = false;
    bool m_updateServerPostingPermissions = false;
    std::string m_urlToLaunch;
};
