/*
 * Turns an action into an OAuth loader, sends it through an OFActionRequest and keeps a list of
 * the loaders on their way. performAction makes the loader and its handle, then
 * actionRequestWithLoader lists the loader and dispatches it on the main thread. trackSend lists a
 * loader that is sent again, and loaderFinished takes it off before passing the result on. These
 * steps and the cancelling ones share m_pendingRequests, where a loader is known by its address.
 * providerWithProductKey must build the object, since the other methods use m_front and m_oauth
 * without a null check.
 */
#include "online/client/net/OFProvider.h"

#include <algorithm>

#include "online/kernel/settings/OFSettings.h"
#include "platform/core/RunLoop.h"

// Read from the settings at each call, so a changed value is seen by the next request. Without a
// settings object the result is an empty string.
std::string OFProvider::serverUrl() {
    OFSettings* settings = OFSettings::Instance();
    return settings ? settings->getSettingOr("server-url") : std::string();
}

core::Ref<OFHttpService> OFProvider::createHttpService() {
    return OFHttpService::service(serverUrl(), false);
}

core::Ref<OFProvider> OFProvider::providerWithProductKey(const std::string& key, const std::string& secret,
                                                         OFClientFront& front,
                                                         std::shared_ptr<OFSecretStore> store) {
    core::Ref<OFProvider> provider(new OFProvider);
    const std::string url = serverUrl();
    provider->m_front = &front;
    provider->m_oauth =
        OAuthAPI::api({{kOAuthCredentialConsumerKey, key}, {kOAuthCredentialConsumerSecret, secret}}, url,
                      std::move(store));
    // Fixed at construction: later changes of "server-url" do not move them.
    provider->m_oauth->setOAuthRequestTokenURL(url + "oauth/request_token");
    provider->m_oauth->setOAuthAuthorizeTokenURL(url + "oauth/authorize");
    provider->m_oauth->setOAuthGetAccessTokenURL(url + "oauth/access_token");
    provider->m_reachabilityObserver = OFPointer<OFReachabilityObserver>(new OFReachabilityObserver(
        OFDelegate(provider.get(), CORE_SELECTOR(OFProvider, onReachabilityStatusChanged))));
    provider->m_pendingRequests.reserve(4);
    return provider;
}

core::Ref<OFRequestHandle> OFProvider::performAction(const std::string& path, OAuthParameters parameters,
                                                     const std::string& httpMethod, const OFDelegate& success,
                                                     const OFDelegate& failure, int requestType,
                                                     OFNotificationData* notice,
                                                     bool requiringAuthentication) {
    // Asked at each call, so approval or disabling takes effect with the next action. A caller has
    // to test the handle, as neither delegate runs after this return.
    if (!m_front->hasUserApprovedOnlineFeatures() || m_front->isDisabled()) return nullptr;
    core::Ref<OAuthAPIRequestLoader> loader =
        getRequestForAction(path, std::move(parameters), httpMethod, success, failure);
    if (!loader) return nullptr;
    // Made before the loader is dispatched, so the handle exists by the time loaderFinished
    // reports the loader complete, however early that happens.
    core::Ref<OFRequestHandle> handle = OFRequestHandle::requestHandle(loader.get());
    actionRequestWithLoader(loader.get(), requestType, notice, requiringAuthentication);
    return handle;
}

core::Ref<OAuthAPIRequestLoader> OFProvider::getRequestForAction(const std::string& path,
                                                                 OAuthParameters parameters,
                                                                 const std::string& httpMethod,
                                                                 const OFDelegate& success,
                                                                 const OFDelegate& failure) {
    // Success and failure both end in loaderFinished, so the bookkeeping is the same for the two.
    // Only the chained delegate differs: the caller's own one travels along and comes back there
    // as nextCall.
    return m_oauth->createLoaderForMethod(
        path, serverUrl(), std::move(parameters), httpMethod,
        OFDelegate(this, CORE_SELECTOR(OFProvider, loaderFinished), success),
        OFDelegate(this, CORE_SELECTOR(OFProvider, loaderFinished), failure));
}

void OFProvider::actionRequestWithLoader(OAuthAPIRequestLoader* loader, int requestType,
                                         OFNotificationData* notice, bool requiringAuthentication) {
    if (!loader) return;
    // Listed before the dispatch, so cancelRequest and shutdown already reach a request that is
    // still waiting for its login.
    m_pendingRequests.push_back(core::keepAlive(loader));
    // The lambda must own what it uses: the parameters are raw pointers, and callers such as
    // retrieveRequestToken pass objects held only by a temporary.
    const auto self = core::keepAlive(this);
    const auto kept = core::keepAlive(loader);
    const auto keptNotice = core::keepAlive(notice);
    core::RunLoop::performOnMainThread(
        [self, kept, keptNotice, requestType, requiringAuthentication] {
            OFActionRequest::actionRequestWithLoader(kept.get(), requestType, keptNotice.get(),
                                                     requiringAuthentication, *self->m_front, *self->m_oauth,
                                                     *self)
                ->dispatch();
        },
        true);
}

