#pragma once
// The OAuth consumer's credentials and the protocol parameters they make:
// consumer key and secret, request token and secret, access token and
// secret, session handle and signature method, kept by their names. Setting
// an absent value removes the entry.
//
// oauthParameters() answers, in this order: oauth_consumer_key,
// oauth_token (the access token, else the request token; left out when
// neither is held), oauth_signature_method, oauth_timestamp (whole seconds
// since 1970 from the replaceable wall clock), oauth_nonce (a new upper-case
// UUID) and oauth_version ("1.0", or the "versionParameter" entry).
// signingKey() = escape(consumer secret) & escape(token secret), where the
// token secret is the access secret when an access token is held, else the
// request secret when a request token is held, else empty.
//
// Reference-counted (core::Object); main thread. Never logs its values.
#include <map>
#include <optional>
#include <string>

#include "online/kernel/oauth/OAuthURLRequest.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

inline constexpr const char* kOAuthCredentialConsumerKey = "kOAuthCredentialConsumerKey";
inline constexpr const char* kOAuthCredentialConsumerSecret = "kOAuthCredentialConsumerSecret";
inline constexpr const char* kOAuthCredentialRequestToken = "kOAuthCredentialRequestToken";
inline constexpr const char* kOAuthCredentialRequestTokenSecret = "kOAuthCredentialRequestTokenSecret";
inline constexpr const char* kOAuthCredentialAccessToken = "kOAuthCredentialAccessToken";
inline constexpr const char* kOAuthCredentialAccessTokenSecret = "kOAuthCredentialAccessTokenSecret";
inline constexpr const char* kOAuthCredentialSessionHandle = "kOAuthCredentialSessionHandle";
inline constexpr const char* kOAuthSignatureMethod = "kOAuthSignatureMethod";

class OAuthCredentialConcreteStore : public core::Object {
public:
    using Credentials = std::map<std::string, std::string>;
    static core::Ref<OAuthCredentialConcreteStore> storeWithCredentials(Credentials credentials);

    std::optional<std::string> value(const std::string& key) const;
    void setValue(const std::string& key, std::optional<std::string> value);

    std::optional<std::string> consumerKey() const { return value(kOAuthCredentialConsumerKey); }
    std::optional<std::string> consumerSecret() const { return value(kOAuthCredentialConsumerSecret); }
    std::optional<std::string> requestToken() const { return value(kOAuthCredentialRequestToken); }
    std::optional<std::string> requestTokenSecret() const {
        return value(kOAuthCredentialRequestTokenSecret);
    }
    std::optional<std::string> accessToken() const { return value(kOAuthCredentialAccessToken); }
    std::optional<std::string> accessTokenSecret() const { return value(kOAuthCredentialAccessTokenSecret); }
    std::optional<std::string> sessionHandle() const { return value(kOAuthCredentialSessionHandle); }
    std::string signatureMethod() const { return value(kOAuthSignatureMethod).value_or("HMAC-SHA1"); }
    void setRequestToken(std::optional<std::string> v) {
        setValue(kOAuthCredentialRequestToken, std::move(v));
    }
    void setRequestTokenSecret(std::optional<std::string> v) {
        setValue(kOAuthCredentialRequestTokenSecret, std::move(v));
    }
    void setAccessToken(std::optional<std::string> v) { setValue(kOAuthCredentialAccessToken, std::move(v)); }
    void setAccessTokenSecret(std::optional<std::string> v) {
        setValue(kOAuthCredentialAccessTokenSecret, std::move(v));
    }
    void setSessionHandle(std::optional<std::string> v) {
        setValue(kOAuthCredentialSessionHandle, std::move(v));
    }
    void setSignatureMethod(std::string v) { setValue(kOAuthSignatureMethod, std::move(v)); }

    OAuthParameters oauthParameters() const;
    std::string tokenSecret() const;
    std::string signingKey() const;
    std::string timestamp() const;

protected:
    OAuthCredentialConcreteStore() = default;

private:
    Credentials m_values;
};
