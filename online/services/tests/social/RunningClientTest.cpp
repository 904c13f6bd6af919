// The table's services inside the running client: started by the front
// object from its registry, found by type, sending through the front's
// provider with its client context; a server notification in a reply
// reaches the front as its record.
#include <cstdlib>

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/testing/ClientRecorders.h"
#include "online/kernel/keyring/OFSecretStore.h"
#include "online/kernel/testing/NetFixture.h"
#include "online/services/OFServiceTable.h"
#include "online/services/community/OFTickerService.h"
#include "online/services/social/OFClientApplicationService.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/net/testing/ConnectionsIdle.h"

namespace {

using kernelnet::Recorder;
using testserver::get;
using testserver::Reply;

// Fixture for a real client against the test server. KernelNet supplies the server and the folder
// m_folder, and LogChecked the expectLog() calls; each test calls launch() itself, so it can also
// look at the state before start-up.
class RunningClient : public core::testing::LogChecked<kernelnet::KernelNet> {
protected:
    // The order counts. KernelNet::SetUp() comes first because m_folder is used right after it,
    // and the environment variable is set before the standard defaults are reset and written, so
    // the approval lands in the test's folder. The services are registered last but still before
    // launch(), since the front starts what its registry holds at that time.
    void SetUp() override {
        KernelNet::SetUp();
        setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        core::UserDefaults::resetStandard();
        core::UserDefaults::standard().setString(ZaruZudivKeys::kUserRuzezApproval, "YES");
        m_seams.secretStore = std::make_shared<OFFileSecretStore>(tokenStorePath());
        m_seams.banners = &banners;
        OFServiceTable::registerWithClient();
    }
    // A test may already have shut the client down, hence the check. The client goes before its
    // services are unregistered, and the defaults are reset while the variable still names the
    // test's folder.
    void TearDown() override {
        if (ZaruZudiv::sharedInstance()) ZaruZudiv::shutdown();
        OFServiceTable::unregisterFromClient();
        core::UserDefaults::resetStandard();
        unsetenv("XDG_CONFIG_HOME");
        KernelNet::TearDown();
    }
    // initialize() returns while the bootstrap is still running, so the run loop is turned until
    // it ends. The end alone says nothing about the outcome, so success is asked for separately.
    void launch() {
        expectLog("Using ZaruZudiv version");
        ZaruZudiv::initialize(OFSettings::productKey(), OFSettings::productSecret(), "Varnotrek", {}, nullptr,
                              m_seams);
        ASSERT_TRUE(waitUntil([] { return !ZaruZudiv::isBootstrapInProgress(); }));
        ASSERT_TRUE(ZaruZudiv::isSuccessfullyBootstrapped());
    }

    clienttesting::RecordingBanners banners;
    OFFrontSeams m_seams;
};

TEST_F(RunningClient, EveryServiceIsFoundByNameAndSendsThroughTheFront) {
    for (const auto& entry : OFServiceTable::entries())
        EXPECT_EQ(OFClientServices::instance(entry.name), nullptr) << entry.name << ": not before start-up";
    launch();
    for (const auto& entry : OFServiceTable::entries()) {
        OFService* service = OFClientServices::instance(entry.name);
        ASSERT_NE(service, nullptr) << entry.name;
        EXPECT_EQ(service->className(), entry.name);
    }

    auto* ticker = OFClientServices::get<OFTickerService>();
    ASSERT_TRUE(ticker);
    auto r = Recorder::make();
    ticker->getPage(1, r->onSuccess(), r->onFailure());
    ASSERT_TRUE(waitFor(*r));
    EXPECT_EQ(r->successes, 1);

    // The local game's profile comes from the front's context: no request.
    auto* games = OFClientServices::get<OFClientApplicationService>();
    ASSERT_TRUE(games);
    // Taken after the start-up and ticker requests are in the log, so an equal size afterwards
    // means that the profile call itself sent nothing.
    const size_t before = srv().log().entries().size();
    auto profile = Recorder::make();
    games->getGameProfilePageInfo("", profile->onSuccess(), profile->onFailure());
    ASSERT_TRUE(waitFor(*profile));
    EXPECT_EQ(profile->successes, 1);
    EXPECT_EQ(srv().log().entries().size(), before);

    // Shut down here rather than in TearDown() so that the look-ups below can show the registry's
    // instances gone.
    ZaruZudiv::shutdown();
    for (const auto& entry : OFServiceTable::entries())
        EXPECT_EQ(OFClientServices::instance(entry.name), nullptr) << entry.name << ": released at shutdown";
}

TEST_F(RunningClient, AServerNotificationInAReplyReachesTheFrontAsItsRecord) {
    launch();
    // Scripted after launch(), so that no start-up request can use up the single reply. The
    // notification stands beside an ordinary ticker, and the page must still succeed.
    srv()
        .on(get("tickers.xml"))
        .times(1)
        .reply(Reply::xml("<resources><server_notification><text>Double points today</text>"
                          "<score>2</score></server_notification><ticker><message>m</message></ticker>"
                          "</resources>"));
    // Drops what start-up showed, so a text found below can only come from this reply.
    banners.clear();
    auto r = Recorder::make();
    OFClientServices::get<OFTickerService>()->getPage(1, r->onSuccess(), r->onFailure());
    ASSERT_TRUE(waitFor(*r));
    EXPECT_EQ(r->successes, 1);
    EXPECT_NE(std::find(banners.texts.begin(), banners.texts.end(), "Double points today"),
              banners.texts.end())
        << "without a dashboard the front shows the record's text";
}

TEST_F(RunningClient, AChallengeInARemoteNotificationIsFetchedByTheRunningChallengeService) {
    launch();
    // A copy the server holds for the player: the fetch is answered, not refused.
    const int player = std::stoi(ZaruZudiv::lastLoggedInUserId());
    testserver::SocialState::Challenge sent;
    sent.definitionId = 1;
    sent.senderId = player + 1;
    sent.description = "Beat 12 km";
    srv().model().social().sendChallenge(sent, {player});
    // The notice must carry the id of the player's copy, not the definition's id 1. The same text
    // is sent as resource_id and expected in the request's path.
    const std::string copy = std::to_string(srv().model().social().challengesOf(player).front().id);
    using D = core::Value::Dictionary;
    const core::Value challenge(D{{"notification_type", "challenge"}, {"resource_id", copy}});
    EXPECT_TRUE(ZaruZudiv::applicationDidReceiveRemoteNotification(&challenge));
    EXPECT_TRUE(waitUntil([&] { return srv().log().count(get("challenges_users/" + copy + ".xml")) == 1; }))
        << "the notice asks for the copy";
    expectLog("no dashboard to show the received challenge");  // the copy arrived
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());

    // The notification is accepted with true whether or not the client runs, so only the size of
    // the server's log can tell that nothing was fetched.
    ZaruZudiv::shutdown();
    const size_t before = srv().log().entries().size();
    EXPECT_TRUE(ZaruZudiv::applicationDidReceiveRemoteNotification(&challenge));
    // Gives a wrongly sent request time to reach the log before the sizes are compared.
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_EQ(srv().log().entries().size(), before) << "no running service: nothing is sent";
}

}  // namespace
