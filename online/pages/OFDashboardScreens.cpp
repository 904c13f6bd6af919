#include "online/pages/OFDashboardScreens.h"

#include "online/dashboard/banners/OFChallengeNotificationView.h"
#include "online/dashboard/banners/OFNotification.h"
#include "online/dashboard/dashboard/OFScreenRequests.h"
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
