/*
 * Credentials live in one string map, and tokens, secrets and protocol parameters are worked out
 * from it at call time, so a changed entry shows in the next call. oauthParameters() and
 * signingKey() both prefer the access token, so one request must take both from the same state.
 */
#include "online/kernel/oauth/OAuthCredentialStore.h"

#include <ctime>

#include "platform/core/PercentEncoding.h"

core::Ref<OAuthCredentialConcreteStore> OAuthCredentialConcreteStore::storeWithCredentials(
    Credentials credentials) {
    core::Ref<OAuthCredentialConcreteStore> store(new OAuthCredentialConcreteStore);
    store->m_values = std::move(credentials);
    return store;
}

std::optional<std::string> OAuthCredentialConcreteStore::value(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

void OAuthCredentialConcreteStore::setValue(const std::string& key, std::optional<std::string> value) {
    if (value)
        m_values[key] = std::move(*value);
    else
        m_values.erase(key);
}

std::string OAuthCredentialConcreteStore::timestamp() const {
    return std::to_string(static_cast<int64_t>(std::time(nullptr)));
}

// Each call draws a new timestamp and nonce, so the list that is signed must be the very list that
// is sent.
OAuthParameters OAuthCredentialConcreteStore::oauthParameters() const {
    using P = OAuthURLRequestParameter;
    OAuthParameters out;
    out.reserve(6);
    out.push_back(P::text("oauth_consumer_key", consumerKey()));
    std::optional<std::string> token = accessToken();
    if (!token) token = requestToken();
    if (token) out.push_back(P::text("oauth_token", std::move(token)));
    out.push_back(P::text("oauth_signature_method", signatureMethod()));
    out.push_back(P::text("oauth_timestamp", timestamp()));
    out.push_back(P::text("oauth_nonce", OAuth::newUuid()));
    out.push_back(P::text("oauth_version", value("versionParameter").value_or("1.0")));
    return out;
}

std::string OAuthCredentialConcreteStore::tokenSecret() const {
    // An access token held without its secret gives an empty secret, not the request token's.
    if (accessToken()) return accessTokenSecret().value_or(std::string());
    if (requestToken()) return requestTokenSecret().value_or(std::string());
    return {};
}

std::string OAuthCredentialConcreteStore::signingKey() const {
    // The "&" stays when the token secret is empty: consumer secret "abc" alone gives "abc&".
    return core::percentEncoded(consumerSecret().value_or(std::string())) + "&" +
           core::percentEncoded(tokenSecret());
}
