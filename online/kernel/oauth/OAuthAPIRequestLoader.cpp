/*
 * Signs a request with the shared credentials, sends it over the pipe or a direct connection, and
 * picks OAuth tokens out of the reply. loadSynchronously() clears the previous load, builds the
 * request and chooses the transport; the connection callbacks then gather the reply, and one of
 * the two end callbacks closes the load. A finished reply goes through
 * interrogateResponseForOAuthData() before the outcome is reported, so the credentials are up to
 * date by then. During a synchronous load the end callbacks call no delegate, and the caller reads
 * the result from the loader.
 */
#include "online/kernel/oauth/OAuthAPIRequestLoader.h"

#include "online/kernel/net/OFHttpPipe.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"

namespace {

// Longest wait of a synchronous load on the loop; the request's own
// time-out (on the loop's clock) normally ends it first.
constexpr double kSynchronousLimitSeconds = 600;

core::Value::Dictionary pairsAsUserInfo(const std::map<std::string, std::string>& pairs) {
    core::Value::Dictionary info;
    for (const auto& [name, value] : pairs) info[name] = value;
    return info;
}

void post(const char* name, core::Value userInfo = {}) {
    core::NotificationCenter::defaultCenter().postNotificationName(name, nullptr, std::move(userInfo));
}

// Changes ASCII letters only, whatever the locale; other bytes pass through.
std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The charset parameter of a Content-Type header, lower-case; "" when none.
std::string charsetOf(const net::UrlResponse& response) {
    const std::string* type = response.valueForHTTPHeaderField("Content-Type");
    if (!type) return {};
    std::string lower = lowerCase(*type);
    size_t at = lower.find("charset=");
    if (at == std::string::npos) return {};
    // Skips the 8 characters of "charset=", cuts at the next separator and strips quotes:
    // text/html; charset="ISO-8859-1" gives iso-8859-1.
    std::string charset = lower.substr(at + 8);
    charset = charset.substr(0, charset.find_first_of("; \t"));
    if (charset.size() >= 2 && charset.front() == '"') charset = charset.substr(1, charset.size() - 2);
    return charset;
}

// The refresh asks with the session handle in the credentials, so a reply
// that brings one puts it there at once (not only in the token store).
void setSessionHandleFrom(OAuthCredentialConcreteStore& c, const std::map<std::string, std::string>& pairs) {
    if (auto handle = pairs.find("oauth_session_handle"); handle != pairs.end())
        c.setSessionHandle(handle->second);
}

}  // namespace

namespace OAuthConnection {
std::optional<net::UrlRequest> configuredRequest(const OAuthURLRequest& request,
                                                 const OAuthCredentialConcreteStore& credentials,
                                                 std::string* error) {
    std::optional<net::UrlRequest> signedRequest = request.urlRequestSignedWithSecret(
        credentials.signingKey(), credentials.signatureMethod(), credentials.oauthParameters(), error);
    // Signing produces the request, so the time and size limits can be set only on its result.
    // When signing fails, nullopt goes back with the reason in `error`.
    if (signedRequest) {
        signedRequest->timeoutInterval = kOAuthRequestTimeout;
        signedRequest->totalTimeout = kOAuthRequestTimeout;
        signedRequest->maxBodyBytes = kOAuthReplyMaxBytes;
    }
    return signedRequest;
}
}  // namespace OAuthConnection

core::Ref<OAuthAPIRequestLoader> OAuthAPIRequestLoader::loaderWithRequest(OAuthURLRequest request) {
    return core::Ref<OAuthAPIRequestLoader>(new OAuthAPIRequestLoader(std::move(request)));
}

core::Ref<OAuthAPIRequestLoader> OAuthAPIRequestLoader::loaderWithURL(std::string url) {
    return loaderWithRequest(OAuthURLRequest(std::move(url)));
}

// A loader released in mid-load must not be called back, so it withdraws from the pipe, the
// connection and the handle registry.
OAuthAPIRequestLoader::~OAuthAPIRequestLoader() {
    cancel();
}

void OAuthAPIRequestLoader::stopPiping() {
    if (!m_piped) return;
    // Cleared before the pipe is called, so a nested call returns at once. The pipe may have been
    // removed since the load began, hence the null check.
    m_piped = false;
    if (OFHttpPipe* pipe = OFHttpPipe::installed()) pipe->cancelPipedRequest(*this);
}

