// The session as the dashboard and the game meet it, through the running
// client against the local test server: an unlock's banner is the
// dashboard's achievement banner (its title and gamer score, 4 s); a logout
// puts the dashboard in its offline mode and the next login back in its
// online one, also for a dashboard opened while the client was offline; a
// player who logged out (or declined) gets the offline dashboard while the
// store holds the game's leaderboards; the game hears of a login only once
// the first-run linking screen is done; an account form's accepted change or
// new bootstrap unloads the other tabs; after the error screen's Offline
// Mode the game tab lists the device's own boards and achievements.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "online/app/OFRunningClient.h"
#include "online/app/tests/RunningClientNet.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/net/OFErrorText.h"
#include "online/dashboard/banners/OFAchievementNotificationView.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFDashboardShortcuts.h"
#include "online/dashboard/dashboard/OFRootController.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/pages/account/OFAccountChangeControllers.h"
#include "online/pages/account/OFEnableZaruZudivInDashboardController.h"
#include "online/pages/account/OFExistingAccountController.h"
#include "online/pages/account/OFHttpCredentialsCreateController.h"
#include "online/pages/account/OFLinkSocialNetworksController.h"
#include "online/pages/account/OFZaruZudivAccountLoginController.h"
#include "online/pages/game/OFAchievementListController.h"
#include "online/pages/game/OFGameProfileController.h"
#include "online/pages/game/OFLeaderboardController.h"
#include "online/pages/shell/OFDeadEndErrorController.h"
#include "online/pages/shell/OFShowMessageAndReturnController.h"
#include "online/pages/social/OFMyRuzezController.h"
#include "online/pages/social/OFSendSocialNotificationController.h"
#include "online/services/achievements/OFAchievementService.h"
#include "online/services/testing/SampleBoards.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/net/UrlConnection.h"
#include "platform/ui/alerts/ModalSheet.h"

