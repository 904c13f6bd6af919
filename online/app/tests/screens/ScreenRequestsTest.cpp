// The screens the services ask the running client for, beyond the
// challenges' (tests/challenges), against the local test server: "Flag" on
// another player's profile asks in an action sheet, and "Yes, Report" posts
// the flag behind the page's loading indicator (Back while it runs frees
// the page safely); a game's invite screen opens as a modal over the game;
// the social post page the game opened takes the service's answer while it
// is shown, and one the player left closes nothing; the services ask for
// pages in the dashboard's own screen shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/app/tests/RunningClientNet.h"
#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFDashboardShortcuts.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/pages/invites/OFSelectInviteTypeController.h"
#include "online/pages/social/OFProfileController.h"
#include "online/pages/social/OFSendSocialNotificationController.h"
#include "online/services/community/OFAbuseReporter.h"
#include "online/services/community/OFInviteService.h"
#include "online/services/social/OFGameDiscoveryService.h"
#include "platform/core/Bundle.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/testing/Find.h"

namespace {

using testserver::post;

// Each test begins with one player signed in and a second account, Bob, to look at. The helpers
// hand back plain pointers that the dashboard or the sheet list still owns, and null when what
// they look for is not there.
class ScreenRequests : public apptesting::RunningClientNet {
protected:
    void SetUp() override {
        RunningClientNet::SetUp();
        core::testing::useBuildAssetsAsMainBundle();
        // A fatal failure here keeps gtest from running the test's body, so the tests may take the
        // login for granted; TearDown() runs all the same.
        ASSERT_TRUE(startSignedIn(m_player)) << "online, nothing over the game yet";
        m_bob = srv().model().addUser("Bob");
    }
    void TearDown() override {
        RunningClientNet::TearDown();
        // The main bundle is static state and would outlast the fixture, so what SetUp() put there
        // is taken out again.
        core::Bundle::setMainBundle(nullptr);
    }

    // The page on top of the dashboard's active stack, when it is a T.
    template <class T>
    static T* topPage() {
        // Null covers a closed dashboard as well as a page of another type, so the tests can call
        // this repeatedly inside until() while the page is still on its way.
        OFNavigationTarget* stack = OFDashboard::activeNavigationTarget();
        return stack ? dynamic_cast<T*>(stack->lastViewController()) : nullptr;
    }
    // Bob's profile, shown on the dashboard's first tab and loaded.
    OFProfileController* openBobsProfile() {
        OFDashboard::launchDashboard();
        // The profile needs a stack to be shown on, so the dashboard must be up first; a timeout
        // gives null, which the tests assert against.
        if (!until(
                [] { return OFDashboard::activeNavigationTarget() != nullptr && OFDashboard::isVisible(); }))
            return nullptr;
        core::Ref<OFUser> bob = OFUser::user();
        bob->setResourceId(std::to_string(m_bob));
        bob->setName("Bob");
        OFProfileController::showProfileForUser(bob.get());
        OFProfileController* page = nullptr;
        // The pointer is looked up afresh at each poll, so it ends as null if no profile is on top
        // at the last look. The null test has to come before gamesInfo(), which is what tells that
        // the profile has loaded.
        until([&] { return (page = topPage<OFProfileController>()) != nullptr && page->gamesInfo(); });
        m_ui.advance(1.0);  // pushed in
        return page;
    }
    static ui::ActionSheet* shownSheet() {
        const std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
        // The last sheet is the one looked at. Alerts share this list, so the cast gives null
        // while an alert is last, even if an action sheet lies under it.
        return sheets.empty() ? nullptr : dynamic_cast<ui::ActionSheet*>(sheets.back());
    }
    static ui::AlertView* shownAlert() {
        const std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
        return sheets.empty() ? nullptr : dynamic_cast<ui::AlertView*>(sheets.back());
    }
    // Taps the button titled `title` in the page's view.
    void tapButton(ui::ViewController& page, const char* title) {
        ui::View* button = ui::testing::find(page.view(), ui::testing::By::text(title));
        // This assertion leaves the helper, not the test that called it; after a missing button
        // the test goes on to its own next check, such as the one for the sheet.
        ASSERT_NE(button, nullptr) << "no " << title << " button";
        m_ui.tap(button);
    }
    std::string flagPath() const { return "/users/" + std::to_string(m_bob) + "/abuse_flags.xml"; }

