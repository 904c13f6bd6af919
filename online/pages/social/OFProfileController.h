#pragma once
// A player's profile page ("Profile"): the player banner ("PlayerBanner")
// with the page's context user, a line on how many players he follows, a
// line on how many games he has played, and, for another player than the
// local one, an action panel: follow / unfollow ("Add Friend" green,
// "Remove Friend" red), message (starts a conversation and opens it) and
// flag (an abuse report about the player, or about the forum post the page
// was opened from when the forum thread set both reportUserForumPost and
// forumThreadView).
//
// Other pages open a profile with showProfileForUser. The profile is fetched
// once per page (the first appearance, and again after a download that
// failed or brought neither section). The games and friends lines open
// "PlayedGame" and "Friends"; the local player's banner picture opens
// "SelectProfilePicture"; pages not built yet load as null (logged) and
// nothing is pushed.
//
// Services: the profile, friends, conversation and abuse-report services
// are the client's running ones, looked up before the page first shows; a
// missing one is logged and its action fails as the request would.
//
// Ownership: the page keeps its services, the two section headers, the
// forum post and the forum thread page it was opened from. Main thread only.
#include <string>

#include "online/client/resource/OFPaginatedSeries.h"
#include "online/client/resource/OFUser.h"
#include "online/dashboard/forms/OFDefaultButton.h"
#include "online/dashboard/frame/OFFramedPageProtocols.h"
#include "online/dashboard/loader/OFViewController.h"
#include "online/kernel/delegate/OFDelegate.h"
#include "online/messaging/OFConversationService.h"
#include "online/services/community/OFAbuseReporter.h"
#include "online/services/social/OFFriendsService.h"
#include "online/services/social/OFProfileService.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/NavigationController.h"

class OFProfileController : public OFViewController,
                            public OFBannerProvider,
                            public OFCallbackable,
                            public OFLoadingIndicator {
public:
    static constexpr const char* kName = "Profile";
    static constexpr const char* kFollowTitle = "Add Friend";
    static constexpr const char* kUnfollowTitle = "Remove Friend";
    static constexpr const char* kErrorTitle = "Error";
    static constexpr const char* kErrorMessage = "An error occurred. Please try again later.";

    // Registers the class "OFProfileController" with its outlets and actions.
    static void registerClasses(ui::ClassRegistry& registry);

    // Pushes `user`'s profile, animated and in the context of `user`, on the
    // dashboard's active stack (OFDashboard::activeNavigationTarget). Nothing
    // happens (logged) without a user or an active framed stack, or when the
    // visible page is already that player's profile. Safe from any page's
    // action; the page is owned by the stack once pushed.
    static void showProfileForUser(OFUser* user);
    // A new profile page titled with the user's name, or null: when `nav`'s
    // visible page already is the profile of a player with the same id (the
    // same player is never pushed twice), or when no page answers "Profile".
    static core::Ref<OFProfileController> getProfileControllerForUser(OFUser* user,
                                                                      ui::NavigationController* nav);

    // The two lines for a player of that name (ignored for the local
    // player: "You") with `count` friends or games.
    static std::string friendsLine(const std::string& name, bool localUser, uint32_t count);
    static std::string gamesLine(const std::string& name, bool localUser, uint32_t count);

    // ---- opened from a forum thread
    OFResource* reportUserForumPost() const { return m_reportUserForumPost.get(); }
    void setReportUserForumPost(OFResource* post) { m_reportUserForumPost = core::keepAlive(post); }
    ui::ViewController* forumThreadView() const { return m_forumThreadView.get(); }
    void setForumThreadView(ui::ViewController* page) { m_forumThreadView = core::keepAlive(page); }

    // ---- the profile
    // Shows a profile as the profile service answers it (sections
    // "friends" and "games", each counted by its page's header; other
    // sections are ignored, a missing one counts 0): the lines, the action
    // panel (hidden for the local player) and the follow button. A page
    // given its profile before it first shows asks for none.
    void setProfile(OFPaginatedSeries* sections);
    // The sections' headers (null until a profile came).
    OFPaginatedSeriesHeader* friendsInfo() const { return m_friendsInfo.get(); }
    OFPaginatedSeriesHeader* gamesInfo() const { return m_gamesInfo.get(); }

    // ---- outlets
    ui::Label* friendsSubtextLabel() const { return m_friendsSubtextLabel.get(); }
    ui::Label* gamesSubtextLabel() const { return m_gamesSubtextLabel.get(); }
    ui::View* actionPanelView() const { return m_actionPanelView.get(); }
    OFDefaultButton* toggleFriendButton() const { return m_toggleFriendButton.get(); }
    void setFriendsSubtextLabel(ui::View* view);
    void setGamesSubtextLabel(ui::View* view);
    void setActionPanelView(ui::View* view) { m_actionPanelView = core::keepAlive(view); }
    void setToggleFriendButton(ui::View* view);

    // ---- actions
    void onToggleFollowing();
    void onInstantMessage();
    void onFlag();
    void onGamesClicked();
    void onFriendsClicked();

    // ---- the banner (OFBannerProvider)
    bool isBannerAvailableNow() override { return true; }
    std::string bannerCellControllerName() override { return "PlayerBanner"; }
    core::Object* getBannerResource() override { return getPageContextUser(); }
    void onBannerClicked() override {}
    void bannerProfilePictureTouched() override;

    // Answers only fill its own views; a late one does no harm.
    bool canReceiveCallbacksNow() override { return true; }
    void showLoadingScreen() override { OFViewController::showLoadingScreen(); }
    void hideLoadingScreen() override { OFViewController::hideLoadingScreen(); }

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

protected:
    OFProfileController() = default;

private:
    void profileDownloadSucceeded(core::Object* result, core::Object*);
    void profileDownloadFailed(core::Object* result, core::Object*);
    void onFollowChangedState(core::Object* result, core::Object*);
    void onFollowFailedChangingState(core::Object* result, core::Object*);
    void conversationStarted(core::Object* result, core::Object*);
    void conversationError(core::Object* result, core::Object*);
    void updateFriendButtonState(bool following);
    void lookUpServices();
    // The context user when it is another player than the local one.
    OFUser* otherPlayer() const;
    // `page` (null: nothing; its load has logged) pushed on this page's stack, titled `title` when given.
    void push(core::Ref<ui::ViewController> page, const std::string& title = {});

    core::Ref<OFPaginatedSeriesHeader> m_friendsInfo;
    core::Ref<OFPaginatedSeriesHeader> m_gamesInfo;
    core::Ref<OFResource> m_reportUserForumPost;
    core::Ref<ui::ViewController> m_forumThreadView;
    core::Ref<ui::Label> m_friendsSubtextLabel;
    core::Ref<ui::Label> m_gamesSubtextLabel;
    core::Ref<ui::View> m_actionPanelView;
    core::Ref<OFDefaultButton> m_toggleFriendButton;
    core::Ref<OFProfileService> m_profileService;
    core::Ref<OFFriendsService> m_friendsService;
    core::Ref<messaging::OFConversationService> m_conversationService;
    core::Ref<OFAbuseReportService> m_abuseReportService;
    bool m_servicesLookedUp = false;
};
