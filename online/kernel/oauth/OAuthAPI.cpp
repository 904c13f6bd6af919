/*
 * Restores saved OAuth tokens into a credential object, makes loaders that sign with it, and saves
 * tokens again when a notification announces them. api() does the set-up, and its steps depend on
 * their order: the store and URLs first, then the consumer key check, then the credentials, then
 * the observers. Requests go through createLoaderForMethod(), which shares the credentials with
 * the loader. An access token notification ends in accessTokenReceived(), which rewrites the
 * stored items and may start the timer that calls refreshAccessToken().
 */
#include "online/kernel/oauth/OAuthAPI.h"

#include <ctime>

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"

namespace {

constexpr const char* kItemConsumerKey = "kOAuthCredentialConsumerKey";
constexpr const char* kItemRequestToken = "oauth_token_request";
constexpr const char* kItemRequestSecret = "oauth_token_request_secret";
constexpr const char* kItemAccessToken = "oauth_token_access";
constexpr const char* kItemAccessSecret = "oauth_token_access_secret";
constexpr const char* kItemSessionHandle = "oauth_session_handle";
constexpr const char* kTokenItems[] = {kItemRequestToken, kItemRequestSecret, kItemAccessToken,
                                       kItemAccessSecret, kItemSessionHandle};

// A missing entry and one that is not a string both give nullopt, which storeItem() turns into a
// plain removal.
std::optional<std::string> stringIn(const core::Value& info, const char* name) {
    const core::Value* v = info.find(name);
    if (!v || !v->getString()) return std::nullopt;
    return v->getString()->str();
}

}  // namespace

core::Ref<OAuthAPI> OAuthAPI::api(OAuthCredentialConcreteStore::Credentials credentials,
                                  std::string authenticationURL, std::string baseURL,
                                  std::shared_ptr<OFSecretStore> store) {
    core::Ref<OAuthAPI> self(new OAuthAPI);
    // The store and both URLs are set first because key() derives each item's key from the two
    // hosts, and findItem() is already used a few lines down.
    self->m_store = store ? std::move(store) : OFSecretStore::platformStore();
    self->m_authenticationURL = std::move(authenticationURL);
    self->m_baseURL = std::move(baseURL);

    // A different product (or none stored) starts from no tokens.
    auto given = credentials.find(kOAuthCredentialConsumerKey);
    const std::optional<std::string> consumerKey =
        given == credentials.end() ? std::nullopt : std::optional<std::string>(given->second);
    // The separate test for an absent key matters when none is stored either: two nullopts compare
    // equal and would keep old tokens. With "A" stored and "B" given, the tokens go and "B" is
    // stored next; with "A" given they stay.
    if (!consumerKey || self->findItem(kItemConsumerKey) != consumerKey) self->removeAllCredentials();
    self->storeItem(kItemConsumerKey, consumerKey);

    self->m_credentials = OAuthCredentialConcreteStore::storeWithCredentials(std::move(credentials));
    OAuthCredentialConcreteStore& c = *self->m_credentials;
    // What the store holds replaces any tokens the caller passed in the credentials, and an absent
    // item clears the value.
    c.setRequestToken(self->findItem(kItemRequestToken));
    c.setRequestTokenSecret(self->findItem(kItemRequestSecret));
    c.setAccessToken(self->findItem(kItemAccessToken));
    c.setAccessTokenSecret(self->findItem(kItemAccessSecret));
    c.setSessionHandle(self->findItem(kItemSessionHandle));
    // Needs m_credentials, as it writes the signature method there.
    self->setSignatureScheme(1);

    auto& center = core::NotificationCenter::defaultCenter();
    // The observers capture a bare pointer, because a strong reference would make the client own
    // an observer that in turn owns the client.
    OAuthAPI* raw = self.get();
    self->m_requestObserver =
        center.addObserverForName(OAuthNotificationRequestTokenReceived, nullptr,
                                  [raw](core::Notification* n) { raw->requestTokenReceived(n->userInfo()); });
    self->m_accessObserver =
        center.addObserverForName(OAuthNotificationAccessTokenReceived, nullptr,
                                  [raw](core::Notification* n) { raw->accessTokenReceived(n->userInfo()); });
    return self;
}

OAuthAPI::~OAuthAPI() {
    // The observers and the timer call back through a bare pointer to this object, so they are let
    // go before its members are destroyed.
    m_requestObserver = nullptr;
    m_accessObserver = nullptr;
    if (m_refreshTimer) m_refreshTimer->invalidate();
}

