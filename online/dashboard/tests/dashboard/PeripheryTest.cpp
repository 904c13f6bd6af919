// The dashboard's periphery: each launch shortcut's tab and first screens,
// the forums only with user-generated content, the choice list's answers
// (a choice's index, -1 for the dimmed background) and geometry, and the
// input responses.
#include <gtest/gtest.h>

#include <filesystem>

#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFChoiceList.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFDashboardShortcuts.h"
#include "online/dashboard/dashboard/OFInputResponse.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

namespace {

// Held to the log: a line the test did not declare fails it.
using DashboardShortcuts = core::testing::LogChecked<>;

// Each row pairs the launch a shortcut returns with the same launch spelled out by hand, so tab,
// screen names, their order and their parameters are compared in one go.
TEST_F(DashboardShortcuts, EachDestinationHasItsTabAndScreens) {
    using S = OFDashboardShortcuts;
    const struct {
        const char* what;
        OFDashboardLaunch launch;
        // The tab's name comes first, then the list of screens. A plain string will do where a
        // screen takes no parameters; the invite and purchase rows need OFScreenRequest to carry
        // theirs.
        OFDashboardLaunch expected;
    } cases[] = {
        {"find friends", S::findFriendsPage(), {"MyRuzez", {"ImportFriends"}}},
        {"challenges", S::challengesPage(), {"GameProfile", {"ChallengeList"}}},
        {"high scores", S::highscorePage("lb7"), {"GameProfile", {"Leaderboard", "lb7"}}},
        {"leaderboards", S::listLeaderboardsPage(), {"GameProfile", {"Leaderboard"}}},
        {"achievements", S::achievementsPage(), {"GameProfile", {"AchievementList"}}},
        {"who's playing", S::whosPlayingPage(), {"GameProfile", {"WhosPlaying"}}},
        {"invite page", S::invitePage(), {"GameProfile", {"SelectInviteType"}}},
        {"specific invite",
         S::specificInvite("inv-3"),
         {"MyRuzez", {OFScreenRequest("SelectInviteType", {{"inviteId", "inv-3"}})}}},
        {"purchase",
         S::iPurchasePage("app/9"),
         {"GameDiscovery",
          {OFScreenRequest("ApplicationDescription",
                           {{"resourceId", "app/9"}, {"appBannerPlacement", "directDashboardLaunch"}})}}},
        {"message", S::imToUser(), {"MyRuzez", {"Conversation"}}},
        {"switch user", S::switchUserPage(), {"MyRuzez", {"UseNewOrOldAccount"}}},
        {"chat rooms", S::listGlobalChatRoomsPage(), {"GameProfile", {"SelectChatRoomDefinition"}}},
    };
    // A failed EXPECT lets the loop go on, so one run names every wrong row by its label.
    for (const auto& c : cases) EXPECT_EQ(c.launch, c.expected) << c.what;
    // No client: user-generated content is allowed.
    EXPECT_EQ(S::forumsPage(), (OFDashboardLaunch{"GameProfile", {"ForumTopicList"}}));
}

// The counterpart of the forum check above: here a client runs with user-generated content
// switched off, so forumsPage has no launch to give. The checks are EXPECTs, not ASSERTs, so the
// clean-up at the end runs even after a failure.
TEST_F(DashboardShortcuts, ForumsNeedUserGeneratedContent) {
    expectLog("Using ZaruZudiv version");  // the client's start
    core::RunLoop::initMain();
    core::testing::TempDir dir;
    // The paths are set before the defaults are reset and the client starts, so both begin with
    // the temporary directory in place. The final 1 overwrites a value already in the environment.
    setenv("XDG_CONFIG_HOME", (std::filesystem::path(dir.path()) / "config").c_str(), 1);
    // Nothing here creates none.xml, so the variable points at a file that does not exist.
    setenv("VARNOTREK_ONLINE_SETTINGS", (std::filesystem::path(dir.path()) / "none.xml").c_str(), 1);
    core::UserDefaults::resetStandard();
    ZaruZudiv::initialize(
        "key", "secret", "Varnotrek", {{"ZaruZudivSettingDisableUserGeneratedContent", true}}, nullptr,
        {.secretStore =
             std::make_shared<OFFileSecretStore>((std::filesystem::path(dir.path()) / "tokens").string())});
    EXPECT_EQ(OFDashboardShortcuts::forumsPage(), std::nullopt);
    // An empty launch is a valid argument. The null root controller checked next shows that no
    // dashboard was opened for it.
    OFDashboardShortcuts::launch(OFDashboardShortcuts::forumsPage());  // nothing at all
    EXPECT_EQ(OFDashboard::getRootController(), nullptr);
    // The client stops first, while its directory and both variables still stand; only then are
    // the defaults reset and the variables removed.
    ZaruZudiv::shutdown();
    core::UserDefaults::resetStandard();
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("VARNOTREK_ONLINE_SETTINGS");
}

// Gives each test a key window with a blank page presented as the dashboard's root, since the
// choice list is shown on top of that root.
class Periphery : public core::testing::LogChecked<> {
protected:
    void SetUp() override {
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        core::Ref<ui::ViewController> page = ui::ViewController::viewController();
        page->setView(ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 480)).get());
        OFDashboard::presentRootControllerWithModal(page.get());
        // Gives the presentation 0.6 s on the test driver before the test body starts to tap.
        ui.advance(0.6);
    }
    void TearDown() override { OFDashboard::reset(); }

    // Declared first, so it is constructed before the driver and the window and destroyed after
    // them.
    OFDashboardState dashboardState;  // the dashboard's and the loader's for the test
    ui::testing::Driver ui;
    core::Ref<ui::Window> window;
};

