#pragma once
// The dashboard's answer to the screens the services ask for (the screen
// part of OFClientContext; the running client installs it with
// OFFrontContext::setScreens while it runs): a modal screen framed over the
// game with its close button, the dashboard opened on a tab with screens
// pushed (both OFScreenRequests), a received challenge's banner ("New
// Challenge!", its challenger and its type's icon) and an unlocked
// achievement's banner (its icon, title and gamer score or percentage, 4 s)
// through the installation's banner dispatcher, and the social post page
// with its text and picture. The other screen requests keep the context's
// defaults (nothing is shown).
//
// The dispatcher is borrowed: it outlives this object. Main thread only.
#include <string>
#include <vector>

#include "online/client/front/OFClientContext.h"

class OFNotification;

class OFDashboardScreens final : public OFClientContext {
public:
    explicit OFDashboardScreens(OFNotification& banners) : m_banners(banners) {}
    ~OFDashboardScreens() override = default;
    OFDashboardScreens(const OFDashboardScreens&) = delete;
    OFDashboardScreens& operator=(const OFDashboardScreens&) = delete;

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

private:
    OFNotification& m_banners;
};
