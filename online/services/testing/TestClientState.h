#pragma once
// A client context for the store's tests and benchmarks: the test context's
// plain fields (approved, offline, nobody logged in until logIn) and a
// record of the banners shown, the default notice kept until shown. It
// answers the screens itself (a small portrait screen; the other screen
// requests recorded by name).
#include <functional>
#include <string>
#include <vector>

#include "online/client/testing/TestContext.h"

namespace servicestesting {

class TestClientState : public clienttesting::TestContext, public OFClientScreens {
public:
    OFClientScreens* screens() override { return this; }
    bool isLargeScreen() override { return false; }
    bool isInLandscapeMode() override { return false; }
    void showAchievementNotice(OFResource* achievement, const std::string& title, double percent) override;
    void showChallengeNotice(core::Object&) override { screenRequests.push_back("challenge-banner"); }
    void launchDashboard(const std::string& tab, const std::vector<OFScreenRequest>&) override {
        screenRequests.push_back("dashboard:" + tab);
    }
    void presentModal(const OFScreenRequest& screen) override {
        screenRequests.push_back("modal:" + screen.controllerName);
    }
    void openInviteTypeModal(const std::string& identifier) override {
        screenRequests.push_back("invite-type-modal:" + identifier);
    }
    void launchSocialNotification(const std::string&, const std::string&, const std::string&,
                                  const std::string&) override {
        screenRequests.push_back("social-page");
    }
    void socialNotificationSent(bool) override { screenRequests.push_back("social-sent"); }
    void showActionSheet(const std::string& title, const std::string&, const std::string&,
                         std::function<void(int)>) override {
        screenRequests.push_back("sheet:" + title);
    }
    void showBackgroundNotice(const OFNotificationData& notice, int type, bool success) override;
    void setDefaultBackgroundNotice(const OFNotificationData& notice, bool success) override;
    // Shows the default notice, once (what the running client's front does
    // when a service's reply succeeded).
    void showDefaultNotice();
    std::optional<geo::Location> userLocation() override { return location; }

    // Logs a player in (id and a fresh local record with no gamer score).
    void logIn(const std::string& id);

    std::optional<geo::Location> location;    // the position fix, none by default
    std::vector<std::string> banners;         // "achievement:<id or none>:<percent>", "notice:<text>"
    std::vector<std::string> screenRequests;  // the other screens asked for, by name
    // The last notice shown (text, picture, category, type) and its status.
    core::Ref<OFNotificationData> lastNotice;
    bool lastNoticeSucceeded = false;
    core::Ref<OFNotificationData> defaultNotice;  // waiting for a successful reply
    bool defaultNoticeSucceeded = false;
};

}  // namespace servicestesting
