// Sections: addresses and the downloader · life · pictures · loading · fading and resetting · looks

#include "online/dashboard/pictures/OFImageView.h"

#include <cmath>
#include <memory>

#include "online/client/front/OFImageCache.h"
#include "online/client/net/OFImageDownload.h"
#include "online/client/resource/OFUser.h"
#include "online/dashboard/pictures/OFPictureSource.h"
#include "online/kernel/delegate/OFCallbackBridge.h"
#include "online/kernel/net/OFHttpService.h"
#include "online/kernel/net/OFS3Response.h"
#include "platform/core/Log.h"

namespace {

using DownloadBridge = OFCallbackBridge<OFDataObject>;

// One running download: releasing it cancels the request and silences the
// bridge. The bridge holds no link back, so the observer's hold on it makes
// no cycle.
class DownloadHolder : public core::Object {
public:
    explicit DownloadHolder(core::Ref<DownloadBridge> bridge) : m_bridge(std::move(bridge)) {}
    // The body runs before the members are destroyed, so the bridge is silenced before m_slot
    // cancels the request.
    ~DownloadHolder() override { m_bridge->cancel(); }
    OFImageDownloadHolder& slot() { return m_slot; }

private:
    core::Ref<DownloadBridge> m_bridge;
    OFImageDownloadHolder m_slot;  // cancels the request when it goes
};

// The caller owns the running download through the returned object. Null means the address was
// refused, and `done` has then already been called with nothing.
core::Ref<core::Object> downloadThroughHttpService(const std::string& url, OFImageView::Done done) {
    // The bytes, or nothing, once.
    auto shared = std::make_shared<OFImageView::Done>(std::move(done));
    // Both callbacks share one `done`. Missing data counts as a failure, while empty data still
    // arrives as an empty string.
    core::Ref<DownloadBridge> bridge = DownloadBridge::make(
        [shared](OFDataObject* data) {
            (*shared)(data ? std::optional<std::string>(data->bytes) : std::nullopt);
        },
        [shared](const OFFailure&) { (*shared)(std::nullopt); });
    core::Ref<DownloadHolder> holder(new DownloadHolder(bridge));
    // A refused address reports failure at once, before the holder is kept.
    if (!OFImageDownload::downloadImageFromUrl(url, holder->slot(), bridge->onSuccess(), bridge->onFailure()))
        return nullptr;
    return holder;
}

// The cache's cost of a picture: its pixels' bytes.
size_t costOf(const ui::Image& image) {
    // A picture of 50 by 50 points at scale 2 costs 100 * 100 * 4 = 40000. The clamp keeps a
    // negative size from being cast to an unsigned type.
    const gfx::Size size = image.size();
    const float scale = image.scale();
    return static_cast<size_t>(std::max(0.f, size.width * scale)) *
           static_cast<size_t>(std::max(0.f, size.height * scale)) * 4;
}

}  // namespace

// ---- addresses and the downloader ----

std::optional<std::string> OFImageView::downloadUrlFor(const std::string& url) {
    return OFImageDownload::absoluteUrlFor(url);
}

std::optional<std::string> OFImageView::apiPathFor(const std::string& url) {
    return OFImageDownload::apiPathFor(url);
}

// ---- life ----

core::Ref<OFImageView> OFImageView::imageViewWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new OFImageView, [&](OFImageView& v) { return v.initWithFrame(frame); });
}

bool OFImageView::initWithFrame(const gfx::Rect& frame) {
    if (!ui::Control::initWithFrame(frame)) return false;
    const gfx::Rect inside{{0, 0}, frame.size};
    m_shownView = ui::ImageView::imageViewWithFrame(inside);
    // Added after the shown view and so lying over it: a new picture can fade in above the old
    // one.
    m_fadingView = ui::ImageView::imageViewWithFrame(inside);
    for (ui::ImageView* part : {m_shownView.get(), m_fadingView.get()}) {
        part->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        // Touches belong to the control itself, not to its picture views.
        part->setUserInteractionEnabled(false);
        addSubview(part);
    }
    m_fadingView->setHidden(true);
    updateContent();
    recreateBorderPath();
    return true;
}

