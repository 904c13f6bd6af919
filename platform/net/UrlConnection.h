#pragma once
// URL loading: asynchronous HTTP and HTTPS requests driven by the run loop.
//
//   net::UrlRequest request;
//   request.url = "https://example.org/api/get-scores?limit=10";
//   request.timeoutInterval = 10;
//   auto connection = net::UrlConnection::connectionWithRequest(request, delegate);
//   // the delegate hears: shouldFollowRedirect?, didReceiveResponse,
//   // didReceiveData (any number of times), then didFinishLoading or
//   // didFailWithError; nothing after that or after cancel().
//
// Threads: a connection runs on the run loop of the thread that started it
// (one libcurl multi handle per loop, its sockets watched as the loop's file
// descriptor sources, its time-outs as the loop's timers) and calls its
// delegate there, from that loop's iterations, never from inside start or
// cancel. Time-outs use the run loop's clock: with a test's ManualClock they
// pass only when the test advances it.
//
// Ownership: while it loads, the loop keeps the connection alive, and the
// connection retains its delegate when the delegate is a core::Object
// (released once it finished, failed or was cancelled). A delegate that is
// not a core::Object must outlive the connection or cancel it.
//
// Redirects: each redirect is put to the delegate first; refused, the
// redirect response itself is delivered as the response (with its body).
// A redirect from https to http is never followed nor offered: the request
// fails with kUrlErrorInsecureRedirect. A redirect to another origin (scheme,
// host or port) goes on without the request's Authorization,
// Proxy-Authorization and Cookie headers (the shared cookie store still
// sends the cookies scoped to the new host).
// Headers: a header name or value holding CR, LF or NUL would add lines of
// its own on the wire; such a request sends nothing and fails, after the
// call, with kUrlErrorInvalidHeader.
// Time-outs: the idle time-out (timeoutInterval) restarts with every byte;
// the total one (totalTimeout, kUrlDefaultTotalTimeout unless the request
// sets another) fails the request that many seconds after it started,
// however slowly the bytes keep coming, so a server that trickles a byte now
// and then cannot hold a request for ever.
// Body size: body bytes are counted as delivered, after any content
// encoding is decoded; past the request's maxBodyBytes the transfer is
// cancelled and the request fails with kUrlErrorBodyTooLarge (the bytes
// delivered before stay delivered).
// HTTPS: certificate and host-name verification are always on; the host
// name must be among the certificate's subjectAltNames (a common name alone
// is refused). Trust anchors beside the system's and a host map come from
// the shared TrustRegistry (tests and the environment, TrustRegistry.h);
// nothing turns verification off. Failures: kUrlErrorServerCertificateHasBadDate
// for an expired or not yet valid certificate, kUrlErrorServerCertificateUntrusted
// for any other verification failure, kUrlErrorSecureConnectionFailed when
// the handshake itself fails.
// No network: a request that cannot reach its host (the name not found, the
// connection refused, lost before a response or timed out) while no route
// leads to that host (NetworkReachability.h: no interface up, no route)
// fails with kUrlErrorNotConnectedToInternet instead, so callers can tell a
// machine off the network from a server that is down.
// Cookies: one store for the process (CookieStore.h), used by every request
// that handles cookies.
// Caching: there is no response cache. The protocol policy and the reloading
// policies load from the network; ReturnCacheDataDontLoad fails at once with
// kUrlErrorResourceUnavailable.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Ref.h"

namespace core {
class Timer;
}

namespace net {

enum class CachePolicy {
    UseProtocolCachePolicy,
    ReloadIgnoringLocalCacheData,
    ReturnCacheDataElseLoad,
    ReturnCacheDataDontLoad,
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The body cap of a request that sets none: 64 MiB of decoded body.
inline constexpr size_t kUrlDefaultMaxBodyBytes = size_t{64} << 20;
// The total time of a request that sets none: 60 s from its start.
inline constexpr double kUrlDefaultTotalTimeout = 60;

// Looks up a header by name, ignoring case; null when absent.
const std::string* findHeader(const HeaderList& headers, std::string_view name);

struct UrlRequest {
    std::string url;
    std::string method = "GET";
    HeaderList headers;
    std::string body;
    // Seconds without progress (connecting, or between received bytes)
    // after which the request fails with kUrlErrorTimedOut.
    double timeoutInterval = 60;
    // Seconds from the start (redirects included) after which the request
    // fails with kUrlErrorTimedOut even while bytes still arrive; 0: none
    // (only for a transfer that has a bound of its own).
    double totalTimeout = kUrlDefaultTotalTimeout;
    CachePolicy cachePolicy = CachePolicy::UseProtocolCachePolicy;
    // Decoded body bytes accepted; one more cancels with kUrlErrorBodyTooLarge.
    size_t maxBodyBytes = kUrlDefaultMaxBodyBytes;
    // Cookies of the shared store (CookieStore.h) are sent, and cookies the
    // response sets are kept there.
    bool handleCookies = true;

    // Sets a header, replacing any of the same name (ignoring case).
    void setValue(std::string value, std::string_view field);
    const std::string* valueForHTTPHeaderField(std::string_view field) const {
        return findHeader(headers, field);
    }
};

struct UrlResponse {
    std::string url;  // the address that answered
    int statusCode = 0;
    HeaderList headers;  // in the order received