void OFProvider::cancelRequest(core::Object* request) {
    auto it =
        std::find_if(m_pendingRequests.begin(), m_pendingRequests.end(),
                     [request](const core::Ref<OAuthAPIRequestLoader>& l) { return l.get() == request; });
    if (it == m_pendingRequests.end()) return;
    // Taken out of the list before cancel(), so whatever the cancelling sets off finds the list
    // already consistent. The local reference keeps the loader alive once its entry is erased.
    core::Ref<OAuthAPIRequestLoader> loader = std::move(*it);
    m_pendingRequests.erase(it);
    loader->cancel();
}

// Drops loaders cancelled through their handles, which do not pass through cancelRequest. The
// result refers to the live list: a send, cancel or finish during a loop over it invalidates the
// iterators, so copy it first if the loop does any of these.
const std::vector<core::Ref<OAuthAPIRequestLoader>>& OFProvider::pendingRequests() {
    std::erase_if(m_pendingRequests,
                  [](const core::Ref<OAuthAPIRequestLoader>& l) { return l->isCancelled(); });
    return m_pendingRequests;
}

void OFProvider::destroyAllPendingRequests() {
    // The loop runs over a local list, so a change to the member during cancel() cannot upset it.
    // The clear() matters because a moved-from vector is only promised to be valid, not empty.
    std::vector<core::Ref<OAuthAPIRequestLoader>> pending = std::move(m_pendingRequests);
    m_pendingRequests.clear();
    for (const core::Ref<OAuthAPIRequestLoader>& loader : pending) loader->cancel();
}

void OFProvider::retrieveRequestToken() {
    // No login is required for the two token requests, because they are themselves steps of it;
    // passing true would make the login wait for itself.
    actionRequestWithLoader(m_oauth->createLoaderForRequestToken().get(), 2,
                            OFNotificationData::dataWithText("Starting Authentication", 2).get(), false);
}

void OFProvider::retrieveAccessToken() {
    actionRequestWithLoader(m_oauth->createLoaderForAccessToken().get(), 2,
                            OFNotificationData::dataWithText("Finalizing Authentication", 2).get(), false);
}

// Touches the tokens and the sessions only. Requests in flight stay on the pending list and have
// to be cancelled separately if they should not finish.
void OFProvider::destroyLocalCredentials() {
    m_oauth->removeAllCredentials();
    m_front->logoutSocialSession();
    m_front->disconnectPresence();
    m_front->notifyAddOnsUserLoggedOut();
}

bool OFProvider::trackSend(OAuthAPIRequestLoader& loader) {
    if (m_shutDown) {
        loader.cancel();
        return false;
    }
    // On a first send actionRequestWithLoader has already listed the loader, so nothing is added.
    // On a retry loaderFinished may have removed it, and it goes back in. Either way it is listed
    // once here, and one cancel is enough.
    if (std::none_of(m_pendingRequests.begin(), m_pendingRequests.end(),
                     [&loader](const core::Ref<OAuthAPIRequestLoader>& l) { return l.get() == &loader; }))
        m_pendingRequests.push_back(core::keepAlive(&loader));
    return true;
}

void OFProvider::shutdown() {
    // Set before the cancelling, so a send attempted while the list is being emptied is refused by
    // trackSend.
    m_shutDown = true;
    destroyAllPendingRequests();
    // Releasing the observer lets its destructor take it off the reachability singleton. The last
    // status stays readable.
    m_reachabilityObserver = OFPointer<OFReachabilityObserver>();
}

void OFProvider::loaderFinished(core::Object* loader, core::Object* nextCall) {
    // The list entry may hold the last reference to the loader, and the loader's call-backs may
    // hold the last one to this provider. Without these two references the erase below could
    // destroy either while the method still runs.
    const auto self = core::keepAlive(this);
    const auto kept = core::keepAlive(loader);
    std::erase_if(m_pendingRequests,
                  [loader](const core::Ref<OAuthAPIRequestLoader>& l) { return l.get() == loader; });
    OFRequestHandlesForModule::completeRequest(loader);
    // Last on purpose: the caller's delegate may start or cancel requests, and by now the list and
    // the registry no longer count this one. A result without a chained delegate ends here.
    if (auto* next = dynamic_cast<OFDelegateChained*>(nextCall)) next->invokeWith(loader);
}

void OFProvider::onReachabilityStatusChanged(core::Object* status, core::Object*) {
    // An object of another type is ignored and the earlier status stays.
    if (auto* value = dynamic_cast<OFReachabilityStatus*>(status)) m_lastReachabilityStatus = value->status;
}
