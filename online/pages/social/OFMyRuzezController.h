#pragma once
// The player's own page ("MyRuzez"), the root of the tabbed dashboard's
// "My Ruzez" tab: buttons to help, settings, the message centre, the
// player's games and friends, a badge of pending friend requests on the
// friends button and one of unread inbox items on the message centre's,
// and a line about friends playing this game (the page does not write it;
// the navy strip it reads on shows only when it has text as the page comes
// up).
// The page's banner is the local player; touching it opens his profile.
//
// The badges start from the front's counts when the page is made and
// follow the pending-friends and unread-inbox notifications; each of those
// notifications also sets the tab's badge to the sum of both badges. The
// first time the page shows without a context user, or in the local
// player's own context, it tells the server the player looked at his own
// page (once per page; never in another player's context).
//
// The buttons load "Help", "UserSetting", "InboxTopLevel", "PlayedGame"
// (titled "Ruzez Games") and "Friends" by name and push them on the page's
// stack; a name no page answers pushes nothing (logged). The view is built
// in code. The profile service is the client's running one, looked up when
// the page first shows (setProfileService gives another).
//
// Ownership: the page owns its views and badges; it observes the default
// notification centre from construction to destruction. Main thread only.
#include <string>

#include "online/dashboard/frame/OFBadgeView.h"
#include "online/dashboard/frame/OFFramedPageProtocols.h"
#include "online/dashboard/loader/OFViewController.h"
#include "online/services/social/OFProfileService.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFMyRuzezController : public OFViewController, public OFBannerProvider {
public:
    static constexpr const char* kName = "MyRuzez";
    static constexpr const char* kMyGamesTitle = "Ruzez Games";

    // Registers "OFMyRuzezController" with its outlets and actions.
    static void registerClasses(ui::ClassRegistry& registry);

    OFBadgeView* friendsBadge() const { return m_friendsBadge.get(); }
    OFBadgeView* inboxBadge() const { return m_inboxBadge.get(); }
    ui::Label* friendsPlayingThisGame() const { return m_friendsPlayingThisGame.get(); }
    ui::View* friendsPlayingStrip() const { return m_friendsPlayingStrip.get(); }
    void setFriendsBadge(ui::View* view);
    void setInboxBadge(ui::View* view);
    void setFriendsPlayingThisGame(ui::View* view);
    // The buttons in order: help, settings, message centre, games, friends.
    const std::vector<core::Ref<ui::Button>>& buttons() const { return m_buttons; }

    void setProfileService(OFProfileService* service) { m_profileService = core::keepAlive(service); }
    // Whether the page has told the server about the visit.
    bool reportedOwnProfileView() const { return m_reportedView; }

    // ---- actions
    void onHelp();
    void onSettings();
    void onMessageCenter();
    void onMyGames();
    void onMyFriends();

    // ---- the banner: the local player; a click opens his profile
    bool isBannerAvailableNow() override { return true; }
    std::string bannerCellControllerName() override { return "PlayerBanner"; }
    core::Object* getBannerResource() override;
    void onBannerClicked() override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    ~OFMyRuzezController() override;

protected:
    OFMyRuzezController() = default;

private:
    // Starts from the front's counts and observes both notifications.
    void awake();
    void pendingFriendsChanged(int64_t count);
    void inboxCountChanged(int64_t count);
    void updateTabBadge();
    // `page` (null: nothing; its load has logged) pushed on this page's stack, titled `title` when given.
    void push(core::Ref<ui::ViewController> page, const std::string& title = {});

    core::Ref<OFBadgeView> m_friendsBadge;
    core::Ref<OFBadgeView> m_inboxBadge;
    core::Ref<ui::Label> m_friendsPlayingThisGame;
    core::Ref<ui::View> m_friendsPlayingStrip;
    std::vector<core::Ref<ui::Button>> m_buttons;
    core::Ref<OFProfileService> m_profileService;
    core::Ref<OFUser> m_bannerUser;
    bool m_reportedView = false;
};
