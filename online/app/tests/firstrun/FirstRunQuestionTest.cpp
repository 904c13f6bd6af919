// The first run's question and what follows it, from empty user defaults,
// through the running client against the local test server: the approval
// screen, the bootstrap screen that offers Retry and Close when the server
// fails, the service's own approval page, and the login the first run ends
// in (the game's announcements fetched, the defaults it stored found by the
// next launch, the game tab's pages).
#include <gtest/gtest.h>

#include "online/app/tests/firstrun/FirstRunFixture.h"
#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/pages/OFPages.h"
#include "online/pages/account/OFDoBootstrapController.h"
#include "online/pages/account/OFNewAccountController.h"
#include "online/pages/account/OFUserRuzezApprovalController.h"
#include "online/pages/account/OFWebApprovalController.h"
#include "online/pages/game/OFAchievementListController.h"
#include "online/services/community/OFAnnouncementService.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/LogExpectations.h"

namespace {

using firstrun::FirstRun;
using testserver::get;
using testserver::post;

// The bootstrap screen never holds the player: a failed bootstrap shows the
// failure under "Error" with Retry and Close; Retry looks again and goes
// on once the server answers; Close ends the flow.
TEST_F(FirstRun, AFailedBootstrapOffersRetryAndClose) {
    core::testing::expectLog("Not Logged In To ZaruZudiv");
    core::testing::expectLog("Welcome back, Player 2, you are OFFLINE");
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retry" : "close");
        core::UserDefaults::standard().removeObject(ZaruZudivKeys::kUserRuzezApproval);
        srv().on(post("bootstrap.xml")).times(1).reply(testserver::Reply::status(500));
        approve();
        auto* screen = waitFor<OFDoBootstrapController>();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(until([&] { return screen->titleLabel()->text() == "Error"; }));
        EXPECT_EQ(screen->messageLabel()->text(), OFDoBootstrapController::failedMessage());
        EXPECT_FALSE(screen->retryButton()->isHidden());
        EXPECT_FALSE(screen->closeButton()->isHidden());
        if (retry) {
            m_ui.tap(screen->retryButton());
            EXPECT_NE(waitFor<OFNewAccountController>(), nullptr) << "the second bootstrap makes the account";
        } else {
            m_ui.tap(screen->closeButton());
            EXPECT_TRUE(until(
                [] { return OFIntroNavigationController::activeIntroNavigationController() == nullptr; }));
        }
        OFDashboard::destroyDashboard();
        m_client.stop();
    }
}

// The approval as the service's page: the game's name goes UTF-8
// percent-encoded into the path; a page whose body class is "portrait" is
// shown a second after it loads; any other class puts the native approval
// screen in its place in the same frame.
TEST_F(FirstRun, TheWebApprovalShowsTheServicesPageOrTheNativeScreen) {
    core::testing::expectLog("Welcome back, Player 2");
    core::testing::expectLog("the page's body class is \"desktop\"");
    core::UserDefaults::standard().setString(ZaruZudivKeys::kUserRuzezApproval, "YES");
    ZaruZudiv::setDoneWithGetTheMost(true);  // no linking screen after the bootstrap
    start();
    ASSERT_TRUE(until([] { return ZaruZudiv::hasBootstrapCompleted(); }));
    struct Case {
        const char* name;
        const char* target;  // the path as sent
        const char* bodyClass;
        bool staysWeb;
    };
    for (const Case& c : {Case{"Varnotrek", "/web_views/simple_intro/Varnotrek", nullptr, true},
                          Case{"Zürich Rally", "/web_views/simple_intro/Z%C3%BCrich%20Rally", nullptr, true},
                          Case{"Varnotrek", "/web_views/simple_intro/Varnotrek", "desktop", false}}) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.bodyClass ? c.bodyClass : "portrait"));
        if (c.bodyClass)
            srv()
                .on(testserver::get("web_views/simple_intro/:name"))
                .times(1)
                .reply(testserver::Reply::raw(
                    std::string("<html><body class=\"") + c.bodyClass + "\">Hi</body></html>",
                    "text/html; charset=utf-8"));
        core::Ref<OFWebApprovalController> page = OFPages::load<OFWebApprovalController>();
        ASSERT_NE(page, nullptr);
        page->setApplicationName(c.name);
        core::Ref<OFNavigationController> stack =
            OFNavigationController::controllerWithRootViewController(page.get());
        core::Ref<OFIntroNavigationController> frame =
            OFIntroNavigationController::controllerWithNavigationController(stack.get());
        page->setIntroFrame(frame.get());
        const size_t pagesBefore = srv().log().count(testserver::get("web_views/simple_intro/:name"));
        page->startLoading();
        ASSERT_TRUE(until([&] { return page->isShown(); }, 8));
        const auto sent = srv().log().all(testserver::get("web_views/simple_intro/:name"));
        ASSERT_EQ(sent.size(), pagesBefore + 1);
        EXPECT_EQ(sent.back().request.target.substr(0, sent.back().request.target.find('?')), c.target);
        ASSERT_NE(OFDashboard::getRootController(), nullptr);
        EXPECT_EQ(OFDashboard::getRootController()->contentController(), frame.get());
        EXPECT_EQ(stack->topViewController() == page.get(), c.staysWeb);
        EXPECT_EQ(dynamic_cast<OFUserRuzezApprovalController*>(stack->topViewController()) != nullptr,
                  !c.staysWeb);
        OFDashboard::destroyDashboard();
    }
}

