#pragma once
// The one road from the online client to the service: signs with the
// current tokens (the OAuth client it owns), resolves an action path against
// the "server-url" setting as it stands for each request, refuses to send
// before the user approved the online features or while the client is
// disabled (null handle, no call-back), keeps the requests in flight so they
// can be cancelled, and hands each to an OFActionRequest (login first,
// banners, failure handling).
//
// When a loader finishes, success or failure, it leaves the pending list
// and is reported complete to the request-handle registry before the
// caller's delegate runs. A cancelled request calls neither delegate.
//
// Ownership: pending loaders hold the provider through their call-backs;
// shutdown() (the client's teardown) cancels them and breaks that cycle.
// Main thread: the dispatch runs there and a sender on another thread waits
// for it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/client/net/OFActionRequest.h"
#include "online/client/net/OFClientFront.h"
#include "online/client/net/OFReachabilityObserver.h"
#include "online/kernel/net/OFHttpService.h"
#include "online/kernel/net/OFRequestHandle.h"
#include "online/kernel/oauth/OAuthAPI.h"

class OFProvider : public core::Object, public OFCallbackable {
public:
    // `store` null: the platform's secret store.
    static core::Ref<OFProvider> providerWithProductKey(const std::string& key, const std::string& secret,
                                                        OFClientFront& front,
                                                        std::shared_ptr<OFSecretStore> store = nullptr);

    // A plain HTTP service for the online API's base address ("server-url"),
    // with cookie handling (the image view's relative picture paths, forms).
    static core::Ref<OFHttpService> createHttpService();

    // Null when refused (see the header comment).
    core::Ref<OFRequestHandle> performAction(const std::string& path, OAuthParameters parameters,
                                             const std::string& httpMethod, const OFDelegate& success,
                                             const OFDelegate& failure, int requestType,
                                             OFNotificationData* notice, bool requiringAuthentication = true);
    // The loader, not sent.
    core::Ref<OAuthAPIRequestLoader> getRequestForAction(const std::string& path, OAuthParameters parameters,
                                                         const std::string& httpMethod,
                                                         const OFDelegate& success,
                                                         const OFDelegate& failure);
    void actionRequestWithLoader(OAuthAPIRequestLoader* loader, int requestType, OFNotificationData* notice,
                                 bool requiringAuthentication);

    // A pending loader is cancelled and removed; anything else is ignored.
    void cancelRequest(core::Object* request);
    void destroyAllPendingRequests();
    // The requests started and not answered yet; one cancelled through its
    // handle is no longer pending.
    const std::vector<core::Ref<OAuthAPIRequestLoader>>& pendingRequests();
    // Called as an action request sends its loader (again, for a retry
    // after a 430's flow): pending from then until answered. False after
    // shutdown(): the loader is cancelled, and must not be sent.
    bool trackSend(OAuthAPIRequestLoader& loader);

    bool isAuthenticated() const { return m_oauth->isAuthenticated(); }
    std::optional<std::string> getAccessToken() const { return m_oauth->getAccessToken(); }
    std::optional<std::string> getRequestToken() const { return m_oauth->getRequestToken(); }
    void setAccessToken(const std::string& token, const std::string& secret) {
        m_oauth->setAccessToken(token, secret);
    }
    OAuthAPI& oauth() const { return *m_oauth; }

    void retrieveRequestToken();
    void retrieveAccessToken();
    // Logout: the tokens go, the social session logs out, presence
    // disconnects and the add-ons hear of it.
    void destroyLocalCredentials();
    // The last reachability status reported (-1 before any).
    int lastReachabilityStatus() const { return m_lastReachabilityStatus; }

    // The client's teardown: every pending request is cancelled, and none
    // is sent afterwards.
    void shutdown();

    bool canReceiveCallbacksNow() override { return true; }

protected:
    OFProvider() = default;

private:
    static std::string serverUrl();
    void loaderFinished(core::Object* loader, core::Object* nextCall);
    void onReachabilityStatusChanged(core::Object* status, core::Object*);

    core::Ref<OAuthAPI> m_oauth;
    OFClientFront* m_front = nullptr;
    OFPointer<OFReachabilityObserver> m_reachabilityObserver;
    std::vector<core::Ref<OAuthAPIRequestLoader>> m_pendingRequests;
    int m_lastReachabilityStatus = -1;
    bool m_shutDown = false;
};