    int m_player = 0;
    int m_bob = 0;
};

TEST_F(ScreenRequests, FlagOnAnotherPlayersProfileAsksThenPostsTheReportBehindTheIndicator) {
    OFProfileController* page = openBobsProfile();
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->actionPanelView()->isHidden()) << "another player's profile offers Flag";
    OFNavigationController* stack = page->dashboardNavigationController();
    ASSERT_NE(stack, nullptr);
    // The pattern counts flags on any user's profile, so a report about the wrong player is
    // counted too; the path check further down is what ties the report to Bob.
    const testserver::Match flag = post("users/:id/abuse_flags.xml");

    // Cancel: nothing is sent.
    tapButton(*page, "Flag");
    ui::ActionSheet* sheet = shownSheet();
    ASSERT_NE(sheet, nullptr) << "Flag asks first";
    EXPECT_EQ(sheet->title(), OFAbuseReporter::kTitle);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "Yes, Report");
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "Cancel");
    m_ui.tap(sheet->buttonAtIndex(sheet->cancelButtonIndex()));
    m_ui.advance(1.0);
    EXPECT_EQ(shownSheet(), nullptr);
    // A zero read straight away could just mean that a request was still under way. Waiting for a
    // later request first makes the zero count mean that no flag was sent.
    ASSERT_TRUE(laterRequestArrived());
    EXPECT_EQ(srv().log().count(flag), 0u) << "cancelled: nothing is reported";
    EXPECT_FALSE(stack->isShowingLoadingIndicator());

    // "Yes, Report": the report goes out while the indicator shows.
    testserver::Gate held = srv().on(flag).hang();
    tapButton(*page, "Flag");
    ASSERT_NE(shownSheet(), nullptr);
    m_ui.tap(shownSheet()->buttonAtIndex(0));
    // The log runs through the whole test, so exactly 1 also confirms that the cancelled attempt
    // added nothing.
    ASSERT_TRUE(until([&] { return srv().log().count(flag) == 1; }));
    const testserver::LogEntry sent = srv().log().all(flag).back();
    EXPECT_EQ(sent.request.path, flagPath());
    EXPECT_EQ(sent.paramValue("abuse_flag[abuse_type]"), "chat");
    // The gate still holds the answer back, so the indicator cannot vanish before this check,
    // however fast the server is.
    EXPECT_TRUE(stack->isShowingLoadingIndicator()) << "the indicator while the report runs";
    held.release();
    EXPECT_TRUE(until([&] { return !stack->isShowingLoadingIndicator(); })) << "hidden by the answer";
    EXPECT_EQ(srv().model().account().abuseFlags().size(), 1u);
    // The same pointer on top means the profile was neither popped nor replaced by a new one.
    EXPECT_EQ(topPage<OFProfileController>(), page) << "the page stays";
}

