#pragma once
// What the request pipeline needs from the client's front object: the
// approval and disabled state, the game server's reachability, the login and
// extended-credential flows, the error screens, the status banner and the
// collaborators told at logout. The client's start-up code implements it;
// until then tests record the calls.
//
// All calls on the main thread. The front outlives the provider, the
// services and every action request.
#include <string>

#include "online/client/resource/OFResource.h"
#include "platform/core/Value.h"

class OAuthAPIRequestLoader;
class OFActionRequest;
class OFNotificationData;

class OFClientFront : public OFServerNotificationSink {
public:
    // Sending is refused until the user approved the online features, and
    // while the client is disabled.
    virtual bool hasUserApprovedOnlineFeatures() = 0;
    virtual bool isDisabled() = 0;
    virtual bool isGameServerReachable() = 0;

    // The flows keep the request and dispatch it again (or abandon it).
    virtual void launchLoginFlowForRequest(OFActionRequest& request) = 0;
    virtual void launchGetExtendedCredentialsFlowForRequest(OFActionRequest& request,
                                                            const std::string& replyBody,
                                                            core::Object* noticeUserData) = 0;

    virtual bool isShowingFullScreen() = 0;
    virtual bool isDashboardHubOpen() = 0;
    virtual bool areErrorScreensAllowed() = 0;
    virtual void displayUpgradeRequiredErrorMessage(const std::string& replyBody) = 0;
    virtual void displayServerMaintenanceNotice(const std::string& replyBody) = 0;
    virtual void displayErrorMessage(const std::string& message) = 0;
    virtual void displayErrorMessageAndOfflineButton(const std::string& message) = 0;

    // Banners: the status banner starts the loader and shows the notice
    // while it runs; a pending default notice is shown after a success.
    virtual void showBackgroundNoticeForLoader(OAuthAPIRequestLoader& loader,
                                               const OFNotificationData* notice) = 0;
    virtual void showDefaultNotice() = 0;

    // The settings dictionary the client was started with (the services and
    // screens it starts read their switches there); empty by default.
    virtual const core::Value::Dictionary& startupSettings() {
        static const core::Value::Dictionary none;
        return none;
    }

    // Logout's collaborators: the presence connection, the social-network
    // session and the add-ons.
    virtual void disconnectPresence() = 0;
    virtual void logoutSocialSession() = 0;
    virtual void notifyAddOnsUserLoggedOut() = 0;

protected:
    ~OFClientFront() override = default;
};
