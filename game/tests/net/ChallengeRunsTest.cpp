// A received challenge played through the game's challenge delegate
// (game::ChallengeRuns) against the local test server, on a headless stage
// with the game's art: the run shows the distance to beat; its game over
// sends won, tied or lost with its text and shows the completed-challenge
// screen, while the run's own end (the best-ten list's alert) waits for
// that screen to close; "Try Again" starts the next attempt; a one-attempt
// challenge is then no longer pending. Data that is no distance plays a
// plain run, and without the challenge service the run ends as any run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/testing/SceneStage.h"
#include "game/ChallengeRuns.h"
#include "game/HelloWorld.h"
#include "game/testing/RecordingOnline.h"
#include "game/testing/RecordingSound.h"
#include "game/testing/ScriptedAlerts.h"
#include "online/services/challenges/OFChallengeService.h"
#include "online/services/testing/SocialNet.h"
#include "platform/core/Log.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"

namespace {

using kernelnet::Recorder;
using socialtesting::Params;
using testserver::post;

constexpr const char* kBeatMyDistance = "1";  // one attempt
constexpr const char* kRace = "2";            // several attempts

class ChallengeRunsNet : public socialtesting::SocialNet {
protected:
    ChallengeRunsNet() { setenv("VARNOTREK_DOCUMENTS", documents_.path().c_str(), 1); }
    ~ChallengeRunsNet() override { unsetenv("VARNOTREK_DOCUMENTS"); }
    void SetUp() override {
        SocialNet::SetUp();
        srv().model().addUser("Rival");  // 2
        challenges_ = startRegistered<OFChallengeService>();
        stage_.director()->runWithScene(CCScene::node());
        stage_.frames(1);
    }

    // Rival's challenge of `definition` with `data` waiting for the player
    // (Tester): his copy as the pending list brings it.
    core::Ref<OFChallengeToUser> receive(const char* definition, const std::string& data) {
        testserver::SocialState::Challenge c;
        c.definitionId = std::atoi(definition);
        c.senderId = 2;
        c.description = "Drive farther than " + data + " km in one run.";
        c.data = data;
        srv().model().social().sendChallenge(c, {1});
        const std::vector<core::Ref<OFChallengeToUser>> copies = pending();
        return copies.empty() ? nullptr : copies.back();
    }
    std::vector<core::Ref<OFChallengeToUser>> pending() {
        auto r = Recorder::make();
        challenges_->getPendingChallenges("", 1, "", r->onSuccess(), r->onFailure());
        EXPECT_TRUE(waitFor(*r));
        std::vector<core::Ref<OFChallengeToUser>> out;
        if (OFPaginatedSeries* s = series(*r))
            for (const auto& object : s->objects())
                if (auto* copy = dynamic_cast<OFChallengeToUser*>(object.get()))
                    out.push_back(core::keepAlive(copy));
        return out;
    }
    // The run the stage shows once the director has switched to it.
    game::HelloWorld* shownRun() {
        stage_.frames(1);
        return game::HelloWorld::layerOf(stage_.director()->runningScene());
    }
    // The shown run crashes at `km` (its next frame); frames until its game
    // over was handed on.
    bool crashAt(game::HelloWorld& run, int32_t km, const std::function<bool()>& handedOn) {
        run.startAt(km);
        run.setCrashAtKm(km);
        for (int i = 0; i < 2000 && !handedOn(); ++i) stage_.frames(1);
        return handedOn();
    }
    bool resultShown() { return !context.calls.empty() && context.calls.back().starts_with("modal:"); }

