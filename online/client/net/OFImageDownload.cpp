/*
 * Fetches pictures for records, trying the shared cache before the network. The address is sorted
 * into absolute, API path or refused, which picks the HTTP service that sends it. The service and
 * its observer are then parked in the caller's holder, so the holder's lifetime bounds the
 * download's.
 */
#include "online/client/net/OFImageDownload.h"

#include "online/client/front/OFImageCache.h"
#include "online/client/net/OFProvider.h"
#include "platform/core/Log.h"

void OFImageDownloadHolder::destroy() {
    // Cancelling comes before the observer is released, because the running request was started
    // with that observer.
    if (m_service) m_service->cancelAllRequests();
    m_service = nullptr;
    m_observer = OFPointer<OFImageViewHttpServiceObserver>();
}

std::optional<std::string> OFImageDownload::absoluteUrlFor(const std::string& url) {
    if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) return url;
    if (url.rfind("www", 0) == 0) return "http://" + url;
    return std::nullopt;
}

std::optional<std::string> OFImageDownload::apiPathFor(const std::string& url) {
    if (url.empty() || url.rfind("http", 0) == 0 || url.rfind("www", 0) == 0) return std::nullopt;
    // A scheme ("name:" before any '/', '?' or '#') is never sent to the API.
    const size_t colon = url.find(':');
    // With no delimiter the search gives npos, which is larger than any index, so "data:abc" is
    // refused. In "a/b:c" the slash at 1 precedes the colon at 3, so it passes as a path.
    if (colon != std::string::npos && url.find_first_of("/?#") > colon) return std::nullopt;
    return url;
}

core::Ref<OFRequestHandle> OFImageDownload::getImageFromUrl(const std::string& url,
                                                            core::Ref<core::Object>& cached,
                                                            OFImageDownloadHolder& holder,
                                                            const OFDelegate& success,
                                                            const OFDelegate& failure) {
    OFImageCache* cache = OFImageCache::sharedInstance();
    // Assigned on each call, so a picture left in `cached` by an earlier call does not survive a
    // miss.
    cached = cache && !url.empty() ? core::keepAlive(cache->fetch(url)) : nullptr;
    // Neither delegate runs on a hit. A refused address also returns null, so callers tell the two
    // apart by `cached`.
    if (cached) return nullptr;
    return downloadImageFromUrl(url, holder, success, failure);
}

core::Ref<OFRequestHandle> OFImageDownload::downloadImageFromUrl(const std::string& url,
                                                                 OFImageDownloadHolder& holder,
                                                                 const OFDelegate& success,
                                                                 const OFDelegate& failure) {
    // Runs before the address is checked: even a refused address ends the previous download and
    // leaves the holder empty.
    holder.destroy();
    std::string path;
    if (std::optional<std::string> address = absoluteUrlFor(url)) {
        holder.m_service = OFHttpService::service("", false);
        path = *address;
    } else if (std::optional<std::string> apiPath = apiPathFor(url)) {
        holder.m_service = OFProvider::createHttpService();
        path = *apiPath;
    } else {
        core::log("OFImageDownload: not fetching \"%s\" (unsupported address)", url.c_str());
        // The delegate runs before this function returns, so the caller must be ready for it
        // during the call.
        failure.invoke(nullptr);
        return nullptr;
    }
    // Stored before the request starts, since the holder is what owns the observer while the
    // download runs.
    holder.m_observer =
        OFPointer<OFImageViewHttpServiceObserver>(new OFImageViewHttpServiceObserver(success, failure));
    core::Ref<OFHttpRequest> request =
        holder.m_service->startRequest(path, "GET", std::nullopt, holder.m_observer.get());
    return OFRequestHandle::requestHandle(request.get());
}
