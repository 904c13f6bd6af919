/*
 * Gathers a URL connection's callbacks into one response and one body, then passes both, or the
 * error, to a handler the owner gave. Both endings drop connection_ and empty handlers_ before
 * that last call, so the handler runs with the loader already idle.
 */
#include "platform/web/PageLoader.h"

#include <utility>

namespace web {

core::Ref<PageLoader> PageLoader::start(const net::UrlRequest& request, Handlers handlers) {
    core::Ref<PageLoader> loader(new PageLoader);
    loader->handlers_ = std::move(handlers);
    loader->connection_ = net::UrlConnection::connectionWithRequest(request, loader.get());
    if (!loader->connection_) return nullptr;
    return loader;
}

void PageLoader::cancel() {
    // The handlers go first, so whatever the connection calls back while it is being cancelled
    // finds none to run.
    handlers_ = {};
    if (core::Ref<net::UrlConnection> connection = std::move(connection_)) connection->cancel();
}

bool PageLoader::connectionShouldFollowRedirect(net::UrlConnection*, const net::UrlRequest& newRequest,
                                                const net::UrlResponse&) {
    // A copy: the handler may cancel this loader, which clears handlers_.
    const auto redirect = handlers_.redirect;
    return redirect ? redirect(newRequest) : true;
}

void PageLoader::connectionDidReceiveResponse(net::UrlConnection*, const net::UrlResponse& response) {
    // A new response starts a new body, so bytes gathered before it are not mixed in.
    response_ = response;
    body_.clear();
}

void PageLoader::connectionDidReceiveData(net::UrlConnection*, std::string_view data) {
    body_.append(data);
}

void PageLoader::connectionDidFinishLoading(net::UrlConnection*) {
    connection_.reset();
    auto finished = std::move(handlers_.finished);
    handlers_ = {};
    if (finished) finished(response_, std::move(body_));
}

void PageLoader::connectionDidFailWithError(net::UrlConnection*, const core::Error& error) {
    connection_.reset();
    auto failed = std::move(handlers_.failed);
    handlers_ = {};
    if (failed) failed(error);
}

}  // namespace web
