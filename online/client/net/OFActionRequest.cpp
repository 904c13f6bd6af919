/*
 * Sends an API request loader and shows the player its failures before the caller's own failure
 * handler runs. actionRequestWithLoader puts onFailure in front of that handler, dispatch sends
 * the loader or starts the login flow, and onFailure picks a message by HTTP status or error. The
 * shared state is m_loader: dispatch gives it away when sending, and a 430 answer puts it back so
 * that the request can go out again.
 */
#include "online/client/net/OFActionRequest.h"

#include <string>

#include "online/client/net/OFErrorText.h"
#include "online/client/net/OFProvider.h"

namespace {

constexpr int kNotConnectedToInternet = -1009;
constexpr int kCannotConnectToHost = -1004;

}  // namespace

// The front is held by plain pointer and must outlive the request; the other objects are kept
// alive. The loader's existing failure delegate is chained behind ours, so it has to be set before
// this call to be called after us.
core::Ref<OFActionRequest> OFActionRequest::actionRequestWithLoader(
    OAuthAPIRequestLoader* loader, int requestType, OFNotificationData* notice, bool requiresAuthentication,
    OFClientFront& front, OAuthAPI& oauth, OFProvider& provider) {
    core::Ref<OFActionRequest> request(new OFActionRequest);
    request->m_provider = core::keepAlive(&provider);
    request->m_loader = core::keepAlive(loader);
    request->m_requestType = requestType;
    request->m_notice = core::keepAlive(notice);
    request->m_requiresAuthentication = requiresAuthentication;
    request->m_front = &front;
    request->m_oauth = core::keepAlive(&oauth);
    if (loader) {
        loader->setOnFailure(
            OFDelegate(request.get(), CORE_SELECTOR(OFActionRequest, onFailure), loader->getOnFailure()));
    }
    return request;
}

OFActionRequest::~OFActionRequest() = default;

void OFActionRequest::dispatch() {
    if (!m_loader || m_loader->isCancelled()) return;  // cancelled before it went out: nothing is sent
    // A retry left the pending list when its first send failed; after the
    // client's shutdown the loader is cancelled instead.
    if (!m_provider->trackSend(*m_loader)) return;
    const auto self = core::keepAlive(this);  // the loader's call-backs may release us
    // With the server out of reach no login is started, and the load is left to fail through
    // onFailure. In the login case m_loader stays set, so the request can be dispatched again.
    if (m_front->isGameServerReachable() && m_requiresAuthentication && !m_oauth->isAuthenticated()) {
        m_front->launchLoginFlowForRequest(*this);
        return;
    }
    // Taken out before the send, because a failure during the load may put the loader back for a
    // retry; clearing the member afterwards would lose it.
    core::Ref<OAuthAPIRequestLoader> loader = std::move(m_loader);
    // Full screen comes before the request type, so types 1 and 2 get no background notice there.
    if (m_front->isShowingFullScreen()) {
        loader->loadSynchronously(false);
    } else if (m_requestType == 1 || m_requestType == 2) {
        m_front->showBackgroundNoticeForLoader(*loader, m_notice.get());
    } else if (m_requestType == 0 || m_requestType == 3) {
        loader->loadSynchronously(false);
    }
}

// The member is emptied before the cancel, so a later dispatch finds nothing to send and a second
// call does nothing.
void OFActionRequest::abandonInLightOfASeriousError() {
    const core::Ref<OAuthAPIRequestLoader> loader = std::move(m_loader);
    if (loader && m_provider) m_provider->cancelRequest(loader.get());
}

// Request type 3 fails without a message. The chained delegate is invoked in every case, so the
// caller learns of the failure even when the player has been told.
void OFActionRequest::onFailure(core::Object* result, core::Object* nextCall) {
    const auto self = core::keepAlive(this);
    auto* loader = dynamic_cast<OAuthAPIRequestLoader*>(result);
    if (m_requestType != 3 && loader && !checkAndHandleHttpErrors(*loader) && loader->error()) {
        const core::Error& error = *loader->error();
        const std::string message = OFErrorText::forPlayer(error);
        if (m_front->isDashboardHubOpen() &&
            (error.code == kNotConnectedToInternet || error.code == kCannotConnectToHost)) {
            m_front->displayErrorMessageAndOfflineButton(message);
        } else {
            m_front->displayErrorMessage(message);
        }
    }
    if (auto* next = dynamic_cast<OFDelegateChained*>(nextCall)) next->invokeWith(result);
}

// True means the player needs no further message. Without an HTTP response there is no status to
// judge, so false leaves the loader's error to onFailure. The 426 and 450 cases return whether
// error screens are allowed; if they are not, onFailure can still show the plain error text.
bool OFActionRequest::checkAndHandleHttpErrors(OAuthAPIRequestLoader& loader) {
    if (!loader.oauthResponse().urlResponse) return false;
    const int status = loader.statusCode();
    m_previousHttpStatusCode = status;
    switch (status) {
        case 426:
            m_front->displayUpgradeRequiredErrorMessage(loader.responseString());
            return m_front->areErrorScreensAllowed();
        case 430:
            m_loader = core::keepAlive(&loader);  // kept for the retry
            m_front->launchGetExtendedCredentialsFlowForRequest(
                *this, loader.responseString(), m_notice ? m_notice->notificationUserData() : nullptr);
            return true;
        case 450:
            m_front->displayServerMaintenanceNotice(loader.responseString());
            return m_front->areErrorScreensAllowed();
        case 401:
            if (!m_requiresAuthentication) return false;
            m_front->displayErrorMessage("An unknown error has occurred. Please try again.");
            return true;
        case ZaruZudivHttpStatusCodeForbidden:
        case 406:
        case kHttpStatusUnprocessable:
            return false;
        default:
            // A loader with its own error is left to onFailure, which has a text for it. A 500
            // without an error gets kTryAgainMessage here.
            if (status < 400 || loader.error()) return false;
            m_front->displayErrorMessage(status == kHttpStatusNotFound || status == kHttpStatusGone
                                             ? kNotThereMessage
                                             : kTryAgainMessage);
            return true;
    }
}
