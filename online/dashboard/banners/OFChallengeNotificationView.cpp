/*
 * Makes the data for a received challenge and shows it as a banner that can be tapped.
 * showChallengeNotice loads the banner and hands configureSoon a closure around
 * configureWithNotificationData, which fills the views and then either presents through
 * iconFinishedDownloading or waits for the challenge icon. While it waits, m_waiting keeps the
 * banner alive.
 */
#include "online/dashboard/banners/OFChallengeNotificationView.h"

#include "online/dashboard/dashboard/OFInputResponse.h"

core::Ref<OFReceivedChallengeNotificationData> OFReceivedChallengeNotificationData::dataWithChallenge(
    std::optional<OFChallengeSummary> challenge) {
    core::Ref<OFReceivedChallengeNotificationData> data(new OFReceivedChallengeNotificationData);
    data->setNotificationText(kText);
    data->setNotificationCategory(3);
    data->setNotificationType(5);
    data->m_challenge = std::move(challenge);
    data->m_response = OFInputResponseOpenDashboard::withTabAndControllerName("GameProfile", "ChallengeList",
                                                                              &OFDashboard::loadController);
    return data;
}

void OFChallengeNotificationView::showChallengeNotice(OFReceivedChallengeNotificationData* data,
                                                      ui::View* view,
                                                      std::shared_ptr<OFNotificationHost> host) {
    if (!data) return;
    core::Ref<OFNotificationView> loaded =
        loadBanner("ChallengeNotificationView", "OFChallengeNotificationView", std::move(host));
    // Null for a failed load as well as for a banner of another class; the static_cast in the
    // closure relies on this check.
    core::Ref<OFChallengeNotificationView> banner(dynamic_cast<OFChallengeNotificationView*>(loaded.get()));
    if (!banner) return;
    core::Ref<OFReceivedChallengeNotificationData> keep(data);
    core::Ref<ui::View> target = core::keepAlive(view);
    configureSoon(banner, [keep, target](OFNotificationView& b) {
        static_cast<OFChallengeNotificationView&>(b).configureWithNotificationData(*keep, target.get());
    });
}

void OFChallengeNotificationView::configureWithNotificationData(OFReceivedChallengeNotificationData& data,
                                                                ui::View* view) {
    setPresentationView(view);
    if (notice()) notice()->setText(data.notificationText());
    setupDefaultImages();
    // Set before the test for a missing challenge, so a banner without one still gets the tap
    // response.
    setInputResponse(data.inputResponse());
    if (m_challengeIcon) {
        m_challengeIcon->setDefaultImageNamed(kDefaultIcon);
        m_challengeIcon->setUnframed(true);
    }
    const std::optional<OFChallengeSummary>& challenge = data.receivedChallenge();
    if (!challenge) {
        if (statusIndicator()) statusIndicator()->setHidden(true);
        if (m_profileImage) m_profileImage->setHidden(true);
        if (m_challengerText) m_challengerText->setHidden(true);
        iconFinishedDownloading();
        return;
    }
    if (m_profileImage) {
        m_profileImage->useProfilePictureFromUser(challenge->challenger.get());
        m_profileImage->setUseSharpCorners(true);
    }
    if (m_challengerText)
        m_challengerText->setText((challenge->challenger ? challenge->challenger->name() : std::string()) +
                                  " has challenged you!");
    if (m_challengeIcon && !challenge->iconUrl.empty()) {
        // Everything the end of the download needs is in place before setImageUrl starts it. A
        // strong reference in the handler would form a second ownership cycle, through the icon
        // view, beside the deliberate one in m_waiting.
        m_waiting = core::keepAlive(this);
        core::Weak<OFChallengeNotificationView> weak(this);
        m_challengeIcon->setImageDownloadFinished([weak] {
            if (core::Ref<OFChallengeNotificationView> banner = weak.lock())
                banner->iconFinishedDownloading();
        });
        m_challengeIcon->setImageUrl(challenge->iconUrl);
        return;
    }
    iconFinishedDownloading();
}

void OFChallengeNotificationView::iconFinishedDownloading() {
    // Clearing the handler and presenting both use members, so this local holds the banner until
    // they are done; then the self-reference is gone.
    core::Ref<OFChallengeNotificationView> keep = std::move(m_waiting);
    if (m_challengeIcon) m_challengeIcon->setImageDownloadFinished(nullptr);
    presentForDuration(kLongBannerSeconds);
}
