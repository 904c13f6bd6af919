#pragma once
// The client context of the running client (ZaruZudiv::context()): the
// session answers, saved counters and dates come from the front object and
// its user options; banners go to the front's banner presenter (logged
// without one); the bootstrap hook waits for the front's next bootstrap.
// The screens, the screen shape and the banners made of records (an
// unlocked achievement, a received challenge) belong to the dashboard: they
// go to the screens context the program installs (setScreens), which
// answers the screen part of the same interface; without one a screen
// request is logged and dropped (an action sheet then never reports a
// choice) and an unlocked achievement is a plain text notice.
//
// One instance for the program. Main thread. The screens context is not
// owned and outlives its installation.
#include "online/client/front/OFClientContext.h"

class OFFrontContext final : public OFClientContext {
public:
    static OFFrontContext& shared();
    // Null removes it.
    static void setScreens(OFClientContext* screens);

    bool hasUserApprovedOnlineFeatures() override;
    bool isOnline() override;
    std::string clientApplicationId() override;
    std::string lastLoggedInUserId() override;
    core::Ref<OFUser> localUser() override;
    void setLocalUser(OFUser* user) override;
    core::Ref<OFGameProfilePageInfo> localGameProfileInfo() override;
    void setLocalGameProfileInfo(OFGameProfilePageInfo& info) override;
    std::optional<geo::Location> userLocation() override;
    std::string deviceIdentifier() override;
    void addBootstrapDelegates(std::function<void(std::function<void()>)> succeeded,
                               std::function<void()> failed) override;

    double lastAnnouncementDate() override;
    void setLastAnnouncementDate(double secondsSince1970) override;
    unsigned unviewedChallengesCount() override;
    unsigned pendingFriendsCount() override;
    unsigned unreadInboxTotal() override;
    bool lastLoggedInUserHadFriendsOnBootup() override;
    bool userAllowsNotifications() override;
    // The running front object's memory; without one every showing is a first.
    bool firstShowingOf(std::string_view notice) override;

    void showBackgroundNotice(const OFNotificationData& notice, int type, bool success) override;
    void setDefaultBackgroundNotice(const OFNotificationData& notice, bool success) override;
    void showAchievementNotice(OFResource* achievement, const std::string& title,
                               double percentComplete) override;

    bool isLargeScreen() override;
    bool isInLandscapeMode() override;
    void showChallengeNotice(core::Object& challengeToUser) override;
    void launchDashboard(const std::string& tabName, const std::vector<OFScreenRequest>& screens) override;
    void presentModal(const OFScreenRequest& screen) override;
    void openInviteTypeModal(const std::string& inviteIdentifier) override;
    void launchSocialNotification(const std::string& text, const std::string& originalMessage,
                                  const std::string& imageName, const std::string& linkedUrl) override;
    void socialNotificationSent(bool succeeded) override;
    void showActionSheet(const std::string& title, const std::string& cancelTitle,
                         const std::string& destructiveTitle, std::function<void(int)> chosen) override;

private:
    OFFrontContext() = default;
    // The installed screens context, or null after logging what `what` asked.
    static OFClientContext* screensFor(const char* what);
};