    core::testing::TempDir documents_;
    game::testing::RecordingSound sound_;
    game::testing::RecordingOnline online_;
    game::testing::ScriptedAlerts alerts_;
    enginetest::SceneStage stage_;
    game::ChallengeRuns runs_;
    core::Ref<OFChallengeService> challenges_;
};

// Against 3 km: farther wins, as far ties, shorter loses. The run shows
// what it must beat; the crash's game over sends the result with its text
// and shows "Challenge Result" over the run, the best-ten list waiting;
// closing the screen lets the run end as any run (its alert); the
// one-attempt challenge has left the pending list.
TEST_F(ChallengeRunsNet, TheRunShowsTheDistanceToBeatAndItsEndSendsAndShowsTheResult) {
    core::testing::expectLog("challenge run started");
    core::testing::expectLog("challenge run ended at");
    core::testing::expectLog("it is missing; the default rows replace it");
    struct Case {
        int32_t km;
        const char* result;
        const char* text;
    };
    const Case cases[] = {
        {5, "win", "%@ drove 5 km and won!"},
        {3, "tie", "%@ drove 3 km: a tie."},
        {2, "lose", "%@ ran out of road at 2 km."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        context.calls.clear();
        const std::string data = "3";
        core::Ref<OFChallengeToUser> copy = receive(kBeatMyDistance, data);
        ASSERT_NE(copy, nullptr);
        const std::string id = *copy->resourceId();
        runs_.userLaunchedChallenge(*copy, &data);
        game::HelloWorld* run = shownRun();
        ASSERT_TRUE(run && run->playable()) << "is the game's art in the bundle?";
        ASSERT_NE(run->goalLabel(), nullptr);
        EXPECT_EQ(run->goalLabel()->string(), "BEAT 3 Kms");

        const size_t alertsBefore = alerts_.shown().size();
        ASSERT_TRUE(crashAt(*run, c.km, [&] { return resultShown(); }));
        EXPECT_EQ(context.calls.back(),
                  "modal:CompletedChallengeHeader{title=Challenge Result,challenge=#" + id + "}");
        EXPECT_EQ(alerts_.shown().size(), alertsBefore) << "the run's own end waits for the screen";
        const std::string update = "challenges_users/" + id + "/update.xml";
        ASSERT_TRUE(waitUntil([&] { return srv().log().count(post(update)) == 1; }));
        EXPECT_EQ(plainParams(srv().log().only(post(update))),
                  (Params{{"challenges_user[result_text]", c.text}, {"challenges_user[result]", c.result}}));

        runs_.completedChallengeScreenClosed();
        EXPECT_EQ(alerts_.shown().size(), alertsBefore + 1) << "closing lets the run end as any run";
        runs_.completedChallengeScreenClosed();
        EXPECT_EQ(alerts_.shown().size(), alertsBefore + 1) << "once";
        if (alerts_.pending()) alerts_.answer(0, "Tester");
    }
    EXPECT_TRUE(pending().empty()) << "each one-attempt challenge was played once";
}

// A lost attempt at a challenge of several attempts: "Try Again" (the
// restart, then the screen's close) starts the next attempt against the
// same distance, and the lost run's own end never comes.
TEST_F(ChallengeRunsNet, TryAgainStartsTheNextAttemptAgainstTheSameDistance) {
    core::testing::expectLog("challenge run started");
    core::testing::expectLog("challenge run ended at 2 km against 4 km: lose");
    const std::string data = "4";
    core::Ref<OFChallengeToUser> copy = receive(kRace, data);
    ASSERT_NE(copy, nullptr);
    runs_.userLaunchedChallenge(*copy, &data);
    game::HelloWorld* first = shownRun();
    ASSERT_TRUE(first && first->playable());
    ASSERT_TRUE(crashAt(*first, 2, [&] { return resultShown(); }));
    runs_.userRestartedChallenge();
    runs_.completedChallengeScreenClosed();
    game::HelloWorld* next = shownRun();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, first);
    ASSERT_NE(next->goalLabel(), nullptr);
    EXPECT_EQ(next->goalLabel()->string(), "BEAT 4 Kms");
    EXPECT_TRUE(alerts_.shown().empty()) << "the lost run's own end never came";
    EXPECT_EQ(pending().size(), 1u) << "a challenge of several attempts stays open";
}

// Data that is no distance starts a plain run: nothing to beat, and its
// end sends nothing. Without the challenge service a challenge run ends as
// any run, its result logged as not sent.
TEST_F(ChallengeRunsNet, WithoutADistanceOrAServiceTheRunEndsAsAnyRun) {
    core::testing::expectLog("challenge run started");
    core::testing::expectLog("challenge run ended at 2 km against 3 km: lose");
    core::testing::expectLog("it is missing; the default rows replace it");
    const std::string data = "3 km";
    core::Ref<OFChallengeToUser> copy = receive(kBeatMyDistance, data);
    ASSERT_NE(copy, nullptr);
    core::LogCapture log{"is no distance to beat; the run is a plain one",
                         "the challenge's result is not sent: the online client is not running"};
    runs_.userLaunchedChallenge(*copy, &data);
    EXPECT_TRUE(log.contains("the challenge's data \"3 km\" is no distance to beat; the run is a plain one"));
    game::HelloWorld* plain = shownRun();
    ASSERT_TRUE(plain && plain->playable());
    EXPECT_EQ(plain->goalLabel(), nullptr);
    ASSERT_TRUE(crashAt(*plain, 2, [&] { return !alerts_.shown().empty(); }));
    if (alerts_.pending()) alerts_.answer(0, "Tester");

    const std::string three = "3";
    runs_.userLaunchedChallenge(*copy, &three);
    stopRunning<OFChallengeService>();
    game::HelloWorld* offline = shownRun();
    ASSERT_TRUE(offline && offline->playable());
    ASSERT_TRUE(crashAt(*offline, 2, [&] { return alerts_.shown().size() == 2; }));
    EXPECT_TRUE(log.contains("the challenge's result is not sent: the online client is not running"));
    EXPECT_TRUE(context.calls.empty());
    EXPECT_EQ(srv().log().count(post("challenges_users/1/update.xml")), 0u);
}

TEST(ChallengeData, OnlyWholeKilometresAboveNoughtAreADistance) {
    struct Case {
        const char* data;
        std::optional<int32_t> km;
    };
    const Case cases[] = {{"3", 3},
                          {"120", 120},
                          {"999999", 999999},
                          {"", std::nullopt},
                          {"0", std::nullopt},
                          {"-3", std::nullopt},
                          {"3 km", std::nullopt},
                          {"2.4", std::nullopt},
                          {" 3", std::nullopt},
                          {"1234567", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(game::ChallengeRuns::distanceOf(c.data), c.km) << c.data;
}

}  // namespace
