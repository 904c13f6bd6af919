/*
 * Turns achievement progress and other notices into banners. An achievement notice is built first
 * and then takes the same path as the rest, to the presenter or the log.
 */
#include "online/services/OFFrontClientState.h"

#include "online/client/OFNotificationData.h"
#include "online/services/OFAchievement.h"
#include "platform/core/Log.h"

void OFFrontClientState::showAchievementNotice(OFAchievement* achievement, double percentComplete) {
    const std::string title = achievement ? achievement->title : std::string();
    // At 100 percent or more the text is fixed; at 99.5 it is the title, empty without an
    // achievement.
    auto notice = OFNotificationData::dataWithText(percentComplete >= 100.0 ? "Achievement Unlocked!" : title,
                                                   6, achievement);
    showBackgroundNotice(notice.get(), true);
}

void OFFrontClientState::showBackgroundNotice(OFNotificationData* notice, bool success) {
    if (!notice) return;
    if (!m_banners) {
        core::log("banner: %s", notice->notificationText().c_str());
        return;
    }
    // Type 4: the achievement and submission notices.
    m_banners->showBackgroundNotice(
        *notice, 4, success ? OFNotificationStatus::Success : OFNotificationStatus::Failure, "");
}
