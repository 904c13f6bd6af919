// A score with a blob, posted from the running client as the game starts it
// (game::OnlineClient against the local test server): the score's post asks
// for the blob, and the blob reaches the blob host packed in its container.
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "game/HelloWorld.h"
#include "game/Online.h"
#include "game/OnlineClient.h"
#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/kernel/keyring/OFSecretStore.h"
#include "online/kernel/storage/OFCompressableData.h"
#include "online/kernel/testing/NetFixture.h"
#include "online/services/scores/OFHighScoreService.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/LogExpectations.h"

namespace {

using testserver::post;

// Runs a real game::OnlineClient against the fixture's server, with its settings, documents and
// token store kept under the test's own folder. SetUp prepares the environment, the stored
// defaults and the server's leaderboard before it makes the client, and TearDown takes these down
// in reverse, the client first. The test starts the client, waits until it is online, submits one
// score and then reads the result from the server's log and blob store.
class RunningClientBlob : public kernelnet::KernelNet {
protected:
    void SetUp() override {
        KernelNet::SetUp();
        setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        setenv("VARNOTREK_DOCUMENTS", (m_folder / "documents").c_str(), 1);
        std::filesystem::create_directories(m_folder / "documents");
        // Reset only after XDG_CONFIG_HOME has changed and before the approval is written, so that
        // the approval goes into the defaults this test's client reads.
        core::UserDefaults::resetStandard();
        core::UserDefaults::standard().setString(ZaruZudivKeys::kUserRuzezApproval, "YES");
        testserver::LeaderboardDefinition distance;
        distance.id = game::kDistanceLeaderboard;
        distance.name = "Distance";
        srv().model().achievementBoard().addLeaderboard(distance);
        client_.emplace(std::make_shared<OFFileSecretStore>(tokenStorePath()));
    }
    void TearDown() override {
        // The client stops and is destroyed while the server, the folder and the environment
        // variables are still there; the base fixture goes last.
        client_->shutdown();
        client_.reset();
        core::UserDefaults::resetStandard();
        unsetenv("VARNOTREK_DOCUMENTS");
        unsetenv("XDG_CONFIG_HOME");
        KernelNet::TearDown();
    }

    std::optional<game::OnlineClient> client_;  // made in SetUp, with the fixture's token store
};

TEST_F(RunningClientBlob, AScoresBlobReachesTheBlobHost) {
    core::testing::expectLog("Using ZaruZudiv version");
    core::testing::expectLog("no window to show the dashboard in");
    core::testing::expectLog("Welcome back, Player 2");
    core::testing::expectLog("the game centre is not available here");
    client_->initialize(game::productCredentials());
    // Both must hold before the score is submitted: the client has bootstrapped and counts as
    // online.
    ASSERT_TRUE(waitUntil([] { return ZaruZudiv::isSuccessfullyBootstrapped() && ZaruZudiv::isOnline(); }));
    auto* scores = OFClientServices::get<OFHighScoreService>();
    ASSERT_NE(scores, nullptr);

    const std::string blob = "ghost of the 1200 m run";
    OFHighScoreService::ScoreDetails details;
    details.blob = blob;
    // Both delegates are empty, so no callback reports the outcome; the test can only watch the
    // server's log.
    scores->setHighScore(1200, game::kDistanceLeaderboard, details, OFDelegate(), OFDelegate());
    ASSERT_TRUE(waitUntil([&] { return srv().log().count(post("uploads").host("blob")) == 1; }))
        << srv().log().transcript();
    // This has no wait of its own: it relies on the score's post being logged by the time the
    // upload is.
    EXPECT_EQ(srv().log().only(post(OFHighScoreService::kPostPath)).paramValue("high_scores[][has_blob]"),
              "1");
    const testserver::LogEntry upload = srv().log().only(post("uploads").host("blob"));
    const testserver::Part* key = upload.part("key");
    ASSERT_NE(key, nullptr);
    // The upload's "key" part finds the stored bytes. They are compared with the packed form of
    // the blob, so an upload of the bare text would fail; the container's layout itself is not
    // checked, as the same packing function makes the expected value.
    EXPECT_EQ(srv().model().cloudBlobs().uploaded(key->bytes),
              OFCompressableData::serializedDataFromData(blob));
}

}  // namespace
