// The game's seam to the online client as the player meets it: without a
// server the game's ONLINE SCORES opens the offline dashboard and Escape
// leaves it; the challenge pages' calls (what "Start Challenge" and "Try
// Again" send once the dashboard has closed) each start a run. (The running
// client itself: online/app/tests/running.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string_view>

#include "engine/testing/UiStage.h"
#include "game/HelloWorld.h"
#include "game/Highscore.h"
#include "game/Menu.h"
#include "game/Online.h"
#include "game/OnlineClient.h"
#include "game/testing/RecordingSound.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFTabbedDashboardController.h"
#include "online/kernel/keyring/OFSecretStore.h"
#include "online/pages/game/OFGameDelegates.h"
#include "online/services/challenges/OFChallengeRecords.h"
#include "online/services/scores/OFHighScore.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ModalSheet.h"

namespace {

class GameOnline : public ::testing::Test {
protected:
    GameOnline() {
        setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
        setenv("VARNOTREK_DOCUMENTS", dir_.file("Documents").c_str(), 1);
        const std::string settings = dir_.file("settings.xml");
        std::ofstream(settings) << "<config><environment-release/></config>";  // no server
        setenv("VARNOTREK_ONLINE_SETTINGS", settings.c_str(), 1);
        core::UserDefaults::resetStandard();
    }
    ~GameOnline() override {
        client_.shutdown();
        core::UserDefaults::resetStandard();
        unsetenv("VARNOTREK_ONLINE_SETTINGS");
        unsetenv("VARNOTREK_DOCUMENTS");
        unsetenv("XDG_CONFIG_HOME");
    }
    static ui::AlertView* alert() {
        const std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
        return sheets.empty() ? nullptr : dynamic_cast<ui::AlertView*>(sheets.back());
    }

    core::testing::TempDir dir_;
    // The runs' music goes to a stand-in, whatever sound the machine has.
    game::testing::RecordingSound sound_;
    enginetest::UiStage stage_;
    game::OnlineClient client_{std::make_shared<OFFileSecretStore>(dir_.file("oauth-tokens"))};
};

// A fresh install with no server: ONLINE SCORES on the high-score screen
// asks nothing and opens the dashboard in its offline mode; Escape closes it
// and the high-score screen is there again.
TEST_F(GameOnline, WithoutAServerOnlineScoresOpensTheOfflineDashboardAndEscapeLeavesIt) {
    core::testing::expectLog("the online client stays offline");
    core::testing::expectLog("it is missing; the default rows replace it");
    client_.initialize(game::productCredentials());
    core::Ref<CCScene> scores = game::Highscore::scene();
    stage_.director()->runWithScene(scores.get());
    stage_.frame();
    auto* screen = dynamic_cast<game::Highscore*>(scores->children()->objectAtIndex(0));
    ASSERT_NE(screen, nullptr);
    screen->openTheRuzez();
    stage_.advance(0.6);
    EXPECT_EQ(alert(), nullptr) << "no approval question";
    ASSERT_TRUE(OFDashboard::isDashboardHubOpen());
    auto* dashboard =
        static_cast<OFTabbedDashboardController*>(OFDashboard::getRootController()->contentController());
    EXPECT_EQ(dashboard->navigationController()->topViewController()->title(),
              OFTabbedDashboardController::kOfflineTitle);

    stage_.ui().key(gl::Key::Escape);
    stage_.advance(0.6);
    EXPECT_EQ(OFDashboard::getRootController(), nullptr);
    EXPECT_EQ(stage_.director()->runningScene(), scores.get());
}

// The game's delegate reaches the client with its start: the data of a
// score downloaded from the high-score page arrives there and is logged.
TEST_F(GameOnline, TheClientHandsAScoresDownloadedDataToTheGame) {
    core::testing::expectLog("the online client stays offline");
    client_.initialize(game::productCredentials());
    const OFDelegatesContainer* delegates = ZaruZudiv::delegates();
    ASSERT_NE(delegates, nullptr);
    ASSERT_NE(delegates->zaruZudivDelegate, nullptr);
    core::Ref<OFHighScore> score = OFHighScore::forSubmission(1200);
    core::LogCapture log{"the data of an unknown player's score 1200 arrived (3000 bytes)"};
    delegates->zaruZudivDelegate->userDownloadedBlob(std::string(3000, 'm'), *score);
    EXPECT_TRUE(log.contains("the data of an unknown player's score 1200 arrived (3000 bytes)"))
        << (log.lines().empty() ? "" : log.lines().back());
}

// A received challenge the player starts from its detail page: the page
// has closed the dashboard and tells the game, which starts a run in place
// of the high-score screen; "Try Again" starts another.
TEST_F(GameOnline, AStartedOrRestartedChallengeStartsARun) {
    core::testing::expectLog("the online client stays offline");
    core::testing::expectLog("it is missing; the default rows replace it");
    core::testing::expectLog("the challenge's data (none) is no distance to beat");
    core::testing::expectLog("challenge run started");
    client_.initialize(game::productCredentials());
    core::Ref<CCScene> scores = game::Highscore::scene();
    stage_.director()->runWithScene(scores.get());
    stage_.frame();
    using Op = OFChallengeDelegate::Operation;
    for (const Op op : {Op::userLaunchedChallenge, Op::userRestartedChallenge})
        EXPECT_TRUE(OFGameDelegates::challengeDelegateImplements(op)) << int(op);

    class ReceivedChallenge : public OFChallengeToUser {};
    core::Ref<OFChallengeToUser> challenge(new ReceivedChallenge);
    CCScene* before = stage_.director()->runningScene();
    const auto startsARun = [&](const std::function<void()>& pageCall) {
        pageCall();
        stage_.advance(0.6);
        CCScene* now = stage_.director()->runningScene();
        const bool aNewRun = now != before && game::HelloWorld::layerOf(now) != nullptr;
        before = now;
        return aNewRun;
    };
    EXPECT_TRUE(startsARun([&] { OFGameDelegates::challenge()->userLaunchedChallenge(*challenge, nullptr); }))
        << "Start Challenge";
    EXPECT_TRUE(startsARun([] { OFGameDelegates::tellChallengeDelegate(Op::userRestartedChallenge); }))
        << "Try Again";
    size_t runMusic = 0;
    for (const game::testing::SoundRequest& request : sound_.requests())
        runMusic +=
            request.kind == game::testing::SoundRequest::Kind::Music && request.file == game::kGameMusic;
    EXPECT_EQ(runMusic, 2u) << "each run plays its music";
}

}  // namespace
