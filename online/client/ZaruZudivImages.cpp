// The front object's picture downloads: one helper the image view and the
// records share, on the client's image cache.
#include "online/client/OFImageCache.h"
#include "online/client/OFImageViewHttpServiceObserver.h"
#include "online/client/OFProvider.h"
#include "online/client/ZaruZudiv.h"
#include "online/kernel/OFRequestHandle.h"
#include "platform/core/Log.h"

std::optional<OFImageAddress> ZaruZudiv::imageDownloadAddress(const std::string& url) {
    if (url.empty()) return std::nullopt;
    if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) return OFImageAddress{url, true};
    if (url.rfind("www", 0) == 0) return OFImageAddress{"http://" + url, true};
    if (url.rfind("http", 0) == 0) return std::nullopt;  // "http:x", "httpz://…": no address
    // A scheme ("name:" before any '/', '?' or '#') is never sent to the API.
    const size_t colon = url.find(':');
    // Without any '/', '?' or '#' the search gives npos, which is greater than every colon
    // position, so "name:x" is refused. In "a/b:c" the slash at 1 comes before the colon at 3, and
    // the text stays an API path.
    if (colon != std::string::npos && url.find_first_of("/?#") > colon) return std::nullopt;
    return OFImageAddress{url, false};
}

// Works on the caller's own reference, which is null afterwards, so a second call does nothing.
void ZaruZudiv::destroyHttpService(core::Ref<OFHttpService>& httpService) {
    if (!httpService) return;
    httpService->cancelAllRequests();
    httpService = nullptr;
}

// The caller owns the service and the observer through the two references. A new download first
// cancels whatever the service passed in is still running, so one pair of references serves one
// download at a time.
core::Ref<OFRequestHandle> ZaruZudiv::downloadImageFromUrl(
    const std::string& url, core::Ref<OFHttpService>& httpService,
    OFPointer<OFImageViewHttpServiceObserver>& httpObserver, const OFDelegate& success,
    const OFDelegate& failure) {
    destroyHttpService(httpService);
    const std::optional<OFImageAddress> address = imageDownloadAddress(url);
    if (!address) {
        core::log("ZaruZudiv: not fetching the picture %s (unsupported address)", url.c_str());
        // Both references are cleared before the failure delegate runs, and it runs before this
        // call returns.
        httpObserver = OFPointer<OFImageViewHttpServiceObserver>();
        failure.invoke(nullptr);
        return nullptr;
    }
    // An absolute address goes whole as the request path, on a service created with an empty first
    // argument; an API path goes through the provider's service.
    httpService = address->absolute ? OFHttpService::service("", false) : OFProvider::createHttpService();
    httpObserver =
        OFPointer<OFImageViewHttpServiceObserver>(new OFImageViewHttpServiceObserver(success, failure));
    core::Ref<OFHttpRequest> request =
        httpService->startRequest(address->path, "GET", std::nullopt, httpObserver.get());
    return OFRequestHandle::requestHandle(request.get());
}

// On a cache hit the image arrives in cachedImage, the handle is null, and neither delegate is
// called. A null handle alone is therefore ambiguous: with cachedImage also null, the address may
// have been refused and the failure delegate already told. Nothing is stored in the cache here.
core::Ref<OFRequestHandle> ZaruZudiv::getImageFromUrl(const std::string& url,
                                                      core::Ref<core::Object>& cachedImage,
                                                      core::Ref<OFHttpService>& httpService,
                                                      OFPointer<OFImageViewHttpServiceObserver>& httpObserver,
                                                      const OFDelegate& success, const OFDelegate& failure) {
    OFImageCache* cache = OFImageCache::sharedInstance();
    cachedImage = core::keepAlive(cache && !url.empty() ? cache->fetch(url) : nullptr);
    if (cachedImage) return nullptr;
    return downloadImageFromUrl(url, httpService, httpObserver, success, failure);
}