namespace {

// The game's side of the session: each call as one line.
class SessionGame : public ZaruZudivDelegate {
public:
    void userLoggedIn(const std::string&) override { calls.push_back("loggedIn"); }
    void offlineUserLoggedIn(const std::string&) override { calls.push_back("offlineLoggedIn"); }
    void userLoggedOut(const std::string&) override { calls.push_back("loggedOut"); }
    std::vector<std::string> calls;
};

class SessionModes : public apptesting::RunningClientNet {
protected:
    void SetUp() override {
        RunningClientNet::SetUp();
        core::testing::useBuildAssetsAsMainBundle();  // the banners' pictures
        auto& board = srv().model().achievementBoard();
        servicestesting::addFarAchievements(board);
        testserver::LeaderboardDefinition distance;
        distance.id = "3";
        distance.name = "Distance";
        board.addLeaderboard(distance);
    }
    void TearDown() override {
        RunningClientNet::TearDown();
        core::Bundle::setMainBundle(nullptr);
    }
    // A player who approved before (and, unless `firstRun`, is done with
    // the first run's linking screen) starts the game; answers once the
    // bootstrap has ended; `loginBanner`, the login's banner.
    bool startApproved(bool firstRun = false, const char* loginBanner = "Welcome back, Player 2") {
        core::UserDefaults::standard().setString(ZaruZudivKeys::kUserRuzezApproval, "YES");
        if (!firstRun) ZaruZudiv::setDoneWithGetTheMost(true);
        core::testing::expectLog(loginBanner);
        startClient();
        bool ended = false;
        ZaruZudiv::whenBootstrapped([&](bool) { ended = true; });
        return until([&] { return ended; });
    }
    void startClient() {
        core::testing::expectLog("Using ZaruZudiv version");
        m_client.start({OFRunningClient::productKeyFromSettings(),
                        OFRunningClient::productSecretFromSettings(), "Varnotrek",
                        std::make_shared<OFFileSecretStore>(m_dir.file("oauth-tokens")), &m_game});
    }
    // The tabbed dashboard on screen, once it has slid in.
    OFTabbedDashboardController* openDashboard() {
        OFDashboard::launchDashboard();
        OFTabbedDashboardController* dashboard = nullptr;
        until([&] { return (dashboard = shownDashboard()) != nullptr && OFDashboard::isVisible(); });
        return dashboard;
    }
    // A player who approved before (the store holds the game's
    // leaderboards since) and then declined starts the game again and opens
    // the dashboard; null when the first start or the dashboard fails.
    OFTabbedDashboardController* openDashboardAsADeclinedPlayer() {
        if (!startApproved()) return nullptr;
        m_client.stop();
        core::UserDefaults::standard().setString(ZaruZudivKeys::kUserRuzezApproval, "NO");
        startClient();
        m_ui.advance(0.5);
        return openDashboard();
    }
    // The dashboard's tab item showing the page `name`; null when none does.
    static OFTabBarItem* tabItem(OFTabbedDashboardController& dashboard, const char* name) {
        for (const auto& tab : dashboard.tabBarItems())
            if (tab->viewControllerName() == std::optional<std::string>(name)) return tab.get();
        return nullptr;
    }
    // Loads the game's tab, goes back to the player's and pushes the form
    // `name` on its stack; null when the form cannot be loaded.
    core::Ref<ui::ViewController> pushOnMyTabWithTheGameTabLoaded(OFTabbedDashboardController& dashboard,
                                                                  const char* name) {
        dashboard.showTabViewControllerNamed(OFTabbedDashboardController::kTabNowPlaying);
        m_ui.advance(0.5);
        dashboard.showTabViewControllerNamed(OFTabbedDashboardController::kTabMyRuzez);
        m_ui.advance(0.5);
        OFTabBarItem* game = tabItem(dashboard, OFTabbedDashboardController::kTabNowPlaying);
        EXPECT_TRUE(game && game->viewController()) << "the game tab is loaded, not shown";
        OFNavigationController* stack = dashboard.navigationController();
        core::Ref<ui::ViewController> form = OFDashboard::loadController(name);
        if (!stack || !form) return nullptr;
        stack->pushViewController(form.get(), false);
        m_ui.advance(0.5);
        return form;
    }
    // Once the player's tab shows the form's confirmation: the game's tab
    // unloaded, the player's kept; then back to the tab's first page.
    void expectOtherTabsUnloadedOnceConfirmed(OFTabbedDashboardController& dashboard) {
        OFNavigationController* stack = dashboard.navigationController();
        ASSERT_TRUE(until(
            [&] { return dynamic_cast<OFShowMessageAndReturnController*>(stack->topViewController()); }));
        EXPECT_EQ(tabItem(dashboard, OFTabbedDashboardController::kTabNowPlaying)->viewController(), nullptr);
        EXPECT_NE(tabItem(dashboard, OFTabbedDashboardController::kTabMyRuzez)->viewController(), nullptr);
        stack->popToRootViewControllerAnimated(false);
        m_ui.advance(0.5);
    }
    static OFTabbedDashboardController* shownDashboard() {
        OFRootController* root = OFDashboard::getRootController();
        return root ? dynamic_cast<OFTabbedDashboardController*>(root->contentController()) : nullptr;
    }
    // Whether each of the dashboard's tabs (the game's, the player's, the
    // games') can be chosen.
    static std::vector<bool> tabsEnabled(OFTabbedDashboardController& dashboard) {
        std::vector<bool> enabled;
        for (const auto& item : dashboard.tabBarItems()) enabled.push_back(!item->isDisabled());
        return enabled;
    }
    // The achievement banner over the game, if one shows.
    OFAchievementNotificationView* achievementBanner() const { return findBanner(m_window.get()); }
    static OFAchievementNotificationView* findBanner(ui::View* view) {
        if (auto* banner = dynamic_cast<OFAchievementNotificationView*>(view)) return banner;
        for (const auto& child : view->subviews())
            if (OFAchievementNotificationView* found = findBanner(child.get())) return found;
        return nullptr;
    }

