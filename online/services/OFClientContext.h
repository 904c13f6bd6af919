#pragma once
// What the social and account services ask of the client's saved state and
// of the dashboard: the game's own client-application id, the local player,
// the local game's profile, the screen shape, whether the client is online,
// the bootstrap hook, and the screens the services open by controller name.
// The client's start-up code implements it; tests record the calls.
//
// Main thread. The context outlives every service that holds it.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class OFGameProfilePageInfo;
class OFUser;
class OFNotificationData;

// One screen loaded by controller name, with the values handed to it by
// setter name ("challengeId" → setChallengeId:).
struct OFScreenRequest {
    std::string controllerName;
    std::map<std::string, std::string> values;
};

class OFClientContext {
public:
    // The game's own client-application id ("" before the bootstrap).
    virtual std::string clientApplicationId() = 0;
    // The local player's resource id; "" or "0" when there is none.
    virtual std::string lastLoggedInUserId() = 0;
    // The saved local player (null when none).
    virtual core::Ref<OFUser> localUser() = 0;
    // The stored profile of the local game (null when none is stored).
    virtual core::Ref<OFGameProfilePageInfo> localGameProfileInfo() = 0;

    virtual bool isLargeScreen() = 0;
    virtual bool isInLandscapeMode() = 0;
    // Bootstrapped and the server reachable.
    virtual bool isOnline() = 0;
    // Runs `succeeded` once the bootstrap has finished (it is handed the
    // continuation that lets the bootstrap go on), or `failed`.
    virtual void addBootstrapDelegates(std::function<void(std::function<void()> continueBootstrap)> succeeded,
                                       std::function<void()> failed) = 0;

    // The device's identifier sent with the settings and the push token.
    virtual std::string deviceIdentifier() = 0;
    // The local player's last-seen announcement date (seconds since 1970;
    // the distant past when none) and storing a later one.
    virtual double lastAnnouncementDate() = 0;
    virtual void setLastAnnouncementDate(double secondsSince1970) = 0;

    // Saved counters and options.
    virtual unsigned unviewedChallengesCount() = 0;
    virtual unsigned pendingFriendsCount() = 0;
    virtual unsigned unreadInboxTotal() = 0;
    virtual bool lastLoggedInUserHadFriendsOnBootup() = 0;
    virtual bool userAllowsNotifications() = 0;

    // Screens: the dashboard opened on a tab with screens pushed, and one
    // screen framed and shown as the modal root.
    virtual void launchDashboard(const std::string& tabName, const std::vector<OFScreenRequest>& screens) = 0;
    virtual void presentModal(const OFScreenRequest& screen) = 0;
    // Banners: a background notice with its status ("failure" or "success"),
    // and the received-challenge banner for a challenge-to-user record.
    virtual void showBackgroundNotice(const std::string& text, int category, int type, bool failure) = 0;
    virtual void showChallengeNotice(core::Object& challengeToUser) = 0;
    // The invite-type screen for an invite definition, opened as a modal.
    virtual void openInviteTypeModal(const std::string& inviteIdentifier) = 0;
    // The dashboard opened on the social-notification screen with its text,
    // the message it answers, an image name and a link ("" for none).
    virtual void launchSocialNotification(const std::string& text, const std::string& originalMessage,
                                          const std::string& imageName, const std::string& linkedUrl) = 0;
    // The social-notification screen is told how a post ended.
    virtual void socialNotificationSent(bool succeeded) = 0;
    // An action sheet over the dashboard's root screen; `chosen` gets the
    // button index (0 the destructive button, 1 cancel) when it is dismissed.
    virtual void showActionSheet(const std::string& title, const std::string& cancelTitle,
                                 const std::string& destructiveTitle, std::function<void(int)> chosen) = 0;

protected:
    virtual ~OFClientContext() = default;
};

// The tab the received-challenge flow opens.
inline constexpr const char* kDashboardTabNowPlaying = "GameProfile";
