// The challenge pages against the test server, made by name as the
// dashboard makes them: the pending list's request, the "new" mark and the
// unviewed count lowered once and only for the running game; a tap opening
// the detail; starting a challenge (the one-attempt warning and the data
// download in either order, a multi-attempt one at once, a game that does
// not implement the start); the send page's ticks, post, refusals and
// empty list; the refresh pacing with a page released while it waits; the
// completed-challenge header: a won multi-attempt result sent back to the
// ticked challenger, and the other outcomes' buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/frame/OFColors.h"
#include "online/dashboard/frame/OFSegmentedView.h"
#include "online/kernel/testing/NetFixture.h"
#include "online/pages/OFPages.h"
#include "online/pages/game/OFChallengeDetailController.h"
#include "online/pages/game/OFChallengeDetailViews.h"
#include "online/pages/game/OFChallengeListCells.h"
#include "online/pages/game/OFChallengeListController.h"
#include "online/pages/game/OFCompletedChallengeHeaderController.h"
#include "online/pages/game/OFGameDelegates.h"
#include "online/pages/game/OFSendChallengeController.h"
#include "online/pages/game/OFSendChallengeHeaderController.h"
#include "online/pages/social/OFFullScreenImportFriendsMessage.h"
#include "online/pages/social/OFUserCells.h"
#include "online/pages/testing/PageStage.h"
#include "online/pages/testing/RecordingChallengeDelegate.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/text/FieldOrder.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

namespace {

using testserver::get;
using testserver::post;
using Op = OFChallengeDelegate::Operation;

// The session the pages ask: the running game "1" and the signed-in player.
struct ChallengeSession : OFClientContext {
    // Tests change this to "7" to make the seeded challenges, which belong to game "1", those of
    // another game. The pages' own clientApplicationId parameter stays "1".
    std::string gameId = "1";
    // Empty until SetUp writes the id of the fixture's player into it. The services are made after
    // that.
    std::string userId;
    std::string clientApplicationId() override { return gameId; }
    std::string lastLoggedInUserId() override { return userId; }
};

using pagestesting::RecordingChallengeDelegate;

// The fixture shared by the tests here: it puts a session, a game delegate and the two challenge
// services in place, with Bob and Cy as extra server users. Tests seed challenges through the real
// service, open pages by their names, and then read three things: the page, the server's request
// log and the delegate's recorded calls.
class ChallengePages : public pagestesting::PageStage {
protected:
    // The base goes first, since the player, provider and front used below come from it. The old
    // context is saved before it is replaced, and the session gets its user id before it is made
    // current and handed to the services.
    void SetUp() override {
        PageStage::SetUp();
        m_previousContext = OFClientContext::current();
        m_session.userId = std::to_string(m_user);
        OFClientContext::setCurrent(&m_session);
        const OFServiceParts parts{*m_provider, m_front, m_session};
        m_challenges = registerRunning(OFChallengeService::make(parts));
        m_definitions = registerRunning(OFChallengeDefinitionService::make(parts));
        // The container holds a plain pointer to the recorder, and the installed pointer leads to
        // the container. Both are members of the fixture, so they live as long as the test does. A
        // test chooses what the game supports by changing m_delegate.implemented, with no need to
        // install anything again.
        m_delegates.challengeDelegate = &m_delegate;
        OFGameDelegates::install(&m_delegates);
        m_bob = srv().model().addUser("Bob");
        m_cy = srv().model().addUser("Cy");
    }
    // The delegates are taken out first, so the installed pointer does not outlast the fixture's
    // members. The earlier context comes back last, so whatever the base's teardown still runs
    // finds this test's session current.
    void TearDown() override {
        OFGameDelegates::install(nullptr);
        PageStage::TearDown();
        OFClientContext::setCurrent(m_previousContext);
    }

    // Bob challenges the signed-in player (type 1: one attempt; 2: several)
    // with `data`; answers the challenge's id.
    std::string seedChallenge(int type, const std::string& data) {
        // The challenge has to come from Bob, so he is signed in for the post and the player is
        // signed in again before the method returns. The post stays in the server's log: a test
        // that seeds a challenge and later looks at posts to challenges.xml must allow for Bob's.
        signIn(m_bob);
        auto sent = kernelnet::Recorder::make();
        m_challenges->sendChallenge(std::to_string(type), "Beat 12 km", data, std::string("Catch me"), "",
                                    {std::to_string(m_user)}, "", sent->onSuccess(), sent->onFailure());
        // An EXPECT is used because gtest's ASSERT macros return without a value, which a method
        // that answers a string cannot do. Callers get an id even after a failed wait.
        EXPECT_TRUE(waitFor(*sent));
        signIn(m_user);
        // The newest challenge Bob sent is the last one, which matters when a test seeds several
        // in a loop. This is the id of the challenge itself. The player's received copy has its
        // own id, which finishedCopy reads from challengesOf.
        return std::to_string(srv().model().social().challengesSentBy(m_bob).back().id);
    }
    // Makes a page from its name and parameters, checks its class, shows it and waits for its
    // first load. A wrong class fails the test and answers null, so callers assert on the result
    // before using it. The pointer is not an owner: the local reference ends here, and the page
    // lives on only while the stage holds it.
    template <class Page>
    Page* showByName(const std::string& name, const OFControllerLoader::Params& params) {
        core::Ref<ui::ViewController> made = OFControllerLoader::loadWithParamsDictionary(name, params);
        auto* page = dynamic_cast<Page*>(made.get());
        EXPECT_NE(page, nullptr) << name;
        if (page) show(page);
        EXPECT_TRUE(waitLoaded());
        return page;
    }
    // The game id passed to the page is fixed at "1" whatever the session says, so a test can
    // change the running game alone and keep the challenge the same.
    OFChallengeDetailController* showDetail(const std::string& challengeId) {
        return showByName<OFChallengeDetailController>(
            "ChallengeDetail", {{"challengeId", challengeId}, {"clientApplicationId", "1"}});
    }
    // Looks at the topmost sheet only. The answer is null both when nothing is open and when the
    // top sheet is something other than an alert, so a null check here also proves that no warning
    // came up.
    static ui::AlertView* shownAlert() {
        const std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
        return sheets.empty() ? nullptr : dynamic_cast<ui::AlertView*>(sheets.back());
    }
    // Does nothing when no alert is open, so a test that needs one must assert shownAlert() first.
    static void closeAlert() {
        if (ui::AlertView* alert = shownAlert()) alert->dismissWithClickedButtonIndex(0, false);
    }
    // The arguments run row first, while the index path is built section first: cellAt(1) asks for
    // {0, 1}, the second row of the first section.
    ui::TableViewCell* cellAt(int row, int section = 0) {
        return stage().table()->cellForRowAtIndexPath({section, row});
    }