    SessionGame m_game;
};

// The unlock goes through the dashboard's screens to its achievement banner:
// the title in quotes and the gamer score, for 4 seconds.
TEST_F(SessionModes, AnUnlockShowsTheAchievementBannerWithItsTitleAndScore) {
    ASSERT_TRUE(startApproved());
    m_ui.advance(5.0);  // the login's welcome banner has gone
    OFAchievementService* achievements = OFRunningClient::achievements();
    ASSERT_NE(achievements, nullptr);
    achievements->updateAchievement("17", 100.0, true, {}, {});
    ASSERT_TRUE(until([&] { return achievementBanner() != nullptr; }));
    OFAchievementNotificationView* banner = achievementBanner();
    EXPECT_EQ(banner->notice()->text(), "'Far'");
    ASSERT_NE(banner->achievementValueText(), nullptr);
    EXPECT_FALSE(banner->achievementValueText()->isHidden());
    EXPECT_EQ(banner->achievementValueText()->text(), "10");
    m_ui.advance(3.0);
    EXPECT_NE(achievementBanner(), nullptr) << "longer than the plain 2-second strip";
    EXPECT_TRUE(until([&] { return achievementBanner() == nullptr; }, 5));
}

// Logging out puts the open dashboard offline (the notification, the online
// counters and the announcements cleared, the game tab alone); a player
// who logged out still opens the offline dashboard while the store holds
// the game's leaderboards; the next login brings the online tabs back.
TEST_F(SessionModes, LogoutAndLoginSwitchTheDashboardsModeAndTheOfflineDashboardStillOpens) {
    ASSERT_TRUE(startApproved());
    ASSERT_TRUE(ZaruZudiv::isOnline());
    OFTabbedDashboardController* dashboard = openDashboard();
    ASSERT_NE(dashboard, nullptr);
    EXPECT_TRUE(OFDashboard::isInOnlineMode());
    EXPECT_EQ(tabsEnabled(*dashboard), (std::vector<bool>{true, true, true}));
    auto* profile =
        dynamic_cast<OFGameProfileController*>(dashboard->navigationController()->topViewController());
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->whosPlayingButton()->isEnabled());