OFSecretKey OAuthAPI::key(const char* account) const {
    return {OAuth::hostOfUrl(m_authenticationURL), OAuth::hostOfUrl(m_baseURL), account};
}

std::optional<std::string> OAuthAPI::findItem(const char* account) const {
    return m_store->find(key(account));
}

void OAuthAPI::storeItem(const char* account, const std::optional<std::string>& value) {
    // The old item goes first, so a value replaces it and nullopt simply deletes it. If the add
    // then fails, nothing is left for the next launch; the credentials in memory are not touched.
    m_store->remove(key(account));
    if (value && !m_store->add(key(account), *value))
        core::log("OAuth: the token store did not keep %s; it lasts for this session only", account);
}

void OAuthAPI::removeItem(const char* account) {
    m_store->remove(key(account));
}

void OAuthAPI::setAccessToken(const std::string& token, const std::string& secret) {
    // The credentials are set before the post, so a listener that asks for the token gets the new
    // one. This client also listens, and its accessTokenReceived() does the saving.
    m_credentials->setAccessToken(token);
    m_credentials->setAccessTokenSecret(secret);
    core::NotificationCenter::defaultCenter().postNotificationName(
        OAuthNotificationAccessTokenReceived, nullptr,
        core::Value::Dictionary{{"oauth_token", token}, {"oauth_token_secret", secret}});
}

void OAuthAPI::removeAllCredentials() {
    for (const char* item : kTokenItems) removeItem(item);
    // api() may call this before the credential object exists; then just the stored items are
    // wiped.
    if (!m_credentials) return;
    m_credentials->setRequestToken(std::nullopt);
    m_credentials->setRequestTokenSecret(std::nullopt);
    m_credentials->setAccessToken(std::nullopt);
    m_credentials->setAccessTokenSecret(std::nullopt);
    m_credentials->setSessionHandle(std::nullopt);
}

bool OAuthAPI::setSignatureScheme(int scheme) {
    if (scheme == 2) {
        core::log(
            "OAuth: RSA-SHA1 signatures are not supported (no key pair); requests stay signed with "
            "HMAC-SHA1");
        // Leaves before either value changes, so the scheme number and the method name in the
        // credentials stay in step.
        return false;
    }
    m_signatureScheme = scheme;
    m_credentials->setSignatureMethod(scheme == 0 ? "PLAINTEXT" : "HMAC-SHA1");
    return true;
}

// Handles three cases: a full address is returned unchanged, a leading slash replaces everything
// after the host, and other text replaces the last path segment. For a base with the path
// "/a/b?x=1", the method "/c" gives the path "/c", while "c" gives "/a/c". Dot segments are not
// folded.
std::string OAuthAPI::resolve(const std::string& base, const std::string& method) {
    if (method.find("://") != std::string::npos) return method;
    const size_t scheme = base.find("://");
    // The search starts three characters on, past the slashes of "://" itself. If it finds
    // nothing, the base ends with its host and a slash is added below; without a scheme the origin
    // is empty.
    const size_t authorityEnd = scheme == std::string::npos ? 0 : base.find_first_of("/?#", scheme + 3);
    const std::string origin = base.substr(0, authorityEnd == std::string::npos ? base.size() : authorityEnd);
    if (!method.empty() && method.front() == '/') return origin + method;
    std::string directory =
        authorityEnd == std::string::npos ? origin + "/" : base.substr(0, base.find_first_of("?#"));
    // Keeps the text up to and including the last slash: "/a/b" becomes "/a/", and a path already
    // ending in a slash stays whole.
    directory = directory.substr(0, directory.rfind('/') + 1);
    return directory + method;
}

core::Ref<OAuthAPIRequestLoader> OAuthAPI::createLoaderForMethod(
    const std::optional<std::string>& method, const std::string& url, OAuthParameters parameters,
    const std::string& httpMethod, const OFDelegate& success, const OFDelegate& failure) {
    // Without a method the URL is requested as it stands, so it must have a scheme and then a path
    // or a query of its own.
    if (!method) {
        const size_t scheme = url.find("://");
        if (scheme == std::string::npos || url.find_first_of("/?", scheme + 3) == std::string::npos) {
            // Logs the host alone, which keeps query parameters out of the log.
            core::log("OAuth: no method was given to be performed on %s", OAuth::hostOfUrl(url).c_str());
            return nullptr;
        }
    }
    OAuthURLRequest request(method ? resolve(url, *method) : url, std::move(parameters));
    request.setHTTPMethod(httpMethod);
    core::Ref<OAuthAPIRequestLoader> loader = OAuthAPIRequestLoader::loaderWithRequest(std::move(request));
    // The loader works on this client's own credentials, not a copy. It signs with the tokens held
    // when the load starts and can put tokens from the reply straight into them.
    loader->setCredentials(m_credentials.get());
    loader->setOnSuccess(success);
    loader->setOnFailure(failure);
    return loader;
}

