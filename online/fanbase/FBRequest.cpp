/*
 * Prepares REST calls and plain GETs, sends them and turns the reply into one delegate message.
 * call() and post() only fill in the request and hand it to the session, whose throttle later runs
 * connect(). The connection's callbacks then gather the text, and handleResponseData() parses it
 * once complete. Refusals found before a transfer starts go through failSoon(), so they reach the
 * delegate from the run loop. Each ending passes through finish() before the delegate hears of it,
 * so loading() is false by then.
 */
#include "online/fanbase/FBRequest.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "online/fanbase/FBSession.h"
#include "online/fanbase/FBUrls.h"
#include "online/fanbase/FBXMLHandler.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/Timer.h"
#include "platform/core/XmlEventParser.h"
#include "platform/net/Md5.h"
#include "platform/net/MultipartBody.h"

namespace {

constexpr const char* kVideoUploadMethod = "fanbase.video.upload";

}  // namespace

core::Ref<FBRequest> FBRequest::requestWithSession(FBSession* session, FBRequestDelegate* delegate) {
    auto request =
        core::makeInitialised(new FBRequest, [&](FBRequest& r) { return r.initWithSession(session); });
    if (request) request->setDelegate(delegate);
    return request;
}

bool FBRequest::initWithSession(FBSession* session) {
    if (!session) return false;
    m_session = core::Weak<FBSession>(session);
    return true;
}

FBRequest::~FBRequest() {
    if (m_connection) m_connection->cancel();
    if (m_failure) m_failure->invalidate();
}

std::string FBRequest::description() const {
    return "<FBRequest " + (m_method ? *m_method : m_url) + ">";
}

// These calls go without session_key, call_id and ss, and are signed with the API secret even if
// the session has a secret of its own.
bool FBRequest::isSpecialMethod(std::string_view method) {
    return method == "fanbase.auth.getSession" || method == "fanbase.auth.createToken";
}

// --- preparing -------------------------------------------------------------------

std::string FBRequest::generateSig(const FBParams& params, std::string_view secret) {
    // Sorts pointers, so no parameter is copied. The map puts capitals first: B=2 and a=1 arrive
    // in that order, but are hashed as "a=1B=2" and then the secret, with nothing between the
    // pairs. The stable sort keeps names that differ only in case in the map's order.
    std::vector<const FBParams::value_type*> sorted;
    sorted.reserve(params.size());
    for (const auto& pair : params) sorted.push_back(&pair);
    const auto caseless = [](const auto* a, const auto* b) {
        return strcasecmp(a->first.c_str(), b->first.c_str()) < 0;
    };
    // Names without capitals come from the map in the caseless order already:
    // then no sort (nor its buffer) is needed.
    if (!std::is_sorted(sorted.begin(), sorted.end(), caseless))
        std::stable_sort(sorted.begin(), sorted.end(), caseless);
    net::Md5 md5;
    for (const auto* pair : sorted) {
        md5.update(pair->first);
        md5.update("=");
        md5.update(pair->second);
    }
    md5.update(secret);
    return net::Md5::hex(md5.finish());
}

void FBRequest::call(const std::string& method, const FBParams& params,
                     std::optional<FBDataParam> dataParam) {
    core::Ref<FBSession> session = m_session.lock();
    if (!session) {
        failSoon(core::Error{net::kUrlErrorDomain, net::kUrlErrorCancelled, "the session has ended"});
        return;
    }
    m_url = method == kVideoUploadMethod ? session->hosts().videoEndpoint() : session->apiURL();
    m_method = method;
    m_params = params;
    m_dataParam = std::move(dataParam);
    // Set after the caller's parameters are copied, so these standard values replace any the
    // caller gave under the same names.
    m_params["method"] = method;
    m_params["api_key"] = session->apiKey();
    m_params["v"] = "1.0";
    m_params["format"] = "XML";
    const bool special = isSpecialMethod(method);
    if (!special) {
        m_params["session_key"] = session->sessionKey().value_or("");
        m_params["call_id"] = core::format("%.0f", core::Clock::current().wallTime());
        // Sent just when the session's own secret exists, which is also the secret chosen below
        // for such a call.
        if (session->sessionSecret()) m_params["ss"] = "1";
    }
    std::string secret;
    if (!special && session->sessionSecret())
        secret = *session->sessionSecret();
    else if (session->apiSecret())
        secret = *session->apiSecret();
    // Must come after the other parameters are set, as the signature covers the whole map; one
    // added or changed later would no longer match it.
    m_params["sig"] = generateSig(m_params, secret);
    session->send(this);
}

