#pragma once
// The front object of the services' tests and benchmarks (OFClientFront).
// Header-only.
#include <functional>
#include <string>

#include "online/client/net/OFActionRequest.h"
#include "online/client/net/OFClientFront.h"
#include "online/kernel/oauth/OAuthAPIRequestLoader.h"

namespace clienttesting {

// A front that approves every request and shows nothing; reachable when the
// test says so; a default notice is handed to onDefaultNotice when set.
class QuietFront : public OFClientFront {
public:
    bool hasUserApprovedOnlineFeatures() override { return true; }
    bool isDisabled() override { return false; }
    bool isGameServerReachable() override { return reachable; }
    void launchLoginFlowForRequest(OFActionRequest&) override {}
    void launchGetExtendedCredentialsFlowForRequest(OFActionRequest&, const std::string&,
                                                    core::Object*) override {}
    bool isShowingFullScreen() override { return false; }
    bool isDashboardHubOpen() override { return false; }
    bool areErrorScreensAllowed() override { return false; }
    void displayUpgradeRequiredErrorMessage(const std::string&) override {}
    void displayServerMaintenanceNotice(const std::string&) override {}
    void displayErrorMessage(const std::string&) override {}
    void displayErrorMessageAndOfflineButton(const std::string&) override {}
    void showBackgroundNoticeForLoader(OAuthAPIRequestLoader& loader, const OFNotificationData*) override {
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
};

}  // namespace clienttesting
