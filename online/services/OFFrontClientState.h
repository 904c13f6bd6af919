#pragma once
// The client state of the running client: approval, the online state and the
// local player come from the front object (ZaruZudiv), banners go to the
// program's banner presenter (none: they are logged). The start-up code
// makes one for the offline store.
//
// Main thread. The presenter is not owned and outlives this object.
#include "online/client/ZaruZudiv.h"
#include "online/services/OFClientState.h"

class OFFrontClientState : public OFClientState {
public:
    explicit OFFrontClientState(OFBannerPresenter* banners) : m_banners(banners) {}

    bool hasUserApprovedOnlineFeatures() override { return ZaruZudiv::hasUserApprovedRuzez(); }
    bool isOnline() override { return ZaruZudiv::isOnline(); }
    std::string lastLoggedInUserId() override { return ZaruZudiv::lastLoggedInUserId(); }
    core::Ref<OFUser> localUser() override { return ZaruZudiv::localUser(); }
    void setLocalUser(OFUser* user) override {
        if (user) ZaruZudiv::setLocalUser(*user);
    }
    // "Achievement Unlocked!" with the achievement's title (category 6).
    void showAchievementNotice(OFAchievement* achievement, double percentComplete) override;
    void showBackgroundNotice(OFNotificationData* notice, bool success) override;
    std::optional<geo::Location> userLocation() override { return ZaruZudiv::getUserLocation(); }

private:
    OFBannerPresenter* m_banners;
};
