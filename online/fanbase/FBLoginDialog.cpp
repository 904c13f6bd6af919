/*
 * Runs the login, permission and feed post pages inside the dialog. A login page ends in a success
 * URL carrying a token; dialogDidSucceed() passes it to a session exchange, whose result dismisses
 * the dialog with success or an error. The permission dialog closes on its first success, except
 * for "offline_access", where it goes on to the login page in the same web view and then follows
 * the login path. Disappearing stops an exchange that is still running.
 */
#include "online/fanbase/FBLoginDialog.h"

#include "online/fanbase/FBSession.h"
#include "platform/core/Timer.h"

namespace {

// Long enough for webViewShouldStartLoad() to return its refusal before the next page is loaded
// into the same web view.
constexpr double kRedirectDelaySeconds = 0.01;

}  // namespace

// --- login ---------------------------------------------------------------------------

core::Ref<FBLoginDialog> FBLoginDialog::loginDialogWithSession(FBSession* session) {
    return core::makeInitialised(new FBLoginDialog,
                                 [&](FBLoginDialog& d) { return d.initWithSession(session); });
}

FBLoginDialog::~FBLoginDialog() {
    if (m_getSession) m_getSession->cancel();
}

void FBLoginDialog::loadLoginPage() {
    loadURL(session()->hosts().webPage(kLoginPage), std::string("GET"),
            {{"fbauth", "1"},
             {"connect_display", "touch"},
             {"api_key", session()->apiKey()},
             {"next", "fbauth://success"}},
            {});
}

void FBLoginDialog::dialogDidSucceed(const std::string& url) {
    // The token by its name: "xauth_token=" or a value holding the text
    // "auth_token=" is not it. Without one the dialog stays open.
    if (std::optional<std::string> token = FBQueryParameter(url, "auth_token"); token && !token->empty())
        connectToGetSession(*token);
}

void FBLoginDialog::connectToGetSession(const std::string& token) {
    // A second token replaces the first: the older exchange is cancelled and its completion is
    // never called.
    if (m_getSession) m_getSession->cancel();
    // The dialog keeps the exchange and the exchange keeps this callback, so a strong reference
    // here would keep both alive for good.
    core::Weak<FBLoginDialog> weak(this);
    m_getSession = FBGetSession::start(session(), token, [weak](const core::Error* error) {
        core::Ref<FBLoginDialog> self = weak.lock();
        if (!self) return;
        // Cleared before dismissing, so dialogWillDisappear() finds no exchange to cancel. The
        // local reference keeps the dialog alive while dismissal takes it off its host.
        self->m_getSession = nullptr;
        if (error)
            self->dismissWithError(*error, true);
        else
            self->dismissWithSuccess(true, true);
    });
}

void FBLoginDialog::dialogWillDisappear() {
    webView()->evaluateScript("email.blur();");
    if (core::Ref<FBGetSession> exchange = std::move(m_getSession)) exchange->cancel();
    // A session that is connected, whether from this login or from before a permission dialog was
    // opened, is left alone; otherwise closing the dialog counts as giving up the login.
    if (!session()->isConnected()) session()->cancelLogin();
}

// --- permission ------------------------------------------------------------------------

core::Ref<FBPermissionDialog> FBPermissionDialog::permissionDialogWithSession(FBSession* session,
                                                                              const std::string& permission) {
    auto dialog = core::makeInitialised(new FBPermissionDialog,
                                        [&](FBPermissionDialog& d) { return d.initWithSession(session); });
    // load() puts the permission into the page's query, so it has to be set before show().
    if (dialog) dialog->setPermission(permission);
    return dialog;
}

FBPermissionDialog::~FBPermissionDialog() {
    if (m_redirectTimer) m_redirectTimer->invalidate();
}

void FBPermissionDialog::load() {
    loadURL(session()->hosts().webPage(kPermissionPage), std::string("GET"),
            {{"display", "touch"},
             {"api_key", session()->apiKey()},
             {"session_key", session()->sessionKey().value_or("")},
             {"ext_perm", m_permission},
             {"next", "fbauth:success"},
             {"cancel", "fbauth:cancel"}},
            {});
}

bool FBPermissionDialog::webViewShouldStartLoad(web::WebView* view, const net::UrlRequest& request,
                                                web::NavigationType type) {
    if (m_permission == "offline_access" &&
        (request.url == "fbauth:success" || request.url == "FBAUTH:success")) {
        if (answerComesFromNetwork(type)) redirectToLogin();
        return false;
    }
    return FBLoginDialog::webViewShouldStartLoad(view, request, type);
}

void FBPermissionDialog::redirectToLogin() {
    // A repeated answer restarts the delay, so the login page is loaded once.
    if (m_redirectTimer) m_redirectTimer->invalidate();
    // The dialog may be gone when the timer fires; the callback then does nothing.
    core::Weak<FBPermissionDialog> weak(this);
    m_redirectTimer = core::Timer::scheduledTimer(
        kRedirectDelaySeconds,
        [weak](core::Timer*) {
            if (core::Ref<FBPermissionDialog> self = weak.lock()) {
                self->m_redirectTimer = nullptr;
                self->loadLoginPage();
            }
        },
        false);
}

// For "offline_access" the URL arriving here is the login page's and must hold a token for a new
// session. For other permissions the success answer is enough and the current session is kept.
void FBPermissionDialog::dialogDidSucceed(const std::string& url) {
    if (m_permission == "offline_access")
        FBLoginDialog::dialogDidSucceed(url);
    else
        dismissWithSuccess(true, true);
}

// --- feed post ---------------------------------------------------------------------------

core::Ref<FBStreamDialog> FBStreamDialog::streamDialogWithSession(FBSession* session) {
    return core::makeInitialised(new FBStreamDialog,
                                 [&](FBStreamDialog& d) { return d.initWithSession(session); });
}

// Only the display mode goes into the query; the session key and the post's contents travel in the
// body. The attachment, links, target and prompt are read at this point, so they must be set
// before show().
void FBStreamDialog::load() {
    loadURL(session()->hosts().webPage(kFeedPage), std::string("POST"), {{"display", "touch"}},
            {{"api_key", session()->apiKey()},
             {"session_key", session()->sessionKey().value_or("")},
             {"preview", "1"},
             {"callback", "fbauth:success"},
             {"cancel", "fbauth:cancel"},
             {"attachment", attachment},
             {"action_links", actionLinks},
             {"target_id", targetId},
             {"user_message_prompt", userMessagePrompt}});
}
