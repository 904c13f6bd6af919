#include "online/services/testing/TestClientState.h"

#include "online/client/OFNotificationData.h"
#include "online/services/OFAchievement.h"

namespace servicestesting {

void TestClientState::showAchievementNotice(OFAchievement* achievement, double percent) {
    banners.push_back("achievement:" + (achievement ? achievement->resourceId().value_or("") : "none") + ":" +
                      std::to_string(static_cast<int>(percent)));
}

void TestClientState::showBackgroundNotice(OFNotificationData* notice, bool) {
    banners.push_back("notice:" + (notice ? notice->notificationText() : std::string()));
}

void TestClientState::logIn(const std::string& id) {
    userId = id;
    user = OFUser::user();
    user->setResourceId(id);
    user->setName("Tester");
}

}  // namespace servicestesting
