#pragma once
// The client context of the running client (ZaruZudiv::context()): the
// session answers, saved counters and dates come from the front object and
// its user options; banners go to the front's banner presenter (logged
// without one); the bootstrap hook waits for the front's next bootstrap.
// The screens, the screen shape and the banners made of records (an
// unlocked achievement, a received challenge) belong to the dashboard: they
// go to the OFClientScreens the program installs (setScreens); without one
// a screen request is logged ("no dashboard to show") and dropped, as
// OFClientContext says.
//
// One instance for the program. Main thread. The screens are not owned and
// outlive their installation.
#include "online/client/front/OFClientContext.h"

class OFFrontContext final : public OFClientContext {
public:
    static OFFrontContext& shared();
    // Null removes it.
    static void setScreens(OFClientScreens* screens);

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
    OFClientScreens* screens() override;

private:
    OFFrontContext() = default;
    void screenUnanswered(const char* what) override;
};
