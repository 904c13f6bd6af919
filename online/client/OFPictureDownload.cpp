/*
 * Gets a picture's bytes from the image cache or over HTTP and hands them to a Done callback.
 * getPicture() tries the cache, then calls start(), which chooses a service and returns a holder
 * for the running request. A null return means done has already run. Otherwise the caller must
 * keep the returned object, because releasing it cancels the request and done is not called.
 */
#include "online/client/OFPictureDownload.h"

#include "online/client/OFImageCache.h"
#include "online/client/OFImageViewHttpServiceObserver.h"
#include "online/client/OFProvider.h"
#include "online/kernel/OFHttpService.h"
#include "online/kernel/OFS3Response.h"
#include "platform/core/Log.h"

namespace OFPictureDownload {

namespace {

// The target of the picture observer's delegates: hands over the bytes, or
// nothing, once. Holds no link back, so the observer's hold on it makes no
// cycle.
class DownloadReceiver : public core::Object, public OFCallbackable {
public:
    explicit DownloadReceiver(Done done) : m_done(std::move(done)) {}
    bool canReceiveCallbacksNow() override { return true; }
    void succeeded(core::Object* result, core::Object*) {
        auto* data = dynamic_cast<OFDataObject*>(result);
        // A result of another type counts as a failure.
        report(data ? std::optional<std::string>(data->bytes) : std::nullopt);
    }
    void failed(core::Object*, core::Object*) { report(std::nullopt); }
    void forget() { m_done = nullptr; }

private:
    void report(std::optional<std::string> bytes) {
        if (!m_done) return;
        // The callback may release the holder, which calls forget() here, so it runs from a local
        // and no member is touched afterwards. Clearing m_done first makes a second report do
        // nothing.
        Done done = std::move(m_done);
        m_done = nullptr;
        done(std::move(bytes));
    }
    Done m_done;
};

// One running download: releasing it cancels the request and silences the
// receiver.
class DownloadHolder : public core::Object {
public:
    DownloadHolder(core::Ref<OFHttpService> service, const std::string& path, Done done)
        : m_service(std::move(service)), m_receiver(new DownloadReceiver(std::move(done))) {
        OFPointer<OFImageViewHttpServiceObserver> observer(new OFImageViewHttpServiceObserver(
            OFDelegate(m_receiver.get(), CORE_SELECTOR(DownloadReceiver, succeeded)),
            OFDelegate(m_receiver.get(), CORE_SELECTOR(DownloadReceiver, failed))));
        m_service->startRequest(path, "GET", std::nullopt, observer.get());
    }
    ~DownloadHolder() override {
        // Forget comes first, so a failure reported during the cancel cannot reach done.
        m_receiver->forget();
        m_service->cancelAllRequests();
    }

private:
    core::Ref<OFHttpService> m_service;
    core::Ref<DownloadReceiver> m_receiver;
};

}  // namespace

std::optional<std::string> downloadUrlFor(const std::string& url) {
    if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) return url;
    if (url.rfind("www", 0) == 0) return "http://" + url;
    return std::nullopt;
}

std::optional<std::string> apiPathFor(const std::string& url) {
    // This prefix test is wider than the one in downloadUrlFor(), so "httpx/a.png" is refused by
    // both.
    if (url.empty() || url.rfind("http", 0) == 0 || url.rfind("www", 0) == 0) return std::nullopt;
    // A scheme ("name:" before any '/', '?' or '#') is never sent to the API.
    const size_t colon = url.find(':');
    // "data:image/png" has its colon at 4 and first slash at 10, so it is refused;
    // "pics/1.png?t=1:2" has its slash at 4, before the colon, and passes. With no delimiter, npos
    // exceeds the colon's index and the address is refused too.
    if (colon != std::string::npos && url.find_first_of("/?#") > colon) return std::nullopt;
    return url;
}

core::Ref<core::Object> start(const std::string& url, Done done) {
    core::Ref<OFHttpService> service;
    std::string path;
    if (std::optional<std::string> address = downloadUrlFor(url)) {
        service = OFHttpService::service("", false);
        path = *address;
    } else if (std::optional<std::string> apiPath = apiPathFor(url)) {
        service = OFProvider::createHttpService();
        path = *apiPath;
    } else {
        core::log("Picture download: not fetching %s (unsupported address)", url.c_str());
        done(std::nullopt);
        return nullptr;
    }
    return core::Ref<core::Object>(new DownloadHolder(std::move(service), path, std::move(done)));
}

std::string cacheKey(const std::string& url) {
    // The prefix keeps these byte objects apart from entries stored under the bare URL.
    return "picture-bytes:" + url;
}

core::Ref<core::Object> getPicture(const std::string& url, Done done) {
    OFImageCache* cache = OFImageCache::sharedInstance();
    // An entry that is not an OFDataObject counts as a miss and is downloaded.
    if (cache && !url.empty())
        if (auto* cached = dynamic_cast<OFDataObject*>(cache->fetch(cacheKey(url)))) {
            done(cached->bytes);
            return nullptr;
        }
    return start(url, [url, done = std::move(done)](std::optional<std::string> bytes) {
        // The cache is looked up again because it may have been shut down during the download.
        // Failures are not stored, so a later call tries again.
        if (bytes)
            if (OFImageCache* c = OFImageCache::sharedInstance()) {
                core::Ref<OFDataObject> data = OFDataObject::withBytes(*bytes);
                c->store(data.get(), cacheKey(url), bytes->size());
            }
        done(std::move(bytes));
    });
}

}  // namespace OFPictureDownload