void OFImageView::awakeAfterUsingCoder() {
    ui::Control::awakeAfterUsingCoder();
    m_showLoadingIndicator = true;
    m_crossFadeDuration = 0.25f;
    // Set last because it refreshes the content; updateContent returns early if the picture views
    // do not exist yet.
    setShouldScaleImageToFillRect(true);
}

OFImageView::~OFImageView() {
    cancelDownload();
    // The fade timer repeats, so it is stopped here instead of ticking once more to find the view
    // gone.
    if (m_fadingTimer) m_fadingTimer->invalidate();
}

// ---- pictures ----

void OFImageView::setDefaultImage(ui::Image* image) {
    m_defaultImage = core::keepAlive(image);
    // Replaces whatever is shown and ends a running fade. A running download goes on, and its
    // picture fades in over the default.
    resetView(image);
}

// An empty or unknown name returns false and leaves the earlier default in place.
bool OFImageView::setDefaultImageNamed(const std::string& name) {
    core::Ref<ui::Image> image = name.empty() ? nullptr : ui::Image::named(name);
    if (image) setDefaultImage(image.get());
    return image != nullptr;
}

// The default picture is chosen before setImageUrl is called, because that call shows it while the
// user's own picture loads.
void OFImageView::useProfilePictureFromUser(const OFUser* user) {
    m_imageFrameFileName.clear();
    if (!user) {
        useOtherPlayerProfilePictureDefault();
        setImageUrl("");
        return;
    }
    if (user->isLocalUser())
        useLocalPlayerProfilePictureDefault();
    else
        useOtherPlayerProfilePictureDefault();
    setUseFanbaseOverlay(user->usesFanbaseProfilePicture());
    setImageUrl(user->profilePictureUrl());
}

void OFImageView::useGameCenterProfilePicture() {
    m_imageFrameFileName = kGameCenterFramePicture;
    // The frame is rebuilt here as well as in resetView: if the default picture is not found,
    // resetView does not run, and this is what puts the new frame around the current picture.
    removeImageFrame();
    addImageFrame();
    setDefaultImageNamed(kOtherPlayerDefault);
}

void OFImageView::setImage(ui::Image* image) {
    // The address and the download go first, so a late answer cannot replace the picture given
    // here. A null image shows the default.
    m_url.clear();
    cancelDownload();
    resetView(image ? image : m_defaultImage.get());
}

// ---- loading ----

void OFImageView::setImageUrl(const std::string& url, bool crossFading) {
    // Three ways lead on from here. An empty address shows the default and reports nothing; a
    // cached picture is shown and reported finished at once; anything else shows the default or
    // the spinner and starts a download, which finishDownload completes.
    m_url = url;
    core::Ref<ui::Image> cached;
    // A cached object that is not an image counts as a miss.
    if (OFImageCache* cache = OFImageCache::sharedInstance(); cache && !url.empty())
        cached = core::keepAlive(dynamic_cast<ui::Image*>(cache->fetch(url)));
    cancelDownload();
    // On a miss this is a null picture: without cross-fading, the former address's picture
    // disappears before the default or the spinner takes its place.
    show(cached.get(), crossFading);
    if (url.empty()) {
        if (m_defaultImage) show(m_defaultImage.get(), crossFading);
        return;
    }
    if (cached) {
        notifyFinished();
        return;
    }
    if (m_defaultImage)
        show(m_defaultImage.get(), crossFading);
    else
        showLoadingIndicator();

    // The flag and the number are set before the download starts, since an answer may come while
    // download() is still running.
    m_downloading = true;
    const uint64_t number = ++m_downloadNumber;
    // The timer and the download hold `done`, and the view holds them; a strong reference here
    // would close a cycle and keep the view alive.
    core::Weak<OFImageView> weak(this);
    auto done = [weak, number](std::optional<std::string> bytes) {
        core::Ref<OFImageView> view = weak.lock();
        if (view && view->m_downloading && view->m_downloadNumber == number)
            view->finishDownload(std::move(bytes));
    };
    // A timeout is an answer with no bytes. Whichever of the timeout and the real answer comes
    // first clears m_downloading, and the other is then ignored.
    m_timeout = core::Timer::scheduledTimer(
        kDownloadTimeoutSeconds, [done](core::Timer*) { done(std::nullopt); }, false);
    // A registered source takes the place of the HTTP service entirely.
    const OFPictureSource* source = OFPictureSource::registered();
    core::Ref<core::Object> download =
        source ? source->download(url, done) : downloadThroughHttpService(url, done);
    // The download may have answered inside the call, and the finished callback may even have
    // started another. Keeping this object then would hold on to a completed download or displace
    // the newer one.
    if (m_downloading && m_downloadNumber == number) m_download = std::move(download);
}