    // Declared before the services that are made with it, so it is destroyed after the fixture's
    // own references to them.
    ChallengeSession m_session;
    // The context that was current before the test, kept so that TearDown can put it back. It is
    // not owned.
    OFClientContext* m_previousContext = nullptr;
    RecordingChallengeDelegate m_delegate;
    OFDelegatesContainer m_delegates;
    core::Ref<OFChallengeService> m_challenges;
    core::Ref<OFChallengeDefinitionService> m_definitions;
    // Server user ids, set in SetUp. Bob is the challenger in seeded challenges, and both become
    // the player's friends in SendChallengePage.
    int m_bob = 0, m_cy = 0;
};

// --- the list ----------------------------------------------------------------------------------

TEST_F(ChallengePages, ThePendingListAsksForTheGamesOpenChallengesAndAnUnviewedRowLowersTheCountOnce) {
    seedChallenge(1, "");
    // Starting at 2 makes each wrong result visible: a row that does not count leaves 2, the right
    // answer is 1, and a row counted twice would give 0.
    ZaruZudiv::setUnviewedChallengesCount(2);
    showByName<OFChallengeListController>("ChallengeList", {{"clientApplicationId", "1"}, {"listType", "0"}});

    const testserver::LogEntry request = srv().log().only(get("challenges_users.xml"));
    // The two flags need only be present, whatever they hold, while the game id and page number
    // below are compared by value.
    for (const char* flag : {"incomplete", "mark_as_viewed"}) EXPECT_NE(request.param(flag), nullptr) << flag;
    ASSERT_NE(request.param("client_application_id"), nullptr);
    EXPECT_EQ(request.paramValue("client_application_id"), "1");
    EXPECT_EQ(request.paramValue("page"), "1");

    // One row's text joins three sources: the challenge type's title from the server, the message
    // Bob wrote when seeding, and his name.
    ASSERT_EQ(rowTexts(), std::vector<std::string>{"Beat My Distance | Catch me | From Bob"});
    // The mark is found by its tag inside the cell, so this number has to stay the same as the one
    // the cell gives its status image.
    auto* status = dynamic_cast<ui::ImageView*>(cellAt(0)->contentView()->viewWithTag(5));
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->isHidden()) << "an unviewed challenge is marked new";
    EXPECT_NE(status->image(), nullptr);
    EXPECT_EQ(ZaruZudiv::unviewedChallengesCount(), 1);

    stage().table()->reloadData();  // the same record fills its cell again
    stage().driver().frame();
    EXPECT_EQ(ZaruZudiv::unviewedChallengesCount(), 1) << "one record lowers the count once";
}

TEST_F(ChallengePages, AChallengeOfAnotherGameNeverLowersTheRunningGamesCount) {
    seedChallenge(1, "");
    // The running game changes after seeding and before the list is made, so the page meets a
    // challenge of game "1" while game "7" runs.
    m_session.gameId = "7";
    ZaruZudiv::setUnviewedChallengesCount(0);
    showByName<OFChallengeListController>("ChallengeList", {{"clientApplicationId", "1"}, {"listType", "0"}});
    ASSERT_EQ(rowTexts().size(), 1u);
    EXPECT_EQ(ZaruZudiv::unviewedChallengesCount(), 0);
    // A count of 3 leaves room to fall: if filling the row again lowered it, the result would be
    // 2. The count of 0 above shows that the first fill does not push it below zero.
    ZaruZudiv::setUnviewedChallengesCount(3);
    stage().table()->reloadData();
    stage().driver().frame();
    EXPECT_EQ(ZaruZudiv::unviewedChallengesCount(), 3);
}

// A tap at the row's middle or on the challenger's picture.
TEST_F(ChallengePages, TappingAPendingChallengeOpensItsDetail) {
    const std::string id = seedChallenge(1, "");
    showByName<OFChallengeListController>("ChallengeList", {{"clientApplicationId", "1"}, {"listType", "0"}});
    // One list page serves all the spots. Each pass ends by popping the detail, so the next tap
    // lands on the list again.
    for (const dashboardtesting::RowSpot spot : dashboardtesting::kRowSpots) {
        SCOPED_TRACE(dashboardtesting::rowSpotName(spot));
        ASSERT_TRUE(tapRow(0, 0, spot));
        stage().driver().advance(1.0);
        ASSERT_TRUE(waitLoaded());
        auto* detail = dynamic_cast<OFChallengeDetailController*>(stage().page());
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->challengeId(), id);
        EXPECT_EQ(detail->clientApplicationId(), "1");
        EXPECT_EQ(detail->list(), 0);
        EXPECT_FALSE(detail->challengeCompleted());
        // Opening the detail asks for this challenge's receivers again in each pass, so the log
        // gathers several such requests and the last one belongs to the page now open.
        const testserver::LogEntry receivers =
            srv().log().all(get("challenges_users.xml").param("challenge_id", id)).back();
        EXPECT_EQ(receivers.paramValue("page"), "1");
        stage().navigation()->popViewControllerAnimated(false);
        stage().driver().advance(1.0);
        ASSERT_TRUE(waitLoaded());
    }
}

