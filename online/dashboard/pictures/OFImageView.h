#pragma once
// A picture that usually lives on a server (a profile picture, a game or
// achievement icon, a banner's server-chosen picture). Given a URL, the view
// answers at once from the client's shared image cache (OFImageCache) when
// it can; otherwise it shows the default picture (or a spinner) and
// downloads the picture, stores it in the cache under the URL (so a list
// showing one picture many times downloads it once) and cross-fades to it.
//
// Loading (setImageUrl): a cached picture is shown (faded in with
// `crossFading`) and the finished call runs at once, with no request. An
// empty URL shows the default picture and calls nothing. Otherwise the
// default (or the spinner) shows while the download runs; an address
// starting "http" or "www" is fetched as it stands ("www" gains "http://"),
// a path without a scheme relative to the online API's base address, and
// any other scheme is refused (the default stays). A new URL, setImage or
// the view's end cancels the running download.
//
// Download results always cross-fade: a 2xx body that decodes as a picture
// is cached and faded in; a failed request, an empty body, a body that is
// not a picture or no answer within kDownloadTimeoutSeconds fade to the
// default picture (nothing without one). Every result ends in one finished
// call. Nothing is reported to the user.
//
// Cross-fade: a repeating timer every 1/30 s adds (1/30) / crossFadeDuration
// to the fading picture's alpha; at 1 the view resets to it. A duration of
// 0.25 s takes 8 steps; 0 finishes on the first. A tick of an earlier fade's
// timer only stops that timer.
//
// Looks: the picture fills the bounds (shouldScaleImageToFillRect) or sits
// centred at its own size. Unless the corners are sharp the border path is a
// rounded rectangle (radius 5) or a custom path that clips the picture
// (the compositor masks it; sharp corners clip nothing), and a frame picture
// ("OFProfilePhotoFrame.png" unless a profile style names another) sits
// around it {-7, -5, w + 12, h + 14} while a picture shows and the view is
// not unframed. The fan-club badge sits in the bottom-right corner, 1 point
// in, on views at least 36 x 36 showing a picture other than the default.
//
// Defaults: made in code, every flag off, a cross-fade of 0 and no default
// picture; loaded from an interface file, the spinner on, 0.25 s and
// scale-to-fill on. A single tap sends the control's touch-up-inside.
//
// Touches: a picture with an action of its own (any control event with a
// target) takes the touches on it; one with none is passed over by hit
// testing, so a tap on it is a tap on what it lies on (a table's row, a
// banner's cell).
//
// The download goes through the kernel's HTTP service (its own for absolute
// addresses, the API's otherwise), or the registered picture source while
// one is (OFPictureSource: scenes and tests).
//
// Ownership: the view owns its download, spinner, frame and badge views; the
// finished call is dropped with it. Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Timer.h"
#include "platform/gfx/Path.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"

class OFUser;

class OFImageView : public ui::Control {
public:
    static constexpr double kDownloadTimeoutSeconds = 10;
    static constexpr double kFadeInterval = 1.0 / 30;
    static constexpr float kCornerRadius = 5;
    static constexpr float kFanbaseMinimumSide = 36;
    static constexpr const char* kDefaultFramePicture = "OFProfilePhotoFrame.png";
    static constexpr const char* kGameCenterFramePicture = "OFGameCenterProfileFrame.png";
    static constexpr const char* kLocalPlayerDefault = "OFProfileIconDefaultSelf.png";
    static constexpr const char* kOtherPlayerDefault = "OFProfileIconDefault.png";
    static constexpr const char* kFanbasePicture = "OFProfilePictureFanbaseIcon.png";

    static core::Ref<OFImageView> imageViewWithFrame(const gfx::Rect& frame);
    bool initWithFrame(const gfx::Rect& frame) override;
    void awakeAfterUsingCoder() override;

    // ---- pictures ----
    // Replaces the default picture and shows it.
    void setDefaultImage(ui::Image* image);
    ui::Image* defaultImage() const { return m_defaultImage.get(); }
    // Bundle picture by name as the default (none when it does not exist);
    // answers whether it was found.
    bool setDefaultImageNamed(const std::string& name);
    void useLocalPlayerProfilePictureDefault() { setDefaultImageNamed(kLocalPlayerDefault); }
    void useOtherPlayerProfilePictureDefault() { setDefaultImageNamed(kOtherPlayerDefault); }
    // The player's picture with the matching default (the local player's
    // when OFUser::isLocalUser) and badge; null: the other-player default
    // and no URL.
    void useProfilePictureFromUser(const OFUser* user);
    void useGameCenterProfilePicture();
    // Shows `image` (null: the default): forgets the URL, cancels the
    // download, stops any fade.
    void setImage(ui::Image* image);
    // The picture shown now (under any picture fading in).
    ui::Image* image() const { return m_image.get(); }
    ui::Image* imageFadingIn() const { return m_imageFadingIn.get(); }
    float fadingImageAlpha() const { return m_fadingAlpha; }