void OFImageView::finishDownload(std::optional<std::string> bytes) {
    // Cleared first, so a second answer for the same download does nothing.
    m_downloading = false;
    if (m_timeout) m_timeout->invalidate();
    m_timeout = nullptr;
    m_download = nullptr;  // cancels a download that timed out
    core::Ref<ui::Image> picture;
    // No bytes, empty bytes and unreadable bytes all leave `picture` null and lead to the default.
    if (bytes && !bytes->empty()) picture = ui::Image::fromData(bytes->data(), bytes->size());
    if (picture) {
        // m_url is still the address these bytes came from: a change of address cancels the
        // download, and the number check in `done` drops its answer.
        if (OFImageCache* cache = OFImageCache::sharedInstance())
            cache->store(picture.get(), m_url, costOf(*picture));
        // A downloaded picture goes through the fade even when setImageUrl was called without
        // cross-fading.
        fadeToNewImage(picture.get());
    } else {
        if (bytes) core::log("OFImageView: %s is not a picture", m_url.c_str());
        fadeToNewImage(m_defaultImage.get());
    }
    // Reported after failures too, and when the fade starts, not when it ends.
    notifyFinished();
}

void OFImageView::cancelDownload() {
    m_downloading = false;
    // Clearing the flag is not enough, because the next download sets it again; the new number
    // keeps the dropped download's answer out for good.
    ++m_downloadNumber;
    if (m_timeout) m_timeout->invalidate();
    m_timeout = nullptr;
    m_download = nullptr;
}

void OFImageView::notifyFinished() {
    if (!m_finished) return;
    // The callback may release the last outside reference to the view; this one keeps it alive
    // until the call returns.
    const auto self = core::keepAlive(this);
    auto finished = m_finished;  // may replace itself
    finished();
}

// ---- fading and resetting ----

void OFImageView::show(ui::Image* picture, bool crossFading) {
    if (crossFading)
        fadeToNewImage(picture);
    else
        resetView(picture);
}

void OFImageView::fadeToNewImage(ui::Image* picture) {
    // The old picture stays in m_image beneath the new one until the last tick passes the new one
    // to resetView. A null picture is allowed and leaves the view empty at the end.
    m_imageFadingIn = core::keepAlive(picture);
    m_fadingAlpha = 0;
    // An earlier fade's timer is not stopped here: its next tick sees that it
    // is no longer the current one and stops itself.
    core::Weak<OFImageView> weak(this);
    m_fadingTimer = core::Timer::scheduledTimer(
        kFadeInterval,
        [weak](core::Timer* timer) {
            if (core::Ref<OFImageView> view = weak.lock())
                view->tickFading(timer);
            else
                timer->invalidate();
        },
        true);
    if (m_useFanbaseOverlay) addFanbaseOverlay();
    updateContent();
}

void OFImageView::tickFading(core::Timer* timer) {
    if (timer != m_fadingTimer.get()) {
        timer->invalidate();
        return;
    }
    // A duration of zero or less takes one whole step, so the first tick ends the fade and nothing
    // is divided by zero.
    const double step = m_crossFadeDuration > 0 ? kFadeInterval / m_crossFadeDuration : 1.0;
    m_fadingAlpha = static_cast<float>(m_fadingAlpha + step);
    // A small tolerance so that 8 steps of 1/30 s make exactly 0.25 s.
    if (m_fadingAlpha < 1.0f - 1e-4f) {
        updateContent();
        return;
    }
    // Clearing the member could release the timer whose callback is running now; this reference
    // holds it until it has been invalidated.
    const core::Ref<core::Timer> keep = m_fadingTimer;
    m_fadingAlpha = 0;
    m_fadingTimer = nullptr;
    // resetView clears m_imageFadingIn, so the picture passed to it is held separately.
    const core::Ref<ui::Image> arrived = m_imageFadingIn;
    resetView(arrived.get());
    keep->invalidate();
}

