// The challenge service's screens as the game meets them, through the
// running client against the local test server: a new challenge's send page
// framed as the modal root over the game, whose close button closes it and
// tells the game; a won challenge of several attempts answered from
// "Challenge Result" with the challenger ticked; any other result in the
// completed header on its own ("OK", "Try Again"); a received challenge
// opened from its notification as the pending list with its detail above
// it; and its banner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/app/tests/RunningClientNet.h"
#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/dashboard/banners/OFChallengeNotificationView.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/pages/game/OFChallengeDetailController.h"
#include "online/pages/game/OFChallengeListController.h"
#include "online/pages/game/OFCompletedChallengeHeaderController.h"
#include "online/pages/game/OFGameDelegates.h"
#include "online/pages/game/OFSendChallengeController.h"
#include "online/pages/testing/RecordingChallengeDelegate.h"
#include "online/services/challenges/OFChallengeService.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/ui/testing/Find.h"
#include "tools/testserver/SocialState.h"

namespace {

using Op = OFChallengeDelegate::Operation;

// Challenge types of the test server.
constexpr int kOneAttempt = 1;
// The number of attempts decides the completion screen: a win of this type opens the send page to
// answer the challenger, while a loss of it, or a win with one attempt, shows only the completed
// header.
constexpr int kSeveralAttempts = 2;

// Each test starts with the player online, Bob followed as a friend and nothing over the game.
// Challenges are written straight into the test server's model, fetched or shown through the
// challenge service, and then checked in two places: the page the dashboard holds as its modal
// root, and the calls recorded by m_game.
class ChallengeScreens : public apptesting::RunningClientNet {
protected:
    void SetUp() override {
        RunningClientNet::SetUp();
        core::testing::useBuildAssetsAsMainBundle();
        m_delegates.challengeDelegate = &m_game;
        // Installed before the client starts, so the game's answer is in place by the time a
        // screen can open.
        OFGameDelegates::install(&m_delegates);
        // startSignedIn fills m_player, so the lines that use the id have to come after it. A
        // fatal failure here makes gtest skip the test body but still run TearDown.
        ASSERT_TRUE(startSignedIn(m_player)) << "online, nothing over the game yet";
        m_bob = srv().model().addUser("Bob");
        srv().model().social().follow(m_player, m_bob);
        srv().model().social().setPlays(m_bob, ZaruZudiv::clientApplicationId().value_or(""), 100);
    }
    void TearDown() override {
        // The installed pointer leads to a member of this fixture, which gtest destroys after each
        // test, so it must be taken back. The main bundle goes last, once the base has destroyed
        // the dashboard and stopped the client.
        OFGameDelegates::install(nullptr);
        RunningClientNet::TearDown();
        core::Bundle::setMainBundle(nullptr);
    }

    static OFChallengeService& challenges() {
        OFChallengeService* service = OFClientServices::get<OFChallengeService>();
        EXPECT_NE(service, nullptr) << "the running client runs the challenge service";
        return *service;
    }
    // Bob challenges the player with a challenge of `type`; answers the
    // player's copy's id.
    std::string challengeFromBob(int type) {
        testserver::SocialState::Challenge challenge;
        challenge.definitionId = type;
        challenge.senderId = m_bob;
        challenge.description = "Beat 12 km";
        challenge.userMessage = "Catch me";
        srv().model().social().sendChallenge(challenge, {m_player});
        // Sending gives each recipient a copy with an id of its own, distinct from the challenge's
        // id. The newest copy is last, so a second call in the same test answers the second copy.
        return std::to_string(srv().model().social().challengesOf(m_player).back().id);
    }
    // The player's copy of Bob's challenge of `type` as the server sends it,
    // finished with `result`.
    core::Ref<OFChallengeToUser> finishedCopy(int type, OFChallengeToUser::Result result) {
        const std::string id = challengeFromBob(type);
        auto got = kernelnet::Recorder::make();
        challenges().getChallengeToUserWithId(id, got->onSuccess(), got->onFailure());
        EXPECT_TRUE(until([&] { return got->done(); }));
        // Even a request for a single id is answered with a series. A failed request, an empty
        // series or another type all end as a null copy, which the callers assert on.
        auto* page = dynamic_cast<OFPaginatedSeries*>(got->last.get());
        core::Ref<OFChallengeToUser> copy(
            page && page->count() > 0 ? dynamic_cast<OFChallengeToUser*>(page->objectAtIndex(0)) : nullptr);
        EXPECT_NE(copy, nullptr);
        // Set on the local object only; the server is not told. The screens are handed this
        // object, so a test can pick a result without playing the challenge.
        if (copy) copy->result = result;
        return copy;
    }
    // The page at the root of the framed stack shown as the dashboard's
    // modal root, when it is a T.
    template <class T>
    T* modalRootPage() {
        // Looks at the bottom of the stack and not its top, so a page pushed over another one does
        // not count. Null while the dashboard is closed or its content is not a framed stack.
        OFRootController* root = OFDashboard::getRootController();
        auto* frame = root ? dynamic_cast<OFFramedNavigationController*>(root->contentController()) : nullptr;
        if (!frame || frame->viewControllers().empty()) return nullptr;
        return dynamic_cast<T*>(frame->viewControllers().front().get());
    }
    template <class T>
    T* waitForModalRootPage() {
        T* page = nullptr;
        // With the default of 20 seconds this makes up to 400 rounds of 0.05 seconds on the
        // driver's clock, then leaves the page null for the caller to assert on.
        until([&] { return (page = modalRootPage<T>()) != nullptr; });
        m_ui.advance(1.0);  // moved in over the game
        return page;
    }
    static ui::BarButtonItem* closeButton(ui::ViewController& page) {
        return page.navigationItem()->rightBarButtonItem();
    }
    // Whether the dashboard has closed and left the game alone.
    bool closesOverTheGame() {
        // Polled, because the root controller may stay for a while after the button's action. Page
        // pointers taken earlier must not be used once this is true.
        return until([] { return OFDashboard::getRootController() == nullptr; });
    }

