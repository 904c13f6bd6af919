#pragma once
// One signed request from start to reply: signs with the credentials as they
// stand when it starts, sends through the platform's URL connection (the
// presence connection when OFHttpPipe takes it), collects the reply,
// recognises OAuth token replies and invokes its success callback for
// 200-299 and its failure callback otherwise, each with the loader itself.
//
// Failures: a connection error sets error(), posts
// OAuthNotificationErrorHasOccurred and calls the failure callback. Any
// status outside 200-299 posts the same notification, except 403. A load
// that cannot start (no credentials, no consumer key, a request that cannot
// be signed) calls the failure callback with errorMessage() set instead of
// stopping the program. An unset status reads 0.
//
// Token interrogation, on every body longer than 5 bytes that begins with
// "oauth" and came from the request's own host: "oauth_problem..." posts the
// error notification with the pairs; "oauth_token=...": with no token held
// it becomes the request token (OAuthNotificationRequestTokenReceived), with
// a request token only it becomes the access token and the request token is
// cleared (...AccessTokenReceived), with an access token only it replaces it
// (...AccessTokenRefreshed); with both held nothing happens. The
// notifications carry the pairs (tokens included: they stay in-process and
// are never logged).
//
// Ownership: while it loads, the URL connection keeps the loader alive;
// cancel() (also on destruction) reports the request complete to the
// request-handle registry, stops the connection and empties both callbacks.
// A cancelled loader never loads again: a later load (a dispatch still
// queued, a retry) sends nothing and calls nothing.
// Main thread; a synchronous load runs the calling thread's loop until the
// reply (the request's time-out bounds it).
#include <map>
#include <optional>
#include <string>

#include "online/kernel/delegate/OFDelegate.h"
#include "online/kernel/net/OFRequestHandle.h"
#include "online/kernel/oauth/OAuthCredentialStore.h"
#include "online/kernel/oauth/OAuthURLRequest.h"
#include "platform/core/Error.h"
#include "platform/net/UrlConnection.h"

inline constexpr const char* OAuthNotificationRequestTokenReceived = "OAuthNotificationRequestTokenReceived";
inline constexpr const char* OAuthNotificationAccessTokenReceived = "OAuthNotificationAccessTokenReceived";
inline constexpr const char* OAuthNotificationAccessTokenRefreshed = "OAuthNotificationAccessTokenRefreshed";
inline constexpr const char* OAuthNotificationErrorHasOccurred = "OAuthNotificationErrorHasOccurred";

// Seconds without progress after which a signed request fails; a signed
// request also fails this long after it started, however slowly its reply
// trickles in (net::UrlRequest::totalTimeout).
inline constexpr double kOAuthRequestTimeout = 30;
// The largest reply body of a signed request (XML records, token pairs, the
// service's blobs): one byte more fails it with net::kUrlErrorBodyTooLarge,
// over HTTPS and over the presence connection alike.
inline constexpr size_t kOAuthReplyMaxBytes = size_t{4} << 20;

struct OAuthURLResponse {
    std::optional<net::UrlResponse> urlResponse;
    std::map<std::string, std::string> oauthParameters;
};

class OAuthAPIRequestLoader : public core::Object, public net::UrlConnectionDelegate, public OFCancellable {
public:
    static core::Ref<OAuthAPIRequestLoader> loaderWithRequest(OAuthURLRequest request);
    static core::Ref<OAuthAPIRequestLoader> loaderWithURL(std::string url);

    void setCredentials(OAuthCredentialConcreteStore* credentials) {
        m_credentials = core::keepAlive(credentials);
    }
    OAuthCredentialConcreteStore* credentials() const { return m_credentials.get(); }
    void setOnSuccess(const OFDelegate& d) { m_onSuccess = d; }
    void setOnFailure(const OFDelegate& d) { m_onFailure = d; }
    const OFDelegate& getOnSuccess() const { return m_onSuccess; }
    const OFDelegate& getOnFailure() const { return m_onFailure; }

    // Starts the load; `synchronously` blocks until the reply and calls no
    // callback. False when it could not start (see the header comment).
    bool loadSynchronously(bool synchronously);
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    bool isLoading() const { return m_connection != nullptr || m_piped; }
    // The load travels over the presence connection (OFHttpPipe).
    bool isPiped() const { return m_piped; }

    // The signed request without sending it; nullopt with the reason in
    // errorMessage() when it cannot be signed.
    std::optional<net::UrlRequest> getConfiguredRequest();

    const OAuthURLRequest& oauthRequest() const { return m_request; }
    OAuthURLRequest& oauthRequest() { return m_request; }
    const std::string& data() const { return m_data; }
    // Replaces the received body (a reply the caller already holds).
    void forceSetData(std::string data) { m_data = std::move(data); }
    // The body as UTF-8: converted from ISO-8859-1 (latin1) when the response
    // names it, taken as UTF-8 for any other or no character set.
    std::string responseString() const;
    const OAuthURLResponse& oauthResponse() const { return m_response; }
    int statusCode() const { return m_response.urlResponse ? m_response.urlResponse->statusCode : 0; }
    const std::optional<core::Error>& error() const { return m_error; }
    const std::string& errorMessage() const { return m_errorMessage; }

    // OFCancellable (request handles).
    void cancelFromHandle() override { cancel(); }

    void connectionDidReceiveResponse(net::UrlConnection*, const net::UrlResponse& response) override;
    void connectionDidReceiveData(net::UrlConnection*, std::string_view data) override;
    void connectionDidFinishLoading(net::UrlConnection*) override;
    void connectionDidFailWithError(net::UrlConnection*, const core::Error& error) override;
    // Redirects are not followed: the signature covers the URL.
    bool connectionShouldFollowRedirect(net::UrlConnection*, const net::UrlRequest&,
                                        const net::UrlResponse&) override {
        return false;
    }

protected:
    explicit OAuthAPIRequestLoader(OAuthURLRequest request) : m_request(std::move(request)) {}
    ~OAuthAPIRequestLoader() override;

private:
    void reset();
    void stopPiping();
    bool failToStart(std::string message);
    void interrogateResponseForOAuthData();
    void finished();

    core::Ref<OAuthCredentialConcreteStore> m_credentials;
    OAuthURLRequest m_request;
    OAuthURLResponse m_response;
    core::Ref<net::UrlConnection> m_connection;
    std::string m_data;
    std::optional<core::Error> m_error;
    std::string m_errorMessage;
    OFDelegate m_onSuccess;
    OFDelegate m_onFailure;
    bool m_piped = false;
    bool m_cancelled = false;
    bool m_synchronous = false;
    bool m_synchronousDone = false;
};

// The signed platform request for a loader's request and credentials: the
// credentials' protocol parameters take part as extra parameters.
namespace OAuthConnection {
std::optional<net::UrlRequest> configuredRequest(const OAuthURLRequest& request,
                                                 const OAuthCredentialConcreteStore& credentials,
                                                 std::string* error);
}
