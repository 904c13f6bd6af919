// A game's profile page against the test server, made by name as the
// dashboard makes it: its buttons follow the game's profile record (the
// grid in its order and rows, the game's whole name as the title, the
// game as the stack's context), a failed download leaves the long buttons,
// offline only what the local store offers stays (and "No offline support"
// when nothing does), the buttons open their pages by name (the forum
// warning once per process), the featured-game banner shows, and as the game
// tab's root in the tabbed dashboard it follows the badge counts.
#include <gtest/gtest.h>

#include <memory>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/client/testing/TestContext.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/dashboard/loader/OFPageContext.h"
#include "online/messaging/OFForumService.h"
#include "online/pages/OFPages.h"
#include "online/pages/community/OFForumListControllers.h"
#include "online/pages/game/OFFanClubController.h"
#include "online/pages/game/OFGameProfileController.h"
#include "online/pages/game/OFLeaderboardController.h"
#include "online/pages/testing/PageStage.h"
#include "online/services/challenges/OFChallengeService.h"
#include "online/services/social/OFClientApplicationService.h"
#include "online/services/store/OFOfflineService.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/navigation/NavigationItem.h"

namespace {

using testserver::get;

constexpr const char* kGameId = "623";

class GameProfile : public pagestesting::PageStage {
protected:
    void SetUp() override {
        PageStage::SetUp();
        registerRunning(OFClientApplicationService::make(parts()));
        ZaruZudiv::setUserText(ZaruZudivKeys::kClientApplicationId, std::string(kGameId));
    }
    void TearDown() override {
        for (ui::ModalSheet* sheet : ui::ModalSheet::sheets())
            if (auto* alert = dynamic_cast<ui::AlertView*>(sheet))
                alert->dismissWithClickedButtonIndex(0, false);
        ZaruZudiv::setUserText(ZaruZudivKeys::kClientApplicationId, std::nullopt);
        PageStage::TearDown();
        m_store = nullptr;
    }
    // The services of the pages the buttons open, running as in the game:
    // the store's leaderboards, the challenges, the friends and the forums.
    void runButtonPagesServices() {
        m_store = std::make_unique<OFOfflineService>(
            m_neutralContext, OFOfflineService::Options{(m_folder / "ruzez_offline").string(), "1.0.0", ""});
        m_store->attach(*m_provider, m_front);
        m_store->setRegistered(true);
        keepRunning<OFChallengeService>();
        keepRunning<OFFriendsService>();
        keepRunning<messaging::OFForumService>();
    }
    // The page by its name, shown on the stage, asking the fixture's client
    // context (a new one each test), online or not, about its notices.
    OFGameProfileController* showProfile(bool online) {
        m_client.online = online;
        core::Ref<OFGameProfileController> loaded = OFPages::load<OFGameProfileController>();
        auto* page = loaded.get();
        EXPECT_NE(page, nullptr) << "GameProfile is the game profile page";
        if (!page) return nullptr;
        page->setClientContext(&m_client);
        show(page);
        return page;
    }
    // Waits for the record, then composes a frame (the panel laid out).
    bool downloaded(OFGameProfileController* page) {
        const bool got = stage().waitUntil([page] { return page->gameProfileInfo() != nullptr; });
        stage().driver().frame();
        return got;
    }
    // The page online, its record downloaded, in its stack; null (with the
    // failure recorded) otherwise.
    OFGameProfileController* shownWithRecord() {
        OFGameProfileController* page = showProfile(true);
        if (!page) return nullptr;
        EXPECT_TRUE(downloaded(page));
        EXPECT_NE(page->navigationController(), nullptr);
        return page->gameProfileInfo() && page->navigationController() ? page : nullptr;
    }
    // The titles of the panel's shown buttons, in slot order.
    static std::vector<std::string> panelTitles(const OFGameProfileController& page) {
        std::vector<std::string> titles;
        for (const auto& slot : page.buttonPanel()->slots())
            if (auto* entry = dynamic_cast<OFButtonPanelEntry*>(slot.get()))
                if (auto* button = dynamic_cast<ui::Button*>(entry->button()))
                    titles.push_back(button->titleForState(ui::ControlStateBit::Normal).value_or("?"));
        return titles;
    }
    static ui::AlertView* shownAlert() {
        const std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
        return sheets.empty() ? nullptr : dynamic_cast<ui::AlertView*>(sheets.back());
    }

