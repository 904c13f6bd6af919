#pragma once
// What the offline store and its services ask of the client's front object:
// approval, the online state, the logged-in player and the banners. The
// client's start-up code implements it; tests supply their own.
//
// Main thread. The client state outlives the services.
#include <cstdint>
#include <optional>
#include <string>

#include "online/client/OFUser.h"
#include "platform/core/Location.h"

class OFAchievement;
class OFNotificationData;

class OFClientState {
public:
    virtual bool hasUserApprovedOnlineFeatures() = 0;
    // Bootstrapped and the server reachable.
    virtual bool isOnline() = 0;
    // The local player's id as a decimal text; "" or "0" when there is none.
    virtual std::string lastLoggedInUserId() = 0;
    // The saved local player (null when none) and saving it back.
    virtual core::Ref<OFUser> localUser() = 0;
    virtual void setLocalUser(OFUser* user) = 0;
    // The unlock banner (achievement may be null when its definition is not
    // stored) and a plain banner over the game.
    virtual void showAchievementNotice(OFAchievement* achievement, double percentComplete) = 0;
    virtual void showBackgroundNotice(OFNotificationData* notice, bool success) = 0;
    // The player's position when the client has a fix; score posts carry it.
    // A client without a location source has none.
    virtual std::optional<geo::Location> userLocation() { return std::nullopt; }

protected:
    virtual ~OFClientState() = default;
};

// The user id as a number; 0 for text that is not a whole number above 0.
int64_t OFUserIdValue(const std::string& userId);
