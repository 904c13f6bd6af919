/*
 * Exchanges a login token for a session in one request, with the exchange object itself as the
 * request's delegate. start() sends the request and the answer returns through requestDidLoad() or
 * requestDidFailWithError(); both finish in complete(), which hands the result to the completion.
 * The reply is parsed and checked in full before the session is touched, so a bad reply leaves the
 * session as it was.
 */
#include "online/fanbase/FBGetSession.h"

#include <charconv>

#include "online/fanbase/FBSession.h"

namespace {

// A field that is present but not text counts as missing, so a uid sent as a JSON number fails the
// whole reply.
std::optional<std::string> textField(const core::Value::Dictionary& d, const char* name) {
    const core::Value* v = d.find(name);
    if (!v || !v->isString()) return std::nullopt;
    return std::string(v->asString().view());
}

// The text must be a number from first to last character: "12a" stops at "a" and gives nothing, as
// do empty text, a leading space and a value too large for T.
template <class T>
std::optional<T> wholeNumber(const std::string& text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<FBSessionReply> FBSessionReply::fromValue(const core::Value& reply) {
    const core::Value::Dictionary* d = reply.getDictionary();
    if (!d) return std::nullopt;
    const std::optional<std::string> uid = textField(*d, "uid");
    const std::optional<std::string> key = textField(*d, "session_key");
    if (!uid || !key || key->empty()) return std::nullopt;
    FBSessionReply out;
    const std::optional<uint64_t> id = wholeNumber<uint64_t>(*uid);
    if (!id || *id == 0) return std::nullopt;
    out.uid = *id;
    out.sessionKey = *key;
    if (std::optional<std::string> secret = textField(*d, "secret"); secret && !secret->empty())
        out.secret = std::move(secret);
    // "0" leaves the expiry unset, while "-5" or "abc" rejects the whole reply. A missing field
    // also means no expiry.
    if (const std::optional<std::string> expires = textField(*d, "expires")) {
        const std::optional<int64_t> at = wholeNumber<int64_t>(*expires);
        if (!at || *at < 0) return std::nullopt;
        if (*at > 0) out.expires = static_cast<double>(*at);
    }
    return out;
}

core::Ref<FBGetSession> FBGetSession::start(FBSession* session, const std::string& token,
                                            Completion completion) {
    core::Ref<FBGetSession> exchange(new FBGetSession);
    exchange->m_session = core::keepAlive(session);
    exchange->m_completion = std::move(completion);
    exchange->m_request = FBRequest::requestWithSession(session, exchange.get());
    FBParams params{{"auth_token", token}};
    // A session without an application secret needs one of its own for signing, so the reply is
    // asked to bring it.
    if (!session->apiSecret()) params["generate_session_secret"] = "1";
    if (session->getSessionProxy())
        exchange->m_request->post(*session->getSessionProxy(), params);
    else
        exchange->m_request->call("fanbase.auth.getSession", params);
    return exchange;
}

FBGetSession::~FBGetSession() {
    if (m_request) {
        m_request->setDelegate(nullptr);
        m_request->cancel();
    }
}

void FBGetSession::cancel() {
    // Dropped before the request is cancelled, so nothing that happens during the cancelling can
    // still report.
    m_completion = nullptr;
    if (core::Ref<FBRequest> request = std::move(m_request)) {
        request->setDelegate(nullptr);
        request->cancel();
    }
}

void FBGetSession::complete(const core::Error* error) {
    // The completion may release the last outside reference to this exchange, as the login
    // dialog's does, so it is held until the method returns.
    const auto self = core::keepAlive(this);
    m_request = nullptr;
    if (Completion completion = std::move(m_completion)) completion(error);
}

void FBGetSession::requestDidLoad(FBRequest*, const core::Value& result) {
    const auto self = core::keepAlive(this);
    std::optional<FBSessionReply> reply = FBSessionReply::fromValue(result);
    if (!reply) {
        const core::Error error{kFBSessionErrorDomain, 1, "the session reply lacks a user id or session key"};
        complete(&error);
        return;
    }
    // running() is already false when resume() tells the session's delegates. If one of them calls
    // cancel(), the completion is dropped and complete() reports nothing, though the session stays
    // begun.
    m_request = nullptr;
    m_session->begin(reply->uid, reply->sessionKey, reply->secret, reply->expires);
    m_session->resume();
    complete(nullptr);
}

void FBGetSession::requestDidFailWithError(FBRequest*, const core::Error& error) {
    complete(&error);
}