void FBRequest::post(const std::string& url, const FBParams& params) {
    m_url = url;
    // The missing method marks a plain GET: effectiveURL() then puts the parameters in the query,
    // and connect() builds no body.
    m_method.reset();
    m_params = params;
    core::Ref<FBSession> session = m_session.lock();
    if (!session) {
        failSoon(core::Error{net::kUrlErrorDomain, net::kUrlErrorCancelled, "the session has ended"});
        return;
    }
    session->send(this);
}

std::optional<std::string> FBRequest::generatePostBody(const FBParams& params, const FBDataParam* data) {
    std::vector<net::MultipartPart> parts;
    parts.reserve(params.size() + 1);
    // Parameters come first, in name order, and the binary part last, without a parameter name of
    // its own.
    for (const auto& [name, value] : params) parts.push_back({name, {}, {}, value});
    if (data) {
        if (data->kind == FBDataParam::Kind::Image)
            parts.push_back({{}, "photo", "image/png", data->bytes});
        else
            parts.push_back({{}, "data", "content/unknown", data->bytes});
    }
    return net::multipartBody(parts, kBoundary);
}

std::string FBRequest::effectiveURL() const {
    if (m_method) return m_url;
    FBQueryPairs pairs(m_params.begin(), m_params.end());
    return FBAppendQuery(m_url, pairs);
}

// --- the transfer ------------------------------------------------------------------

void FBRequest::connect() {
    // The delegate may let go of the request while it is being told; this keeps it alive to the
    // end of the method.
    const auto self = core::keepAlive(this);
    if (m_delegate) m_delegate->requestLoading(this);
    m_timestamp = core::clockNow();
    m_loading = true;
    net::UrlRequest request;
    request.url = effectiveURL();
    // Checks the final address, query included, before a connection exists. The message names just
    // the host, so the parameters don't end up in error texts.
    if (!FBIsAllowedUrl(request.url)) {
        failSoon(
            core::Error{net::kUrlErrorDomain, net::kUrlErrorUnsupportedURL,
                        "only https (or http to this machine) may carry social-network calls: " +
                            (request.url.empty() ? std::string("no host is set") : FBUrlHost(request.url))});
        return;
    }
    request.cachePolicy = net::CachePolicy::ReloadIgnoringLocalCacheData;
    request.timeoutInterval = kTimeoutSeconds;
    request.totalTimeout = kTimeoutSeconds;  // an upload of a video may take that long too
    request.setValue(kUserAgent, "User-Agent");
    if (m_method) {
        std::optional<std::string> body = generatePostBody(m_params, m_dataParam ? &*m_dataParam : nullptr);
        // No body means the parts could not be framed with kBoundary; nothing has been sent yet at
        // this point.
        if (!body) {
            failSoon(core::Error{net::kUrlErrorDomain, net::kUrlErrorBadURL,
                                 "a parameter holds the multipart boundary"});
            return;
        }
        request.method = "POST";
        request.setValue(net::multipartContentType(kBoundary), "Content-Type");
        request.body = std::move(*body);
    }
    m_responseText.clear();
    m_connection = net::UrlConnection::connectionWithRequest(request, this);
    if (!m_connection)
        failSoon(
            core::Error{net::kUrlErrorDomain, net::kUrlErrorBadURL, "not a valid address: " + request.url});
}

void FBRequest::failSoon(core::Error error) {
    // Marks the request as busy although nothing is being transferred, so that cancel() can still
    // withdraw the waiting failure.
    m_loading = true;
    core::Ref<FBRequest> self = core::keepAlive(this);
    // A zero delay lets the caller of call() or post() return before its delegate hears the
    // failure. The closure's strong reference keeps the request alive until then, and clearing
    // m_failure when it fires undoes the cycle between request and timer.
    m_failure = core::Timer::scheduledTimer(
        0,
        [self, error](core::Timer*) {
            self->m_failure = nullptr;
            self->finish();
            if (self->m_delegate) self->m_delegate->requestDidFailWithError(self.get(), error);
        },
        false);
}