void OFImageView::resetView(ui::Image* picture) {
    // Settles the view on one picture with no fade left over. Badge, frame and spinner are taken
    // down first, and the badge and frame are rebuilt to suit the new picture.
    removeFanbaseOverlay();
    removeImageFrame();
    if (m_loadingView) {
        m_loadingView->stopAnimating();
        m_loadingView->removeFromSuperview();
        m_loadingView = nullptr;
    }
    // Must come before the badge and the frame, since showsOwnPicture and addImageFrame both read
    // m_image.
    m_image = core::keepAlive(picture);
    if (m_useFanbaseOverlay && showsOwnPicture()) addFanbaseOverlay();
    // Comes after the badge: the frame is brought to the front and so lies over it.
    addImageFrame();
    m_imageFadingIn = nullptr;
    m_fadingAlpha = 0;
    // Stops a fade still under way, which would otherwise go on to replace the picture just set.
    if (m_fadingTimer) m_fadingTimer->invalidate();
    m_fadingTimer = nullptr;
    updateContent();
}

// Compares the objects, not their pixels. The standing default picture carries no badge.
bool OFImageView::showsOwnPicture() const {
    return m_image && m_image != m_defaultImage;
}

void OFImageView::updateContent() {
    // Setters can get here before initWithFrame has made the picture views. Both are made
    // together, so one test covers the two.
    if (!m_shownView) return;
    const ui::ContentMode mode = m_scaleToFill ? ui::ContentMode::ScaleToFill : ui::ContentMode::Center;
    m_shownView->setContentMode(mode);
    m_fadingView->setContentMode(mode);
    m_shownView->setImage(m_image.get());
    m_fadingView->setImage(m_imageFadingIn.get());
    m_fadingView->setHidden(!m_imageFadingIn);
    m_fadingView->setAlpha(m_fadingAlpha);
    markDirty();
}

// ---- looks ----

void OFImageView::setShouldScaleImageToFillRect(bool on) {
    m_scaleToFill = on;
    updateContent();
}

// Sharp corners remove the rounded clip and the frame picture together. The flag is set first
// because both rebuilds read it.
void OFImageView::setUseSharpCorners(bool sharp) {
    m_sharpCorners = sharp;
    recreateBorderPath();
    removeImageFrame();
    addImageFrame();
}

// Affects the frame picture alone; the rounded clip stays.
void OFImageView::setUnframed(bool unframed) {
    if (unframed == m_unframed) return;
    m_unframed = unframed;
    removeImageFrame();
    addImageFrame();
}

void OFImageView::setCustomClippingPath(const gfx::Path* path) {
    // While this is set, recreateBorderPath leaves the path alone, so a resize or a change of
    // corners does not alter it. The path is copied and not rescaled.
    m_usingCustomBorderPath = path != nullptr;
    if (path) {
        m_borderPath = *path;
        clipPicturesToBorder();
    } else {
        recreateBorderPath();
    }
}

void OFImageView::recreateBorderPath() {
    if (m_usingCustomBorderPath) return;
    // With sharp corners the path stays empty, which clipPicturesToBorder passes on as no clip.
    m_borderPath.reset();
    if (!m_sharpCorners) {
        gfx::Path path;
        path.addRoundedRect(gfx::Rect{{0, 0}, bounds().size}, kCornerRadius, kCornerRadius);
        m_borderPath = std::move(path);
    }
    clipPicturesToBorder();
}

void OFImageView::clipPicturesToBorder() {
    // The pictures fill the view, so the border's points are theirs too; the
    // frame picture, badge and spinner stay outside the clip.
    for (ui::ImageView* part : {m_shownView.get(), m_fadingView.get()})
        if (part) part->setClipPath(m_borderPath ? &*m_borderPath : nullptr);
}

void OFImageView::addImageFrame() {
    removeImageFrame();
    // An empty view gets no frame, so a first picture that fades in is framed only when resetView
    // settles it.
    if (!m_image || m_sharpCorners || m_unframed) return;
    const std::string name = m_imageFrameFileName.empty() ? kDefaultFramePicture : m_imageFrameFileName;
    core::Ref<ui::Image> picture = ui::Image::named(name);
    if (!picture) return;
    m_imageFrame = ui::ImageView::imageViewWithImage(picture.get());
    m_imageFrame->setContentMode(ui::ContentMode::ScaleToFill);
    const gfx::Size size = bounds().size;
    // Reaches past the view by 7 on the left, 5 above, 5 on the right and 9 below: a 50 by 50 view
    // gets a 62 by 64 frame. layoutSubviews repeats these numbers, so change both together.
    m_imageFrame->setFrame(gfx::Rect{{-7, -5}, {size.width + 12, size.height + 14}});
    addSubview(m_imageFrame.get());
    bringSubviewToFront(m_imageFrame.get());
}

