/*
 * Runs one HTTP request at a time and turns the connection's callbacks into a single finished or
 * failed call to the observer. Starting builds m_sent and sends it; a basic challenge adds a
 * header to that same m_sent and sends it again. Otherwise the response and data gather until the
 * connection ends, and report() tells the observer and then frees them. m_generation shows
 * report() whether the observer has reused the object in the meantime.
 */
#include "online/kernel/net/OFHttpRequest.h"

#include "online/kernel/crypto/Base64.h"
#include "platform/net/CookieStore.h"

namespace {

std::string base64(std::string_view bytes) {
    std::string out(EstimateBas64EncodedDataSize(bytes.size()), '\0');
    // Goes in as the room in the buffer and comes back as the length written, to which the
    // estimate is then cut.
    size_t length = out.size();
    Base64EncodeData(bytes.data(), bytes.size(), out.data(), &length);
    out.resize(length);
    // A header value must stay on one line, so line breaks in the encoded text are taken out.
    std::erase_if(out, [](char c) { return c == '\r' || c == '\n'; });
    return out;
}

bool asksForBasic(const net::UrlResponse& response) {
    const std::string* challenge = response.valueForHTTPHeaderField("WWW-Authenticate");
    return challenge && challenge->size() >= 5 &&
           (challenge->compare(0, 5, "Basic") == 0 || challenge->compare(0, 5, "basic") == 0);
}

}  // namespace

core::Ref<OFHttpRequest> OFHttpRequest::httpRequestWithBase(std::string baseUrl,
                                                            OFHttpRequestObserver* observer,
                                                            bool handleCookies) {
    return core::Ref<OFHttpRequest>(new OFHttpRequest(std::move(baseUrl), observer, handleCookies));
}

OFHttpRequest::~OFHttpRequest() {
    if (m_connection) m_connection->cancel();
}

// "/a" with PUT becomes "/a?_method=put", and "/a?x=1" becomes "/a?x=1&_method=put"; other methods
// leave the path as it is.
std::string OFHttpRequest::emulatedPath(const std::string& path, const std::string& method) {
    const char* emulation = method == "PUT" ? "_method=put" : method == "DELETE" ? "_method=delete" : nullptr;
    if (!emulation) return path;
    return path + (path.find('?') == std::string::npos ? "?" : "&") + emulation;
}

// Only a doubled slash is mended; when neither side has one, none is added, so "base" and "x" give
// "basex".
std::string OFHttpRequest::joinUrl(const std::string& base, const std::string& path) {
    if (!base.empty() && base.back() == '/' && !path.empty() && path.front() == '/')
        return base + path.substr(1);
    return base + path;
}

std::string OFHttpRequest::sanitizeString(std::string text) {
    for (char& c : text)
        if (c == '<' || c == '>' || c == '[' || c == ']' || c == '&') c = ' ';
    return text;
}

std::string OFHttpRequest::contentType() const {
    const std::string* v = m_response ? m_response->valueForHTTPHeaderField("Content-Type") : nullptr;
    return v ? *v : std::string();
}

std::string OFHttpRequest::contentDisposition() const {
    const std::string* v = m_response ? m_response->valueForHTTPHeaderField("Content-Disposition") : nullptr;
    return v ? *v : std::string();
}

void OFHttpRequest::startRequestWithPath(const std::string& path, const std::string& method,
                                         std::optional<std::string> body, std::optional<std::string> email,
                                         std::optional<std::string> password,
                                         std::optional<std::string> multiPartBoundary) {
    const auto self = core::keepAlive(this);
    // Must come before the new credentials are stored, since it clears m_email and m_password
    // along with the old connection.
    releaseResources();
    ++m_generation;
    m_inProgress = true;
    m_challengeAnswered = false;
    const bool emulated = method == "PUT" || method == "DELETE";
    m_sent = net::UrlRequest();
    m_sent.url = joinUrl(m_baseUrl, emulatedPath(path, method));
    m_sent.method = emulated ? "POST" : method;
    m_sent.body = body.value_or(std::string());
    m_sent.timeoutInterval = kOFHttpRequestTimeout;
    m_sent.cachePolicy = net::CachePolicy::ReloadIgnoringLocalCacheData;
    m_sent.handleCookies = m_handleCookies;
    if (multiPartBoundary)
        m_sent.setValue("multipart/form-data;boundary=" + *multiPartBoundary, "Content-Type");
    m_email = std::move(email);
    m_password = std::move(password);
    // A connection that cannot be made is reported from inside this call, so the observer must be
    // ready before the start.
    if (!send()) {
        m_inProgress = false;
        if (m_observer) m_observer->onFailedDownloading(this);
    }
}

