#include "online/services/OFRecordPicture.h"

#include <utility>

#include "online/client/front/OFImageCache.h"
#include "online/kernel/net/OFS3Response.h"
#include "platform/core/Log.h"
#include "platform/ui/images/Image.h"

namespace {

// The cache's cost of a picture: its pixels' bytes.
size_t pictureCost(const ui::Image& picture) {
    const gfx::Image* pixels = picture.pixels();
    return pixels ? size_t(pixels->width()) * size_t(pixels->height()) * 4 : 0;
}

// Receives one download: decodes and caches the bytes, then hands the
// picture (or nothing) on.
class PictureReceiver : public core::Object, public OFCallbackable {
public:
    PictureReceiver(std::string url, std::function<void()> end, OFDelegate got, OFDelegate failed)
        : m_url(std::move(url)), m_end(std::move(end)), m_got(std::move(got)), m_failed(std::move(failed)) {}
    bool canReceiveCallbacksNow() override { return true; }

    void downloaded(core::Object* result, core::Object*) {
        auto* data = dynamic_cast<OFDataObject*>(result);
        core::Ref<ui::Image> picture =
            data ? ui::Image::fromData(data->bytes.data(), data->bytes.size()) : nullptr;
        if (!picture) {
            core::log("OFRecordPicture: %s is not a picture", m_url.c_str());
            failed(nullptr, nullptr);
            return;
        }
        if (OFImageCache* cache = OFImageCache::sharedInstance())
            cache->store(picture.get(), m_url, pictureCost(*picture));
        end();
        m_got.invoke(picture.get());
    }
    void failed(core::Object*, core::Object*) {
        end();
        m_failed.invoke(nullptr);
    }

private:
    void end() {
        if (m_end) std::exchange(m_end, nullptr)();
    }
    std::string m_url;
    std::function<void()> m_end;
    OFDelegate m_got;
    OFDelegate m_failed;
};

}  // namespace

core::Ref<OFRequestHandle> OFRecordPicture::get(const std::string& url, OFImageDownloadHolder& holder,
                                                std::function<void()> endDownload, const OFDelegate& got,
                                                const OFDelegate& failed) {
    core::Ref<PictureReceiver> receiver(new PictureReceiver(url, std::move(endDownload), got, failed));
    core::Ref<core::Object> cached;
    core::Ref<OFRequestHandle> handle = OFImageDownload::getImageFromUrl(
        url, cached, holder, OFDelegate(receiver.get(), CORE_SELECTOR(PictureReceiver, downloaded)),
        OFDelegate(receiver.get(), CORE_SELECTOR(PictureReceiver, failed)));
    if (!cached) return handle;
    if (auto* image = dynamic_cast<ui::Image*>(cached.get()))
        got.invoke(image);
    else
        failed.invoke(nullptr);  // something else is cached under that URL
    return nullptr;
}
