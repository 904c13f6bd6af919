#pragma once
// Turns a login token into a session: through the session proxy of the
// online service when the session has one (a GET with the token escaped in
// the query), else through the signed REST method "fanbase.auth.getSession";
// then begins the session, resumes it (its delegates hear sessionDidLogin)
// and reports. The login dialogs use it once their page hands back a token.
//
// The reply's "uid" and "expires" are read as 64-bit integers (an expiry of
// 0: the session does not expire); a reply without a uid or session key is
// a failure, never a half session.
//
// Ownership: the exchange keeps its request and session while it runs; the
// completion is called once (never after cancel()).
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "online/fanbase/FBRequest.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class FBSession;

struct FBSessionReply {
    uint64_t uid = 0;
    std::string sessionKey;
    std::optional<std::string> secret;  // none: calls are signed with the application secret
    std::optional<double> expires;      // seconds since 1970; none: never

    // Nothing when the reply lacks a uid or session key, or a number does
    // not parse.
    static std::optional<FBSessionReply> fromValue(const core::Value& reply);
};

inline constexpr const char* kFBSessionErrorDomain = "FBSessionErrorDomain";

class FBGetSession : public core::Object, private FBRequestDelegate {
public:
    // Null error: the session began.
    using Completion = std::function<void(const core::Error* error)>;

    static core::Ref<FBGetSession> start(FBSession* session, const std::string& token, Completion completion);
    void cancel();
    bool running() const { return m_request != nullptr; }

protected:
    FBGetSession() = default;
    ~FBGetSession() override;

private:
    void requestDidLoad(FBRequest*, const core::Value& result) override;
    void requestDidFailWithError(FBRequest*, const core::Error& error) override;
    void complete(const core::Error* error);

    core::Ref<FBSession> m_session;
    core::Ref<FBRequest> m_request;
    Completion m_completion;
};