    // ---- loading ----
    void setImageUrl(const std::string& url, bool crossFading = false);
    const std::string& imageUrl() const { return m_url; }
    bool isDownloading() const { return m_downloading; }
    // Called once per load that ends (cached, downloaded or failed).
    void setImageDownloadFinished(std::function<void()> finished) { m_finished = std::move(finished); }

    // ---- looks ----
    void setCrossFadeDuration(float seconds) { m_crossFadeDuration = seconds; }
    float crossFadeDuration() const { return m_crossFadeDuration; }
    void setShouldScaleImageToFillRect(bool on);
    bool shouldScaleImageToFillRect() const { return m_scaleToFill; }
    void setShouldShowLoadingIndicator(bool on) { m_showLoadingIndicator = on; }
    bool shouldShowLoadingIndicator() const { return m_showLoadingIndicator; }
    void setUseSharpCorners(bool sharp);
    bool useSharpCorners() const { return m_sharpCorners; }
    void setUnframed(bool unframed);
    bool unframed() const { return m_unframed; }
    bool isUnframed() const { return m_unframed; }
    // A path in the view's points; null returns to the built-in border.
    void setCustomClippingPath(const gfx::Path* path);
    // The clipping border now: none with sharp corners.
    const std::optional<gfx::Path>& borderPath() const { return m_borderPath; }
    void setUseFanbaseOverlay(bool on);
    bool useFanbaseOverlay() const { return m_useFanbaseOverlay; }
    void addFanbaseOverlay();
    void removeFanbaseOverlay();
    void showLoadingIndicator();

    // Parts, for tests and layout: null when not shown.
    ui::ImageView* fanbaseOverlay() const { return m_fanbaseOverlay.get(); }
    ui::ImageView* imageFrame() const { return m_imageFrame.get(); }
    ui::ActivityIndicator* loadingView() const { return m_loadingView.get(); }
    // The picture shown, clipped to the border (the one fading in sits above it).
    ui::ImageView* pictureView() const { return m_shownView.get(); }

    void layoutSubviews() override;
    // Null unless the picture has an action (see Touches above).
    ui::View* hitTest(gfx::Point point, ui::Event* event) override;
    // The later taps of a double tap end as cancelled: no touch-up-inside.
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;

    // ---- the downloader ----
    // Fetch `url` and call `done` once on the main loop with the body of a
    // 2xx answer, or nothing on failure. Answers an object whose release
    // cancels (may be null). A picture source takes one (OFPictureSource).
    using Done = std::function<void(std::optional<std::string> bytes)>;
    using Downloader = std::function<core::Ref<core::Object>(const std::string& url, Done done)>;
    // The absolute address of an "http…" or "www…" URL ("www" gains
    // "http://"); nothing for any other.
    static std::optional<std::string> downloadUrlFor(const std::string& url);
    // The path to fetch from the online API for a URL without a scheme;
    // nothing for an absolute URL, one with any scheme, or an empty one.
    static std::optional<std::string> apiPathFor(const std::string& url);

protected:
    OFImageView() = default;
    ~OFImageView() override;

private:
    void finishDownload(std::optional<std::string> bytes);
    void cancelDownload();
    void show(ui::Image* picture, bool crossFading);
    void fadeToNewImage(ui::Image* picture);
    void tickFading(core::Timer* timer);
    void resetView(ui::Image* picture);
    void updateContent();
    void recreateBorderPath();
    void clipPicturesToBorder();
    void addImageFrame();
    void removeImageFrame();
    void notifyFinished();
    bool showsOwnPicture() const;

    core::Ref<ui::Image> m_defaultImage;
    std::string m_url;
    core::Ref<ui::Image> m_image;
    bool m_scaleToFill = false;
    bool m_showLoadingIndicator = false;
    float m_crossFadeDuration = 0;
    core::Ref<ui::Image> m_imageFadingIn;
    float m_fadingAlpha = 0;
    core::Ref<core::Timer> m_fadingTimer;
    core::Ref<ui::ActivityIndicator> m_loadingView;
    std::optional<gfx::Path> m_borderPath;
    bool m_sharpCorners = false;
    bool m_usingCustomBorderPath = false;
    std::function<void()> m_finished;
    bool m_useFanbaseOverlay = false;
    core::Ref<ui::ImageView> m_fanbaseOverlay;
    std::string m_imageFrameFileName;
    bool m_unframed = false;
    core::Ref<ui::ImageView> m_imageFrame;

    // What the compositor shows: the picture, and the one fading in over it.
    core::Ref<ui::ImageView> m_shownView;
    core::Ref<ui::ImageView> m_fadingView;

    bool m_downloading = false;
    uint64_t m_downloadNumber = 0;
    core::Ref<core::Object> m_download;
    core::Ref<core::Timer> m_timeout;
    gfx::Size m_laidOutSize{-1, -1};
};
