#pragma once
// One load of the web view: a page or one of its images or style sheets,
// through the URL loader (certificates checked, the shared cookie store),
// gathered whole and handed over once.
//
// Each redirect is put to `redirect` first (false refuses it; the loader
// then reports the redirect's own response as the answer, and the owner
// decides what that means). Exactly one of `finished` and `failed` is
// called afterwards, unless the load is cancelled first; after cancel()
// nothing is called. The body is capped at the request's maxBodyBytes (the
// load then fails with net::kUrlErrorBodyTooLarge).
//
// Ownership: the URL connection keeps the loader alive while it loads; the
// owner keeps a reference too and cancels it before the handlers' captures
// die. Threads: the run loop that started it (the main thread in the view).
#include <functional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/net/UrlConnection.h"

namespace web {

class PageLoader : public core::Object, public net::UrlConnectionDelegate {
public:
    struct Handlers {
        std::function<bool(const net::UrlRequest& next)> redirect;
        std::function<void(const net::UrlResponse& response, std::string body)> finished;
        std::function<void(const core::Error& error)> failed;
    };

    // Null when the URL loader refuses the request at once (not http(s));
    // no handler is called then.
    static core::Ref<PageLoader> start(const net::UrlRequest& request, Handlers handlers);
    void cancel();
    bool isLoading() const { return connection_ != nullptr; }

    bool connectionShouldFollowRedirect(net::UrlConnection* connection, const net::UrlRequest& newRequest,
                                        const net::UrlResponse& redirectResponse) override;
    void connectionDidReceiveResponse(net::UrlConnection* connection,
                                      const net::UrlResponse& response) override;
    void connectionDidReceiveData(net::UrlConnection* connection, std::string_view data) override;
    void connectionDidFinishLoading(net::UrlConnection* connection) override;
    void connectionDidFailWithError(net::UrlConnection* connection, const core::Error& error) override;

protected:
    PageLoader() = default;

private:
    Handlers handlers_;
    core::Ref<net::UrlConnection> connection_;
    net::UrlResponse response_;
    std::string body_;
};

}  // namespace web