// Every login asks for the game's announcements since the player's
// last-seen date, so the fan club's list and badge have them before a page
// asks: never seen, every one is unread. The first run's login counts once
// its account screens are done.
TEST_F(FirstRun, TheLoginFetchesTheGamesAnnouncements) {
    core::testing::expectLog("Welcome back, Player 2");
    ASSERT_TRUE(finishFirstRun());
    ASSERT_TRUE(until([] {
        const OFAnnouncementService* service = OFClientServices::get<OFAnnouncementService>();
        return service && service->announcements();
    })) << "the announcements never came";
    const auto asked = srv().log().only(get("client_applications/1/forums/announcements.xml"));
    EXPECT_NE(asked.request.param("since"), nullptr);
    EXPECT_EQ(OFClientServices::get<OFAnnouncementService>()->unreadAnnouncements(), 4u);
}

// A fresh install logs in, ends the first run and quits; the next launch
// finds the user defaults as the first left them (the dates the login
// stored among them), so it asks nothing again: no approval question, no
// linking screen, the same player.
TEST_F(FirstRun, TheDefaultsALoginStoredAreThereAfterARestart) {
    core::testing::expectLog("Welcome back, Player 2");
    ASSERT_TRUE(finishFirstRun());
    ASSERT_TRUE(until([] {
        const OFAnnouncementService* service = OFClientServices::get<OFAnnouncementService>();
        return service && service->announcements();
    })) << "the login's announcements never came";
    const std::string player = ZaruZudiv::lastLoggedInUserId();
    OFDashboard::destroyDashboard();
    m_client.stop();  // quitting saves the defaults
    const core::Value left(core::UserDefaults::standard().storedValues());
    ASSERT_TRUE(
        left.asDictionary().contains(std::string(ZaruZudivKeys::kLastAnnouncementDatePrefix) + player));

    core::UserDefaults::resetStandard();  // the next launch reads the file
    EXPECT_EQ(core::Value(core::UserDefaults::standard().storedValues()), left);
    const size_t bootstrapsBefore = srv().log().count(post("bootstrap.xml"));
    start();
    ASSERT_TRUE(until([&] { return srv().log().count(post("bootstrap.xml")) > bootstrapsBefore; }))
        << "no approval question holds the login";
    ASSERT_TRUE(until([] { return ZaruZudiv::hasBootstrapCompleted(); }));
    m_ui.advance(0.5);
    EXPECT_EQ(OFIntroNavigationController::activeIntroNavigationController(), nullptr)
        << "no first-run screen comes back";
    EXPECT_EQ(ZaruZudiv::lastLoggedInUserId(), player);
}

// On the game's tab a launch pushes the achievements page only for a game
// that has achievements, and nothing after a page the game does not offer.
TEST_F(FirstRun, TheGameTabPushesTheAchievementsPageOnlyForAGameWithAchievements) {
    ASSERT_TRUE(finishFirstRun());
    for (const bool achievements : {true, false}) {
        SCOPED_TRACE(achievements ? "with achievements" : "without");
        core::Ref<OFGameProfilePageInfo> game = ZaruZudiv::localGameProfileInfo();
        game->setText("has_achievements", achievements ? "1" : "0");
        ZaruZudiv::setLocalGameProfileInfo(*game);
        OFDashboard::launchDashboard(nullptr, "GameProfile",
                                     {std::string("AchievementList"), std::string("WhosPlaying")});
        m_ui.advance(1);
        auto* dashboard = rootContent<OFTabbedDashboardController>();
        ASSERT_NE(dashboard, nullptr);
        const auto& pages = dashboard->navigationController()->viewControllers();
        ASSERT_EQ(pages.size(), achievements ? 3u : 1u);
        if (achievements) {
            EXPECT_NE(dynamic_cast<OFAchievementListController*>(pages[1].get()), nullptr);
        }
        OFDashboard::dismissDashboard();
        m_ui.advance(1);
    }
}

}  // namespace
