#pragma once
// What the client's services and records ask of the running client: the
// session (approval, online state, the game's id, the local player and the
// local game's profile), saved counters and dates, the bootstrap hook, the
// banners, and the screens the services open by controller name. The front
// object answers it (OFFrontContext, ZaruZudiv::context()); tests supply
// their own. One interface for the offline store, the social and account
// services and the messaging records.
//
// Every answer but the screens' has a neutral default (nothing approved,
// offline, no player), so a test or a partial client overrides only what it
// answers. The screens, the notices made of records and the screen shape
// are asked here and answered by the context's OFClientScreens (screens()),
// which must answer every one of them; a context without one shows no
// screen. Screens and banners have no owner in this layer: the front
// forwards them to the program's presenters.
//
// Main thread. A context outlives every service and record that asks it.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "online/client/front/OFClientScreens.h"
#include "platform/core/Location.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class OFGameProfilePageInfo;
class OFNotificationData;
class OFResource;
class OFUser;

class OFClientContext {
public:
    // --- session ---
    virtual bool hasUserApprovedOnlineFeatures() { return false; }
    // Bootstrapped and the server reachable.
    virtual bool isOnline() { return false; }
    // The game's own client-application id ("" before the bootstrap).
    virtual std::string clientApplicationId() { return {}; }
    // The local player's id as a decimal text; "" or "0" when there is none.
    virtual std::string lastLoggedInUserId() { return {}; }
    // The logged-in player's id, "" unless it is a user id above 0.
    std::string localUserId();
    // The saved local player (null when none) and saving it back.
    virtual core::Ref<OFUser> localUser();
    virtual void setLocalUser(OFUser*) {}
    // The stored profile of the local game (null when none is stored), and
    // storing one (the bootstrap's, or the shipped offline configuration's).
    virtual core::Ref<OFGameProfilePageInfo> localGameProfileInfo();
    virtual void setLocalGameProfileInfo(OFGameProfilePageInfo& /*info*/) {}
    // The player's position when the client has a fix; score posts carry it.
    // A client without a location source has none.
    virtual std::optional<geo::Location> userLocation() { return std::nullopt; }
    // The installation's identifier sent with the settings and the push token.
    virtual std::string deviceIdentifier() { return {}; }
    // Runs `succeeded` once the next bootstrap has finished (handed the
    // continuation that lets the bootstrap go on; it may be empty), or
    // `failed` when it fails. The default has no bootstrap: `failed` at once.
    virtual void addBootstrapDelegates(std::function<void(std::function<void()> continueBootstrap)> succeeded,
                                       std::function<void()> failed);

    // --- saved counters and dates ---
    // The local player's last-seen announcement date (seconds since 1970;
    // the distant past when none) and storing a later one.
    virtual double lastAnnouncementDate();
    virtual void setLastAnnouncementDate(double /*secondsSince1970*/) {}
    virtual unsigned unviewedChallengesCount() { return 0; }
    virtual unsigned pendingFriendsCount() { return 0; }
    virtual unsigned unreadInboxTotal() { return 0; }
    virtual bool lastLoggedInUserHadFriendsOnBootup() { return false; }
    virtual bool userAllowsNotifications() { return false; }

    // --- notices shown once ---
    // True the first time `notice` (a name its page chooses) is asked about
    // in this run of the client, false after: a notice the player sees once
    // however many pages could show it. The default remembers for the
    // context's own life; the front's context for the running front
    // object's (a new client shows it again).
    virtual bool firstShowingOf(std::string_view notice);

    // --- banners ---
    // The banner type of the achievement, score and session notices.
    static constexpr int kSubmissionBanner = 4;
    // A banner over the game: the notice (text, category, user data), the
    // banner's type (3: cannot proceed; 4: session and submission notices)
    // and its status.
    virtual void showBackgroundNotice(const OFNotificationData& /*notice*/, int /*type*/, bool /*success*/) {}
    // The notice the next successful reply of a service shows, with its
    // status (the service base asks the front to show it: OFClientFront::
    // showDefaultNotice); a later one replaces it and a server notification
    // clears it. The default keeps nothing.
    virtual void setDefaultBackgroundNotice(const OFNotificationData& /*notice*/, bool /*success*/) {}

    // --- screens, notices made of records, screen shape ---
    // What answers them: none by default (a test that records screens, or
    // the front forwarding to the dashboard's, answers its own). Not owned.
    virtual OFClientScreens* screens() { return nullptr; }
    // Each is forwarded to screens(). Without one: a small portrait screen,
    // an unlocked achievement as a plain notice of category 6 (the
    // achievement notices; the record rides along as user data) through
    // showBackgroundNotice, and every other request dropped, told to
    // screenUnanswered (an action sheet then never reports a choice; a
    // social post's answer is dropped untold, having no screen to reach).
    bool isLargeScreen();
    bool isInLandscapeMode();
    void showAchievementNotice(OFResource* achievement, const std::string& title, double percentComplete);
    void showChallengeNotice(core::Object& challengeToUser);
    void launchDashboard(const std::string& tabName, const std::vector<OFScreenRequest>& screens);
    void presentModal(const OFScreenRequest& screen);
    void openInviteTypeModal(const std::string& inviteIdentifier);
    void launchSocialNotification(const std::string& text, const std::string& originalMessage,
                                  const std::string& imageName, const std::string& linkedUrl);
    void socialNotificationSent(bool succeeded);
    void showActionSheet(const std::string& title, const std::string& cancelTitle,
                         const std::string& destructiveTitle, std::function<void(int)> chosen);

    // --- the program's context ---
    // The context of records and services made without one (the messaging
    // records and services): the front's while the client runs (it installs
    // itself at initialisation and removes itself at shutdown), null
    // otherwise. Not owned.
    static OFClientContext* current();
    static void setCurrent(OFClientContext* context);
    // The current context's game id and logged-in player ("" without one),
    // and whether it is online (false without one).
    static std::string currentClientApplicationId();
    static bool currentIsOnline();
    static std::string currentLocalUserId();
    // The current context's local player (null without a context).
    static core::Ref<OFUser> currentLocalUser();

protected:
    virtual ~OFClientContext() = default;
    // A request no screens() answered; `what` names what it would have
    // shown. The default says nothing.
    virtual void screenUnanswered(const char* /*what*/) {}

private:
    std::set<std::string, std::less<>> m_noticesShown;  // the default's memory
};

// The tab the received-challenge flow opens.
inline constexpr const char* kDashboardTabNowPlaying = "GameProfile";

// The user id as a number; 0 for text that is not a whole number above 0.
int64_t OFUserIdValue(const std::string& userId);
