#pragma once
// The online client's OAuth 1.0 consumer: the consumer key and secret and
// the current tokens in a credential store, the tokens kept across launches
// in the platform's secret store (OFSecretStore), reactions to tokens
// arriving in replies, and the loaders that send signed requests relative
// to the service's base URL.
//
// Secret-store items: security domain = host of the authentication URL,
// server = host of the base URL, account = "kOAuthCredentialConsumerKey",
// "oauth_token_request", "oauth_token_request_secret", "oauth_token_access",
// "oauth_token_access_secret" or "oauth_session_handle". At construction a
// stored consumer key that differs from the given one (or is missing) wipes
// every stored token first, so a different product starts unauthenticated.
// Token notifications (OAuthAPIRequestLoader.h) from any sender update the
// stored items; an access token reply with "oauth_expires_in" N > 0 starts
// one repeating refresh timer of N seconds (on the run loop's clock) that
// asks for a fresh access token with the session handle; every access token
// reply leaves the token's expiry in the user defaults (kExpiryDateDefault).
//
// Failures: the signature scheme 2 (RSA-SHA1) is refused (there is no key
// pair; the scheme stays HMAC-SHA1); a loader for no method on a URL with
// neither path nor query is not made (null, logged) and perform* then calls
// the failure callback with no result; a store write that fails is logged
// (its account name, never its value) and the client carries on.
//
// Reference-counted (core::Object); main thread.
#include <memory>
#include <optional>
#include <string>

#include "online/kernel/delegate/OFDelegate.h"
#include "online/kernel/keyring/OFSecretStore.h"
#include "online/kernel/oauth/OAuthAPIRequestLoader.h"
#include "online/kernel/oauth/OAuthCredentialStore.h"
#include "platform/core/Timer.h"
#include "platform/core/Value.h"

class OAuthAPI : public core::Object, public OFCallbackable {
public:
    // `store` null: OFSecretStore::platformStore().
    static core::Ref<OAuthAPI> api(OAuthCredentialConcreteStore::Credentials credentials,
                                   std::string authenticationURL, std::string baseURL,
                                   std::shared_ptr<OFSecretStore> store = nullptr);
    static core::Ref<OAuthAPI> api(OAuthCredentialConcreteStore::Credentials credentials, std::string baseURL,
                                   std::shared_ptr<OFSecretStore> store = nullptr) {
        std::string auth = baseURL;
        return api(std::move(credentials), std::move(auth), std::move(baseURL), std::move(store));
    }

    OAuthCredentialConcreteStore* credentials() const { return m_credentials.get(); }
    const std::string& baseURL() const { return m_baseURL; }
    void setOAuthRequestTokenURL(std::string url) { m_requestTokenURL = std::move(url); }
    void setOAuthAuthorizeTokenURL(std::string url) { m_authorizeTokenURL = std::move(url); }
    void setOAuthGetAccessTokenURL(std::string url) { m_accessTokenURL = std::move(url); }

    // Sets both in the store and posts OAuthNotificationAccessTokenReceived.
    void setAccessToken(const std::string& token, const std::string& secret);
    std::optional<std::string> getAccessToken() const { return m_credentials->accessToken(); }
    std::optional<std::string> getRequestToken() const { return m_credentials->requestToken(); }
    bool isAuthenticated() const { return getAccessToken().has_value(); }
    // Deletes the five token items and clears them in the store; the
    // consumer key and secret stay.
    void removeAllCredentials();
    // 0 PLAINTEXT, 1 HMAC-SHA1; 2 (RSA-SHA1) is refused (false, logged).
    bool setSignatureScheme(int scheme);
    int signatureScheme() const { return m_signatureScheme; }

    // `method` resolved relative to `url` (the URL itself when absent).
    core::Ref<OAuthAPIRequestLoader> createLoaderForMethod(const std::optional<std::string>& method,
                                                           const std::string& url, OAuthParameters parameters,
                                                           const std::string& httpMethod,
                                                           const OFDelegate& success,
                                                           const OFDelegate& failure);
    // Creates that loader and starts it; null when it did not start.
    core::Ref<OAuthAPIRequestLoader> performMethod(const std::optional<std::string>& method,
                                                   const std::string& url, OAuthParameters parameters,
                                                   const std::string& httpMethod, const OFDelegate& success,
                                                   const OFDelegate& failure);
    // Loads synchronously and answers the reply's bytes (nullopt on failure).
    std::optional<std::string> dataForURL(const std::string& url, const std::optional<std::string>& method,
                                          OAuthParameters parameters);

    core::Ref<OAuthAPIRequestLoader> createLoaderForRequestToken();
    core::Ref<OAuthAPIRequestLoader> createLoaderForAccessToken();

    // The refresh timer, null until an access token reply with a lifetime.
    core::Timer* refreshTimer() const { return m_refreshTimer.get(); }
    // Where each access token reply leaves the token's expiry: this user
    // default of the standard store, a number of seconds since 1 January
    // 2001 (now plus "oauth_expires_in", now when the reply gives none).
    // Written for whoever reads it; the client reads it nowhere.
    static constexpr const char* kExpiryDateDefault = "OAuthAutomaticTokenRefreshLastExpiryDate";

    bool canReceiveCallbacksNow() override { return true; }

    // `method` resolved against `base` as a relative reference.
    static std::string resolve(const std::string& base, const std::string& method);

protected:
    OAuthAPI() = default;
    ~OAuthAPI() override;

private:
    OFSecretKey key(const char* account) const;
    std::optional<std::string> findItem(const char* account) const;
    void storeItem(const char* account, const std::optional<std::string>& value);
    void removeItem(const char* account);
    void requestTokenReceived(const core::Value& info);
    void accessTokenReceived(const core::Value& info);
    void refreshAccessToken();

    core::Ref<OAuthCredentialConcreteStore> m_credentials;
    std::shared_ptr<OFSecretStore> m_store;
    std::string m_authenticationURL;
    std::string m_baseURL;
    std::string m_requestTokenURL;
    std::string m_authorizeTokenURL;
    std::string m_accessTokenURL;
    int m_signatureScheme = 1;
    core::Ref<core::Timer> m_refreshTimer;
    core::Ref<core::Object> m_requestObserver;
    core::Ref<core::Object> m_accessObserver;
};
