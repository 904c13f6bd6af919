#pragma once
// A record's own picture (a score's player picture, an invite's icon): the
// shared image cache first, else one download (OFImageDownload) into a
// holder the record keeps. The bytes are decoded off the main thread (the
// cache's worker, OFImageCache::decodeOffMainThread; inline only without a
// running client's cache); bytes that decode as a picture are stored in the
// cache under the URL and handed on; bytes that are no picture, a failed
// download, a refused address or something else cached under the URL reach
// the failure call-back.
//
// The download holds the record weakly: the record holds the download, and
// its end cancels it. Once the download has answered, the holder is emptied.
//
// Main thread.
#include <functional>
#include <string>

#include "online/client/net/OFImageDownload.h"
#include "online/kernel/delegate/OFClassDelegate.h"
#include "platform/core/Ref.h"
#include "platform/ui/images/Image.h"

class OFRecordPicture {
public:
    // `got` receives the ui::Image, `failed` null. A cached picture (or
    // something else cached under the URL) is reported before this returns
    // and the handle is null; so is a refused address. `endDownload` runs
    // once the download has answered.
    static core::Ref<OFRequestHandle> get(const std::string& url, OFImageDownloadHolder& holder,
                                          std::function<void()> endDownload, const OFDelegate& got,
                                          const OFDelegate& failed);

    // The same for a record R holding its download in `holder`.
    template <class R>
    static core::Ref<OFRequestHandle> get(R& record, OFImageDownloadHolder R::*holder, const std::string& url,
                                          const OFDelegate& got, const OFDelegate& failed) {
        const core::Weak<R> weak(&record);
        return get(
            url, record.*holder,
            [weak, holder] {
                if (core::Ref<R> self = weak.lock()) (self.get()->*holder).destroy();
            },
            got, failed);
    }

    // The same, reported to the class-wide delegate D of R (OFClassDelegate):
    // `got(picture, record)` or `failed(record)`, only while the delegate set
    // now is still set and the record lives; the handle is filed under the
    // class.
    template <class D, class R>
    static core::Ref<OFRequestHandle> reportTo(R& record, OFImageDownloadHolder R::*holder,
                                               const std::string& url, void (D::*got)(ui::Image&, R&),
                                               void (D::*failed)(R&)) {
        const core::Weak<R> weak(&record);
        const OFClassDelegate<D>& classDelegate = OFClassDelegateOf<D>();
        const OFDelegate gotPicture = classDelegate.reporting([weak, got](D& d, core::Object* picture) {
            auto* image = dynamic_cast<ui::Image*>(picture);
            if (core::Ref<R> self = weak.lock(); self && image) (d.*got)(*image, *self);
        });
        const OFDelegate noPicture = classDelegate.reporting([weak, failed](D& d, core::Object*) {
            if (core::Ref<R> self = weak.lock()) (d.*failed)(*self);
        });
        return classDelegate.file(get(record, holder, url, gotPicture, noPicture));
    }
};