TEST_F(ChallengePages, TheHistoryTabListsTheTypesAndATypeOpensItsHistoryWithoutTabs) {
    seedChallenge(1, "");
    OFChallengeListController* page = showByName<OFChallengeListController>(
        "ChallengeList", {{"clientApplicationId", "1"}, {"listType", "0"}});
    ASSERT_NE(page, nullptr);
    auto* tabs = dynamic_cast<OFTabbedPageHeaderController*>(page->tableHeaderController());
    ASSERT_NE(tabs, nullptr) << "pending and types share the tabbed header";
    ASSERT_EQ(tabs->tabBar()->items().size(), 2u);
    EXPECT_EQ(tabs->tabBar()->items()[1]->nameLabel()->textColor(), OFColors::segmentLabelColor())
        << "the tab not chosen reads light on its dark segment, as on every segmented header";
    // Calls the page header's own tab callback with the tab's name instead of tapping. The name
    // must match the label the page gave its second tab.
    tabs->tabBarDidSelectTabNamed(tabs->tabBar(), "History");
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(page->listType(), OFChallengeListController::Types);
    const testserver::LogEntry types = srv().log().only(get("challenge_definitions.xml"));
    EXPECT_NE(types.param("challenge_definition_stats"), nullptr);
    ASSERT_EQ(rowTexts().size(), 2u) << "the server's two types";
    EXPECT_EQ(page->sections().front()->title, std::optional<std::string>("Challenge Types"));

    tapRow(0);
    stage().driver().advance(1.0);
    ASSERT_TRUE(waitLoaded());
    auto* history = dynamic_cast<OFChallengeListController*>(stage().page());
    ASSERT_NE(history, nullptr);
    // A tap on a type has to push a second list controller. Without this check, the same page
    // switched to another list type would also pass the cast above.
    ASSERT_NE(history, page);
    EXPECT_EQ(history->listType(), OFChallengeListController::TypeHistory);
    EXPECT_EQ(history->tableHeaderController(), nullptr) << "a type's history has no tabs";
    // The pending list asked the same endpoint earlier in this test, so the history parameter is
    // needed to pick out the request of the type's page.
    const testserver::LogEntry request = srv().log().only(get("challenges_users.xml").param("history", "1"));
    ASSERT_NE(request.param("challenge_definition_id"), nullptr);
    EXPECT_EQ(request.paramValue("challenge_definition_id"), "1");
}

// --- starting a challenge ----------------------------------------------------------------------

TEST_F(ChallengePages, AOneShotChallengeWithDataStartsOnceAfterBothTheWarningAndTheDownload) {
    // The start needs two things, the warning closed and the data downloaded, and either may come
    // first. Each pass fixes one order and expects the same single launch.
    struct Order {
        const char* name;
        bool dataFirst;
    };
    for (const Order order : {Order{"data, then dismissal", true}, Order{"dismissal, then data", false}}) {
        SCOPED_TRACE(order.name);
        // The recorder belongs to the fixture and keeps its entries between passes. Without
        // clearing, the second pass would begin with the first pass's "launched" and its checks
        // for an empty list would fail.
        m_delegate.calls.clear();
        m_delegate.launchedData.clear();
        m_delegate.implemented = {Op::userLaunchedChallenge};
        const std::string id = seedChallenge(1, "ghost-lap");
        OFChallengeDetailController* page = showDetail(id);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->userChallenge(), nullptr);
        auto* header = dynamic_cast<OFChallengeDetailHeaderController*>(page->tableHeaderController());
        ASSERT_NE(header, nullptr);
        ASSERT_FALSE(header->startChallengeButton()->isHidden()) << "the player's own open challenge";

        // The gate holds this challenge's download on the server until it is released, which lets
        // the test choose the order. It must be set before the button is pressed, because the
        // press starts the download. It covers one request, and the path carries the id seeded in
        // this pass.
        testserver::Gate gate = srv().on(get("challenge_data/" + id + ".blob")).times(1).hang();
        header->startChallengeButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        ASSERT_NE(shownAlert(), nullptr);
        EXPECT_EQ(shownAlert()->title(), OFChallengeDetailController::kOneShotTitle);
        EXPECT_EQ(shownAlert()->message(), OFChallengeDetailController::kOneShotMessage);
        // With the data first, the page must keep it and wait for the dismissal. With the
        // dismissal first, the page must start by itself when the data arrives, so that branch
        // waits for the recorded call.
        if (order.dataFirst) {
            gate.release();
            ASSERT_TRUE(until([&] { return page->hasChallengeData(); }));
            EXPECT_TRUE(m_delegate.calls.empty()) << "the warning is still open";
            closeAlert();
        } else {
            closeAlert();
            EXPECT_TRUE(m_delegate.calls.empty()) << "the data has not come";
            gate.release();
            ASSERT_TRUE(until([&] { return !m_delegate.calls.empty(); }));
        }
        // One more frame gives a second launch the chance to happen before the calls are compared
        // with exactly one "launched".
        stage().driver().frame();
        EXPECT_EQ(m_delegate.calls, std::vector<std::string>{"launched"});
        ASSERT_EQ(m_delegate.launchedData.size(), 1u);
        EXPECT_EQ(m_delegate.launchedData[0], std::optional<std::string>("ghost-lap"));
        EXPECT_FALSE(page->isStarting());
        EXPECT_FALSE(page->hasChallengeData()) << "the data went to the game";
    }
}