    const std::string* valueForHTTPHeaderField(std::string_view field) const {
        return findHeader(headers, field);
    }
    // Content-Length, or -1 when unknown.
    int64_t expectedContentLength() const;
};

// Errors of URL loading: domain and codes.
inline constexpr const char* kUrlErrorDomain = "UrlErrorDomain";
enum UrlErrorCode : int {
    kUrlErrorUnknown = -1,
    kUrlErrorCancelled = -999,
    kUrlErrorBadURL = -1000,
    kUrlErrorTimedOut = -1001,
    kUrlErrorUnsupportedURL = -1002,
    kUrlErrorCannotFindHost = -1003,
    kUrlErrorCannotConnectToHost = -1004,
    kUrlErrorNetworkConnectionLost = -1005,
    kUrlErrorTooManyRedirects = -1007,
    kUrlErrorResourceUnavailable = -1008,
    kUrlErrorNotConnectedToInternet = -1009,       // no route leads to the host
    kUrlErrorBodyTooLarge = -1103,                 // the body went past the request's maxBodyBytes
    kUrlErrorInvalidHeader = -1104,                // a header name or value holds CR, LF or NUL
    kUrlErrorSecureConnectionFailed = -1200,       // the TLS handshake failed
    kUrlErrorServerCertificateHasBadDate = -1201,  // expired or not yet valid
    kUrlErrorServerCertificateUntrusted = -1202,   // any other verification failure
    kUrlErrorInsecureRedirect = -1210,             // an https request was redirected to http
};

class UrlConnection;

// What a connection tells its delegate, on the connection's run loop.
class UrlConnectionDelegate {
public:
    virtual ~UrlConnectionDelegate() = default;
    // A redirect to `newRequest`; false refuses it (the redirect response is
    // then the response). Followed by default.
    virtual bool connectionShouldFollowRedirect(UrlConnection* connection, const UrlRequest& newRequest,
                                                const UrlResponse& redirectResponse);
    // The response's status and headers arrived (once per connection).
    virtual void connectionDidReceiveResponse(UrlConnection* connection, const UrlResponse& response);
    // Body bytes, in order, after the response.
    virtual void connectionDidReceiveData(UrlConnection* connection, std::string_view data);
    // The body is complete. Last call.
    virtual void connectionDidFinishLoading(UrlConnection* connection);
    // The request failed (kUrlErrorDomain). Last call.
    virtual void connectionDidFailWithError(UrlConnection* connection, const core::Error& error);
};

class UrlConnection : public core::Object {
public:
    // Starts loading on the calling thread's run loop. Null, with nothing
    // started, when the URL is not a valid http or https address.
    static core::Ref<UrlConnection> connectionWithRequest(const UrlRequest& request,
                                                          UrlConnectionDelegate* delegate);
    bool initWithRequest(const UrlRequest& request, UrlConnectionDelegate* delegate);

    // Stops loading; the delegate hears nothing more. Does nothing when done.
    void cancel();
    bool isLoading() const { return state_ == State::Loading; }
    // Connections of the calling thread still loading: 0 once every one has
    // finished, failed or been cancelled, so no delegate call is pending
    // (tests wait for it to show that nothing more will arrive).
    static size_t loadingOnThisThread();

    const UrlRequest& originalRequest() const { return original_; }
    // The request being loaded (after followed redirects).
    const UrlRequest& currentRequest() const { return current_; }

    // Loads a request and calls `completion` once on the calling thread's
    // loop: with the response and the whole body, or with an error. Null
    // (and no call) when the URL is invalid.
    using Completion =
        std::function<void(const UrlResponse* response, std::string body, const core::Error* error)>;
    static core::Ref<UrlConnection> sendAsynchronousRequest(const UrlRequest& request, Completion completion);

    // Test and configuration hooks for every connection started afterwards
    // (any thread, before starting connections); they edit TrustRegistry.
    // A certificate (PEM) trusted beside the system's anchors.
    static void addTrustedCertificate(std::string pem);
    // Resolves `host`:`port` to `address` (e.g. "127.0.0.1") instead of DNS.
    static void mapHost(std::string host, int port, std::string address);
    // Removes the added anchors and host mappings (the environment's stay).
    static void resetTestHooks();
    // A gate every request passes before it is sent (the crawler's, which
    // sends nothing that removes: app/Crawler.h): it answers true to send.
    // A request it refuses is never sent and fails with kUrlErrorCancelled
    // on the connection's loop, as a cancelled one. Any thread; the gate is
    // called on the thread that starts the connection, once (the redirects
    // it follows are not asked again), so it must be safe there. An empty
    // function removes it.
    using RequestGate = std::function<bool(const UrlRequest&)>;
    static void setRequestGate(RequestGate gate);

    std::string description() const override;

    // What the TLS set-up of one transfer needs (UrlConnection.cpp).
    struct TlsSetup {
        std::string host;
        bool anchors = false;
    };

protected:
    UrlConnection() = default;
    ~UrlConnection() override;

private:
    // The loop's transfer driver and one transfer (UrlConnection.cpp).
    class Session;
    struct Transfer;
    enum class State { Idle, Loading, Done };

    bool start();
    void finish();  // no more calls to the delegate; drops it

    UrlRequest original_;
    UrlRequest current_;
    core::Ref<core::Timer> deadline_;  // totalTimeout, while loading
    UrlConnectionDelegate* delegate_ = nullptr;
    core::Ref<core::Object> retainedDelegate_;
    State state_ = State::Idle;
    Session* session_ = nullptr;
    Transfer* transfer_ = nullptr;  // owned by the session while loading
    int redirects_ = 0;
    bool responseDelivered_ = false;
};

}  // namespace net
