#pragma once
// The part of the score-server client classes that talks HTTP: one request
// at a time per object, its reply gathered in memory, redirects refused.
// Starting a request cancels the one still running, so replies never mix.
// A reply body (decoded) past kMaxReplyBytes cancels the transfer: the
// request fails as a connection failure would, with the cause logged.
//
// Derived classes get requestFinished() when a reply with a status of 200 to
// 299 is complete, and requestFailed() for everything else: a connection
// failure (no status), or another status (a refused redirect included).
// Both are called on the run loop that started the request, after the
// connection has been dropped.
#include <string>

#include "platform/core/Ref.h"
#include "platform/net/UrlConnection.h"

namespace scoreserver {

class ScoreServerClient : public core::Object, public net::UrlConnectionDelegate {
public:
    // The largest reply body kept: 1 MiB (a page of scores is a few kilobytes).
    static constexpr size_t kMaxReplyBytes = size_t{1} << 20;

    net::UrlConnection* connection() const { return connection_.get(); }
    // The body of the last reply.
    const std::string& receivedData() const { return receivedData_; }
    // Its HTTP status (0 before a reply or after a connection failure).
    int statusCode() const { return statusCode_; }

    // Retains `delegate` when it is a core::Object (the client keeps its
    // delegate until it is destroyed).
    template <class D>
    static core::Ref<core::Object> retainDelegate(D* delegate) {
        auto* object = dynamic_cast<core::Object*>(delegate);
        if (!object) return nullptr;
        object->retain();
        return core::Ref<core::Object>::adopt(object);
    }

    // UrlConnectionDelegate
    bool connectionShouldFollowRedirect(net::UrlConnection*, const net::UrlRequest&,
                                        const net::UrlResponse&) override;
    void connectionDidReceiveResponse(net::UrlConnection*, const net::UrlResponse& response) override;
    void connectionDidReceiveData(net::UrlConnection*, std::string_view data) override;
    void connectionDidFinishLoading(net::UrlConnection*) override;
    void connectionDidFailWithError(net::UrlConnection*, const core::Error& error) override;

protected:
    ScoreServerClient() = default;
    ~ScoreServerClient() override;

    // Cancels a running request, then starts `request` (POST or GET, 10 s
    // time-out, default cache policy) at `path` of the configured server.
    // False when no server address is configured or the request could not
    // be started.
    bool startRequest(const std::string& path, const std::string& query, const std::string& method,
                      const std::string& formBody);

    virtual void requestFinished() = 0;
    virtual void requestFailed() = 0;

private:
    core::Ref<net::UrlConnection> connection_;
    std::string receivedData_;
    int statusCode_ = 0;
};

}  // namespace scoreserver
