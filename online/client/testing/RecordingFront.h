#pragma once
// A front object for the client's tests: every call recorded as one line
// (calls), server notifications as their text (banners), default notices
// counted; the switches answer the approval, disabled and reachability
// questions. A request handed to a flow is kept (kept) until the test
// abandons it. With `screens` set (a page test passes the dashboard's), the
// full-screen questions and the error screens go there too, as the client's
// front object sends them.
#include <string>
#include <vector>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/net/OFActionRequest.h"
#include "online/client/net/OFClientFront.h"
#include "online/client/net/OFNotificationData.h"
#include "online/client/resource/OFServerNotification.h"
#include "online/client/testing/QuietFront.h"
#include "online/kernel/oauth/OAuthAPIRequestLoader.h"

namespace clienttesting {

// Records every call of the front object, one line each.
class RecordingFront : public OFClientFront {
public:
    ~RecordingFront() override = default;
    bool hasUserApprovedOnlineFeatures() override { return approved; }
    bool isDisabled() override { return disabled; }
    bool isGameServerReachable() override { return reachable; }
    void launchLoginFlowForRequest(OFActionRequest& request) override {
        calls.push_back("login");
        kept = core::keepAlive(&request);
    }
    void launchGetExtendedCredentialsFlowForRequest(OFActionRequest& request, const std::string& body,
                                                    core::Object*) override {
        calls.push_back("extended:" + body);
        kept = core::keepAlive(&request);
    }
    bool isShowingFullScreen() override { return screens && screens->isShowingFullScreen(); }
    bool isDashboardHubOpen() override { return hubOpen || (screens && screens->isDashboardHubOpen()); }
    bool areErrorScreensAllowed() override { return errorScreensAllowed; }
    void displayUpgradeRequiredErrorMessage(const std::string& body) override {
        calls.push_back("upgrade");
        if (screens) screens->displayUpgradeRequiredErrorMessage(body);
    }
    void displayServerMaintenanceNotice(const std::string& body) override {
        calls.push_back("maintenance");
        if (screens) screens->displayServerMaintenanceNotice(body);
    }
    void displayErrorMessage(const std::string& m) override {
        calls.push_back("error:" + m);
        if (screens) screens->displayErrorMessage(m, false);
    }
    void displayErrorMessageAndOfflineButton(const std::string& m) override {
        calls.push_back("offline:" + m);
        if (screens) screens->displayErrorMessage(m, true);
    }
    void showBackgroundNoticeForLoader(OAuthAPIRequestLoader& loader,
                                       const OFNotificationData* notice) override {
        calls.push_back("banner:" + (notice ? notice->notificationText() : std::string()));
        notices.push_back(noticeLine(notice));
        loader.loadSynchronously(false);
    }
    void showDefaultNotice() override { ++defaultNotices; }
    void showServerNotification(OFServerNotification& notification) override {
        banners.push_back(notification.text);
    }
    void disconnectPresence() override { calls.push_back("presence"); }
    void logoutSocialSession() override { calls.push_back("social"); }
    void notifyAddOnsUserLoggedOut() override { calls.push_back("addons"); }
    const core::Value::Dictionary& startupSettings() override { return settings; }

    bool approved = true;
    bool disabled = false;
    bool reachable = true;
    bool errorScreensAllowed = true;
    bool hubOpen = false;  // the dashboard's hub shows (without `screens`)
    std::vector<std::string> calls;
    std::vector<std::string> banners;
    std::vector<std::string> notices;  // noticeLine of each banner request, in order
    int defaultNotices = 0;
    core::Value::Dictionary settings;       // the start-up settings the services read
    core::Ref<OFActionRequest> kept;        // held by a flow
    OFScreensPresenter* screens = nullptr;  // not owned
};

}  // namespace clienttesting
