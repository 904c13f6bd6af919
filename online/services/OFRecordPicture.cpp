#include "online/services/OFRecordPicture.h"

#include <utility>

#include "online/client/front/OFImageCache.h"
#include "online/kernel/delegate/OFCallbackBridge.h"
#include "online/kernel/net/OFS3Response.h"
#include "platform/core/Log.h"
#include "platform/ui/images/Image.h"

namespace {

// The cache's cost of a picture: its pixels' bytes.
size_t pictureCost(const ui::Image& picture) {
    const gfx::Image* pixels = picture.pixels();
    return pixels ? size_t(pixels->width()) * size_t(pixels->height()) * 4 : 0;
}

}  // namespace

core::Ref<OFRequestHandle> OFRecordPicture::get(const std::string& url, OFImageDownloadHolder& holder,
                                                std::function<void()> endDownload, const OFDelegate& got,
                                                const OFDelegate& failed) {
    // One download (the bridge reports once): the bytes are decoded and
    // cached, the download failDownload, then the picture (or nothing) handed on.
    const auto failDownload = [endDownload, failed] {
        if (endDownload) endDownload();
        failed.invoke(nullptr);
    };
    const auto decoded = [url, endDownload, got, failDownload](core::Ref<core::Object> made) {
        auto* picture = dynamic_cast<ui::Image*>(made.get());
        if (!picture) {
            core::log("OFRecordPicture: %s is not a picture", url.c_str());
            failDownload();
            return;
        }
        if (OFImageCache* cache = OFImageCache::sharedInstance())
            cache->store(picture, url, pictureCost(*picture));
        if (endDownload) endDownload();
        got.invoke(picture);
    };
    auto receiver = OFCallbackBridge<OFDataObject>::make(
        [decoded](OFDataObject* data) {
            auto decode = [bytes = data ? data->bytes : std::string()]() -> core::Ref<core::Object> {
                return bytes.empty() ? nullptr : ui::Image::fromData(bytes.data(), bytes.size());
            };
            // Off the main thread through the running client's cache; without
            // one (no client) there is no frame to hold up.
            if (OFImageCache* cache = OFImageCache::sharedInstance())
                cache->decodeOffMainThread(std::move(decode), decoded);
            else
                decoded(decode());
        },
        [failDownload](const OFFailure&) { failDownload(); });
    core::Ref<core::Object> cached;
    core::Ref<OFRequestHandle> handle =
        OFImageDownload::getImageFromUrl(url, cached, holder, receiver->onSuccess(), receiver->onFailure());
    if (!cached) return handle;
    if (auto* image = dynamic_cast<ui::Image*>(cached.get()))
        got.invoke(image);
    else
        failed.invoke(nullptr);  // something else is cached under that URL
    return nullptr;
}