TEST_F(ChallengePages, AMultiAttemptChallengeWithoutDataStartsAtOnceAndClosesTheDashboard) {
    m_delegate.implemented = {Op::userLaunchedChallenge};
    OFChallengeDetailController* page = showDetail(seedChallenge(2, ""));
    ASSERT_NE(page, nullptr);
    // A bare view controller stands in for the dashboard's root. It is enough to make the
    // full-screen state true, so that the later check for false means something.
    core::Ref<ui::ViewController> dashboard = ui::ViewController::viewController();
    dashboard->setView(ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 480)).get());
    OFDashboard::presentRootControllerWithModal(dashboard.get());
    stage().driver().advance(1.0);
    ASSERT_TRUE(OFDashboard::isShowingFullScreen());

    // No frame is run between this call and the checks, so they show that the game is told and the
    // dashboard closed within the call itself.
    page->acceptChallenge();
    EXPECT_EQ(shownAlert(), nullptr) << "no warning for a challenge of several attempts";
    EXPECT_EQ(m_delegate.calls, std::vector<std::string>{"launched"});
    EXPECT_EQ(m_delegate.launchedData[0], std::nullopt) << "a challenge without data hands over none";
    EXPECT_FALSE(OFDashboard::isShowingFullScreen());
    // The dashboard is reached through static calls and not through the fixture, so the test
    // removes it here and does not leave it to the tests that follow.
    OFDashboard::destroyDashboard();
}

TEST_F(ChallengePages, AGameThatDoesNotImplementTheStartHearsNothingAndTheDashboardStays) {
    m_delegate.implemented = {};  // implements nothing: asked, never sent
    // Several attempts and no data mean that neither a warning nor a download can hold the start
    // back. What stops it is the game's answer to implements(). The recorder would note a call
    // even for an operation it does not implement, so an empty list proves that the page asked
    // first.
    OFChallengeDetailController* page = showDetail(seedChallenge(2, ""));
    ASSERT_NE(page, nullptr);
    page->acceptChallenge();
    EXPECT_TRUE(m_delegate.calls.empty());
    // Both states must be cleared although nothing was launched, or the page would stay behind its
    // loading screen with no way to finish.
    EXPECT_FALSE(page->isShowingLoadingScreen());
    EXPECT_FALSE(page->isStarting());
}

TEST_F(ChallengePages, AFailedDataDownloadSaysSoAndStartsNothing) {
    m_delegate.implemented = {Op::userLaunchedChallenge};
    // Type 2 brings no one-attempt warning, so the first alert to appear can only be the one about
    // the download.
    const std::string id = seedChallenge(2, "ghost-lap");
    OFChallengeDetailController* page = showDetail(id);
    ASSERT_NE(page, nullptr);
    // The failing reply is set before the start, since accepting the challenge sends the request.
    // It answers once, for this challenge's data only.
    srv().on(get("challenge_data/" + id + ".blob")).times(1).reply(testserver::Reply::status(500));
    page->acceptChallenge();
    ASSERT_TRUE(until([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->title(), OFChallengeDetailController::kDownloadFailedTitle);
    EXPECT_EQ(shownAlert()->message(), OFChallengeDetailController::kDownloadFailedMessage);
    EXPECT_TRUE(m_delegate.calls.empty());
    EXPECT_FALSE(page->isStarting());
}

TEST_F(ChallengePages, TheStartButtonShowsOnlyForThePlayersOwnOpenChallengeOfTheRunningGame) {
    const std::string id = seedChallenge(1, "");
    struct Case {
        const char* what;
        std::string gameId;
        bool shown;
    };
    // The challenge and the page's parameters are the same in both passes and only the session's
    // game differs, so a change in the button comes from that comparison.
    for (const Case& c : {Case{"the running game's", "1", true}, Case{"another game's", "7", false}}) {
        SCOPED_TRACE(c.what);
        m_session.gameId = c.gameId;
        OFChallengeDetailController* page = showDetail(id);
        ASSERT_NE(page, nullptr);
        auto* header = dynamic_cast<OFChallengeDetailHeaderController*>(page->tableHeaderController());
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(!header->startChallengeButton()->isHidden(), c.shown);
        // Checked in both passes: the challenge itself loads and shows its challenger even when it
        // cannot be started from this game.
        EXPECT_EQ(header->challengeDescriptionContainer()->challengerNameLabel()->text(), "Bob");
    }
}

// --- sending a challenge -------------------------------------------------------------------------

class SendChallengePage : public ChallengePages {
protected:
    // The base's setup creates Bob and Cy, so it has to run before their ids are used. Following
    // both and giving both plays of game "1" makes the send page list two friends.
    void SetUp() override {
        ChallengePages::SetUp();
        for (int friendId : {m_bob, m_cy}) {
            srv().model().social().follow(m_user, friendId);
            srv().model().social().setPlays(friendId, "1", 100);
        }
    }
    // The parameters of a new challenge: its type, text and data, with no sign of a finished one.
    // CompletedChallenge::showResult opens the same page in its other form.
    OFSendChallengeController* showSend() {
        return showByName<OFSendChallengeController>(
            "SendChallenge",
            {{"challengeDefinitionId", "1"}, {"challengeText", "Beat 12 km"}, {"challengeData", "ghost"}});
    }
};

TEST_F(SendChallengePage, TwoTickedFriendsGetTheChallengeAndTheGameHearsOfIt) {
    m_delegate.implemented = {Op::userSentChallenges, Op::sendChallengeScreenClosed};
    OFSendChallengeController* page = showSend();
    ASSERT_NE(page, nullptr);
    // Replaces the page's connection check with a fixed answer, so that submitting does not depend
    // on the machine's network.
    page->setReachability([] { return true; });
    ASSERT_EQ(rowTexts().size(), 2u);
    // The rows are ticked from the bottom up so that tick order and list order differ. Row 1 is Cy
    // and row 0 is Bob, so ids sent in list order would come out as Bob, Cy and fail the
    // comparison below.
    tapRow(1);
    tapRow(0);
    auto* first = dynamic_cast<OFSelectableUserCell*>(cellAt(0));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->checked());
    ASSERT_EQ(page->selectedUsers().size(), 2u);

    page->submitChallenge();
    ASSERT_TRUE(until([&] { return m_delegate.calls.size() == 2; }));
    const testserver::LogEntry request = srv().log().only(post("challenges.xml"));
    // The field repeats once for each receiver, so its values are gathered into a list. Both the
    // multipart parts and the plain parameters are read, which keeps the check independent of how
    // the body is encoded.
    std::vector<std::string> ids;
    for (const auto& part : request.request.parts)
        if (part.name == "challenge_user_ids[]") ids.push_back(part.bytes);
    for (const auto& [name, value] : request.request.params)
        if (name == "challenge_user_ids[]") ids.push_back(value);
    EXPECT_EQ(ids, (std::vector<std::string>{std::to_string(m_cy), std::to_string(m_bob)}))
        << "in tick order";
    EXPECT_EQ(m_delegate.calls, (std::vector<std::string>{"sent", "sendClosed"}));
    EXPECT_EQ(srv().model().social().challengesOf(m_bob).size(), 1u);
}

// The recorder writes down calls for operations it does not claim to implement. The empty rows of
// the table therefore prove that the page asks implements() before each call, and not that a call
// was lost.
TEST_F(SendChallengePage, TheGameHearsOnlyTheOptionalCallsItImplements) {
    struct Case {
        const char* what;
        std::set<Op> implemented;
        // The page method under test, as a pointer to member, so that restarting and closing share
        // one loop.
        void (OFSendChallengeController::*action)();
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"restart, not implemented", {}, &OFSendChallengeController::tryChallengeAgain, {}},
        {"restart, implemented",
         {Op::userRestartedChallenge},
         &OFSendChallengeController::tryChallengeAgain,
         {"restarted"}},
        {"close, not implemented", {}, &OFSendChallengeController::cancel, {}},
        {"close, implemented",
         {Op::sendChallengeScreenClosed},
         &OFSendChallengeController::cancel,
         {"sendClosed"}},
    };
    // The same page takes all four actions, so only the delegate's set and the recorded calls have
    // to be reset between cases.
    OFSendChallengeController* page = showSend();
    ASSERT_NE(page, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_delegate.calls.clear();
        m_delegate.implemented = c.implemented;
        (page->*c.action)();
        EXPECT_EQ(m_delegate.calls, c.calls);
    }
}

