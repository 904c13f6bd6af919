#pragma once
// An image view that shows a default picture until the image at a URL has
// downloaded (profile pictures, server-chosen banner pictures).
//
// A download always reports: success, failure, or the 10-second time-out
// all end in the download-finished call, so a banner waiting for its
// pictures is never held back for ever. A failed download keeps the default
// picture. A new URL cancels the previous download.
//
// The downloader is a process-wide hook: by default the platform's URL
// loading (http and https only); tests may replace it.
//
// Ownership: the view owns its download; the finished call is dropped with
// it. Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Timer.h"
#include "platform/net/UrlConnection.h"
#include "platform/ui/ImageView.h"

class OFImageView : public ui::ImageView {
public:
    static constexpr double kDownloadTimeoutSeconds = 10;

    static core::Ref<OFImageView> imageViewWithFrame(const gfx::Rect& frame);

    // Shown while there is no downloaded image.
    void setDefaultImage(ui::Image* image);
    ui::Image* defaultImage() const { return m_defaultImage.get(); }
    // Bundle picture by name as the default (none when it does not exist);
    // answers whether it was found.
    bool setDefaultImageNamed(const std::string& name);
    // Looks only; kept for the banners' set-up.
    void setUnframed(bool unframed) { m_unframed = unframed; }
    bool isUnframed() const { return m_unframed; }
    void setUseSharpCorners(bool sharp) { m_sharpCorners = sharp; }

    // Starts downloading; empty cancels.
    void setImageUrl(const std::string& url);
    const std::string& imageUrl() const { return m_url; }
    bool isDownloading() const { return m_downloading; }
    void setImageDownloadFinished(std::function<void()> finished) { m_finished = std::move(finished); }

    // The downloader: fetch `url` and call `done` once on the main loop with
    // the bytes, or nothing on failure. Answers an object whose destruction
    // cancels (may be null).
    using Done = std::function<void(std::optional<std::string> bytes)>;
    using Downloader = std::function<core::Ref<core::Object>(const std::string& url, Done done)>;
    static void setDownloader(Downloader downloader);  // null restores the default
    // The address the default downloader fetches: "www…" gains "http://" (it
    // has no scheme of its own); other http(s) URLs stay; anything else is
    // nothing (not fetched).
    static std::optional<std::string> downloadUrlFor(const std::string& url);

    bool initWithFrame(const gfx::Rect& frame) override;

protected:
    OFImageView() = default;
    ~OFImageView() override;

private:
    void finishDownload(std::optional<std::string> bytes);
    void cancelDownload();

    core::Ref<ui::Image> m_defaultImage;
    std::string m_url;
    bool m_unframed = false;
    bool m_sharpCorners = false;
    bool m_downloading = false;
    uint64_t m_downloadNumber = 0;
    core::Ref<core::Object> m_download;
    core::Ref<core::Timer> m_timeout;
    std::function<void()> m_finished;
};
