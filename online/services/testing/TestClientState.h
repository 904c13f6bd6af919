#pragma once
// A client context for the store's tests and benchmarks: the test context's
// plain fields (approved, offline, nobody logged in until logIn) and a
// record of the banners shown, the default notice kept until shown.
#include <string>
#include <vector>

#include "online/client/testing/TestContext.h"

namespace servicestesting {

class TestClientState : public clienttesting::TestContext {
public:
    void showAchievementNotice(OFResource* achievement, const std::string& title, double percent) override;
    void showBackgroundNotice(const OFNotificationData& notice, int type, bool success) override;
    void setDefaultBackgroundNotice(const OFNotificationData& notice, bool success) override;
    // Shows the default notice, once (what the running client's front does
    // when a service's reply succeeded).
    void showDefaultNotice();
    std::optional<geo::Location> userLocation() override { return location; }

    // Logs a player in (id and a fresh local record with no gamer score).
    void logIn(const std::string& id);

    std::optional<geo::Location> location;  // the position fix, none by default
    std::vector<std::string> banners;       // "achievement:<id or none>:<percent>", "notice:<text>"
    // The last notice shown (text, picture, category, type) and its status.
    core::Ref<OFNotificationData> lastNotice;
    bool lastNoticeSucceeded = false;
    core::Ref<OFNotificationData> defaultNotice;  // waiting for a successful reply
    bool defaultNoticeSucceeded = false;
};

}  // namespace servicestesting
