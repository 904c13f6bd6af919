#pragma once
// A game's profile page ("GameProfile"): the hub of one game in the
// dashboard, a panel of large buttons leading to its leaderboards
// ("Leaderboard"), achievements ("AchievementList"), challenges
// ("ChallengeList"), forums ("ForumTopicList"; after a warning the first
// time in a run of the client, whichever profile page opens them), fan club
// ("FanClub") and who plays it ("WhosPlaying"). It is the game tab's root
// for the local game; other pages open it for any game by its client
// application id.
//
// As it appears without a record, it downloads the game's
// OFGameProfilePageInfo (the client-application service; the local game's
// stored record answers at once when it is that game's), tells its framed
// stack the game context and takes the game's short name as its title
// (the title stays when the record has none, and as the game tab's root,
// which keeps the title its tab gave it);
// the record decides the buttons (refresh):
//   grid   2 columns in portrait, 3 in landscape, up to 6 buttons in this
//          order: leaderboards, achievements, challenges (each when the
//          record offers it), forums (when user content is allowed), fan
//          club, who's playing; row 0 has the "Top" pictures, row 1 the
//          "Middle" ones in portrait, any other row "Bottom".
//   long   when the record offers none of the first three: forums, fan
//          club and who's playing as one column of wide bevelled buttons.
// Offline (as its client context answers) the panel disables what needs
// the server (challenges, forums, fan club, who's playing; leaderboards and
// achievements unless the local store has them) and says "No offline support" when neither remains. A
// failed download shows the page without a record. Each appearance
// compares the online state with the last refresh and switches the
// dashboard between its online and offline forms when it changed.
//
// Badges (registerForBadgeNotifications, called by the tabbed dashboard):
// for the local game the challenges and fan-club buttons show the unviewed
// challenges and unread announcements, and the game tab's badge their sum.
//
// A page opened by a button is prepared by setPushControllerData through
// its registered properties (the game rides along as the stack's game
// context); a name no page answers yet pushes nothing (logged by the
// loader). The buttons are made in code (no interface file) and include no
// approval button: "EnableZaruZudivInDashboard", the disabled tabs' own page,
// asks for approval.
//
// Ownership: the page owns its buttons and panel; the service is looked up
// when the page downloads (setService gives another). Main thread only.
#include <string>
#include <vector>

#include "online/client/front/OFClientContext.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/dashboard/forms/OFButtonPanel.h"
#include "online/dashboard/frame/OFBadgeView.h"
#include "online/dashboard/frame/OFFramedPageProtocols.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/dashboard/loader/OFViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFClientApplicationService;
class OFPaginatedSeries;