// Clears the traces of an earlier load so that the loader can be used again. The delegates and
// m_cancelled are left alone.
void OAuthAPIRequestLoader::reset() {
    stopPiping();
    m_data.clear();
    m_response = {};
    m_error.reset();
    m_errorMessage.clear();
    if (m_connection) m_connection->cancel();
    m_connection = nullptr;
}

std::optional<net::UrlRequest> OAuthAPIRequestLoader::getConfiguredRequest() {
    if (!m_credentials) {
        m_errorMessage = "Unable to load without valid credentials";
        return std::nullopt;
    }
    // Only the consumer key is demanded; a missing token is no error here, since the call that
    // asks for a request token has none yet.
    if (!m_credentials->consumerKey()) {
        m_errorMessage = "Unable to load, credentials contain no consumer key";
        return std::nullopt;
    }
    return OAuthConnection::configuredRequest(m_request, *m_credentials, &m_errorMessage);
}

// Takes the message by value because one caller passes m_errorMessage itself. The failure delegate
// has already run when false is returned.
bool OAuthAPIRequestLoader::failToStart(std::string message) {
    m_errorMessage = std::move(message);
    core::log("OAuth request to %s not sent: %s", OAuth::hostOfUrl(m_request.url()).c_str(),
              m_errorMessage.c_str());
    m_onFailure.invoke(this);
    return false;
}

bool OAuthAPIRequestLoader::loadSynchronously(bool synchronously) {
    if (m_cancelled) return false;
    // A delegate may release the last outside reference to the loader, so this one holds it until
    // the function returns.
    const auto self = core::keepAlive(this);
    reset();
    std::optional<net::UrlRequest> request = getConfiguredRequest();
    if (!request) return failToStart(m_errorMessage);
    // An asynchronous load may travel over the presence connection.
    if (!synchronously && OFHttpPipe::isHttpPipeEnabled() &&
        OFHttpPipe::installed()->pipeRequest(*request, *this, *this)) {
        // Tells stopPiping() that there is something to withdraw. If the pipe declines the
        // request, the flag stays false and the load goes on to a direct connection.
        m_piped = true;
        return true;
    }
    m_connection = net::UrlConnection::connectionWithRequest(*request, this);
    if (!m_connection) return failToStart("the request URL is not a valid http or https address");
    if (!synchronously) return true;
    m_synchronous = true;
    // An earlier load leaves this true, which would end the wait below at once.
    m_synchronousDone = false;
    // Running the loop lets the connection callbacks arrive during the wait; other work on the
    // loop runs meanwhile too.
    core::RunLoop::current()->runUntil([&] { return m_synchronousDone; }, kSynchronousLimitSeconds);
    m_synchronous = false;
    // When the limit passes first, the connection is cancelled and partial data dropped. The
    // result is still true, as it says that the load started, not that it succeeded.
    if (!m_synchronousDone) reset();
    return true;
}

void OAuthAPIRequestLoader::cancel() {
    // Final for this loader, as reset() does not clear it: a later load returns false without
    // calling the failure delegate.
    m_cancelled = true;
    OFRequestHandlesForModule::completeRequest(this);
    stopPiping();
    if (m_connection) m_connection->cancel();
    m_connection = nullptr;
    m_onSuccess = OFDelegate();
    m_onFailure = OFDelegate();
}

void OAuthAPIRequestLoader::connectionDidReceiveResponse(net::UrlConnection*,
                                                         const net::UrlResponse& response) {
    m_response.urlResponse = response;
}

void OAuthAPIRequestLoader::connectionDidReceiveData(net::UrlConnection*, std::string_view data) {
    m_data.append(data);
}

// Shared by both end callbacks. The transport is let go before a delegate runs, so a delegate that
// starts a new load finds nothing left to cancel, and the last flag ends a synchronous wait.
void OAuthAPIRequestLoader::finished() {
    m_connection = nullptr;
    m_piped = false;
    m_synchronousDone = true;
}

