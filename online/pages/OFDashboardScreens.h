#pragma once
// The dashboard's answer to the screens the services ask for
// (OFClientScreens; the running client installs it with
// OFFrontContext::setScreens while it runs): the screen shape the dashboard
// lays itself out by (OFDashboardDevice: a large screen, or the dashboard's
// orientation turned to landscape), a modal screen framed over the
// game with its close button, the dashboard opened on a tab with screens
// pushed (both OFScreenRequests), a received challenge's banner ("New
// Challenge!", its challenger and its type's icon) and an unlocked
// achievement's banner (its icon, title and gamer score or percentage, 4 s)
// through the installation's banner dispatcher, the social post page with
// its text and picture (and the service's word on each post for the page it
// opened), the invite-type page as a modal over the game, and an action
// sheet over the dashboard (the abuse report's confirmation).
//
// The dispatcher is borrowed: it outlives this object. The post page is held
// weakly; each action sheet's answer is held while the sheet is up, and all
// go with this object (a requester's call-back is then dropped, unanswered).
// Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "online/client/front/OFClientScreens.h"
#include "platform/core/Ref.h"

class OFNotification;
class OFSendSocialNotificationController;

class OFDashboardScreens final : public OFClientScreens {
public:
    explicit OFDashboardScreens(OFNotification& banners) : m_banners(banners) {}
    ~OFDashboardScreens() override = default;
    OFDashboardScreens(const OFDashboardScreens&) = delete;
    OFDashboardScreens& operator=(const OFDashboardScreens&) = delete;

    bool isLargeScreen() override;
    bool isInLandscapeMode() override;
    void launchDashboard(const std::string& tabName, const std::vector<OFScreenRequest>& screens) override;
    void presentModal(const OFScreenRequest& screen) override;
    // A challenge-to-user record; anything else is logged and shows nothing.
    void showChallengeNotice(core::Object& challengeToUser) override;
    // An achievement record (null, or another record: the banner without
    // an achievement's icon, title and score).
    void showAchievementNotice(OFResource* achievement, const std::string& title,
                               double percentComplete) override;
    // The dashboard on its game tab with the post page ("SendSocialNotification")
    // pushed: its fixed line and the message it answers; the picture named
    // (with the link) when a name is given, else the game's icon (the
    // "achievement_definitions" image "game_icon", drawn from the local game
    // profile's icon URL); a sent post closes the dashboard.
    void launchSocialNotification(const std::string& text, const std::string& originalMessage,
                                  const std::string& imageName, const std::string& linkedUrl) override;
    // Tells the post page opened above, while it lives (postAnswered).
    void socialNotificationSent(bool succeeded) override;
    // OFSelectInviteTypeController for the identifier, opened as a modal over
    // the game with its Cancel (openAsModal).
    void openInviteTypeModal(const std::string& inviteIdentifier) override;
    // A ui::ActionSheet over the dashboard's top-level view: the destructive
    // button is index 0, cancel 1 (Escape); `chosen` hears the index once the
    // sheet has gone.
    void showActionSheet(const std::string& title, const std::string& cancelTitle,
                         const std::string& destructiveTitle, std::function<void(int)> chosen) override;

private:
    OFNotification& m_banners;
    core::Weak<OFSendSocialNotificationController> m_postPage;
    std::vector<core::Ref<core::Object>> m_sheetAnswers;  // one per sheet up
};
