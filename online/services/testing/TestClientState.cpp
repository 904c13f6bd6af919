/*
 * Keeps what the services ask to be shown as plain records: banner lines, a copy of the last
 * notice and its status. A default notice waits in one slot until showDefaultNotice passes it to
 * showBackgroundNotice, so it lands in the same records as a direct one.
 */
#include "online/services/testing/TestClientState.h"

#include "online/client/net/OFNotificationData.h"
#include "online/client/resource/OFResource.h"

namespace servicestesting {

void TestClientState::showAchievementNotice(OFResource* achievement, const std::string&, double percent) {
    banners.push_back("achievement:" + (achievement ? achievement->resourceId().value_or("") : "none") + ":" +
                      std::to_string(static_cast<int>(percent)));
}

void TestClientState::showBackgroundNotice(const OFNotificationData& notice, int, bool success) {
    banners.push_back("notice:" + notice.notificationText());
    lastNotice = notice.copy();
    lastNoticeSucceeded = success;
}

void TestClientState::setDefaultBackgroundNotice(const OFNotificationData& notice, bool success) {
    defaultNotice = notice.copy();
    defaultNoticeSucceeded = success;
}

void TestClientState::showDefaultNotice() {
    const core::Ref<OFNotificationData> notice = std::move(defaultNotice);
    // Emptied before the notice is shown, so a second call finds nothing and adds no banner.
    defaultNotice = nullptr;
    if (notice) showBackgroundNotice(*notice, kSubmissionBanner, defaultNoticeSucceeded);
}

void TestClientState::logIn(const std::string& id) {
    userId = id;
    user = OFUser::user();
    user->setResourceId(id);
    user->setName("Tester");
}

}  // namespace servicestesting