TEST_F(ScreenRequests, BackWhileAReportRunsFreesTheProfileAndTheAnswerTellsNobody) {
    // The test keeps a weak reference and locks it for one expression at a time; a strong one held
    // here would itself keep the page alive and expired() could not come true.
    core::Weak<OFProfileController> page(openBobsProfile());
    ASSERT_NE(page.lock(), nullptr);
    testserver::Gate held = srv().on(post("users/:id/abuse_flags.xml")).hang();
    tapButton(*page.lock(), "Flag");
    ASSERT_NE(shownSheet(), nullptr);
    m_ui.tap(shownSheet()->buttonAtIndex(0));
    ASSERT_TRUE(until([&] { return srv().log().count(post("users/:id/abuse_flags.xml")) == 1; }));

    // The stack is reached through the page, so it has to be fetched before the pop; the checks
    // after the page is gone still use it.
    OFNavigationController* stack = page.lock()->dashboardNavigationController();
    ASSERT_NE(stack, nullptr);
    stack->popViewControllerAnimated(true);  // Back, under the loading screen
    // The answer is still held at this point, so the page expiring shows that the report in flight
    // does not own it.
    EXPECT_TRUE(until([&] { return page.expired(); })) << "nothing keeps the page it left";
    held.release();
    ASSERT_TRUE(until([&] { return srv().model().account().abuseFlags().size() == 1; }));
    // The server has stored the flag, but its answer may still be on the way to the client. The
    // later request and the half second let it arrive with the page already freed.
    ASSERT_TRUE(laterRequestArrived());
    m_ui.advance(0.5);
    EXPECT_FALSE(stack->isShowingLoadingIndicator());
    EXPECT_TRUE(OFDashboard::isVisible()) << "the dashboard goes on";
}

TEST_F(ScreenRequests, AGamesInviteScreenOpensAsAModalOverTheGame) {
    OFInviteService* invites = OFClientServices::get<OFInviteService>();
    ASSERT_NE(invites, nullptr);
    core::Ref<OFInviteDefinition> definition;
    bool answered = false;
    // Both callbacks set the flag, so a failed request ends the wait too; the definition then
    // stays null and the assertion after the wait reports it.
    invites->getPrimaryInviteDefinition(
        [&](OFInviteDefinition& d) {
            // The callback gets a plain reference, so a counted one is taken here for use after
            // the callback has returned.
            definition = core::keepAlive(&d);
            answered = true;
        },
        [&] { answered = true; });
    ASSERT_TRUE(until([&] { return answered; }));
    ASSERT_NE(definition, nullptr);

    OFInvite::withDefinition(definition)->displayAndSendInviteScreen();
    OFSelectInviteTypeController* page = nullptr;
    // The modal takes time to appear, so each poll walks from the root controller to the frame to
    // its first page and gives null at whichever step is not there yet.
    ASSERT_TRUE(until([&] {
        OFRootController* root = OFDashboard::getRootController();
        auto* frame = root ? dynamic_cast<OFFramedNavigationController*>(root->contentController()) : nullptr;
        page = frame && !frame->viewControllers().empty()
                   ? dynamic_cast<OFSelectInviteTypeController*>(frame->viewControllers().front().get())
                   : nullptr;
        return page != nullptr;
    })) << "the invite-type page is the root of a framed modal";
    m_ui.advance(1.0);
    EXPECT_EQ(page->inviteId(), "primary");
    EXPECT_TRUE(OFDashboard::isShowingFullScreen());
    EXPECT_FALSE(OFDashboard::isDashboardHubOpen()) << "over the game, not in the tabbed dashboard";
    ui::BarButtonItem* cancel = page->navigationItem()->leftBarButtonItem();
    ASSERT_NE(cancel, nullptr) << "the modal's Cancel";
    cancel->sendAction();
    // No root controller at all means the whole modal has gone, not just its page.
    EXPECT_TRUE(until([] { return OFDashboard::getRootController() == nullptr; })) << "back to the game";
}