void OFImageView::removeImageFrame() {
    if (m_imageFrame) m_imageFrame->removeFromSuperview();
    m_imageFrame = nullptr;
}

void OFImageView::setUseFanbaseOverlay(bool on) {
    removeFanbaseOverlay();
    m_useFanbaseOverlay = on;
    // A picture still fading in counts as well. With neither, only the flag is kept, and the badge
    // comes with a later picture.
    if (on && (showsOwnPicture() || m_imageFadingIn)) addFanbaseOverlay();
}

void OFImageView::addFanbaseOverlay() {
    removeFanbaseOverlay();
    const gfx::Size size = bounds().size;
    // A view too small on either side shows no badge, though the flag stays on and a later resize
    // can bring it.
    if (size.width < kFanbaseMinimumSide || size.height < kFanbaseMinimumSide) return;
    core::Ref<ui::Image> badge = ui::Image::named(kFanbasePicture);
    if (!badge) return;
    const gfx::Size own = badge->size();
    m_fanbaseOverlay = ui::ImageView::imageViewWithImage(badge.get());
    // Sits one point in from the right and bottom edges: in a view 50 wide, a badge 20 wide starts
    // at 29 and ends at 49.
    m_fanbaseOverlay->setFrame(gfx::Rect{{size.width - own.width - 1, size.height - own.height - 1}, own});
    addSubview(m_fanbaseOverlay.get());
}

void OFImageView::removeFanbaseOverlay() {
    if (m_fanbaseOverlay) m_fanbaseOverlay->removeFromSuperview();
    m_fanbaseOverlay = nullptr;
}

void OFImageView::showLoadingIndicator() {
    if (!m_showLoadingIndicator) return;
    // A spinner left from an earlier load is taken out, so two never lie on top of each other.
    if (m_loadingView) m_loadingView->removeFromSuperview();
    m_loadingView = ui::ActivityIndicator::indicatorWithStyle(ui::ActivityIndicatorStyle::Gray);
    m_loadingView->setHidesWhenStopped(true);
    const gfx::Size own = m_loadingView->frame().size;
    const gfx::Size size = bounds().size;
    // Centred at its own size: 20 wide in a view 50 wide starts at 15. It is placed once, and
    // layoutSubviews does not move it.
    m_loadingView->setFrame(gfx::Rect{{(size.width - own.width) / 2, (size.height - own.height) / 2}, own});
    m_loadingView->startAnimating();
    addSubview(m_loadingView.get());
}

void OFImageView::layoutSubviews() {
    // The frame's size changed: the border, the frame picture and the badge follow.
    const gfx::Size size = bounds().size;
    // The badge is rebuilt below by adding a subview during layout; a pass at an unchanged size
    // stops here instead of doing that again.
    if (size == m_laidOutSize) return;
    m_laidOutSize = size;
    recreateBorderPath();
    if (m_imageFrame) m_imageFrame->setFrame(gfx::Rect{{-7, -5}, {size.width + 12, size.height + 14}});
    // Setting the flag to its own value rebuilds the badge at the new corner, or leaves it out if
    // the view is now too small.
    setUseFanbaseOverlay(m_useFanbaseOverlay);
}

ui::View* OFImageView::hitTest(gfx::Point point, ui::Event* event) {
    // With no control event registered the view takes no touches, so a tap on a plain picture goes
    // to what lies behind it.
    if (allControlEvents() == 0) return nullptr;
    return ui::Control::hitTest(point, event);
}

void OFImageView::touchesEnded(const ui::TouchSet& touches, ui::Event* event) {
    // Only a single tap acts: a double click must not act twice.
    if (ui::Touch* touch = touches.anyObject(); touch && touch->tapCount() > 1) {
        // Handed on as cancelled, not dropped, so the base class still hears that the touch is
        // over.
        ui::Control::touchesCancelled(touches, event);
        return;
    }
    ui::Control::touchesEnded(touches, event);
}