class OFGameProfileController : public OFViewController,
                                public OFGameTabRootPage,
                                public OFBannerProvider,
                                public OFProfileFrame {
public:
    static constexpr const char* kName = "GameProfile";
    static constexpr const char* kDiscussionWarning =
        "We will never ask for your password or contact information in forums or chat. Posting of "
        "profanity, hateful, or threatening material may result in account suspension or removal.";
    // The warning's name among the client's notices shown once.
    static constexpr const char* kDiscussionWarningNotice = "GameProfileDiscussionWarning";
    static constexpr const char* kNoOfflineTitle = "No offline support";
    // Offline, a click on a button shown disabled says why (OK to close).
    static constexpr const char* kNeedsConnectionTitle = "No internet connection";
    static constexpr const char* kNeedsConnectionMessage = "You must have an internet connection to open %s.";

    static void registerClasses(ui::ClassRegistry& registry);

    // Opens the page for the local game, or for `clientApplicationId` (in the
    // context of `compareToUser` when that is another player and the stack
    // is framed), pushed animated onto the dashboard's selected stack (else the
    // dashboard's active stack).
    static void showGameProfileWithLocalApplication();
    static void showGameProfileWithClientApplicationId(const std::string& clientApplicationId,
                                                       OFUser* compareToUser = nullptr);
    // Prepares a page about to be opened from a game's profile (see above);
    // nothing for a page of another kind or without a record.
    static void setPushControllerData(ui::ViewController& controller, const OFGameProfilePageInfo* info);
    // Width x height of one button: long ones (n < 4) or grid ones, by the
    // device (large screen, landscape, portrait).
    static gfx::Size buttonSizeForMaxButtons(int n);

    // Empty: the local game.
    const std::string& clientApplicationId() const { return m_clientApplicationId; }
    void setClientApplicationId(std::string id) { m_clientApplicationId = std::move(id); }
    OFGameProfilePageInfo* gameProfileInfo() const { return m_gameProfileInfo.get(); }
    // The record as though downloaded (null: downloaded on the next appearance).
    void setGameProfileInfo(OFGameProfilePageInfo* info);
    void setService(OFClientApplicationService* service);
    // The client the page asks whether it is online and whether its notices
    // were shown (not owned; null, the default: the current one, else the
    // running client's).
    void setClientContext(OFClientContext* context) { m_context = context; }
    // A click that reaches the page on a button the offline page shows
    // disabled (a disabled button lets the click through to what holds it):
    // the kNeedsConnection alert naming the button; others go on up.
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;

    void pressedLeaderboards();
    void pressedAchievements();
    void pressedChallenges();
    void pressedDiscussions();
    void pressedFanClub();
    void pressedWhosPlaying();
    // Loads the page by name, prepares and pushes it; null when none answers.
    core::Ref<ui::ViewController> pushControllerByName(const std::string& name);
    void pushController(ui::ViewController* controller);

    void registerForBadgeNotifications() override;
    void refreshView() override;
    void profileUsersChanged(OFUser* user, OFUser* comparedToUser) override;
    bool supportsComparison() override { return false; }

    // At the stack's root only, the featured-game banner (once a
    // "FeaturedGame" cell loads: no empty strip before that page is built).
    bool isBannerAvailableNow() override;
    std::string bannerCellControllerName() override { return "FeaturedGame"; }
    core::Object* getBannerResource() override { return nullptr; }
    void onBannerClicked() override {}

    void viewDidAppear(bool animated) override;
    ~OFGameProfileController() override;

    // The parts, for tests and the scene.
    OFButtonPanel* buttonPanel() const { return m_buttonPanel.get(); }
    ui::Button* leaderboardsButton() const { return m_leaderboardsButton.get(); }
    ui::Button* achievementsButton() const { return m_achievementsButton.get(); }
    OFBadgeButton* challengesButton() const { return m_challengesButton.get(); }
    ui::Button* discussionsButton() const { return m_discussionsButton.get(); }
    ui::Button* discussionsLongButton() const { return m_discussionsLongButton.get(); }
    OFBadgeButton* fanClubButton() const { return m_fanClubButton.get(); }
    OFBadgeButton* fanClubLongButton() const { return m_fanClubLongButton.get(); }
    ui::Button* whosPlayingButton() const { return m_whosPlayingButton.get(); }
    ui::Button* whosPlayingLongButton() const { return m_whosPlayingLongButton.get(); }
    bool usingLongButtons() const { return m_usingLongButtons; }
    bool wasOfflineLastRefresh() const { return m_wasOfflineLastRefresh; }

protected:
    OFGameProfileController() = default;
    void loadView() override;

private:
    void makeButtons();
    std::vector<ui::Button*> allButtons() const;
    void downloadGameProfileInfo();
    void downloadedGameProfile(OFPaginatedSeries* series);
    void failedDownloadingGameProfile();
    // The record is the local game's.
    bool isLocalGame() const;
    // The page's client context is online.
    bool isOnline() const;
    OFClientContext& clientContext() const;
    void configureButton(ui::Button& button, int row);
    void unviewedChallengesChanged(int64_t count);
    void unreadAnnouncementsChanged(int64_t count);

    core::Ref<ui::View> m_backgroundView;
    core::Ref<OFButtonPanel> m_buttonPanel;
    core::Ref<ui::Button> m_leaderboardsButton, m_achievementsButton, m_discussionsButton,
        m_discussionsLongButton, m_whosPlayingButton, m_whosPlayingLongButton;
    core::Ref<OFBadgeButton> m_challengesButton, m_fanClubButton, m_fanClubLongButton;
    std::string m_clientApplicationId;
    core::Ref<OFGameProfilePageInfo> m_gameProfileInfo;
    core::Ref<OFClientApplicationService> m_service;
    bool m_wasOfflineLastRefresh = false;
    bool m_usingLongButtons = false;
    bool m_observingBadges = false;
    OFClientContext* m_context = nullptr;  // not owned; null: the running client's
};
