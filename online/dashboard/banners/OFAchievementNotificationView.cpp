/*
 * Makes the data for an unlocked achievement and turns it into a banner. showAchievementNotice
 * loads the banner, checks its class and gives configureSoon a closure that calls
 * configureWithNotificationData to fill in text, status picture and icon. That method either calls
 * iconFinishedDownloading at once or leaves the call to a download handler, so presenting happens
 * in one place. During such a wait m_waiting makes the banner own itself.
 */
#include "online/dashboard/banners/OFAchievementNotificationView.h"

#include <cstdio>

#include "platform/ui/images/Image.h"

core::Ref<OFUnlockedAchievementNotificationData> OFUnlockedAchievementNotificationData::dataWithAchievement(
    std::optional<OFAchievementSummary> achievement, double percentComplete) {
    core::Ref<OFUnlockedAchievementNotificationData> data(new OFUnlockedAchievementNotificationData);
    data->setNotificationText("Achievement Unlocked!");
    data->setNotificationCategory(6);
    data->setNotificationType(4);
    data->m_achievement = std::move(achievement);
    data->m_percent = percentComplete;
    return data;
}

void OFAchievementNotificationView::showAchievementNotice(OFUnlockedAchievementNotificationData* data,
                                                          ui::View* view,
                                                          std::shared_ptr<OFNotificationHost> host) {
    if (!data) return;
    core::Ref<OFNotificationView> loaded =
        loadBanner("AchievementNotificationView", "OFAchievementNotificationView", std::move(host));
    // The cast gives null both when nothing was loaded and when the banner is of another class, so
    // one check covers both.
    core::Ref<OFAchievementNotificationView> banner(
        dynamic_cast<OFAchievementNotificationView*>(loaded.get()));
    if (!banner) return;
    // The closure owns data and view through these references, so the caller's raw pointers need
    // not outlive this call.
    core::Ref<OFUnlockedAchievementNotificationData> keep(data);
    core::Ref<ui::View> target = core::keepAlive(view);
    configureSoon(banner, [keep, target](OFNotificationView& b) {
        static_cast<OFAchievementNotificationView&>(b).configureWithNotificationData(*keep, target.get());
    });
}

void OFAchievementNotificationView::configureWithNotificationData(OFUnlockedAchievementNotificationData& data,
                                                                  ui::View* view) {
    setPresentationView(view);
    if (notice()) notice()->setText(data.notificationText());
    setupDefaultImages();
    if (notificationImage()) {
        notificationImage()->setDefaultImageNamed("OFUnlockedAchievementIcon.png");
        notificationImage()->setUnframed(true);
    }
    const std::optional<OFAchievementSummary>& achievement = data.unlockedAchievement();
    if (!achievement) {
        if (statusIndicator()) statusIndicator()->setHidden(true);
        if (m_valueText) m_valueText->setHidden(true);
        iconFinishedDownloading();
        return;
    }
    if (notice()) notice()->setText("'" + achievement->title + "'");
    const double percent = data.percentComplete();
    std::string status;
    char text[32] = "";
    // Exactly 100 shows the score; 37.8 shows "37%". A negative value matches neither branch, so
    // status stays empty, which hides both the text and the picture below.
    if (percent == 100) {
        std::snprintf(text, sizeof text, "%d", achievement->gamerscore);
        status = "OFRuzezPointsWhite.png";
    } else if (percent >= 0) {
        std::snprintf(text, sizeof text, "%d%%", static_cast<int>(percent));
        status = "ORuzezPercentLockWhite.png";
    }
    if (m_valueText) {
        m_valueText->setText(text);
        m_valueText->setHidden(status.empty());
    }
    if (statusIndicator()) {
        statusIndicator()->setHidden(status.empty());
        if (!status.empty()) statusIndicator()->setDefaultImageNamed(status);
        statusIndicator()->setUnframed(true);
    }
    // The game may bundle an icon per achievement; most ship none.
    if (core::Ref<ui::Image> bundled =
            ui::Image::namedIfBundled("AchievementIcon_" + achievement->resourceId + ".jpg");
        bundled && notificationImage()) {
        notificationImage()->setDefaultImage(bundled.get());
        iconFinishedDownloading();
        return;
    }
    if (notificationImage() && !achievement->iconUrl.empty()) {
        // Self-reference and handler are set before the URL, so a download that ends inside
        // setImageUrl still finds both. The handler's reference is weak because the banner owns
        // the image view that stores it.
        m_waiting = core::keepAlive(this);
        core::Weak<OFAchievementNotificationView> weak(this);
        notificationImage()->setImageDownloadFinished([weak] {
            if (core::Ref<OFAchievementNotificationView> banner = weak.lock())
                banner->iconFinishedDownloading();
        });
        notificationImage()->setImageUrl(achievement->iconUrl);
        return;
    }
    iconFinishedDownloading();
}

void OFAchievementNotificationView::iconFinishedDownloading() {
    // Moving the self-reference into a local ends the self-ownership but puts off the release
    // until the method returns, after the last use of members. Without a download it is empty.
    core::Ref<OFAchievementNotificationView> keep = std::move(m_waiting);
    presentForDuration(kLongBannerSeconds);
    if (notificationImage()) notificationImage()->setImageDownloadFinished(nullptr);
}
