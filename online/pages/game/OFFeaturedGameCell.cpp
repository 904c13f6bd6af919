/*
 * Shows a banner whose background follows the online state and, over it, featured pictures that
 * follow one another by timer. Creation sets the background and, when online, asks for the
 * placement; the answer fills the list of links. From then on fadeToNextFeaturedGame shows a link
 * and schedules its own next call. The appearance methods stop and restart that chain, so the
 * timer, the remaining seconds and the two flags must be changed together.
 */
#include "online/pages/game/OFFeaturedGameCell.h"

#include <algorithm>

#include "online/client/front/OFClientContext.h"
#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/dashboard/frame/OFDashboardDevice.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/images/Image.h"

void OFFeaturedGameCell::registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFFeaturedGameCell, ui::View>(
        "OFFeaturedGameCell", [] { return core::Ref<OFFeaturedGameCell>(new OFFeaturedGameCell); });
}

// The notification centre, the timer and the request can each outlive the cell, so all three are
// detached here. The members may be null when the cell was never set up, was offline or has had
// its answer.
OFFeaturedGameCell::~OFFeaturedGameCell() {
    core::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_cyclingTimer) m_cyclingTimer->invalidate();
    if (m_request) m_request->cancel();
}

std::string OFFeaturedGameCell::bannerSuffix() {
    // The large screen is tested first, so a large device in landscape gets "IPad" and never
    // "Landscape".
    if (OFDashboardDevice::isLargeScreen()) return "IPad";
    if (OFDashboardDevice::isInLandscapeMode()) return "Landscape";
    return "";
}

// Sets the cell up in an order that matters: the background must have its picture before the
// picture view copies it as a default, and both views must exist before the request can be
// answered.
void OFFeaturedGameCell::initOFTableCellHelper(const std::string& reuseIdentifier) {
    if (!initWithStyle(ui::TableViewCellStyle::Default, reuseIdentifier)) return;
    const float height = OFDashboardDevice::isLargeScreen() ? 62 : 42;
    const gfx::Rect frame = gfx::makeRect(0, 0, 320, height);
    setFrame(frame);
    core::NotificationCenter& center = core::NotificationCenter::defaultCenter();
    center.addObserver(this, CORE_SELECTOR(OFFeaturedGameCell, changeBannerToOnline),
                       OFNSNotificationUserOnline);
    center.addObserver(this, CORE_SELECTOR(OFFeaturedGameCell, changeBannerToOffline),
                       OFNSNotificationUserOffline);
    const uint32_t sideways = ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleWidth |
                              ui::Autoresizing::FlexibleRightMargin;
    m_bgImageView = ui::ImageView::imageViewWithImage(nullptr);
    m_bgImageView->setFrame(frame);
    m_bgImageView->setUserInteractionEnabled(false);
    m_bgImageView->setAutoresizingMask(sideways);
    m_bgImageView->setContentMode(ui::ContentMode::Center);
    m_bgImageView->setBackgroundColor(ui::Color::clearColor());
    OFClientContext* client = OFClientContext::current();
    const bool online = client && client->isOnline();
    // The notifications tell only of later changes, so the present state is applied by hand once.
    // With no client at all the banner counts as offline.
    if (online)
        changeBannerToOnline();
    else
        changeBannerToOffline();
    addSubview(m_bgImageView.get());
    contentView()->setContentMode(ui::ContentMode::ScaleToFill);
    contentView()->setAutoresizesSubviews(true);

    // The image view the cell already has is taken out of the view tree, because setImageView puts
    // the cell's own picture view in its place and the old one would otherwise stay visible.
    if (imageView()) imageView()->removeFromSuperview();
    core::Ref<OFImageView> pictures = OFImageView::imageViewWithFrame(frame);
    pictures->setUnframed(true);
    pictures->setUseSharpCorners(true);
    pictures->setUserInteractionEnabled(false);
    pictures->setContentMode(ui::ContentMode::ScaleToFill);
    pictures->setAutoresizingMask(sideways);
    pictures->setShouldShowLoadingIndicator(false);
    pictures->setShouldScaleImageToFillRect(false);
    pictures->setCrossFadeDuration(kCrossFadeSeconds);
    pictures->setBackgroundColor(ui::Color::clearColor());
    // Until a featured picture has loaded, this view shows the same banner as the background
    // behind it, so no empty area appears.
    pictures->setDefaultImage(m_bgImageView->image());
    setImageView(pictures.get());
    addSubview(pictures.get());

    // Offline cells ask for nothing. A later online notification changes the background picture
    // and does not start a request.
    if (!online) return;
    OFGameDiscoveryService* service = OFClientServices::get<OFGameDiscoveryService>();
    if (!service) return;  // the background stays, as after a failure
    m_request = service->getNowPlayingFeaturedPlacement(
        OFDelegate(this, CORE_SELECTOR(OFFeaturedGameCell, onFeaturedGamesDownloaded)),
        OFDelegate(this, CORE_SELECTOR(OFFeaturedGameCell, onFeaturedGamesFailed)));
}