bool OFHttpRequest::send() {
    // Drops what an earlier attempt received, so the reply to a challenge does not mix with the
    // 401 before it.
    m_response.reset();
    m_receivedData.clear();
    m_connection = net::UrlConnection::connectionWithRequest(m_sent, this);
    return m_connection != nullptr;
}

void OFHttpRequest::cancelImmediately() {
    // Forgotten even when nothing is running. During the observer's own call the request no longer
    // counts as in progress, so the data stays until report() releases it.
    m_observer = nullptr;
    if (!m_inProgress) return;
    m_inProgress = false;
    releaseResources();
}

void OFHttpRequest::releaseResources() {
    if (m_connection) m_connection->cancel();
    m_connection = nullptr;
    m_response.reset();
    m_receivedData.clear();
    m_receivedData.shrink_to_fit();
    m_email.reset();
    m_password.reset();
    m_error.reset();
}

bool OFHttpRequest::answerChallenge() {
    // Once per request, and only over https: credentials never cross the
    // network in the clear.
    if (m_challengeAnswered || !m_email || !m_password || m_sent.url.rfind("https://", 0) != 0) return false;
    // Set before sending, so a second 401 finds it set and fails the request instead of looping.
    m_challengeAnswered = true;
    m_sent.setValue("Basic " + base64(*m_email + ":" + *m_password), "Authorization");
    if (m_connection) m_connection->cancel();
    return send();
}

void OFHttpRequest::connectionDidReceiveResponse(net::UrlConnection*, const net::UrlResponse& response) {
    if (response.statusCode == 401 && asksForBasic(response)) {
        // Cancelling the connection may drop the last reference to this object, which is still
        // needed below.
        const auto self = core::keepAlive(this);
        if (!answerChallenge()) {
            // Stored after answerChallenge(), whose send() may have cleared it, so the observer
            // can read status 401. The failure is reported at once, without waiting for the body.
            m_response = response;
            if (m_connection) m_connection->cancel();
            m_connection = nullptr;
            report(false);
        }
        return;
    }
    m_response = response;
    m_receivedData.clear();
}

void OFHttpRequest::connectionDidReceiveData(net::UrlConnection*, std::string_view data) {
    m_receivedData.append(data);
}

void OFHttpRequest::report(bool finished) {
    const auto self = core::keepAlive(this);
    // Cleared before the observer is called, so that a new start made there sets it again and it
    // stays set.
    m_inProgress = false;
    const unsigned generation = m_generation;
    if (m_observer) {
        if (finished)
            m_observer->onFinishedDownloading(this);
        else
            m_observer->onFailedDownloading(this);
    }
    // If the observer started again, the generation went from, say, 1 to 2, and the resources now
    // belong to the new request.
    if (generation == m_generation) releaseResources();
}

void OFHttpRequest::connectionDidFinishLoading(net::UrlConnection*) {
    // The connection is done; letting go of it first means releaseResources() has nothing to
    // cancel.
    m_connection = nullptr;
    // Without a response the status is 0, which counts as failed.
    const int status = statusCode();
    report(status >= 200 && status <= 299);
}

void OFHttpRequest::connectionDidFailWithError(net::UrlConnection*, const core::Error& error) {
    m_connection = nullptr;
    m_error = error;
    report(false);
}
