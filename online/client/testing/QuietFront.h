#pragma once
// The front object of the services' tests and benchmarks (OFClientFront).
// Header-only.
#include <functional>
#include <string>
#include <vector>

#include "online/client/net/OFActionRequest.h"
#include "online/client/net/OFClientFront.h"
#include "online/client/net/OFNotificationData.h"
#include "online/kernel/oauth/OAuthAPIRequestLoader.h"

namespace clienttesting {

// A request's banner notice as one line: "text category.type" ("none"
// without a notice), what the game's notification delegate is told.
inline std::string noticeLine(const OFNotificationData* notice) {
    if (!notice) return "none";
    return notice->notificationText() + " " + std::to_string(notice->notificationCategory()) + "." +
           std::to_string(notice->notificationType());
}

// A front that approves every request and shows nothing; reachable when the
// test says so; a default notice is handed to onDefaultNotice when set; the
// notice of each request loaded with a banner, or handed to the login flow
// (which drops it), is kept (notices, loginNotices: noticeLine).
class QuietFront : public OFClientFront {
public:
    bool hasUserApprovedOnlineFeatures() override { return true; }
    bool isDisabled() override { return false; }
    bool isGameServerReachable() override { return reachable; }
    void launchLoginFlowForRequest(OFActionRequest& request) override {
        loginNotices.push_back(noticeLine(request.notice()));
    }
    void launchGetExtendedCredentialsFlowForRequest(OFActionRequest&, const std::string&,
                                                    core::Object*) override {}
    bool isShowingFullScreen() override { return false; }
    bool isDashboardHubOpen() override { return false; }
    bool areErrorScreensAllowed() override { return false; }
    void displayUpgradeRequiredErrorMessage(const std::string&) override {}
    void displayServerMaintenanceNotice(const std::string&) override {}
    void displayErrorMessage(const std::string&) override {}
    void displayErrorMessageAndOfflineButton(const std::string&) override {}
    void showBackgroundNoticeForLoader(OAuthAPIRequestLoader& loader,
                                       const OFNotificationData* notice) override {
        notices.push_back(noticeLine(notice));
        loader.loadSynchronously(false);
    }
    void showDefaultNotice() override {
        if (onDefaultNotice) onDefaultNotice();
    }
    void showServerNotification(OFServerNotification&) override {}
    void disconnectPresence() override {}
    void logoutSocialSession() override {}
    void notifyAddOnsUserLoggedOut() override {}
    bool reachable = false;
    std::function<void()> onDefaultNotice;  // the service base asks for the default notice
    std::vector<std::string> notices;       // noticeLine of each banner request, in order
    std::vector<std::string> loginNotices;  // noticeLine of each request sent to the login flow
};

}  // namespace clienttesting