    int offline = 0, online = 0;
    auto& center = core::NotificationCenter::defaultCenter();
    core::Ref<core::Object> a = center.addObserverForName("OFNSNotificationUserOffline", nullptr,
                                                          [&](core::Notification*) { ++offline; });
    core::Ref<core::Object> b = center.addObserverForName("OFNSNotificationUserOnline", nullptr,
                                                          [&](core::Notification*) { ++online; });
    ZaruZudiv::setUnviewedChallengesCount(2);
    ZaruZudiv::setPendingFriendsCount(1);
    ZaruZudiv::logoutUser();
    m_ui.advance(0.5);
    EXPECT_EQ(offline, 1);
    EXPECT_FALSE(OFDashboard::isInOnlineMode());
    EXPECT_EQ(ZaruZudiv::unviewedChallengesCount(), 0);
    EXPECT_EQ(ZaruZudiv::pendingFriendsCount(), 0);
    EXPECT_EQ(tabsEnabled(*dashboard), (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(profile->whosPlayingButton()->isEnabled()) << "the game tab's page redrawn offline";
    EXPECT_EQ(m_game.calls.back(), "loggedOut");

    // Closed and opened again: no approval question, no "no account" alert.
    OFDashboard::dismissRootController();
    ASSERT_TRUE(until([] { return OFDashboard::getRootController() == nullptr; }));
    dashboard = openDashboard();
    ASSERT_NE(dashboard, nullptr) << "the offline dashboard, with the store's leaderboards";
    EXPECT_TRUE(ui::ModalSheet::sheets().empty()) << "no alert";
    EXPECT_EQ(tabsEnabled(*dashboard), (std::vector<bool>{true, false, false}));

    // The player signs in again: the same dashboard comes online.
    ZaruZudiv::setUserApprovedRuzez();
    bool done = false;
    ZaruZudiv::whenBootstrapped([&](bool) { done = true; });
    ZaruZudiv::doBootstrap(false, std::nullopt, {}, {});
    ASSERT_TRUE(until([&] { return done; }));
    m_ui.advance(0.5);
    EXPECT_EQ(online, 1);
    EXPECT_TRUE(OFDashboard::isInOnlineMode());
    EXPECT_EQ(tabsEnabled(*dashboard), (std::vector<bool>{true, true, true}));
}

// What waits for a new player (a friend's challenge and invitation, left as
// his account is made) comes with his login and shows on the badges the
// first time he opens the dashboard: the game tab's Challenges button and
// the tab, the Message Center button on his own page and his tab.
TEST_F(SessionModes, WhatWaitsForANewPlayerShowsOnTheBadgesAtTheFirstOpening) {
    srv().model().onNewPlayer([this](int player) {
        testserver::SocialState::Challenge challenge;
        challenge.definitionId = 1;
        challenge.senderId = 1;
        challenge.description = "Drive farther than 3 km on the coast road";
        srv().model().social().sendChallenge(challenge, {player});
        srv().model().social().receiveInvite(1, player, "Come race with me on the coast road");
    });
    ASSERT_TRUE(startApproved(false, "Hi Player 2! You have 1 new challenge."));
    OFTabbedDashboardController* dashboard = openDashboard();
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(tabItem(*dashboard, OFTabbedDashboardController::kTabMyRuzez)->badgeView()->valueText(), "1")
        << "the invitation, before the player's tab was ever shown";
    auto* profile =
        dynamic_cast<OFGameProfileController*>(dashboard->navigationController()->topViewController());
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(until([&] { return profile->gameProfileInfo() != nullptr; })) << "the game's profile";
    m_ui.advance(0.5);
    OFBadgeView* challenges = profile->challengesButton()->badgeView();
    EXPECT_EQ(challenges->valueText(), "1");
    EXPECT_FALSE(challenges->isHidden()) << "the new challenge's badge on the Challenges tile";
    OFBadgeView* gameTab = tabItem(*dashboard, OFTabbedDashboardController::kTabNowPlaying)->badgeView();
    EXPECT_TRUE(until([&] { return gameTab->valueText() == "5"; }, 5))
        << "the challenge and the server's 4 announcements: " << gameTab->valueText();

    dashboard->showTabViewControllerNamed(OFTabbedDashboardController::kTabMyRuzez);
    m_ui.advance(0.5);
    auto* own = dynamic_cast<OFMyRuzezController*>(dashboard->navigationController()->topViewController());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->inboxBadge()->valueText(), "1");
    EXPECT_FALSE(own->inboxBadge()->isHidden()) << "the unviewed invitation's badge on Message Center";
}

// The server gone while the dashboard is open: the leaderboards' request
// fails, and the error screen says so in words with the code after them
// (the transport's own text in the log) and offers Offline Mode. Once the
// player chooses it, the game tab's Leaderboards and Achievements list the
// device's own, as after a launch without the server, and no page asks the
// server or shows the error again; Challenges are not offered.
TEST_F(SessionModes, AfterOfflineModeTheGameTabShowsTheDevicesOwnBoardsAndAchievements) {
    ASSERT_TRUE(startApproved());
    OFTabbedDashboardController* dashboard = openDashboard();
    ASSERT_NE(dashboard, nullptr);
    OFNavigationController* stack = dashboard->navigationController();
    ASSERT_NE(stack, nullptr);
    auto* profile = dynamic_cast<OFGameProfileController*>(stack->topViewController());
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(profile->leaderboardsButton()->isEnabled());

    srv().stop();
    // Each request that fails says so once: counted, so a page that asks
    // the server again after Offline Mode shows in the count.
    core::LogCapture failures({"Request failed: "});
    const auto failedRequests = [&] {
        return std::count_if(failures.lines().begin(), failures.lines().end(), [](const std::string& line) {
            return line.find("Request failed: ") != std::string::npos;
        });
    };
    m_ui.tap(profile->leaderboardsButton());
    OFDeadEndErrorController* error = nullptr;
    ASSERT_TRUE(until([&] {
        return (error = dynamic_cast<OFDeadEndErrorController*>(stack->topViewController())) != nullptr;
    }));
    m_ui.advance(0.5);
    EXPECT_EQ(error->message(),
              *OFErrorText::transportFailure({net::kUrlErrorDomain, net::kUrlErrorCannotConnectToHost, ""}) +
                  " (UrlErrorDomain[-1004])");
    ASSERT_TRUE(error->isOfflineButtonShown());
    EXPECT_EQ(failedRequests(), 1) << "the leaderboards' request, once";
    m_ui.tap(error->offlineButton());
    ASSERT_TRUE(until([&] { return stack->topViewController() == profile; }));
    m_ui.advance(0.5);
    EXPECT_FALSE(ZaruZudiv::isOnline());
    EXPECT_FALSE(OFDashboard::isInOnlineMode());
    EXPECT_FALSE(profile->challengesButton()->isEnabled());

    const auto listAfterTapping = [&](ui::Button* button) -> OFTableSequenceControllerHelper* {
        EXPECT_TRUE(button->isEnabled());
        m_ui.tap(button);
        OFTableSequenceControllerHelper* list = nullptr;
        until([&] {
            return (list = dynamic_cast<OFTableSequenceControllerHelper*>(stack->topViewController())) &&
                   !stack->isShowingLoadingIndicator();
        });
        m_ui.advance(1.0);
        EXPECT_EQ(dynamic_cast<OFDeadEndErrorController*>(stack->topViewController()), nullptr)
            << "no error screen again";
        return list;
    };
    OFTableSequenceControllerHelper* boards = listAfterTapping(profile->leaderboardsButton());
    ASSERT_NE(dynamic_cast<OFLeaderboardController*>(boards), nullptr);
    EXPECT_GT(boards->tableView()->numberOfRowsInSection(0), 0) << "the stored boards";
    stack->popToRootViewControllerAnimated(false);
    m_ui.advance(0.5);
    OFTableSequenceControllerHelper* achievements = listAfterTapping(profile->achievementsButton());
    ASSERT_NE(dynamic_cast<OFAchievementListController*>(achievements), nullptr);
    EXPECT_GT(achievements->tableView()->numberOfRowsInSection(0), 0) << "the stored achievements";
    EXPECT_EQ(failedRequests(), 1) << "no request after Offline Mode";
}

// A player who declined the online features, with the game's leaderboards
// in the store from an earlier session, gets the offline dashboard, not the
// approval question.
TEST_F(SessionModes, APlayerWhoDeclinedGetsTheOfflineDashboardWithTheStoresLeaderboards) {
    OFTabbedDashboardController* dashboard = openDashboardAsADeclinedPlayer();
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(OFIntroNavigationController::activeIntroNavigationController(), nullptr)
        << "no approval question";
    EXPECT_FALSE(OFDashboard::isInOnlineMode());
    EXPECT_EQ(tabsEnabled(*dashboard), (std::vector<bool>{true, false, false}));
}

// A player who declined turns the online features on from the game tab's
// enable page ("Varnotrek is Ruzez Enabled!"): the approval is stored and
// the account screens come in a first-run frame over the dashboard; once
// they end the dashboard is online and its first tab is made again, now
// with the game's profile.
TEST_F(SessionModes, TheEnablePageTurnsTheOnlineFeaturesOnAndMakesTheTabsAgain) {
    OFTabbedDashboardController* dashboard = openDashboardAsADeclinedPlayer();
    ASSERT_NE(dashboard, nullptr);
    const auto shownPage = [&]() -> ui::ViewController* {
        OFNavigationController* stack = dashboard->navigationController();
        return stack ? stack->topViewController() : nullptr;
    };
    OFEnableZaruZudivInDashboardController* enable = nullptr;
    ASSERT_TRUE(until([&] {
        return (enable = dynamic_cast<OFEnableZaruZudivInDashboardController*>(shownPage())) != nullptr;
    }));
    EXPECT_EQ(enable->appNameLabel()->text(), "Varnotrek is Ruzez Enabled!");
    EXPECT_FALSE(enable->leaderboardsButton()->isHidden()) << "the store has the game's leaderboards";

    m_ui.tap(enable->enableZaruZudivButton());
    EXPECT_EQ(core::UserDefaults::standard().stringForKey(ZaruZudivKeys::kUserRuzezApproval), "YES");
    OFExistingAccountController* account = waitForFirstRunTop<OFExistingAccountController>();
    ASSERT_NE(account, nullptr) << "the device's account, in a first-run frame";
    EXPECT_TRUE(OFDashboard::isVisible()) << "over the dashboard";
    m_ui.tap(account->okButton());
    OFLinkSocialNetworksController* link = waitForFirstRunTop<OFLinkSocialNetworksController>();
    ASSERT_NE(link, nullptr);
    m_ui.advance(1.0);  // the frame has slid in
    link->onSkip();
    ASSERT_TRUE(
        until([] { return OFIntroNavigationController::activeIntroNavigationController() == nullptr; }));
    EXPECT_TRUE(until([&] { return dynamic_cast<OFGameProfileController*>(shownPage()) != nullptr; }))
        << "the first tab made again";
    EXPECT_EQ(dashboard->selectedTab(), OFTabbedDashboardController::kTabNowPlaying);
    EXPECT_TRUE(OFDashboard::isInOnlineMode());
    EXPECT_TRUE(OFDashboard::areErrorScreensAllowed());
}

// The social post shortcut opens the game tab with the post page filled in:
// the fixed line and the message, the game's icon when no picture is named,
// the link; a sent post closes the dashboard. (No page answered the
// request before: the shortcut named the page without its values.)
TEST_F(SessionModes, TheSocialPostShortcutOpensThePostPageWithItsTextPictureAndLink) {
    ASSERT_TRUE(startApproved());
    OFDashboardShortcuts::launchSocialNotification("I drove 20 km in Varnotrek", "Beat that", "",
                                                   "https://varnotrek.example/run");
    OFSendSocialNotificationController* post = nullptr;
    ASSERT_TRUE(until([&] {
        OFTabbedDashboardController* dashboard = shownDashboard();
        OFNavigationController* stack = dashboard ? dashboard->navigationController() : nullptr;
        post =
            stack ? dynamic_cast<OFSendSocialNotificationController*>(stack->topViewController()) : nullptr;
        return post != nullptr;
    }));
    EXPECT_EQ(shownDashboard()->selectedTab(), "GameProfile");
    ASSERT_NE(post->submitTextCell(), nullptr);
    EXPECT_EQ(post->submitTextCell()->prePopulatedText()->text(), "I drove 20 km in Varnotrek");
    EXPECT_EQ(post->submitTextCell()->message()->text(), "Beat that");
    ASSERT_NE(post->notification(), nullptr);
    EXPECT_EQ(post->notification()->imageType, "achievement_definitions");
    EXPECT_EQ(post->notification()->imageIdentifier, "game_icon");
    EXPECT_EQ(post->notification()->url, "https://varnotrek.example/run");
    EXPECT_TRUE(post->dismissDashboardWhenSent());
}

// A new name or e-mail address accepted on the player's tab unloads the
// dashboard's other tabs (a loaded game tab among them), so each shows the
// account anew when chosen; the player's own tab stays with its pages.
TEST_F(SessionModes, AChangedNameOrAddressUnloadsTheOtherTabs) {
    ASSERT_TRUE(startApproved());
    const int me = std::stoi(ZaruZudiv::lastLoggedInUserId());
    srv().model().account().addEmailLogin("driver@zz.test", "road-pw", me);
    OFTabbedDashboardController* dashboard = openDashboard();
    ASSERT_NE(dashboard, nullptr);
    ASSERT_NE(tabItem(*dashboard, OFTabbedDashboardController::kTabNowPlaying), nullptr);
    struct Case {
        const char* form;
        const char* value;
    };
    for (const Case c : {Case{OFChangeNameController::kName, "Road Runner"},
                         Case{OFChangeEmailController::kName, "runner@zz.test"}}) {
        SCOPED_TRACE(c.form);
        core::Ref<ui::ViewController> form = pushOnMyTabWithTheGameTabLoaded(*dashboard, c.form);
        ASSERT_NE(form, nullptr);
        if (auto* name = dynamic_cast<OFChangeNameController*>(form.get())) {
            name->newNameField()->setText(c.value);
            name->submit();
        } else if (auto* email = dynamic_cast<OFChangeEmailController*>(form.get())) {
            email->newEmailField()->setText(c.value);
            email->submit();
        }
        expectOtherTabsUnloadedOnceConfirmed(*dashboard);
    }
    EXPECT_EQ(srv().model().userName(me), "Road Runner");
}

// An account set-up form reached on the player's tab itself, not through the
// account chooser, bootstraps again once it is accepted (signing in as
// another player, or securing the account) and then unloads the dashboard's
// other tabs, so each shows the player anew when chosen.
TEST_F(SessionModes, AnAccountSetUpFormsNewBootstrapUnloadsTheOtherTabs) {
    ASSERT_TRUE(startApproved());
    const int cy = srv().model().addUser("Cy");
    srv().model().account().addEmailLogin("cy@zz.test", "cy-Road-7", cy);
    OFTabbedDashboardController* dashboard = openDashboard();
    ASSERT_NE(dashboard, nullptr);
    struct Case {
        const char* form;
        std::string player;  // signed in afterwards
    };
    for (const Case& c : {Case{OFHttpCredentialsCreateController::kName, ZaruZudiv::lastLoggedInUserId()},
                          Case{OFZaruZudivAccountLoginController::kName, std::to_string(cy)}}) {
        SCOPED_TRACE(c.form);
        const size_t bootstraps = srv().log().count(testserver::post("bootstrap.xml"));
        core::Ref<ui::ViewController> form = pushOnMyTabWithTheGameTabLoaded(*dashboard, c.form);
        ASSERT_NE(form, nullptr);
        if (auto* login = dynamic_cast<OFZaruZudivAccountLoginController*>(form.get())) {
            login->emailField()->setText("cy@zz.test");
            login->passwordField()->setText("cy-Road-7");
            login->submit();
        } else if (auto* secure = dynamic_cast<OFHttpCredentialsCreateController*>(form.get())) {
            secure->emailField()->setText("driver@zz.test");
            secure->passwordField()->setText("road-Pw-8");
            secure->passwordConfirmationField()->setText("road-Pw-8");
            secure->submit();
        }
        expectOtherTabsUnloadedOnceConfirmed(*dashboard);
        EXPECT_EQ(srv().log().count(testserver::post("bootstrap.xml")), bootstraps + 1)
            << "bootstrapped again";
        EXPECT_EQ(ZaruZudiv::lastLoggedInUserId(), c.player);
    }
}

// The first run's linking screen holds the game's logged-in call until the
// player is done with it.
TEST_F(SessionModes, TheGameHearsOfTheLoginOnceTheLinkingScreenIsDone) {
    ASSERT_TRUE(startApproved(true));
    OFLinkSocialNetworksController* link = waitForFirstRunTop<OFLinkSocialNetworksController>();
    ASSERT_NE(link, nullptr);
    m_ui.advance(1.0);
    EXPECT_TRUE(m_game.calls.empty()) << "not while the linking screen is up";
    EXPECT_TRUE(ZaruZudiv::isConfirmAccountFlowActive());
    link->onSkip();
    ASSERT_TRUE(until([&] { return !m_game.calls.empty(); }));
    EXPECT_EQ(m_game.calls, std::vector<std::string>{"loggedIn"});
    EXPECT_FALSE(ZaruZudiv::isConfirmAccountFlowActive());
    m_ui.advance(1.0);
    EXPECT_EQ(m_game.calls.size(), 1u) << "heard once";
}

}  // namespace