    std::unique_ptr<OFOfflineService> m_store;
    clienttesting::TestContext m_client;  // the pages' client
};

TEST_F(GameProfile, TheButtonsFollowTheGamesProfileRecord) {
    OFGameProfileController* page = showProfile(true);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(downloaded(page));
    const testserver::LogEntry request = srv().log().only(get(std::string("apps/") + kGameId + ".xml"));
    EXPECT_NE(request.param("game_profile_page_info"), nullptr) << "the profile's form of the reply";

    // The server's record: leaderboards and challenges, no achievements;
    // user content is allowed. Two columns in portrait.
    EXPECT_EQ(page->title(), "Trek") << "the record's short name, not its whole name \"Varnotrek\"";
    EXPECT_FALSE(page->usingLongButtons());
    EXPECT_EQ(panelTitles(*page), (std::vector<std::string>{"Leaderboards", "Challenges", "Forums",
                                                            "Fan Club", "Who's Playing"}));
    EXPECT_EQ(page->buttonPanel()->fixedNumColumns(), 2);
    EXPECT_TRUE(page->achievementsButton()->isHidden());
    EXPECT_TRUE(page->discussionsLongButton()->isHidden());
    for (ui::Button* shown : {page->leaderboardsButton(), static_cast<ui::Button*>(page->challengesButton()),
                              page->whosPlayingButton()}) {
        EXPECT_FALSE(shown->isHidden());
        EXPECT_TRUE(shown->isEnabled()) << "online";
    }
    EXPECT_EQ(page->challengesButton()->badgeNumber(), 0);
    EXPECT_EQ(OFPageContext::contextGame(*page), page->gameProfileInfo())
        << "the game is the stack's context";
    EXPECT_TRUE(page->isBannerAvailableNow()) << "the featured-game banner at the stack's root";
    EXPECT_FALSE(page->wasOfflineLastRefresh());
    screenshot(testFile("game-profile.png"));
}

TEST_F(GameProfile, AFailedDownloadLeavesTheLongButtonsWithoutARecord) {
    srv().on(get(std::string("apps/") + kGameId + ".xml")).reply(testserver::Reply::status(500));
    OFGameProfileController* page = showProfile(true);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(stage().waitUntil([&] { return srv().log().count(get("apps/:id")) == 1; }));
    ASSERT_TRUE(stage().waitUntil([page] { return page->usingLongButtons(); }));
    EXPECT_EQ(page->gameProfileInfo(), nullptr);
    EXPECT_EQ(panelTitles(*page), (std::vector<std::string>{"Forums", "Fan Club", "Who's Playing"}));
    EXPECT_EQ(page->buttonPanel()->fixedNumColumns(), 1);
    EXPECT_TRUE(page->leaderboardsButton()->isHidden());
}

// Offline only the local stores' features stay; with neither, "No offline
// support" says so; a click on a disabled button says it needs a connection.
TEST_F(GameProfile, OfflineOnlyTheLocalStoresFeaturesStayAndADisabledButtonSaysWhy) {
    OFGameProfileController* page = showProfile(false);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(downloaded(page)) << "the record still comes";
    EXPECT_TRUE(page->wasOfflineLastRefresh());
    for (ui::Button* button : {page->leaderboardsButton(), static_cast<ui::Button*>(page->challengesButton()),
                               page->discussionsButton(), static_cast<ui::Button*>(page->fanClubButton()),
                               page->whosPlayingButton()})
        EXPECT_FALSE(button->isEnabled()) << button->titleForState(ui::ControlStateBit::Normal).value_or("");
    ui::AlertView* alert = shownAlert();
    ASSERT_NE(alert, nullptr) << "no local leaderboards or achievements";
    EXPECT_EQ(alert->title(), "No offline support");
    EXPECT_EQ(alert->message(), "No offline functionality has been enabled for Trek");
    alert->dismissWithClickedButtonIndex(0, false);
    stage().driver().advance(0.5);
    ASSERT_EQ(shownAlert(), nullptr);

    // A click on a disabled button says why, naming it; the page stays.
    ui::NavigationController* stack = page->navigationController();
    const size_t depth = stack->viewControllers().size();
    for (ui::Button* button :
         {static_cast<ui::Button*>(page->challengesButton()), page->whosPlayingButton()}) {
        const std::string name = button->titleForState(ui::ControlStateBit::Normal).value_or("");
        SCOPED_TRACE(name);
        stage().driver().tap(button);
        ui::AlertView* said = shownAlert();
        ASSERT_NE(said, nullptr);
        EXPECT_EQ(said->title(), "No internet connection");
        EXPECT_EQ(said->message(), "You must have an internet connection to open " + name + ".");
        said->dismissWithClickedButtonIndex(0, false);
        stage().driver().advance(0.5);
        EXPECT_EQ(stack->viewControllers().size(), depth);
    }
}

TEST_F(GameProfile, ButtonsOpenTheirPagesByNameAndTheForumWarningShowsOnce) {
    runButtonPagesServices();
    OFGameProfileController* page = shownWithRecord();
    ASSERT_NE(page, nullptr);
    ui::NavigationController* stack = page->navigationController();
    stage().driver().tap(page->leaderboardsButton());
    ASSERT_EQ(stack->viewControllers().size(), 2u);
    EXPECT_NE(dynamic_cast<OFLeaderboardController*>(stack->topViewController()), nullptr)
        << "the leaderboard list, made by name";
    stack->popViewControllerAnimated(false);
    stage().driver().tap(page->fanClubButton());
    ASSERT_EQ(stack->viewControllers().size(), 2u);
    EXPECT_NE(dynamic_cast<OFFanClubController*>(stack->topViewController()), nullptr)
        << "the fan club, by name";
    stack->popViewControllerAnimated(false);
    // The warning once in a run of the client, whichever profile page opens
    // the forums: twice on this page, then on another page of the same
    // client, then on a page of the next client (a context of its own).
    clienttesting::TestContext nextClient;
    nextClient.online = true;
    const struct {
        const char* what;
        OFClientContext* client;
        bool warned;
    } taps[] = {
        {"first", nullptr, true},
        {"again", nullptr, false},
        {"another page", &m_client, false},
        {"the next client", &nextClient, true},
    };
    for (const auto& t : taps) {
        SCOPED_TRACE(t.what);
        if (t.client) {
            stack->popToRootViewControllerAnimated(false);
            page = shownWithRecord();
            ASSERT_NE(page, nullptr);
            page->setClientContext(t.client);
        }
        stage().driver().tap(page->discussionsButton());
        ui::AlertView* alert = shownAlert();
        ASSERT_EQ(alert != nullptr, t.warned);
        if (alert) {
            EXPECT_EQ(alert->message(), OFGameProfileController::kDiscussionWarning);
            EXPECT_EQ(alert->buttonTitleAtIndex(0), "Ok");
            alert->dismissWithClickedButtonIndex(0, false);
        }
        EXPECT_NE(
            dynamic_cast<OFForumTopicListController*>(page->navigationController()->topViewController()),
            nullptr)
            << "the forums open in every case";
    }
}

// Each page a button opens names itself in the bar, and its back button
// names the game; a record without a name titles the page with its short name.
TEST_F(GameProfile, ThePagesItsButtonsOpenNameThemselvesAndGoBackToTheGame) {
    runButtonPagesServices();
    OFGameProfileController* page = shownWithRecord();
    ASSERT_NE(page, nullptr);
    ui::NavigationController* stack = page->navigationController();
    const struct {
        ui::Button* button;
        const char* title;
    } buttons[] = {
        {page->leaderboardsButton(), "Leaderboards"},
        {page->challengesButton(), "Challenges"},
        {page->fanClubButton(), "Fan Club"},
        {page->whosPlayingButton(), "Who's Playing"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.title);
        stage().driver().tap(b.button);
        ASSERT_EQ(stack->viewControllers().size(), 2u);
        stage().driver().advance(0.6);  // the push ends, the bar laid out
        ui::NavigationBar* bar = stack->navigationBar();
        ASSERT_NE(bar->topItem(), nullptr);
        EXPECT_EQ(bar->topItem()->title(), b.title);
        ASSERT_NE(bar->backButton(), nullptr);
        EXPECT_EQ(bar->backButton()->titleForState(ui::ControlStateBit::Normal), "Trek");
        stack->popViewControllerAnimated(false);
    }

    // A record without a short name leaves the title as it was.
    core::Ref<OFGameProfilePageInfo> unnamed = OFGameProfilePageInfo::defaultInfo("Varnotrek", "");
    page->setGameProfileInfo(unnamed.get());
    EXPECT_EQ(page->title(), "Trek");
}

// The game tab's root in the tabbed dashboard: the game's short name as
// its title, kept when the record comes (again), and the tab's badge the sum of the challenges' and the
// announcements' counts as they change.
TEST_F(GameProfile, AsTheGameTabsRootItFollowsTheBadgeCounts) {
    m_client.online = true;
    const clienttesting::CurrentContext current(m_client);  // the one the tab's page asks
    core::UserDefaults::standard().setString(ZaruZudivKeys::kUserRuzezApproval,
                                             "YES");  // else the approval page
    core::Ref<OFTabbedDashboardController> dashboard = OFTabbedDashboardController::dashboardInCode();
    ASSERT_NE(dashboard, nullptr);
    stage().window()->addSubview(dashboard->view());
    dashboard->showTabViewControllerNamed("GameProfile");
    auto* page =
        dynamic_cast<OFGameProfileController*>(dashboard->navigationController()->topViewController());
    ASSERT_NE(page, nullptr) << "the game tab's root is the profile page";
    EXPECT_EQ(page->title(), ZaruZudiv::applicationShortDisplayName());
    page->viewDidAppear(false);
    ASSERT_TRUE(downloaded(page));
    EXPECT_EQ(page->title(), ZaruZudiv::applicationShortDisplayName())
        << "the record's short name does not rename the tab's root";
    const core::Ref<OFGameProfilePageInfo> first = core::keepAlive(page->gameProfileInfo());
    page->profileUsersChanged(nullptr, nullptr);  // as a tab tap popping a deep stack
    ASSERT_TRUE(stage().waitUntil(
        [&] { return page->gameProfileInfo() != nullptr && page->gameProfileInfo() != first.get(); }));
    stage().driver().frame();
    EXPECT_EQ(page->title(), ZaruZudiv::applicationShortDisplayName());
    OFTabBarItem* tab = dashboard->tabBar()->items()[0].get();

    ZaruZudiv::setUnviewedChallengesCount(3);
    EXPECT_EQ(page->challengesButton()->badgeNumber(), 3);
    EXPECT_EQ(tab->badgeView()->valueText(), "3");
    ZaruZudivNotifications::postUnreadAnnouncementCountChangedTo(2);
    EXPECT_EQ(page->fanClubButton()->badgeNumber(), 2);
    EXPECT_EQ(tab->badgeView()->valueText(), "5") << "challenges + announcements";
    ZaruZudiv::setUnviewedChallengesCount(0);
    EXPECT_EQ(tab->badgeView()->valueText(), "2");
    dashboard->view()->removeFromSuperview();
}

}  // namespace