TEST_F(Periphery, TheChoiceListAnswersTheTappedChoiceOrMinusOne) {
    std::vector<int> answers;
    const gfx::Point at{40, 100};
    ASSERT_TRUE(OFChoiceListController::showChoiceList([&](int a) { answers.push_back(a); }, at,
                                                       {"Everyone", "Friends", "Near you"}));
    ui.frame();
    // Rows are 100 wide and 20 high, starting at (40, 100). The third covers y 140 to 160, so (90,
    // 150) is its centre and the answer is index 2.
    ui.tap({90, 100 + 2 * 20 + 10});  // the third choice
    ui.frame();
    ASSERT_TRUE(OFChoiceListController::showChoiceList([&](int a) { answers.push_back(a); }, at, {"One"}));
    ui.frame();
    // The single row covers x 40 to 140 and y 100 to 120, so this point lies well outside it.
    ui.tap({250, 400});  // the dimmed background
    ui.frame();
    // Exactly two entries: each list answered once, in the order they were shown.
    EXPECT_EQ(answers, (std::vector<int>{2, -1}));
    EXPECT_EQ(OFDashboard::getRootController()->modalViewController(), nullptr);

    // Built but never shown or tapped, so no callback is needed to check the views.
    auto empty = OFChoiceListController::choiceList(nullptr, at, {});
    EXPECT_EQ(empty->view()->subviews().size(), 1u) << "only the dimmed background";
    auto three = OFChoiceListController::choiceList(nullptr, at, {"a", "b", "c"});
    // Subview 0 is the background, so subview 2 is the second choice: y = 100 + 1 * 20 = 120.
    EXPECT_EQ(three->view()->subviews()[2]->frame(), gfx::makeRect(40, 120, 100, 20));
}

class NavRecorder : public OFNavigationTarget {
public:
    virtual ~NavRecorder() = default;
    // Keeps a reference to each controller, because the test drops the response straight after the
    // call.
    void pushViewController(ui::ViewController* c, bool) override { pushed.emplace_back(c); }
    ui::ViewController* visibleViewController() override { return nullptr; }
    ui::ViewController* lastViewController() override { return nullptr; }
    std::vector<core::Ref<ui::ViewController>> pushed;
};

TEST_F(Periphery, InputResponsesLoadOnceAndSkipWhatDoesNotLoad) {
    // Opening the dashboard asks for the player's approval first, which no
    // screen of this test gives: the response is what is tested.
    expectLog("the online features wait for the player's approval");
    int loads = 0;
    // Any name but "Known" yields null, which plays the part of a screen that cannot be loaded.
    auto loader = [&](const std::string& name) -> core::Ref<ui::ViewController> {
        ++loads;
        return name == "Known" ? ui::ViewController::viewController() : nullptr;
    };
    auto open = OFInputResponseOpenDashboard::withTabAndControllerName("GameProfile", "Known", loader);
    open->respondToInput();
    ui::ViewController* first = open->startingController();
    // The second response must reuse the controller of the first: the loader's count stays at 1
    // and the pointer is unchanged.
    open->respondToInput();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(open->startingController(), first);

    NavRecorder nav;
    // The loader returns null here, and the response must push nothing rather than a null
    // controller.
    OFInputResponsePushController::withControllerName("Missing", &nav, false, loader)->respondToInput();
    EXPECT_TRUE(nav.pushed.empty());
    OFInputResponsePushController::withControllerName("Known", &nav, false, loader)->respondToInput();
    EXPECT_EQ(nav.pushed.size(), 1u);

    int calls = 0;
    OFInputResponsePerformSelector::withCall([&] { ++calls; })->respondToInput();
    EXPECT_EQ(calls, 1);
}

}  // namespace