// Two operations play separate parts. Restarting the creation decides whether the button shows,
// and the stronger challenge is what a press calls. A game with only the second never gets the
// button, and a game with only the first gets a button whose press records nothing.
TEST_F(SendChallengePage, TryAgainShowsOnlyForAGameThatRestartsCreatingAChallenge) {
    struct Case {
        const char* what;
        std::set<Op> implemented;
        bool shown;
        std::vector<std::string> callsOnPress;
    };
    const Case cases[] = {
        {"restart-create only", {Op::userRestartedCreateChallenge}, true, {}},
        {"restart-create and stronger",
         {Op::userRestartedCreateChallenge, Op::createStrongerChallenge},
         true,
         {"stronger"}},
        {"stronger only", {Op::createStrongerChallenge}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_delegate.calls.clear();
        // Set before the page is made, because the header's button is checked on a fresh page in
        // each pass and must reflect this case's set.
        m_delegate.implemented = c.implemented;
        OFSendChallengeController* page = showSend();
        ASSERT_NE(page, nullptr);
        auto* header = dynamic_cast<OFSendChallengeHeaderController*>(page->tableHeaderController());
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(!header->tryAgainButton()->isHidden(), c.shown);
        // The title comes from the challenge type, which the header downloads separately, so the
        // page's own load is not enough to wait for. The description is the text passed in by
        // showSend.
        ASSERT_TRUE(until([&] { return header->finishedDownloadingChallenge(); }));
        EXPECT_EQ(header->titleLabel()->text(), "Beat My Distance");
        EXPECT_EQ(header->descriptionLabel()->text(), "Beat 12 km");
        if (!c.shown) continue;
        m_delegate.implemented.erase(Op::sendChallengeScreenClosed);
        header->tryAgainButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        EXPECT_EQ(m_delegate.calls, c.callsOnPress);
    }
}

TEST_F(SendChallengePage, AnEmptyMessageSendsItsPlaceholder) {
    OFSendChallengeController* page = showSend();
    ASSERT_NE(page, nullptr);
    page->setReachability([] { return true; });
    tapRow(0);
    page->submitChallenge();
    // Sending goes over the network, so the test waits until the server has logged the post before
    // reading its fields.
    ASSERT_TRUE(until([&] { return !srv().log().all(post("challenges.xml")).empty(); }));
    const testserver::LogEntry request = srv().log().only(post("challenges.xml"));
    std::string message;
    for (const auto& part : request.request.parts)
        if (part.name == "challenge_user_message") message = part.bytes;
    for (const auto& [name, value] : request.request.params)
        if (name == "challenge_user_message") message = value;
    EXPECT_EQ(message, OFSendChallengeHeaderController::kPlaceholder);
}

// One page goes through all the cases, so each must leave nobody ticked for the next. The first
// taps nothing, the second taps row 0 twice, and the offline one taps once and takes the tick away
// again at the end of its pass.
TEST_F(SendChallengePage, SendingIsRefusedWithNobodyTickedOrNoConnection) {
    OFSendChallengeController* page = showSend();
    ASSERT_NE(page, nullptr);
    struct Case {
        const char* what;
        bool tick;
        bool reachable;
        const char* title;
        const char* message;
    };
    for (const Case& c :
         {Case{"nobody ticked", false, true, OFSendChallengeController::kNoFriendsTitle,
               OFSendChallengeController::kNoFriendsMessage},
          Case{"ticked, then unticked", true, true, OFSendChallengeController::kNoFriendsTitle,
               OFSendChallengeController::kNoFriendsMessage},
          Case{"offline", true, false, OFSendChallengeController::kOfflineTitle,
               OFSendChallengeController::kOfflineMessage}}) {
        SCOPED_TRACE(c.what);
        // The flag is captured by value because the page keeps this function after the loop's case
        // is gone.
        page->setReachability([reachable = c.reachable] { return reachable; });
        if (c.tick) tapRow(0);
        if (c.tick && c.reachable) tapRow(0);
        page->submitChallenge();
        // The alert is expected with no waiting: a refusal is decided inside submitChallenge,
        // before any request is made.
        ASSERT_NE(shownAlert(), nullptr);
        EXPECT_EQ(shownAlert()->title(), c.title);
        EXPECT_EQ(shownAlert()->message(), c.message);
        closeAlert();
        if (c.tick && !c.reachable) tapRow(0);
    }
    // Nothing is seeded in this test, so the log must hold no challenge post at all, whoever it
    // might be from.
    EXPECT_TRUE(srv().log().all(post("challenges.xml")).empty());
}

TEST_F(SendChallengePage, AFailedSendKeepsThePageAndTheSelection) {
    m_delegate.implemented = {Op::userSentChallenges, Op::sendChallengeScreenClosed};
    OFSendChallengeController* page = showSend();
    ASSERT_NE(page, nullptr);
    page->setReachability([] { return true; });
    tapRow(0);
    srv().on(post("challenges.xml")).times(1).reply(testserver::Reply::status(500));
    page->submitChallenge();
    ASSERT_TRUE(until([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->title(), OFSendChallengeController::kFailedTitle);
    EXPECT_EQ(shownAlert()->message(), OFSendChallengeController::kFailedMessage);
    EXPECT_TRUE(m_delegate.calls.empty());
    // The tick has to survive the failure, so that the player can send again without choosing
    // friends anew. The empty call list above also shows that the page did not report itself
    // closed.
    EXPECT_EQ(page->selectedUsers().size(), 1u);
    EXPECT_FALSE(page->isShowingLoadingScreen());
}

TEST_F(SendChallengePage, WithNoFriendsThePageOffersToImportThem) {
    // Undoes the follows that SetUp made, before the page is opened, so its first load already
    // comes back empty.
    for (int friendId : {m_bob, m_cy}) srv().model().social().unfollow(m_user, friendId);
    OFSendChallengeController* page = showSend();
    ASSERT_NE(page, nullptr);
    auto* message = dynamic_cast<OFFullScreenImportFriendsMessage*>(page->emptyDataSetController());
    ASSERT_NE(message, nullptr) << "the import-friends message stands in for the list";
}

TEST_F(SendChallengePage, ALaterRefreshWaitsFiveSecondsBehindTheLoadingScreen) {
    OFSendChallengeController* page = showSend();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(srv().log().all(get("users.xml")).size(), 1u) << "the first load asks at once";

    page->reloadDataFromServer();
    EXPECT_TRUE(page->isRefreshWaiting());
    EXPECT_TRUE(page->isShowingLoadingScreen());
    // The two steps stop half a second short of the delay and then half a second past it. Taken
    // from the constant, they stay on both sides of the limit if the delay changes.
    stage().driver().advance(OFSendChallengeController::kRefreshDelay - 0.5);
    EXPECT_EQ(srv().log().all(get("users.xml")).size(), 1u) << "still waiting";
    stage().driver().advance(1.0);
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(srv().log().all(get("users.xml")).size(), 2u);
    EXPECT_EQ(rowTexts().size(), 2u);
}

TEST_F(SendChallengePage, TheWaitingRefreshDoesNotKeepAReleasedPage) {
    // The page is made without being shown, so the stage holds no reference and this one can be
    // the last. That is also why its services are set and its loads are started by hand.
    core::Ref<OFSendChallengeController> made = OFPages::load<OFSendChallengeController>();
    auto* page = made.get();
    ASSERT_NE(page, nullptr);
    page->setServices(m_challenges.get(), m_definitions.get());
    page->doIndexAction(OFDelegate(), OFDelegate());  // the first load
    page->doIndexAction(OFDelegate(), OFDelegate());  // a refresh: waits
    ASSERT_TRUE(page->isRefreshWaiting());
    const core::Weak<ui::ViewController> weak(made.get());
    // After this line the raw page pointer is dangling and must not be used. The weak reference is
    // the way left to ask about the page, and a null lock means that neither the timer nor the
    // load under way holds it.
    made = nullptr;
    EXPECT_EQ(weak.lock(), nullptr) << "the timer holds the page weakly";
    // Runs past the moment when the refresh was due. A timer that still acted for the released
    // page would add a second users request to the log.
    stage().driver().advance(OFSendChallengeController::kRefreshDelay + 1);
    // The first load may reach the server only after the page is gone, so its entry is awaited
    // before the requests are counted.
    ASSERT_TRUE(until([&] { return !srv().log().all(get("users.xml")).empty(); }));
    EXPECT_EQ(srv().log().all(get("users.xml")).size(), 1u) << "only the first load asked";
}

// --- the completed-challenge header ------------------------------------------------------------

class CompletedChallenge : public SendChallengePage {
protected:
    // The signed-in player's copy of Bob's challenge of `type` as the
    // server sends it, finished with `result`.
    core::Ref<OFChallengeToUser> finishedCopy(int type, OFChallengeToUser::Result result) {
        // Seeding always sends from Bob, and the newest challenge in the player's own list is the
        // copy he just received. Its id is the one the service is asked for, not the challenge id
        // that seedChallenge answers.
        seedChallenge(type, "ghost");
        const int copyId = srv().model().social().challengesOf(m_user).back().id;
        auto got = kernelnet::Recorder::make();
        m_challenges->getChallengeToUserWithId(std::to_string(copyId), got->onSuccess(), got->onFailure());
        EXPECT_TRUE(waitFor(*got));
        auto* series = dynamic_cast<OFPaginatedSeries*>(got->last.get());
        // Any of three things gives null here: a result that is no series, an empty series, or a
        // first object of another class. The failure is recorded and null returned, so callers
        // assert on it. Otherwise the reference keeps the copy alive after the recorder is gone.
        core::Ref<OFChallengeToUser> copy(series && series->count() > 0
                                              ? dynamic_cast<OFChallengeToUser*>(series->objectAtIndex(0))
                                              : nullptr);
        EXPECT_NE(copy, nullptr);
        // The outcome is set on the client's object only and the server is not told of it, which
        // lets one seeding serve for won, lost and tied.
        if (copy) copy->result = result;
        return copy;
    }
    // The send page in its answering form, as the challenge service opens
    // it after a won attempt.
    OFSendChallengeController* showResult(OFChallengeToUser& copy) {
        // Does not go through showByName, because the received copy and the connection check must
        // be set before the page is shown. The first load already needs the copy, as it names the
        // challenger in the friend request.
        core::Ref<ui::ViewController> made =
            OFControllerLoader::loadWithParamsDictionary("SendChallenge", {{"challengeDefinitionId", "2"},
                                                                           {"challengeText", "Beat my 11 km"},
                                                                           {"resultData", "my-run"},
                                                                           {"isCompleted", "1"},
                                                                           {"title", "Challenge Result"}});
        auto* page = dynamic_cast<OFSendChallengeController*>(made.get());
        EXPECT_NE(page, nullptr);
        if (!page) return nullptr;
        page->setUserChallenge(&copy);
        page->setReachability([] { return true; });
        show(page);
        EXPECT_TRUE(waitLoaded());
        return page;
    }
    // Answers null when the page is headed by anything else, so a non-null result also proves that
    // the page took its answering form.
    static OFCompletedChallengeHeaderController* completedHeader(OFSendChallengeController& page) {
        return dynamic_cast<OFCompletedChallengeHeaderController*>(page.tableHeaderController());
    }
    // Answers the first match, looking at multipart parts before plain parameters. For a repeated
    // field such as the receivers' ids it gives one value, and a missing field reads the same as
    // an empty one.
    static std::string requestValue(const testserver::LogEntry& entry, const std::string& name) {
        for (const auto& part : entry.request.parts)
            if (part.name == name) return part.bytes;
        for (const auto& [key, value] : entry.request.params)
            if (key == name) return value;
        return {};
    }
};

TEST_F(CompletedChallenge, AWonMultiAttemptChallengeSendsTheResultBackToTheTickedChallenger) {
    m_delegate.implemented = {Op::userSentChallenges, Op::sendChallengeScreenClosed,
                              Op::completedChallengeScreenClosed};
    core::Ref<OFChallengeToUser> copy = finishedCopy(2, OFChallengeToUser::Won);
    ASSERT_NE(copy, nullptr);
    OFSendChallengeController* page = showResult(*copy);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(requestValue(srv().log().only(get("users.xml")), "challenger_user_id"), std::to_string(m_bob))
        << "the friend list is asked for the challenger";
    OFCompletedChallengeHeaderController* header = completedHeader(*page);
    ASSERT_NE(header, nullptr) << "the answering form is headed by the completed header";
    EXPECT_EQ(header->actionButton()->titleForState(ui::ControlStateBit::Normal),
              OFCompletedChallengeHeaderController::kSendResultTitle);
    EXPECT_FALSE(header->userMessageTextField()->isHidden());
    EXPECT_FALSE(header->personalMessageLabel()->isHidden());
    EXPECT_TRUE(header->userMessageTextField()->closeKeyboardOnReturn());
    EXPECT_TRUE(header->challengeDescriptionContainer()->hasChallengeToUserBeenSet());
    ASSERT_EQ(page->selectedUsers().size(), 1u);
    EXPECT_EQ(page->selectedUsers().front()->resourceId(), std::to_string(m_bob))
        << "the challenger is ticked";
    const std::vector<std::string> rows = rowTexts();
    // Bob's row is searched for by name because the list's order is not what is tested here. The
    // distance from the start of the rows is then his row number for cellAt.
    const auto bobRow = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
        return row.find("Bob") != std::string::npos;
    });
    ASSERT_NE(bobRow, rows.end());
    auto* bobCell = dynamic_cast<OFSelectableUserCell*>(cellAt(int(bobRow - rows.begin())));
    ASSERT_NE(bobCell, nullptr);
    EXPECT_TRUE(bobCell->checked()) << "his row shows the tick";

    header->userMessageTextField()->setText("Beat that, Bob");
    header->actionButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(until([&] { return m_delegate.calls.size() == 2; }));
    const std::vector<testserver::LogEntry> posts = srv().log().all(post("challenges.xml"));
    ASSERT_FALSE(posts.empty());
    const testserver::LogEntry& request = posts.back();  // after Bob's own
    EXPECT_EQ(requestValue(request, "challenge_user_ids[]"), std::to_string(m_bob));
    EXPECT_EQ(requestValue(request, "challenge_user_message"), "Beat that, Bob");
    // The server's own record is read as well as the request, to show how it understood the post:
    // the newest challenge sent by the player must answer the copy he received.
    const testserver::SocialState::Challenge sent = srv().model().social().challengesSentBy(m_user).back();
    // The placeholder keeps a copy without an id from matching an empty reply field by accident.
    EXPECT_EQ(sent.respondingTo, copy->resourceId().value_or("?")) << "a reply to the received copy";
    EXPECT_EQ(sent.data, "my-run") << "the result's data, not a new challenge's";
    // The game implements both closing calls, yet only the completed one may arrive: in the
    // answering form it replaces "sendClosed".
    EXPECT_EQ(m_delegate.calls, (std::vector<std::string>{"sent", "completedClosed"}));
}

TEST_F(CompletedChallenge, AWonResultWithTheChallengerNoLongerAFriendTicksNobodyAndIsRefused) {
    // Cy is still followed, so the friend list has a row. The selection is empty because the
    // challenger is not in the list, not because the list itself is empty.
    srv().model().social().unfollow(m_user, m_bob);
    core::Ref<OFChallengeToUser> copy = finishedCopy(2, OFChallengeToUser::Won);
    ASSERT_NE(copy, nullptr);
    OFSendChallengeController* page = showResult(*copy);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(completedHeader(*page), nullptr);
    EXPECT_TRUE(page->selectedUsers().empty());
    // Seeding has already logged one challenge post, so the count is compared before and after the
    // press and not with zero.
    const size_t postsBefore = srv().log().all(post("challenges.xml")).size();  // Bob's own
    completedHeader(*page)->actionButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_EQ(shownAlert()->title(), OFSendChallengeController::kNoFriendsTitle);
    EXPECT_EQ(shownAlert()->message(), OFSendChallengeController::kNoFriendsMessage);
    closeAlert();
    EXPECT_EQ(srv().log().all(post("challenges.xml")).size(), postsBefore) << "nothing was sent";
}

TEST_F(CompletedChallenge, AnyOtherOutcomeOffersTryAgainOrOkWithoutTheMessage) {
    struct Case {
        const char* what;
        int type;
        OFChallengeToUser::Result result;
        std::set<Op> implemented;
        const char* title;
        std::vector<std::string> callsOnPress;
    };
    // The type and the result together choose the button. Type 2 without a win offers Try Again,
    // which restarts and then closes. Type 1 offers OK, which only closes, even for a win in a
    // game that implements the restart. Each operation is called only if implemented, so the tied
    // case records nothing.
    const Case cases[] = {
        {"several attempts, lost",
         2,
         OFChallengeToUser::Lost,
         {Op::userRestartedChallenge, Op::completedChallengeScreenClosed},
         OFCompletedChallengeHeaderController::kTryAgainTitle,
         {"restarted", "completedClosed"}},
        {"several attempts, tied, a game that implements neither",
         2,
         OFChallengeToUser::Tied,
         {},
         OFCompletedChallengeHeaderController::kTryAgainTitle,
         {}},
        {"one attempt, won",
         1,
         OFChallengeToUser::Won,
         {Op::userRestartedChallenge, Op::completedChallengeScreenClosed},
         OFCompletedChallengeHeaderController::kOkTitle,
         {"completedClosed"}},
        {"one attempt, lost",
         1,
         OFChallengeToUser::Lost,
         {Op::completedChallengeScreenClosed},
         OFCompletedChallengeHeaderController::kOkTitle,
         {"completedClosed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::Ref<OFChallengeToUser> copy = finishedCopy(c.type, c.result);
        ASSERT_NE(copy, nullptr);
        core::Ref<OFCompletedChallengeHeaderController> made =
            OFPages::load<OFCompletedChallengeHeaderController>();
        auto* header = made.get();
        ASSERT_NE(header, nullptr) << "the header loads by name as a page of its own";
        // The challenge must be set before the resize, since the layout checked below depends on
        // which button and fields it calls for.
        header->setChallenge(*copy);
        header->resizeView(nullptr);
        EXPECT_EQ(header->actionButton()->titleForState(ui::ControlStateBit::Normal), c.title);
        EXPECT_TRUE(header->userMessageTextField()->isHidden());
        EXPECT_TRUE(header->personalMessageLabel()->isHidden());
        const gfx::Rect button = header->actionButton()->frame();
        const OFChallengeDetailFrame* frame = header->challengeDescriptionContainer();
        // The label's frame is measured inside the challenge frame, so the outer origin has to be
        // added to compare it with the button. For instance, an outer y of 10, a label y of 80 and
        // a height of 20 put the bottom at 110.
        const float resultBottom = frame->frame().origin.y + frame->resultLabel()->frame().origin.y +
                                   frame->resultLabel()->frame().size.height;
        EXPECT_GT(button.origin.y, resultBottom) << "the button sits under the challenge";
        // The hidden text field keeps its own frame, so its top still marks where the message
        // would have begun.
        EXPECT_LT(button.origin.y, header->userMessageTextField()->frame().origin.y)
            << "and moves up into the message's room";
        // The view must end 10 points below the button and leave no gap for the hidden message: a
        // button at y 200 with height 40 gives a view height of 250.
        EXPECT_FLOAT_EQ(header->view()->frame().size.height, button.origin.y + button.size.height + 10);

        m_delegate.calls.clear();
        m_delegate.implemented = c.implemented;
        header->actionButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        EXPECT_EQ(m_delegate.calls, c.callsOnPress);
    }
}

// Shown as a page of its own, Return presses its button (OK or Try Again)
// as a click would, the key taken by the page itself, which shows.
TEST_F(CompletedChallenge, ReturnPressesTheButtonOfTheResultPage) {
    // Both types are lost, which gives the two buttons in turn: OK for type 1 and Try Again for
    // type 2.
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type);
        core::Ref<OFChallengeToUser> copy = finishedCopy(type, OFChallengeToUser::Lost);
        ASSERT_NE(copy, nullptr);
        core::Ref<OFCompletedChallengeHeaderController> header =
            OFPages::load<OFCompletedChallengeHeaderController>();
        ASSERT_NE(header, nullptr);
        header->setChallenge(*copy);
        show(header.get());
        // Gives the page time to appear and take the keys before the window is asked for its first
        // responder.
        stage().driver().advance(0.5);
        ui::Window* window = ui::Application::sharedApplication().keyWindow();
        ASSERT_NE(window, nullptr);
        auto* first = dynamic_cast<ui::View*>(window->firstResponder().get());
        ASSERT_NE(first, nullptr) << "the page takes the keys";
        // The responder must lie within the header's own view. A key taken elsewhere in the window
        // could press another page's button, or none.
        EXPECT_TRUE(first->isDescendantOfView(header->view()));
        EXPECT_TRUE(ui::keysGoWhereSeen(*first));
        m_delegate.calls.clear();
        // Both operations are implemented in both passes, so the missing "restarted" for type 1
        // comes from the button and not from the delegate's set.
        m_delegate.implemented = {Op::userRestartedChallenge, Op::completedChallengeScreenClosed};
        stage().driver().key(gl::Key::Return);
        // The same calls, in the same order, as a click records in the test above: OK closes, and
        // Try Again restarts before it closes.
        const std::vector<std::string> pressed =
            type == 1 ? std::vector<std::string>{"completedClosed"}
                      : std::vector<std::string>{"restarted", "completedClosed"};
        EXPECT_EQ(m_delegate.calls, pressed);
    }
}

}  // namespace
