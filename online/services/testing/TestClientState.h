#pragma once
// A client state for the services' tests and benchmarks: plain fields for
// approval, the online state and the logged-in player, and a record of the
// banners shown.
#include <string>
#include <vector>

#include "online/services/OFClientState.h"

namespace servicestesting {

class TestClientState : public OFClientState {
public:
    bool hasUserApprovedOnlineFeatures() override { return approved; }
    bool isOnline() override { return online; }
    std::string lastLoggedInUserId() override { return userId; }
    core::Ref<OFUser> localUser() override { return user; }
    void setLocalUser(OFUser* u) override {
        user = core::keepAlive(u);
        ++localUserSaves;
    }
    void showAchievementNotice(OFAchievement* achievement, double percent) override;
    void showBackgroundNotice(OFNotificationData* notice, bool success) override;
    std::optional<geo::Location> userLocation() override { return location; }

    // Logs a player in (id and a fresh local record with no gamer score).
    void logIn(const std::string& id);

    bool approved = true;
    bool online = false;
    std::string userId;
    core::Ref<OFUser> user;
    int localUserSaves = 0;
    std::optional<geo::Location> location;  // the position fix, none by default
    std::vector<std::string> banners;  // "achievement:<id or none>:<percent>", "notice:<text>"
};

}  // namespace servicestesting
