/*
 * Fills a banner from a server notification and holds back its presentation until the pictures it
 * downloads have ended. The static entry loads the banner and queues its configuration, which then
 * sets pictures, texts and number in one pass. Two counters, downloads needed and downloads done,
 * pick the moment to present: the end of configuring when they already agree, otherwise the
 * callback that makes them agree.
 */
#include "online/dashboard/banners/OFServerNotificationView.h"

#include "online/dashboard/banners/OFNotification.h"

void OFServerNotificationView::showServerNotification(OFServerNotification* notification, ui::View* view,
                                                      std::shared_ptr<OFNotificationHost> host) {
    if (!notification) return;
    core::Ref<OFNotificationView> loaded =
        loadBanner("ServerNotificationView", "OFServerNotificationView", std::move(host));
    core::Ref<OFServerNotificationView> banner(dynamic_cast<OFServerNotificationView*>(loaded.get()));
    if (!banner) return;
    core::Ref<OFServerNotification> record(notification);
    core::Ref<ui::View> target = core::keepAlive(view);
    // The two Refs keep the record and the target view alive until the queued configuration runs;
    // the caller's raw pointers need not last that long.
    configureSoon(banner, [record, target](OFNotificationView& b) {
        static_cast<OFServerNotificationView&>(b).configureServerNotification(*record, target.get());
    });
}

void OFServerNotificationView::configureServerNotification(OFServerNotification& notification,
                                                           ui::View* view) {
    setPresentationView(view);
    // A picture may finish inside setImageUrl. While this flag is up such a finish is only
    // counted, or the first of three pictures would make the counters agree at 1 and 1 and present
    // a half-filled banner.
    m_settingUpView = true;
    loadImages(notification);
    updateText(notification);
    updateNumber(notification);
    m_settingUpView = false;
    // Without any url this is 0 == 0 and the banner shows at once.
    if (m_downloadsDone == m_downloadsNeeded)
        presentForDuration(kLongBannerSeconds);
    else
        m_waiting = core::keepAlive(this);  // until the downloads end
}

void OFServerNotificationView::loadImages(const OFServerNotification& n) {
    for (OFImageView* v : {backgroundImage(), statusIndicator(), m_icon.get()})
        if (v) v->setUnframed(true);
    setImageViewImage(backgroundImage(), "OFNotificationBackground.png", n.backgroundDefaultImage,
                      n.backgroundImage);
    setImageViewImage(statusIndicator(), OFNotificationStatusFailure, n.statusDefaultImage, n.statusImage);
    setImageViewImage(m_icon.get(), "OFProfileIconDefaultSelf.png", n.iconDefaultImage, n.iconImage);
}

void OFServerNotificationView::setImageViewImage(OFImageView* view, const std::string& backup,
                                                 const std::string& defaultName, const std::string& url) {
    if (!view) return;
    // With neither a default nor a url the view is hidden and the backup picture is not used.
    if (defaultName.empty() && url.empty()) {
        view->setHidden(true);
        return;
    }
    view->setDefaultImageNamed(backup);
    if (!defaultName.empty()) {
        if (core::Ref<ui::Image> image = ui::Image::named(defaultName)) {
            // The cap is the background's width less 18: a width of 300 gives 282, while 18 or
            // less, or no background picture, gives 0.
            const ui::Image* background = backgroundImage() ? backgroundImage()->image() : nullptr;
            const int cap = background ? static_cast<int>(background->size().width) - 18 : 0;
            view->setDefaultImage(image->stretchable(cap > 0 ? cap : 0, 0).get());
            view->setShouldScaleImageToFillRect(true);
        }
    }
    if (!url.empty()) {
        // Counted before the url is set, so that an immediate finish cannot run ahead of the need.
        ++m_downloadsNeeded;
        // The banner holds its icon view and the view holds this callback; a strong reference here
        // would keep both alive for good.
        core::Weak<OFServerNotificationView> weak(this);
        view->setImageDownloadFinished([weak] {
            if (core::Ref<OFServerNotificationView> banner = weak.lock()) banner->imageFinishedDownloading();
        });
        view->setImageUrl(url);
    }
}

void OFServerNotificationView::updateText(const OFServerNotification& n) {
    for (ui::Label* label : {notice(), m_twoLineTop.get(), m_twoLineBottom.get()})
        if (label) label->setHidden(true);
    if (n.text.empty()) return;
    // Text alone goes to the single notice label, text with detail to the pair.
    if (n.detail.empty()) {
        if (notice()) {
            notice()->setText(n.text);
            notice()->setHidden(false);
        }
        return;
    }
    if (m_twoLineTop) {
        m_twoLineTop->setText(n.text);
        m_twoLineTop->setHidden(false);
    }
    if (m_twoLineBottom) {
        m_twoLineBottom->setText(n.detail);
        m_twoLineBottom->setHidden(false);
    }
}

void OFServerNotificationView::updateNumber(const OFServerNotification& n) {
    if (!n.score.empty()) {
        if (m_number) m_number->setText(n.score);
        return;
    }
    if (m_number) m_number->setHidden(true);
    if (m_numberIcon) m_numberIcon->setHidden(true);
}

void OFServerNotificationView::imageFinishedDownloading() {
    ++m_downloadsDone;
    if (m_downloadsDone == m_downloadsNeeded && !m_settingUpView) {
        // Ends the self-reference taken while waiting, though not before this block is done.
        core::Ref<OFServerNotificationView> keep = std::move(m_waiting);
        presentForDuration(kLongBannerSeconds);
        for (OFImageView* v : {backgroundImage(), statusIndicator()})
            if (v) v->setImageDownloadFinished(nullptr);
    }
}