TEST_F(ScreenRequests, TheGamesPostPageTakesTheAnswerOnlyWhileItIsShown) {
    srv().model().account().linkCredential(m_player, "twitter");
    srv().model().account().grantExtendedCredential(m_player, "twitter");
    const testserver::Match posted = post("notifications.xml");
    struct Case {
        const char* what;
        bool leftBeforeTheAnswer;
        bool dashboardCloses;
    };
    // The order matters to the clean-up: the first case leaves the dashboard open and is dismissed
    // by hand below, so the second also starts from the bare game.
    for (const Case c :
         {Case{"left before the answer", true, false}, Case{"shown at the answer", false, true}}) {
        SCOPED_TRACE(c.what);
        OFDashboardShortcuts::launchSocialNotification("I drove 20 km in Varnotrek", "Beat that", "", "");
        OFSendSocialNotificationController* page = nullptr;
        ASSERT_TRUE(until([&] {
            page = topPage<OFSendSocialNotificationController>();
            return page && page->sendButton() && page->sendButton()->isEnabled();
        }));
        m_ui.advance(1.0);
        // The log keeps the posts of both passes, so each pass compares with its own starting
        // count: if the first goes from 0 to 1, the second goes from 1 to 2.
        const size_t before = srv().log().count(posted);
        testserver::Gate held = srv().on(posted).hang();
        page->send();
        ASSERT_TRUE(until([&] { return srv().log().count(posted) == before + 1; }));
        // Leaving happens while the gate holds the answer, so the answer is certain to find the
        // page already popped.
        if (c.leftBeforeTheAnswer) {
            page->navigationController()->popViewControllerAnimated(true);
            m_ui.advance(1.0);
        }
        held.release();
        ASSERT_TRUE(laterRequestArrived());
        m_ui.advance(1.0);
        // The expected value also picks the timeout. A dashboard that should close gets up to 20
        // to do so and ends the wait early; one that should stay open has to last the full 1,
        // since until() must then come back false.
        EXPECT_EQ(
            until([] { return OFDashboard::getRootController() == nullptr; }, c.dashboardCloses ? 20 : 1),
            c.dashboardCloses);
        EXPECT_EQ(shownAlert(), nullptr);
        if (!c.dashboardCloses) {
            OFDashboard::dismissDashboard();
            ASSERT_TRUE(until([] { return OFDashboard::getRootController() == nullptr; }));
        }
    }
}

// The screen shape the services' requests carry is the dashboard's own: the
// game's discovery pages are asked for in portrait while the dashboard is
// upright, and in landscape once the game turns it.
TEST_F(ScreenRequests, TheServicesAskForPagesInTheDashboardsOrientation) {
    const testserver::Match discovery = testserver::get("game_discovery_categories");
    // Each call makes the service send one new request and reads the orientation from it. The
    // delegates are empty because the answer does not matter. "no request" and "none" keep a
    // request that was not sent apart from one without the parameter.
    const auto askedOrientation = [&]() -> std::string {
        const size_t before = srv().log().count(discovery);
        OFClientServices::get<OFGameDiscoveryService>()->getGameDiscoveryCategories(OFDelegate(),
                                                                                    OFDelegate());
        if (!until([&] { return srv().log().count(discovery) == before + 1; })) return "no request";
        return srv().log().all(discovery).back().paramValue("orientation").value_or("none");
    };
    OFClientContext& context = ZaruZudiv::context();
    ASSERT_FALSE(context.isLargeScreen()) << "a 320 × 480 screen";
    EXPECT_FALSE(context.isInLandscapeMode());
    EXPECT_EQ(askedOrientation(), "portrait");

    // The context is not told of the turn: it is the same object as before, and has to follow the
    // dashboard's orientation by itself.
    for (const int orientation : {3, 4}) {  // landscape, either way round
        SCOPED_TRACE(orientation);
        OFDashboard::setDashboardOrientation(orientation);
        EXPECT_TRUE(context.isInLandscapeMode());
        EXPECT_FALSE(context.isLargeScreen());
        EXPECT_EQ(askedOrientation(), "landscape");
    }
    // Turning back to 1 checks the way out of landscape, and leaves the dashboard's static
    // orientation upright for whatever runs next.
    OFDashboard::setDashboardOrientation(1);
    EXPECT_FALSE(context.isInLandscapeMode());
}

}  // namespace
