#pragma once
// One call of the social network's REST interface for a session: the
// standard parameters, the MD5 signature, a multipart POST (a named method)
// or a GET (a plain URL with its parameters escaped in the query, used for
// the session proxy), and the XML reply turned into core::Values by
// FBXMLHandler, or into an error when it is an "error_response".
//
// Every request starts through its session's throttle (FBSession::send),
// never directly. A request only leaves for a URL FBIsAllowedUrl accepts
// (https, or http to loopback); any other fails with kUrlErrorUnsupportedURL
// without a byte sent. The multipart body ends with its closing delimiter; a
// value that holds the boundary is refused (kUrlErrorBadURL) rather than
// sent cut in two.
//
// A call fails with kUrlErrorTimedOut after kTimeoutSeconds without
// progress, and also kTimeoutSeconds after it started however slowly its
// reply trickles in.
//
// Errors: network failures come in kUrlErrorDomain; malformed XML in
// kFBXmlErrorDomain; an "error_response" reply in the REST host's name as
// domain with its "error_code" (message: "error_msg"; "request_args" kept
// in errorRequestArgs()).
//
// Ownership: the session is not owned (a request of a session that went
// away fails when it starts); the delegate is not owned (it cancels its
// requests or outlives them). The throttle's queue owns a waiting request;
// the connection keeps a loading one alive.
//
// Main thread only: the transfer runs on the main run loop, whose clock
// (core::clockNow()) stamps the start.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"
#include "platform/net/UrlConnection.h"

class FBSession;
class FBRequest;

namespace core {
class Timer;
}

// Parameter name → value; enumerated in name order.
using FBParams = std::map<std::string, std::string>;

// The optional binary part of a call: a picture already encoded as PNG, or
// raw bytes.
struct FBDataParam {
    enum class Kind { Image, Data };
    Kind kind = Kind::Data;
    std::string bytes;
};

inline constexpr const char* kFBXmlErrorDomain = "FBXMLErrorDomain";

class FBRequestDelegate {
public:
    virtual void requestLoading(FBRequest*) {}
    virtual void requestDidReceiveResponse(FBRequest*, const net::UrlResponse&) {}
    // The parsed reply: a string, dictionary, array or null.
    virtual void requestDidLoad(FBRequest*, const core::Value& /*result*/) {}
    virtual void requestDidFailWithError(FBRequest*, const core::Error&) {}
    virtual void requestWasCancelled(FBRequest*) {}

protected:
    ~FBRequestDelegate() = default;
};

class FBRequest : public core::Object, private net::UrlConnectionDelegate {
public:
    static constexpr const char* kBoundary = "3i2ndDfv2rTHiSisAbouNdArYfORhtTPEefj3q2f";
    static constexpr const char* kUserAgent = "FanbaseConnect";
    static constexpr double kTimeoutSeconds = 180;

    static core::Ref<FBRequest> requestWithSession(FBSession* session, FBRequestDelegate* delegate = nullptr);
    bool initWithSession(FBSession* session);

    // A signed REST call of `method`, handed to the session's throttle.
    void call(const std::string& method, const FBParams& params = {},
              std::optional<FBDataParam> dataParam = std::nullopt);
    // A GET of `url` with the parameters escaped in its query, handed to the
    // session's throttle.
    void post(const std::string& url, const FBParams& params = {});

    // Starts the transfer (the throttle calls it) and stamps timestamp().
    void connect();
    // Stops a transfer in progress; the delegate hears requestWasCancelled.
    void cancel();

    FBRequestDelegate* delegate() const { return m_delegate; }
    void setDelegate(FBRequestDelegate* delegate) { m_delegate = delegate; }
    const std::string& url() const { return m_url; }
    const std::optional<std::string>& method() const { return m_method; }
    const FBParams& params() const { return m_params; }
    const std::optional<FBDataParam>& dataParam() const { return m_dataParam; }
    const core::Value& userInfo() const { return m_userInfo; }
    void setUserInfo(core::Value info) { m_userInfo = std::move(info); }
    // core::clockNow() when connect() ran; 0 before.
    double timestamp() const { return m_timestamp; }
    bool loading() const { return m_loading; }
    // The "request_args" of the last error_response (null otherwise).
    const core::Value& errorRequestArgs() const { return m_errorRequestArgs; }
    // The URL connect() loads: the endpoint for a call, the URL with its
    // query for a plain request.
    std::string effectiveURL() const;

    // The signature of a parameter set: MD5 (lower-case hex) of the
    // "name=value" pairs in case-insensitive name order, then `secret`.
    static std::string generateSig(const FBParams& params, std::string_view secret);
    // The multipart body of a parameter set and optional data part, closed
    // with "--<boundary>--" (net::multipartBody); nothing when a name or
    // value holds the boundary or a name a line break or a double quote.
    static std::optional<std::string> generatePostBody(const FBParams& params, const FBDataParam* data);
    // Parses a reply: the root value, or an error (parser or error_response).
    // `errorDomain` names the REST host for error_response errors.
    struct Parsed {
        core::Value result;
        std::string rootName;
        std::optional<core::Error> error;
        core::Value requestArgs;
    };
    static Parsed parseXMLResponse(std::string data, const std::string& errorDomain);

    std::string description() const override;

protected:
    FBRequest() = default;
    ~FBRequest() override;

private:
    static bool isSpecialMethod(std::string_view method);
    void failSoon(core::Error error);
    void finish();
    void handleResponseData(std::string data);

    void connectionDidReceiveResponse(net::UrlConnection*, const net::UrlResponse& response) override;
    void connectionDidReceiveData(net::UrlConnection*, std::string_view data) override;
    void connectionDidFinishLoading(net::UrlConnection*) override;
    void connectionDidFailWithError(net::UrlConnection*, const core::Error& error) override;

    core::Weak<FBSession> m_session;
    FBRequestDelegate* m_delegate = nullptr;
    std::string m_url;
    std::optional<std::string> m_method;
    core::Value m_userInfo;
    FBParams m_params;
    std::optional<FBDataParam> m_dataParam;
    double m_timestamp = 0;
    bool m_loading = false;
    core::Ref<net::UrlConnection> m_connection;
    core::Ref<core::Timer> m_failure;  // a refusal reported from the run loop
    std::string m_responseText;
    core::Value m_errorRequestArgs;
};
