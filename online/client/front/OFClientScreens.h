#pragma once
// The screens and the notices made of records that the client's services
// ask for, and the screen shape their requests carry: what the dashboard
// answers (online/pages/OFDashboardScreens, installed by the running client
// with OFFrontContext::setScreens) and what a test that records screens
// answers. The services ask through OFClientContext, which forwards each
// request here (OFClientContext::screens()).
//
// Every request is pure virtual: a request added here is a compile error in
// every answerer until it answers it, never a silent do-nothing.
//
// Main thread. Not owned by the context that forwards to it.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class OFResource;

// One screen loaded by controller name, with the values handed to it by
// setter name ("challengeId" → setChallengeId:) and the records by outlet
// name ("userChallenge" → setUserChallenge:). A record travels as the
// object itself, not its id: the screen shows the very copy the service
// holds, with what the service changed in it.
struct OFScreenRequest {
    OFScreenRequest() = default;
    OFScreenRequest(std::string name, std::map<std::string, std::string> valuesByName = {},
                    std::map<std::string, core::Ref<core::Object>> recordsByName = {})
        : controllerName(std::move(name)),
          values(std::move(valuesByName)),
          records(std::move(recordsByName)) {}
    // A screen by its name alone.
    OFScreenRequest(const char* name) : controllerName(name) {}

    std::string controllerName;
    std::map<std::string, std::string> values;
    std::map<std::string, core::Ref<core::Object>> records;
    friend bool operator==(const OFScreenRequest&, const OFScreenRequest&) = default;
};

class OFClientScreens {
public:
    // --- screen shape ---
    // A large screen (the pages' "ipad" orientation), and whether the
    // dashboard is laid out in landscape (a large screen always is).
    virtual bool isLargeScreen() = 0;
    virtual bool isInLandscapeMode() = 0;

    // --- notices made of records ---
    // The unlock banner: "Achievement Unlocked!" at 100 %, else the title
    // (`achievement` may be null when its definition is not stored).
    virtual void showAchievementNotice(OFResource* achievement, const std::string& title,
                                       double percentComplete) = 0;
    // The received-challenge banner for a challenge-to-user record.
    virtual void showChallengeNotice(core::Object& challengeToUser) = 0;

    // --- screens ---
    // The dashboard opened on a tab with screens pushed, and one screen
    // framed and shown as the modal root.
    virtual void launchDashboard(const std::string& tabName, const std::vector<OFScreenRequest>& screens) = 0;
    virtual void presentModal(const OFScreenRequest& screen) = 0;
    // The invite-type screen for an invite definition, opened as a modal.
    virtual void openInviteTypeModal(const std::string& inviteIdentifier) = 0;
    // The dashboard opened on the social-notification screen with its text,
    // the message it answers, an image name and a link ("" for none), and
    // that screen told how a post ended.
    virtual void launchSocialNotification(const std::string& text, const std::string& originalMessage,
                                          const std::string& imageName, const std::string& linkedUrl) = 0;
    virtual void socialNotificationSent(bool succeeded) = 0;
    // An action sheet over the dashboard's root screen; `chosen` gets the
    // button index (0 the destructive button, 1 cancel) when it is
    // dismissed.
    virtual void showActionSheet(const std::string& title, const std::string& cancelTitle,
                                 const std::string& destructiveTitle, std::function<void(int)> chosen) = 0;

protected:
    virtual ~OFClientScreens() = default;
};