void OFFeaturedGameCell::layoutSubviews() {
    OFBannerCell::layoutSubviews();  // both pictures keep the frames they were given
}

// The check lets the notification arrive before the background view is made, as the observers are
// registered first.
void OFFeaturedGameCell::changeBannerToOnline(core::Object*) {
    if (m_bgImageView)
        m_bgImageView->setImage(ui::Image::named("OFNowPlayingBanner" + bannerSuffix() + ".png").get());
}

void OFFeaturedGameCell::changeBannerToOffline(core::Object*) {
    if (m_bgImageView)
        m_bgImageView->setImage(
            ui::Image::named("OFNowPlayingBanner" + bannerSuffix() + "Offline.png").get());
}

void OFFeaturedGameCell::onFeaturedGamesDownloaded(core::Object* result, core::Object*) {
    // The request has been answered, so the handle is dropped and the destructor has nothing left
    // to cancel.
    m_request = nullptr;
    m_imageHyperlinks.clear();
    if (auto* series = dynamic_cast<OFPaginatedSeries*>(result))
        for (const auto& object : series->objects())
            if (auto* link = dynamic_cast<OFGameDiscoveryImageHyperlink*>(object.get()))
                m_imageHyperlinks.push_back(core::keepAlive(link));
    // Starting at the list's size makes the first step wrap to the first picture. With three links
    // the index goes 3, then 4, which is past the end and becomes 0.
    m_currentHyperlinkIndex = static_cast<uint32_t>(m_imageHyperlinks.size());
    // If the cell is not on screen, nothing starts here; viewDidAppear sees the flag set below and
    // begins the cycle.
    if (m_viewIsAppeared) fadeToNextFeaturedGame();
    m_hasDownloadedLinks = true;
}

// One step of the cycle: advance, show, schedule the next step, then make the link current. With
// one link the index returns to 0 each time and the same picture is shown again.
void OFFeaturedGameCell::fadeToNextFeaturedGame() {
    if (m_imageHyperlinks.empty()) return;
    ++m_currentHyperlinkIndex;
    if (m_currentHyperlinkIndex >= m_imageHyperlinks.size()) m_currentHyperlinkIndex = 0;
    const core::Ref<OFGameDiscoveryImageHyperlink> link = m_imageHyperlinks[m_currentHyperlinkIndex];
    if (imageView()) imageView()->setImageUrl(link->imageUrl, true);
    scheduleNextHyperlinkTransitionIn(link->secondsToDisplay);
    // The link becomes the cell's resource, which is what a touch opens. onResourceChanged is
    // empty in this class, so the picture is not set a second time by the base class.
    changeResource(link.get());
}

void OFFeaturedGameCell::scheduleNextHyperlinkTransitionIn(double seconds) {
    // Any running timer is stopped first, so two chains can never advance the same index.
    if (m_cyclingTimer) m_cyclingTimer->invalidate();
    core::Weak<OFFeaturedGameCell> weak(this);
    m_cyclingTimer = core::Timer::scheduledTimer(
        std::max(seconds, 0.0),
        [weak](core::Timer*) {
            if (core::Ref<OFFeaturedGameCell> cell = weak.lock()) cell->fadeToNextFeaturedGame();
        },
        false);
}

void OFFeaturedGameCell::viewDidAppear() {
    m_viewIsAppeared = true;
    // Waits out the time left from before instead of moving on at once. The list is checked too,
    // as an empty answer also sets the downloaded flag.
    if (m_hasDownloadedLinks && !m_imageHyperlinks.empty())
        scheduleNextHyperlinkTransitionIn(m_inProgressTransitionRemainingSeconds);
}

void OFFeaturedGameCell::viewDidDisappear() {
    if (m_cyclingTimer) {
        // A picture due for 5 seconds and left after 3 keeps 2. A timer that is already overdue
        // gives 0, so the next picture follows directly on return.
        m_inProgressTransitionRemainingSeconds =
            static_cast<float>(std::max(0.0, m_cyclingTimer->fireDate() - core::clockNow()));
        m_cyclingTimer->invalidate();
        m_cyclingTimer = nullptr;
    }
    m_viewIsAppeared = false;
}
