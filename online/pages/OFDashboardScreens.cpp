#include "online/pages/OFDashboardScreens.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/dashboard/banners/OFAchievementNotificationView.h"
#include "online/dashboard/banners/OFChallengeNotificationView.h"
#include "online/dashboard/banners/OFNotification.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFDashboardShortcuts.h"
#include "online/dashboard/dashboard/OFScreenRequests.h"
#include "online/pages/social/OFSendSocialNotificationController.h"
#include "online/services/achievements/OFAchievement.h"
#include "online/services/challenges/OFChallengeRecords.h"
#include "platform/core/Log.h"

void OFDashboardScreens::launchDashboard(const std::string& tabName,
                                         const std::vector<OFScreenRequest>& screens) {
    OFScreenRequests::launchDashboard(tabName, screens);
}

void OFDashboardScreens::presentModal(const OFScreenRequest& screen) {
    OFScreenRequests::presentFramedModal(screen);
}

void OFDashboardScreens::showChallengeNotice(core::Object& challengeToUser) {
    const auto* copy = dynamic_cast<const OFChallengeToUser*>(&challengeToUser);
    if (!copy) {
        core::log("ZaruZudiv: a challenge banner for a %s, not a received challenge",
                  challengeToUser.className().c_str());
        return;
    }
    const OFChallenge* challenge = copy->challenge.get();
    const OFChallengeDefinition* definition = challenge ? challenge->challengeDefinition.get() : nullptr;
    OFChallengeSummary summary{challenge ? challenge->challenger : core::Ref<OFUser>(),
                               definition ? definition->iconUrl : std::string()};
    core::Ref<OFReceivedChallengeNotificationData> data =
        OFReceivedChallengeNotificationData::dataWithChallenge(std::move(summary));
    if (data) m_banners.showChallengeNotice(*data);
}

void OFDashboardScreens::showAchievementNotice(OFResource* achievement, const std::string&,
                                               double percentComplete) {
    std::optional<OFAchievementSummary> summary;
    if (const auto* record = dynamic_cast<const OFAchievement*>(achievement))
        summary = OFAchievementSummary{record->resourceId().value_or(""), record->title,
                                       static_cast<int>(record->gamerscore), record->iconUrl};
    core::Ref<OFUnlockedAchievementNotificationData> data =
        OFUnlockedAchievementNotificationData::dataWithAchievement(std::move(summary), percentComplete);
    if (data) m_banners.showAchievementNotice(*data);
}

void OFDashboardScreens::launchSocialNotification(const std::string& text, const std::string& originalMessage,
                                                  const std::string& imageName,
                                                  const std::string& linkedUrl) {
    core::Ref<OFSendSocialNotificationController> page =
        OFSendSocialNotificationController::pageWithText(text, originalMessage);
    if (!page) return;  // logged by the loader
    const std::optional<std::string> link = linkedUrl.empty() ? std::nullopt : std::optional(linkedUrl);
    if (!imageName.empty()) {
        page->setImageName(imageName, link);
    } else {
        page->setImageType("achievement_definitions", "game_icon", link);
        const core::Ref<OFGameProfilePageInfo> game = ZaruZudiv::localGameProfileInfo();
        page->setImageUrl(game ? std::optional(game->iconUrl()) : std::nullopt, std::nullopt);
    }
    page->setDismissDashboardWhenSent(true);
    OFDashboard::launchDashboard(nullptr, ZaruZudivDashBoardTabNowPlaying, {page});
}