    // Declared before m_delegates, which points to it, so it is destroyed after it.
    pagestesting::RecordingChallengeDelegate m_game;
    OFDelegatesContainer m_delegates;
    int m_player = 0;
    int m_bob = 0;
};

TEST_F(ChallengeScreens, ANewChallengesSendPageShowsFramedOverTheGameAndItsCloseButtonClosesIt) {
    m_game.implemented = {Op::sendChallengeScreenClosed};
    challenges().displaySendChallengeModal(std::to_string(kOneAttempt), "Drive 12 km", "ghost-lap");
    auto* page = waitForModalRootPage<OFSendChallengeController>();
    ASSERT_NE(page, nullptr) << "the send page is the root of a framed stack";
    EXPECT_TRUE(OFDashboard::isShowingFullScreen());
    EXPECT_FALSE(OFDashboard::isDashboardHubOpen()) << "over the game, not in the tabbed dashboard";
    EXPECT_EQ(page->title(), "Challenge Friends");
    EXPECT_EQ(page->challengeDefinitionId(), std::to_string(kOneAttempt));
    EXPECT_EQ(page->challengeText(), "Drive 12 km");
    EXPECT_FALSE(page->isCompleted());
    // The friends come from the server after the page is shown, so the first row is waited for.
    // Bob, followed in SetUp, is there to fill it.
    ASSERT_TRUE(until([&] {
        return page->recordAtIndexPath({0, 0}) != nullptr;
    })) << "the friends to challenge";

    ui::BarButtonItem* close = closeButton(*page);
    ASSERT_NE(close, nullptr) << "the page has a close button";
    close->sendAction();
    EXPECT_TRUE(closesOverTheGame());
    // Comparing the whole list also catches a close reported twice.
    EXPECT_EQ(m_game.calls, std::vector<std::string>{"sendClosed"});
}

TEST_F(ChallengeScreens, AWonChallengeOfSeveralAttemptsIsAnsweredFromChallengeResultWithTheChallengerTicked) {
    core::Ref<OFChallengeToUser> copy = finishedCopy(kSeveralAttempts, OFChallengeToUser::Won);
    ASSERT_NE(copy, nullptr);
    challenges().displayChallengeCompletedModal(*copy, "my-run", "%@ won in 1:48!", "Beat my 1:48");
    auto* page = waitForModalRootPage<OFSendChallengeController>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), "Challenge Result");
    EXPECT_TRUE(page->isCompleted());
    EXPECT_EQ(page->userChallenge(), copy.get()) << "the very copy the service completed";
    // The text is the one passed to the service, not the "Beat 12 km" of Bob's own challenge.
    EXPECT_EQ(page->challengeText(), "Beat my 1:48");
    // Here the completed header sits above the table of friends; for the other results the same
    // controller is the framed page itself.
    auto* header = dynamic_cast<OFCompletedChallengeHeaderController*>(page->tableHeaderController());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->actionButton()->titleForState(ui::ControlStateBit::Normal),
              OFCompletedChallengeHeaderController::kSendResultTitle);
    // The tick appears only after the friends have loaded, so a selection is awaited before it is
    // counted.
    ASSERT_TRUE(until([&] { return !page->selectedUsers().empty(); })) << "the challenger is a friend";
    ASSERT_EQ(page->selectedUsers().size(), 1u);
    EXPECT_EQ(page->selectedUsers().front()->resourceId(), std::to_string(m_bob));
    EXPECT_NE(closeButton(*page), nullptr);
}