void OAuthAPIRequestLoader::connectionDidFinishLoading(net::UrlConnection*) {
    const auto self = core::keepAlive(this);
    finished();
    // Runs whatever the status, so a problem report sent with a 401 is read too. It also precedes
    // the synchronous return, so those loads take in tokens as well.
    interrogateResponseForOAuthData();
    const int status = statusCode();
    const bool ok = status >= 200 && status <= 299;
    if (m_synchronous) return;
    // A 403 goes to the failure delegate without the general error notification; a 404, for
    // instance, causes both.
    if (!ok && status != 403) post(OAuthNotificationErrorHasOccurred);
    (ok ? m_onSuccess : m_onFailure).invoke(this);
}

void OAuthAPIRequestLoader::connectionDidFailWithError(net::UrlConnection*, const core::Error& error) {
    const auto self = core::keepAlive(this);
    finished();
    // Recorded before the synchronous return, since that caller learns of the failure through
    // error().
    m_error = error;
    if (m_synchronous) return;
    post(OAuthNotificationErrorHasOccurred);
    m_onFailure.invoke(this);
}

// Returns the body as it came unless the header names Latin-1, which is converted to UTF-8.
std::string OAuthAPIRequestLoader::responseString() const {
    if (!m_response.urlResponse) return m_data;
    const std::string charset = charsetOf(*m_response.urlResponse);
    if (charset != "iso-8859-1" && charset != "latin1" && charset != "iso_8859-1") return m_data;
    std::string out;
    out.reserve(m_data.size());
    for (unsigned char c : m_data) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Codes from 0x80 up take two UTF-8 bytes, the top two bits in the first and the low
            // six in the second: 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void OAuthAPIRequestLoader::interrogateResponseForOAuthData() {
    // A quick test on the raw bytes leaves ordinary replies unparsed; the prefix is plain ASCII,
    // so no conversion is needed first.
    if (m_data.size() <= 5 || m_data.compare(0, 5, "oauth") != 0) return;
    // Only the request's own host may hand out tokens.
    if (m_response.urlResponse && !m_response.urlResponse->url.empty() &&
        OAuth::hostOfUrl(m_response.urlResponse->url) != OAuth::hostOfUrl(m_request.url()))
        return;
    const std::string body = responseString();
    m_response.oauthParameters = OAuthURLRequestParameter::parameterDictionaryFromString(body);
    const auto& pairs = m_response.oauthParameters;
    // A problem report posts its pairs and leaves the credentials as they were.
    if (body.size() > 13 && body.compare(0, 13, "oauth_problem") == 0) {
        post(OAuthNotificationErrorHasOccurred, pairsAsUserInfo(pairs));
        return;
    }
    auto token = pairs.find("oauth_token");
    // The body must begin with the token: "oauth_expires_in=60&oauth_token=a" is parsed into the
    // response but changes no credentials.
    if (body.size() < 12 || body.compare(0, 11, "oauth_token") != 0 || token == pairs.end() ||
        token->second.empty() || !m_credentials)
        return;
    auto secretIt = pairs.find("oauth_token_secret");
    // Stays nullopt when the reply has no secret, so the old secret is cleared and never paired
    // with the new token.
    std::optional<std::string> secret;
    if (secretIt != pairs.end()) secret = secretIt->second;
    OAuthCredentialConcreteStore& c = *m_credentials;
    // The reply does not say which kind of token it carries, so the tokens held decide: none means
    // a request token, a request token alone means an access token, an access token alone means a
    // refresh. With both held, nothing is changed or posted. The flags are read before the setters
    // alter that state.
    const bool request = c.requestToken().has_value(), access = c.accessToken().has_value();
    const char* notification = nullptr;
    if (!request && !access) {
        c.setRequestToken(token->second);
        c.setRequestTokenSecret(secret);
        notification = OAuthNotificationRequestTokenReceived;
    } else if (request && !access) {
        c.setRequestToken(std::nullopt);
        c.setRequestTokenSecret(std::nullopt);
        c.setAccessToken(token->second);
        c.setAccessTokenSecret(secret);
        setSessionHandleFrom(c, pairs);
        notification = OAuthNotificationAccessTokenReceived;
    } else if (!request && access) {
        c.setAccessToken(token->second);
        c.setAccessTokenSecret(secret);
        if (auto handle = pairs.find("oauth_session_handle"); handle != pairs.end())
            c.setSessionHandle(handle->second);
        notification = OAuthNotificationAccessTokenRefreshed;
    }
    // Posted after the credentials are updated, and with all pairs, because listeners also need
    // values such as "oauth_expires_in".
    if (notification) post(notification, pairsAsUserInfo(pairs));
}