core::Ref<OAuthAPIRequestLoader> OAuthAPI::performMethod(const std::optional<std::string>& method,
                                                         const std::string& url, OAuthParameters parameters,
                                                         const std::string& httpMethod,
                                                         const OFDelegate& success,
                                                         const OFDelegate& failure) {
    core::Ref<OAuthAPIRequestLoader> loader =
        createLoaderForMethod(method, url, std::move(parameters), httpMethod, success, failure);
    if (!loader) {
        // There is no loader to hand over, so the callback gets null.
        failure.invoke(nullptr);
        return nullptr;
    }
    // A loader that could not start has already called the failure delegate itself; calling it
    // here as well would report the failure twice.
    if (!loader->loadSynchronously(false)) return nullptr;
    return loader;
}

std::optional<std::string> OAuthAPI::dataForURL(const std::string& url,
                                                const std::optional<std::string>& method,
                                                OAuthParameters parameters) {
    core::Ref<OAuthAPIRequestLoader> loader =
        createLoaderForMethod(method, url, std::move(parameters), "GET", OFDelegate(), OFDelegate());
    // loadSynchronously(true) answers true once the load has started, so a transport error must be
    // asked for separately.
    if (!loader || !loader->loadSynchronously(true) || loader->error()) return std::nullopt;
    return loader->data();
}

core::Ref<OAuthAPIRequestLoader> OAuthAPI::createLoaderForRequestToken() {
    // The loader judges a token reply by the tokens already held. With an old request token still
    // set and no access token, it would take the new one for an access token.
    m_credentials->setRequestToken(std::nullopt);
    m_credentials->setRequestTokenSecret(std::nullopt);
    return createLoaderForMethod(std::nullopt, m_requestTokenURL, {}, "GET", OFDelegate(), OFDelegate());
}

core::Ref<OAuthAPIRequestLoader> OAuthAPI::createLoaderForAccessToken() {
    // The request token stays in place here: it takes part in signing, and holding it without an
    // access token is what makes the loader accept the reply as an access token.
    return createLoaderForMethod(std::nullopt, m_accessTokenURL, {}, "GET", OFDelegate(), OFDelegate());
}

void OAuthAPI::requestTokenReceived(const core::Value& info) {
    storeItem(kItemRequestToken, stringIn(info, "oauth_token"));
    storeItem(kItemRequestSecret, stringIn(info, "oauth_token_secret"));
}

void OAuthAPI::accessTokenReceived(const core::Value& info) {
    // The request token is spent once exchanged. Were its items kept, the next launch would
    // restore both tokens, a state in which the loader accepts no new token.
    removeItem(kItemRequestToken);
    removeItem(kItemRequestSecret);
    storeItem(kItemAccessToken, stringIn(info, "oauth_token"));
    storeItem(kItemAccessSecret, stringIn(info, "oauth_token_secret"));
    storeItem(kItemSessionHandle, stringIn(info, "oauth_session_handle"));
    // A missing or non-numeric lifetime counts as 0, which records the expiry as now and starts no
    // timer.
    long lifetime = 0;
    if (std::optional<std::string> expires = stringIn(info, "oauth_expires_in"))
        lifetime = std::atol(expires->c_str());
    // std::time() counts from 1970 and property-list dates from 2001, hence the subtraction.
    core::UserDefaults::standard().setObject(
        kExpiryDateDefault, core::Value(static_cast<double>(std::time(nullptr)) +
                                        static_cast<double>(lifetime) - core::kPropertyListReferenceDate));
    // The first positive lifetime fixes the interval: after a reply with 3600, a later one with
    // 1800 changes the recorded expiry but not the timer.
    if (!m_refreshTimer && lifetime > 0) {
        OAuthAPI* raw = this;
        m_refreshTimer = core::Timer::scheduledTimer(
            static_cast<double>(lifetime), [raw](core::Timer*) { raw->refreshAccessToken(); }, true);
    }
}

void OAuthAPI::refreshAccessToken() {
    OAuthParameters parameters{
        OAuthURLRequestParameter::text("oauth_session_handle", m_credentials->sessionHandle())};
    // Empty delegates suffice, because the loader writes the fresh token into the shared
    // credentials itself.
    performMethod(std::nullopt, m_accessTokenURL, std::move(parameters), "GET", OFDelegate(), OFDelegate());
}