TEST_F(ChallengeScreens, AnyOtherResultShowsTheCompletedHeaderOnItsOwn) {
    struct Case {
        const char* what;
        int type;
        OFChallengeToUser::Result result;
        const char* button;
        std::vector<std::string> callsOnPress;
    };
    const Case cases[] = {
        {"one attempt, won",
         kOneAttempt,
         OFChallengeToUser::Won,
         OFCompletedChallengeHeaderController::kOkTitle,
         {"completedClosed"}},
        {"several attempts, lost",
         kSeveralAttempts,
         OFChallengeToUser::Lost,
         OFCompletedChallengeHeaderController::kTryAgainTitle,
         {"restarted", "completedClosed"}},
    };
    // Both callbacks are declared for both cases, so the first one also proves that "OK" does not
    // report a restart.
    m_game.implemented = {Op::completedChallengeScreenClosed, Op::userRestartedChallenge};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the second case would still hold the first one's "completedClosed" in front
        // of its own two calls.
        m_game.calls.clear();
        core::Ref<OFChallengeToUser> copy = finishedCopy(c.type, c.result);
        ASSERT_NE(copy, nullptr);
        challenges().displayChallengeCompletedModal(*copy, "my-run", "%@ ran out of road.", "Beat that");
        auto* header = waitForModalRootPage<OFCompletedChallengeHeaderController>();
        ASSERT_NE(header, nullptr) << "the header is the framed page";
        EXPECT_EQ(header->actionButton()->titleForState(ui::ControlStateBit::Normal), c.button);
        EXPECT_TRUE(header->userMessageTextField()->isHidden());
        EXPECT_EQ(header->challengeDescriptionContainer()->challengerNameLabel()->text(), "Bob");
        EXPECT_NE(closeButton(*header), nullptr);
        m_ui.tap(header->actionButton());
        // The dashboard has to be gone before the next round, or the wait there could find this
        // round's header.
        EXPECT_TRUE(closesOverTheGame());
        EXPECT_EQ(m_game.calls, c.callsOnPress);
    }
}

TEST_F(ChallengeScreens, TheCompletedHeadersCloseButtonClosesItAndTellsTheGame) {
    m_game.implemented = {Op::completedChallengeScreenClosed};
    core::Ref<OFChallengeToUser> copy = finishedCopy(kOneAttempt, OFChallengeToUser::Lost);
    ASSERT_NE(copy, nullptr);
    // The data and the text for a next challenge may be empty: a lost single attempt has no answer
    // to send.
    challenges().displayChallengeCompletedModal(*copy, "", "%@ ran out of road.", "");
    auto* header = waitForModalRootPage<OFCompletedChallengeHeaderController>();
    ASSERT_NE(header, nullptr);
    ui::BarButtonItem* close = closeButton(*header);
    ASSERT_NE(close, nullptr);
    close->sendAction();
    EXPECT_TRUE(closesOverTheGame());
    EXPECT_EQ(m_game.calls, std::vector<std::string>{"completedClosed"});
}

TEST_F(ChallengeScreens, AReceivedChallengeOpenedFromItsNotificationShowsThePendingListWithItsDetailAbove) {
    const std::string copyId = challengeFromBob(kOneAttempt);
    // Two ids are in play: the service is asked with the id of the player's copy, while the detail
    // page is identified by the id of the challenge Bob sent. Both are checked below.
    const std::string challengeId = std::to_string(srv().model().social().challengesSentBy(m_bob).back().id);
    challenges().getChallengeToUserAndShowDetailView(copyId);
    ASSERT_TRUE(until([] { return OFDashboard::isDashboardHubOpen(); })) << "the tabbed dashboard opens";
    auto* dashboard =
        dynamic_cast<OFTabbedDashboardController*>(OFDashboard::getRootController()->contentController());
    ASSERT_NE(dashboard, nullptr);
    ui::NavigationController* stack = dashboard->navigationController();
    ASSERT_TRUE(
        until([&] { return dynamic_cast<OFChallengeDetailController*>(stack->topViewController()); }));
    const auto& pages = stack->viewControllers();
    // Keeps the index arithmetic below in range: with one page, size() - 2 would wrap around. More
    // than two are allowed, as the tab's own page may lie underneath; with three, the detail is at
    // 2 and the list at 1.
    ASSERT_GE(pages.size(), 2u);
    auto* detail = dynamic_cast<OFChallengeDetailController*>(pages[pages.size() - 1].get());
    auto* list = dynamic_cast<OFChallengeListController*>(pages[pages.size() - 2].get());
    ASSERT_NE(list, nullptr) << "the list lies under the detail";
    EXPECT_EQ(list->listType(), OFChallengeListController::Pending);
    EXPECT_EQ(detail->challengeId(), challengeId);
    // The detail page knows its challenge id at once but loads the player's copy later, hence the
    // second wait.
    ASSERT_TRUE(until([&] { return detail->userChallenge() != nullptr; }))
        << "the detail loads the challenge";
    EXPECT_EQ(detail->userChallenge()->resourceId(), copyId);
}

TEST_F(ChallengeScreens, AReceivedChallengeWhileTheGameRunsShowsItsBanner) {
    challenges().getChallengeToUserAndShowNotification(challengeFromBob(kOneAttempt));
    ui::View* line = nullptr;
    // The banner is searched for in the game's own window, and waited for because the challenge is
    // fetched first. The second text belongs to the same banner, so it is looked up without
    // another wait.
    ASSERT_TRUE(until([&] {
        return (line = ui::testing::find(m_window.get(), ui::testing::By::text("Bob has challenged you!"))) !=
               nullptr;
    }));
    EXPECT_NE(
        ui::testing::find(m_window.get(), ui::testing::By::text(OFReceivedChallengeNotificationData::kText)),
        nullptr);
}

}  // namespace
