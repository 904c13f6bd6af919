#pragma once
// The dashboard's common destinations: the names of its tabs and of some
// screens, and one launch per destination (a tab and the screens to show
// first), which goes through the general launch with no delegate (so the
// approval, account and offline decisions are the launch's).
//
// Screens that take arguments (an invite's id, an application's id and the
// banner placement "directDashboardLaunch") are screen requests with their
// values by property name (OFScreenRequest, loaded by OFScreenRequests: the
// screen gets no more than its class registered). The conversation gets its conversation, player and
// text through OFConversationOpening, which the conversation page answers:
// the pages that open it (the dashboard's launch, a player's profile) sit
// below the messaging pages, so they name it and reach it through that
// interface rather than its class.
//
// Main thread.
#include <optional>
#include <string>
#include <vector>

#include "online/client/front/OFClientContext.h"
#include "platform/core/Ref.h"
#include "platform/ui/navigation/ViewController.h"

class OFResource;
class OFUser;

// A page that opens a conversation: `conversationId` (none: a new one,
// started with `user` as the page loads) with `user`, and `initialText` for
// its message field.
class OFConversationOpening {
public:
    virtual void openConversation(std::optional<std::string> conversationId, OFResource* user,
                                  const std::string& initialText) = 0;

protected:
    ~OFConversationOpening() = default;
};

inline constexpr const char* ZaruZudivDashBoardTabNowPlaying = "GameProfile";
inline constexpr const char* ZaruZudivDashBoardTabMyRuzez = "MyRuzez";
inline constexpr const char* ZaruZudivDashBoardTabGames = "GameDiscovery";
inline constexpr const char* ZaruZudivControllerAchievementsList = "AchievementList";
inline constexpr const char* ZaruZudivControllerLeaderboardsList = "Leaderboard";
inline constexpr const char* ZaruZudivControllerChallengesList = "ChallengeList";
inline constexpr const char* ZaruZudivControllerFindFriends = "ImportFriends";
inline constexpr const char* ZaruZudivControllerWhosPlaying = "WhosPlaying";
inline constexpr const char* ZaruZudivControllerHighScores = "HighScore";

struct OFDashboardLaunch {
    std::string tab;
    std::vector<OFScreenRequest> screens;
    friend bool operator==(const OFDashboardLaunch&, const OFDashboardLaunch&) = default;
};

class OFDashboardShortcuts {
public:
    static OFDashboardLaunch imToUser();
    // The invite-type page for the invite definition `inviteIdentifier`.
    static OFDashboardLaunch specificInvite(const std::string& inviteIdentifier);
    static OFDashboardLaunch invitePage();
    // The application's description page, placed "directDashboardLaunch".
    static OFDashboardLaunch iPurchasePage(const std::string& applicationId);
    static OFDashboardLaunch findFriendsPage();
    static OFDashboardLaunch challengesPage();
    static OFDashboardLaunch highscorePage(const std::string& leaderboardId);
    static OFDashboardLaunch listLeaderboardsPage();
    static OFDashboardLaunch achievementsPage();
    static OFDashboardLaunch whosPlayingPage();
    // The social post page with its fixed line, the message it answers, a
    // picture name ("" for the game's icon) and a link ("" for none),
    // through the client context's screens (OFClientContext::
    // launchSocialNotification: the pages build it); nothing without them.
    static void launchSocialNotification(const std::string& text, const std::string& originalMessage,
                                         const std::string& imageName, const std::string& linkedUrl);
    // Nothing when user-generated content is not allowed.
    static std::optional<OFDashboardLaunch> forumsPage();
    static OFDashboardLaunch switchUserPage();
    static OFDashboardLaunch listGlobalChatRoomsPage();

    // The general launch of one destination (nothing for none): a screen
    // with values is loaded with them first (OFScreenRequests::load), one
    // without is named to the launch.
    static void launch(const std::optional<OFDashboardLaunch>& destination);
    // imToUser's destination with its page loaded and opened on a new
    // conversation with `user` and `initialText`; logged and nothing when
    // no loaded page opens conversations.
    static void launchIMToUser(OFUser* user, const std::string& initialText);
    // imToUser's page, loaded and opened as OFConversationOpening says;
    // null, logged, when no loaded page opens conversations.
    static core::Ref<ui::ViewController> conversationPage(std::optional<std::string> conversationId,
                                                          OFResource* user,
                                                          const std::string& initialText = {});
};
