// The offline store inside the running client (the front object and its
// session): the first bootstrap carries the store's sync dates and fills it
// from the answer's offline record; an unlock whose post fails stays pending
// and is sent, once, after the next launch's login; a score posted in the
// running client carries the front object's position fix.
#include <cstdlib>

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/resource/OFUserRecord.h"
#include "online/client/testing/ClientRecorders.h"
#include "online/kernel/keyring/OFSecretStore.h"
#include "online/kernel/testing/NetFixture.h"
#include "online/services/store/OFOfflineStoreSession.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/LogExpectations.h"

namespace {

using testserver::post;
using testserver::Reply;

// A test starts the whole client with launch(), may end it with ZaruZudiv::shutdown() and launch
// it again. The fixture's folder outlives the client, so a second launch() finds what the first
// one stored. m_storeSession stays registered across both launches: it has a store while the
// client runs and none after shutdown.
class FrontStore : public core::testing::LogChecked<kernelnet::KernelNet> {
protected:
    void SetUp() override {
        KernelNet::SetUp();
        // The folders are set before the defaults are reset and first used, so what is loaded from
        // here on belongs to this test and not to the user's own configuration.
        setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        setenv("VARNOTREK_DOCUMENTS", (m_folder / "documents").c_str(), 1);
        std::filesystem::create_directories(m_folder / "documents");
        core::UserDefaults::resetStandard();
        core::UserDefaults::standard().setString(ZaruZudivKeys::kUserRuzezApproval, "YES");
        m_seams.secretStore = std::make_shared<OFFileSecretStore>(tokenStorePath());
        m_seams.banners = &m_banners;
        // The server must know the achievement before launch(), because the store learns it from
        // the bootstrap's answer.
        testserver::AchievementDefinition definition;
        definition.id = "17";
        definition.title = "Far";
        srv().model().achievementBoard().addAchievement(definition);
        m_storeSession.registerWithClient();
    }
    void TearDown() override {
        // Unset here as well as the folders, so that a later test in the same process does not
        // start with this one's position.
        unsetenv("VARNOTREK_LOCATION");
        // A test may stop between its two launches, when there is no client to shut down. A
        // running client goes first, while the session and the banners it uses still exist.
        if (ZaruZudiv::sharedInstance()) ZaruZudiv::shutdown();
        m_storeSession.unregisterFromClient();
        core::UserDefaults::resetStandard();
        unsetenv("VARNOTREK_DOCUMENTS");
        unsetenv("XDG_CONFIG_HOME");
        KernelNet::TearDown();
    }
    void launch() {
        expectLog("Using ZaruZudiv version");
        ZaruZudiv::initialize(OFSettings::productKey(), OFSettings::productSecret(), "Varnotrek", {}, nullptr,
                              m_seams);
        ASSERT_TRUE(waitUntil([] { return !ZaruZudiv::isBootstrapInProgress(); }));
        ASSERT_TRUE(ZaruZudiv::isSuccessfullyBootstrapped());
    }
    // Needs a running client, whose provider it asks; answers false if requests are still pending
    // when the wait runs out.
    bool settled() {
        return waitUntil([] { return ZaruZudiv::sharedInstance()->provider()->pendingRequests().empty(); });
    }

    // m_seams holds a plain pointer to this, so it has to outlive the client; TearDown() shuts the
    // client down before the members are destroyed.
    clienttesting::RecordingBanners m_banners;
    OFFrontSeams m_seams;
    OFOfflineStoreSession m_storeSession;
};

TEST_F(FrontStore, TheSessionFillsTheStoreAndSendsWhatWaitsAfterTheNextLogin) {
    launch();
    OFOfflineService* store = m_storeSession.store();
    ASSERT_TRUE(store);
    const auto first = srv().log().only(post("bootstrap.xml"));
    ASSERT_TRUE(first.param("achievements_sync_date"));
    // A store that has never synchronised sends the start of the Unix epoch.
    EXPECT_EQ(first.paramValue("achievements_sync_date"), "1970-01-01 00:00:00");
    ASSERT_TRUE(store->achievements().getAchievement("17"));  // from the answer's offline record
    const std::string player = ZaruZudiv::lastLoggedInUserId();
    EXPECT_TRUE(store->users().getLocalUser(player));
    EXPECT_EQ(OFUserRecord::installed(), &OFUser::kClass);  // nested players decode

    // The 503 answers one post; the one sent after the second launch gets the model's normal
    // answer.
    srv().on(post("users/@me/unlocked_achievements.xml")).times(1).reply(Reply::status(503));
    expectLog("Online client: Please try your request again");
    store->achievements().updateAchievement("17", 100.0, false, OFDelegate(), OFDelegate());
    ASSERT_TRUE(settled());
    EXPECT_EQ(srv().model().achievementBoard().receivedCount(std::stoi(player), "17"), 0);
    // Stands for the end of the program: the client and the loaded defaults go, while the files in
    // the test's folder stay for the next launch.
    ZaruZudiv::shutdown();
    core::UserDefaults::resetStandard();
    EXPECT_FALSE(m_storeSession.store());
    EXPECT_FALSE(OFUserRecord::installed());

    launch();
    ASSERT_TRUE(settled());
    EXPECT_EQ(srv().model().achievementBoard().receivedCount(std::stoi(player), "17"), 1);
    EXPECT_EQ(m_storeSession.store()->achievements().collectPendingUnlocks(player).ids.size(), 0u);
}

TEST_F(FrontStore, AScorePostCarriesTheFrontObjectsPositionFix) {
    testserver::LeaderboardDefinition distance;
    distance.id = "623114";
    distance.name = "Distance";
    srv().model().achievementBoard().addLeaderboard(distance);
    expectLog("the game centre is not available here");
    launch();
    ZaruZudiv::setUserDistanceUnit(2);
    // Set before the location manager starts, as latitude, then longitude.
    setenv("VARNOTREK_LOCATION", "59.3293,18.0686", 1);
    ZaruZudiv::startLocationManagerIfAllowed();
    // The fix arrives some time after the start; a score set earlier could be posted without a
    // position.
    ASSERT_TRUE(waitUntil([] { return ZaruZudiv::getUserLocation().has_value(); }, 10));
    m_storeSession.store()->highScores().setHighScore(1200, "623114", OFDelegate(), OFDelegate());
    ASSERT_TRUE(
        waitUntil([&] { return srv().log().count(post("client_applications/@me/high_scores.xml")) == 1; }));
    const auto sent = srv().log().only(post("client_applications/@me/high_scores.xml"));
    ASSERT_TRUE(sent.param("lat") && sent.param("lng"));
    // Coordinates are sent with six decimals, so 59.3293 becomes 59.329300.
    EXPECT_EQ(sent.paramValue("lat"), "59.329300");
    EXPECT_EQ(sent.paramValue("lng"), "18.068600");
    ASSERT_TRUE(settled());
}

}  // namespace