void FBRequest::finish() {
    // Resets the transfer alone: the URL, method, parameters and timestamp stay readable from the
    // delegate's callbacks.
    m_loading = false;
    m_connection = nullptr;
    m_responseText.clear();
}

void FBRequest::cancel() {
    // A second cancel(), or one after the reply has come, ends here and the delegate hears
    // nothing.
    if (!m_loading) return;
    const auto self = core::keepAlive(this);
    if (m_connection) m_connection->cancel();
    if (m_failure) m_failure->invalidate();
    m_failure = nullptr;
    finish();
    if (m_delegate) m_delegate->requestWasCancelled(this);
}

void FBRequest::connectionDidReceiveResponse(net::UrlConnection*, const net::UrlResponse& response) {
    // A new response starts the text afresh, so bytes from an earlier one on this connection can't
    // mix with it.
    m_responseText.clear();
    if (m_delegate) m_delegate->requestDidReceiveResponse(this, response);
}

void FBRequest::connectionDidReceiveData(net::UrlConnection*, std::string_view data) {
    m_responseText.append(data);
}

void FBRequest::connectionDidFinishLoading(net::UrlConnection*) {
    const auto self = core::keepAlive(this);
    // Taken out before finish(), which clears m_responseText. The reference above is needed
    // because finish() also releases the connection, which may be what kept this request alive.
    std::string data = std::move(m_responseText);
    finish();
    handleResponseData(std::move(data));
}

void FBRequest::connectionDidFailWithError(net::UrlConnection*, const core::Error& error) {
    const auto self = core::keepAlive(this);
    finish();
    if (m_delegate) m_delegate->requestDidFailWithError(this, error);
}

// --- replies ---------------------------------------------------------------------

FBRequest::Parsed FBRequest::parseXMLResponse(std::string data, const std::string& errorDomain) {
    Parsed parsed;
    FBXMLHandler handler;
    core::Ref<core::XmlEventParser> parser = core::XmlEventParser::parserWithData(std::move(data));
    parser->setDelegate(&handler);
    // Either side can reject the reply: the parser for its syntax, or the handler for an error it
    // noted itself. The parser's message wins when both have one.
    if (!parser->parse() || handler.parseError()) {
        const std::string reason =
            parser->error().empty() ? handler.parseError().value_or("") : parser->error();
        parsed.error = core::Error{kFBXmlErrorDomain, 1, "the reply is not well-formed XML: " + reason};
        return parsed;
    }
    parsed.rootName = handler.rootName();
    parsed.result = handler.takeRootObject();
    // The root element's name decides, not the HTTP status. An error_code of "100" with error_msg
    // "Bad" becomes error 100 with that message; a missing or non-text field counts as empty text,
    // which gives code 0.
    if (parsed.rootName == "error_response") {
        const core::Value::Dictionary* fields = parsed.result.getDictionary();
        auto text = [&](const char* name) -> std::string {
            const core::Value* v = fields ? fields->find(name) : nullptr;
            return v && v->isString() ? std::string(v->asString().view()) : std::string();
        };
        parsed.error = core::Error{errorDomain, std::atoi(text("error_code").c_str()), text("error_msg")};
        if (const core::Value* args = fields ? fields->find("request_args") : nullptr)
            parsed.requestArgs = *args;
    }
    return parsed;
}

void FBRequest::handleResponseData(std::string data) {
    core::Ref<FBSession> session = m_session.lock();
    // If the session has gone meanwhile the reply is still parsed, but an error_response then
    // carries an empty domain.
    Parsed parsed =
        parseXMLResponse(std::move(data), session ? session->hosts().restHostName() : std::string());
    // Stored before the delegate is told, so it can read errorRequestArgs() in its callback. A
    // reply without request_args resets the earlier value to null.
    m_errorRequestArgs = std::move(parsed.requestArgs);
    if (!m_delegate) return;
    if (parsed.error)
        m_delegate->requestDidFailWithError(this, *parsed.error);
    else
        m_delegate->requestDidLoad(this, parsed.result);
}
