// The front object's application events, polling and offline database
// against the local HTTPS test server on a stepped clock: the poller's
// 30-s requests, resign and become active restoring the period, regained
// reachability starting one bootstrap, the database in the documents folder,
// and remote notifications routed to challenges or the add-ons.
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "online/client/front/OFLocation.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/testing/ClientRecorders.h"
#include "online/kernel/settings/OFAddOns.h"
#include "online/kernel/testing/NetFixture.h"
#include "platform/core/Clock.h"
#include "platform/core/Documents.h"
#include "platform/core/Format.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/net/testing/ConnectionsIdle.h"

namespace {

using testserver::get;
using testserver::post;
using testserver::Reply;

constexpr const char* kActivities = "users/@me/activities.xml";

// SetUp() prepares the surroundings but starts no client. Each test calls launch() itself, so it
// can first script the server's bootstrap answer or store settings that the start reads.
class ClientEvents : public core::testing::LogChecked<kernelnet::KernelNet> {
protected:
    void SetUp() override {
        KernelNet::SetUp();
        // Settings and documents go into the fixture's own folder. Both variables are set before
        // the defaults are reset and the approval is written, and before a client starts.
        setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        setenv("VARNOTREK_DOCUMENTS", (m_folder / "Documents").c_str(), 1);
        core::UserDefaults::resetStandard();
        core::UserDefaults::standard().setString(ZaruZudivKeys::kUserRuzezApproval, "YES");
        m_seams.secretStore = std::make_shared<OFFileSecretStore>(tokenStorePath());
        // The client gets a plain pointer to a fixture member. It stays valid because TearDown()
        // shuts the client down before the fixture is destroyed.
        m_seams.banners = &banners;
    }
    void TearDown() override {
        // Add-ons and challenge handlers are locals of a test's body and are gone by now, so their
        // registrations are dropped before the shutdown runs.
        OFAddOns::unregisterAll();
        ZaruZudiv::setRemoteChallengeHandler(nullptr);
        // A test may end without a client, as when its last step was a shutdown of its own.
        if (ZaruZudiv::sharedInstance()) ZaruZudiv::shutdown();
        core::UserDefaults::resetStandard();
        unsetenv("VARNOTREK_DOCUMENTS");
        unsetenv("XDG_CONFIG_HOME");
        KernelNet::TearDown();
    }
    // Returns once the bootstrap has ended, whether it succeeded or failed. Tests that depend on
    // the outcome check isSuccessfullyBootstrapped() afterwards.
    void launch() {
        expectLog("Using ZaruZudiv version");
        ZaruZudiv::initialize(OFSettings::productKey(), OFSettings::productSecret(), "Varnotrek", {}, nullptr,
                              m_seams);
        ASSERT_TRUE(waitUntil([] { return !ZaruZudiv::isBootstrapInProgress(); }));
    }
    // Steps the clock and lets what is then due run and its requests end:
    // a poll due by then has reached the server.
    void step(double seconds) {
        clock.advance(seconds);
        ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    }
    // Counts over the whole log of the test's server, so the expected numbers are running totals,
    // across several launches too.
    size_t count(const testserver::Match& m) { return srv().log().count(m); }

    core::ManualClock clock;
    clienttesting::RecordingBanners banners;
    OFFrontSeams m_seams;
};

TEST_F(ClientEvents, PollsEveryThirtySecondsAndResigningKeepsTheExactPeriod) {
    launch();
    ASSERT_TRUE(ZaruZudiv::isSuccessfullyBootstrapped());
    // Ninety seconds would hold three polls of the default period, so a count of 0 shows that a
    // launch alone does not start the polling.
    step(90);
    EXPECT_EQ(count(get(kActivities)), 0u) << "created idle";
    ZaruZudiv::setPollingToDefaultFrequency();
    // The clock moves one period at a time, and the poll of each must arrive before the next step:
    // one request after 30 s, two after 60 s.
    for (size_t n = 1; n <= 2; ++n) {
        step(30);
        ASSERT_TRUE(waitUntil([&] { return count(get(kActivities)) == n; }, 10)) << n;
    }
    EXPECT_TRUE(srv().log().all(get(kActivities)).back().oauth.ok);

    // The chat period (3 s) survives a resign and become-active.
    ZaruZudiv::setPollingFrequency(3);
    // Resigning sets the frequency to 0, and the 60 s that follow would have held twenty polls at
    // 3 s. Becoming active brings back 3 and not the default 30, so a step of just 3 s yields the
    // third request.
    ZaruZudiv::applicationWillResignActive();
    EXPECT_EQ(ZaruZudiv::poller()->getPollingFrequency(), 0);
    step(60);
    EXPECT_EQ(count(get(kActivities)), 2u) << "no polls while inactive";
    ZaruZudiv::applicationDidBecomeActive();
    EXPECT_EQ(ZaruZudiv::poller()->getPollingFrequency(), 3);
    step(3);
    EXPECT_TRUE(waitUntil([&] { return count(get(kActivities)) == 3; }, 10));
    EXPECT_EQ(count(post("bootstrap.xml")), 1u) << "a good session does not bootstrap again";
}

TEST_F(ClientEvents, RegainedReachabilityStartsOneBootstrapAfterAFailedOne) {
    // Set before launch(), which sends the first bootstrap. The reply serves one request only, so
    // the failure does not carry over to the next bootstrap.
    srv().on(post("bootstrap.xml")).times(1).reply(Reply::status(500, ""));
    expectLog("Online client: Please try your request again");
    launch();
    ASSERT_FALSE(ZaruZudiv::isSuccessfullyBootstrapped());
    ASSERT_EQ(count(post("bootstrap.xml")), 1u);
    // The held answer keeps the second bootstrap in progress while both reachability calls are
    // made. It is released only after the request has been logged.
    testserver::Gate gate = srv().on(post("bootstrap.xml")).times(1).hang();
    ZaruZudiv::gameServerReachabilityChanged(true);
    ZaruZudiv::gameServerReachabilityChanged(true);  // while the first runs: nothing more
    ASSERT_TRUE(waitUntil([&] { return count(post("bootstrap.xml")) == 2; }, 10));
    gate.release();
    ASSERT_TRUE(waitUntil([] { return !ZaruZudiv::isBootstrapInProgress(); }, 10));
    // Waits for all connections to end before counting, so that a third bootstrap, had one been
    // started, would be in the log by now.
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_EQ(count(post("bootstrap.xml")), 2u);
    ZaruZudiv::gameServerReachabilityChanged(false);
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_FALSE(ZaruZudiv::isBootstrapInProgress());
    EXPECT_EQ(count(post("bootstrap.xml")), 2u) << "losing the server starts nothing";
}

// A notice shown once is once in a run of the client: the front's context
// remembers it for the running front object, and the next client shows it
// again (without a client every showing is a first).
TEST_F(ClientEvents, ANoticeShownOnceIsOnceInARunOfTheClient) {
    // The same reference is used before, during and after a client, so what changes between the
    // answers is the running client and not the context object. The two showings before launch()
    // leave no trace: the first one after it is again a first.
    OFClientContext& context = ZaruZudiv::context();
    EXPECT_TRUE(context.firstShowingOf("warning"));
    EXPECT_TRUE(context.firstShowingOf("warning")) << "no client remembers it";
    launch();
    EXPECT_TRUE(context.firstShowingOf("warning"));
    EXPECT_FALSE(context.firstShowingOf("warning"));
    EXPECT_TRUE(context.firstShowingOf("another")) << "each notice on its own";
    ZaruZudiv::shutdown();
    launch();
    EXPECT_TRUE(context.firstShowingOf("warning")) << "the next client";
}

TEST_F(ClientEvents, TheOfflineDatabaseOpensInTheDocumentsFolder) {
    launch();
    ZaruZudiv::setupOfflineDatabase();
    ASSERT_NE(ZaruZudiv::getOfflineDatabaseHandle(), nullptr);
    // With the store's rules, as the store opens the same file.
    std::string mode;
    sqlite3_exec(
        ZaruZudiv::getOfflineDatabaseHandle(), "PRAGMA journal_mode",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) = values[0] ? values[0] : "";
            return 0;
        },
        &mode, nullptr);
    EXPECT_EQ(mode, "wal");
    const std::filesystem::path expected =
        std::filesystem::path(core::documentsDirectory()) / "ruzez_offline";
    EXPECT_EQ(ZaruZudiv::offlineDatabasePath(), expected.string());
    EXPECT_TRUE(std::filesystem::exists(expected));
    ZaruZudiv::teardownOfflineDatabase();
    EXPECT_EQ(ZaruZudiv::getOfflineDatabaseHandle(), nullptr);

    // A folder in the file's place: the handle stays null.
    expectLog("ZaruZudiv: the offline database: ");
    // The database was closed above, so its file can be replaced. A directory of the same name
    // cannot be opened as a database, and the child "x" keeps that directory from being empty.
    std::filesystem::remove(expected);
    std::filesystem::create_directories(expected / "x");
    ZaruZudiv::setupOfflineDatabase();
    EXPECT_EQ(ZaruZudiv::getOfflineDatabaseHandle(), nullptr);
}

// Runs without the fixture, so no client exists. An id comes back only when the type is
// "challenge" and a resource_id is present: the right id under another type, a challenge without
// an id and a null value each give nothing.
TEST(ClientRemoteNotifications, OnlyChallengesGiveTheirId) {
    using D = core::Value::Dictionary;
    const core::Value challenge(D{{"notification_type", "challenge"}, {"resource_id", "77"}});
    const core::Value other(D{{"notification_type", "friend"}, {"resource_id", "77"}});
    const core::Value noId(D{{"notification_type", "challenge"}});
    EXPECT_EQ(ZaruZudiv::getChallengeIdIfExist(&challenge), "77");
    EXPECT_EQ(ZaruZudiv::getChallengeIdIfExist(&other), std::nullopt);
    EXPECT_EQ(ZaruZudiv::getChallengeIdIfExist(&noId), std::nullopt);
    EXPECT_EQ(ZaruZudiv::getChallengeIdIfExist(nullptr), std::nullopt);
    EXPECT_FALSE(ZaruZudiv::invertNotifications()) << "no instance";
    EXPECT_TRUE(ZaruZudiv::allowUserGeneratedContent()) << "no instance";
}

// Records what reaches it; handles the notification types it is given.
class RecordingAddOn : public OFAddOn {
public:
    // The list belongs to the test and is shared by all recorders, so the order of calls between
    // the add-ons and the challenge handler shows in one place.
    RecordingAddOn(std::string name, std::string handles, std::vector<std::string>& calls)
        : m_name(std::move(name)), m_handles(std::move(handles)), m_calls(calls) {}
    bool respondToPushNotification(const core::Value& n, bool duringLaunch) override {
        // Needs a dictionary, which is why the test's plain text value must be turned down before
        // it gets to an add-on. A missing type, or one that is not text, is recorded as empty.
        const core::Value* type = n.getDictionary()->find("notification_type");
        const std::string t = type && type->getString() ? type->getString()->str() : "";
        m_calls.push_back(m_name + ":" + t + (duringLaunch ? ":launch" : ":running"));
        // True claims the notification, and the add-ons registered later are then not asked.
        return t == m_handles;
    }

private:
    std::string m_name, m_handles;
    std::vector<std::string>& m_calls;
};

// Tells the two ways of opening a challenge apart: "detail" is what a launch from a notification
// asks for, "notice" what an arrival in the running game asks for.
class RecordingChallenges : public OFRemoteChallengeHandler {
public:
    void showChallengeDetail(const std::string& id) override { calls.push_back("detail:" + id); }
    void showChallengeNotice(const std::string& id) override { calls.push_back("notice:" + id); }
    std::vector<std::string>& calls;
    explicit RecordingChallenges(std::vector<std::string>& c) : calls(c) {}
};

TEST_F(ClientEvents, RemoteNotificationsOpenChallengesAndGoToTheAddOnsInOrderOtherwise) {
    using D = core::Value::Dictionary;
    launch();
    std::vector<std::string> calls;
    RecordingAddOn news("first", "news", calls), any("second", "gift", calls);
    // The order of registration is the order of asking. "news" stops at the first add-on, while
    // "gift" is recorded by both because the first one declines it.
    OFAddOns::registerAddOn(&news);
    OFAddOns::registerAddOn(&any);
    RecordingChallenges challenges(calls);
    ZaruZudiv::setRemoteChallengeHandler(&challenges);
    // Starts above zero so that the check after the cases shows an addition: of the two challenges
    // handled there, only the one that arrives while running is counted, making 3.
    ZaruZudiv::setUnviewedChallengesCount(2);

    auto notification = [](const char* type) {
        return core::Value(D{{"notification_type", type}, {"resource_id", "77"}});
    };
    // At launch the notification sits inside the launch options under this key, whereas a running
    // game is given the notification itself.
    auto launchedBy = [](core::Value n) {
        return core::Value(D{{"UIApplicationLaunchOptionsRemoteNotificationKey", std::move(n)}});
    };
    const struct {
        const char* what;
        bool atLaunch;
        core::Value value;
        bool answer;
        std::vector<std::string> calls;
    } cases[] = {
        {"launch: challenge", true, launchedBy(notification("challenge")), true, {"detail:77"}},
        {"launch: the first add-on's", true, launchedBy(notification("news")), true, {"first:news:launch"}},
        {"launch: the second add-on's",
         true,
         launchedBy(notification("gift")),
         true,
         {"first:gift:launch", "second:gift:launch"}},
        {"launch: nobody's",
         true,
         launchedBy(notification("friend")),
         false,
         {"first:friend:launch", "second:friend:launch"}},
        {"launch: no notification", true, core::Value(D{{"other", "x"}}), false, {}},
        {"running: challenge", false, notification("challenge"), true, {"notice:77"}},
        {"running: an add-on's", false, notification("news"), true, {"first:news:running"}},
        {"running: not a dictionary", false, core::Value("challenge"), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, as the recorders only append.
        calls.clear();
        const bool answer = c.atLaunch ? ZaruZudiv::respondToApplicationLaunchOptions(&c.value)
                                       : ZaruZudiv::applicationDidReceiveRemoteNotification(&c.value);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(calls, c.calls);
    }
    EXPECT_FALSE(ZaruZudiv::respondToApplicationLaunchOptions(nullptr));
    EXPECT_FALSE(ZaruZudiv::applicationDidReceiveRemoteNotification(nullptr));
    EXPECT_EQ(ZaruZudiv::unviewedChallengesCount(), 3) << "one challenge arrived while running";

    // Without a handler the answer is still true: it says that the notification was a challenge,
    // not that anything was shown. The add-ons are not offered it either way.
    ZaruZudiv::setRemoteChallengeHandler(nullptr);
    expectLog("nothing shows challenge 77 (no challenge handler)");
    const core::Value challenge = notification("challenge");
    EXPECT_TRUE(ZaruZudiv::applicationDidReceiveRemoteNotification(&challenge)) << "logged without a handler";
}

}  // namespace

namespace {

class ClientLocation : public ClientEvents {
protected:
    void TearDown() override {
        unsetenv("VARNOTREK_LOCATION");
        ClientEvents::TearDown();
    }
    // Seventeen significant digits carry a double through text unchanged, so tests can compare the
    // position found with == instead of a tolerance. Call it before the search that should see the
    // position.
    void fixAt(std::optional<geo::Location> fix) {
        // The position every search started from now finds ("none": no fix, the search goes on).
        setenv("VARNOTREK_LOCATION",
               fix ? core::format("%.17g,%.17g", fix->latitude, fix->longitude).c_str() : "none", 1);
    }
};

TEST_F(ClientLocation, AFixIsReportedOnceAndOnlyTheFirstSaysAllowed) {
    launch();
    // Unit 0 does not stop the search, and the first fix turns it into 2. Unit 1, used in the
    // tests below, means that location is off.
    ZaruZudiv::setUserDistanceUnit(0);
    fixAt(geo::Location{59.3293, 18.0686});
    ZaruZudiv::startLocationManagerIfAllowed();
    ASSERT_TRUE(waitUntil([&] { return count(post("users/@me/set_location.xml")) == 1; }, 10));
    testserver::LogEntry first = srv().log().only(post("users/@me/set_location.xml"));
    EXPECT_TRUE(first.oauth.ok) << first.oauth.explain();
    // The report carries six decimals, so 59.3293 is sent as 59.329300, while getUserLocation()
    // keeps the position as it was found.
    EXPECT_EQ(first.paramValue("lat"), "59.329300");
    EXPECT_EQ(first.paramValue("lng"), "18.068600");
    ASSERT_TRUE(first.param("allowed"));
    EXPECT_EQ(first.paramValue("allowed"), "1");
    EXPECT_EQ(ZaruZudiv::userDistanceUnit(), 2);
    // One fix ends the search. The second start below is therefore a new search with a report of
    // its own, this time without "allowed".
    EXPECT_FALSE(ZaruZudiv::userLocationSource()->isLocationUpdating());
    EXPECT_EQ(ZaruZudiv::getUserLocation(), (geo::Location{59.3293, 18.0686}));

    ZaruZudiv::startLocationManagerIfAllowed();
    ASSERT_TRUE(waitUntil([&] { return count(post("users/@me/set_location.xml")) == 2; }, 10));
    EXPECT_FALSE(srv().log().all(post("users/@me/set_location.xml")).back().param("allowed"));
    // Once all connections have ended the total is still 2, so neither fix was reported twice.
    ASSERT_TRUE(net::testing::runUntilNoConnectionLoads());
    EXPECT_EQ(count(post("users/@me/set_location.xml")), 2u);
}

// A player past the set-up screens is located at each start; one still
// before them, or with location use off, is not.
TEST_F(ClientLocation, AStartLocatesAPlayerPastTheSetUpScreens) {
    // The first case meets both conditions; each of the others changes just one of them, so either
    // alone is enough to prevent the search.
    const struct {
        bool doneWithSetUp;
        int distanceUnit;
        bool located;
    } cases[] = {{true, 2, true}, {false, 2, false}, {true, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "set up " << c.doneWithSetUp << ", unit " << c.distanceUnit);
        // Both settings are stored before launch(), because the start itself decides whether to
        // search.
        ZaruZudiv::setDoneWithGetTheMost(c.doneWithSetUp);
        ZaruZudiv::setUserDistanceUnit(c.distanceUnit);
        fixAt(geo::Location{45.46, 9.19});
        launch();
        EXPECT_EQ(ZaruZudiv::userLocationSource() != nullptr, c.located);
        if (c.located) {
            ASSERT_TRUE(waitUntil([] { return ZaruZudiv::getUserLocation().has_value(); }, 10));
            EXPECT_EQ(ZaruZudiv::getUserLocation(), (geo::Location{45.46, 9.19}));
            // The fix can come before the bootstrap has ended, and its report then waits for a
            // retry, so one retry period is let pass before counting.
            step(OFLocation::kRetrySeconds);  // reported once the client is online
            EXPECT_EQ(count(post("users/@me/set_location.xml")), 1u);
        }
        // Ends this client so that the next case is a start of its own with the settings stored
        // for it.
        ZaruZudiv::shutdown();
    }
}

// The ten offline retries of a report are the running client's: a client
// offline for longer never reports its fix, not even once it comes online,
// while the next client has ten of its own.
TEST_F(ClientLocation, TheOfflineRetriesOfAReportAreTheRunningClients) {
    ZaruZudiv::setDoneWithGetTheMost(true);
    ZaruZudiv::setUserDistanceUnit(2);
    fixAt(geo::Location{45.46, 9.19});
    // A start whose bootstrap fails: located while offline, `retries` retry
    // periods pass, then the server is back and the client comes online.
    auto locateOfflineFor = [&](int retries) {
        // Fails only the first bootstrap of this start. The reachability call further down starts
        // another, which is answered normally and brings the client online.
        srv().on(post("bootstrap.xml")).times(1).reply(Reply::status(500, ""));
        expectLog("Online client: Please try your request again");
        launch();
        ASSERT_FALSE(ZaruZudiv::isSuccessfullyBootstrapped());
        ASSERT_TRUE(waitUntil([] { return ZaruZudiv::getUserLocation().has_value(); }, 10));
        // Each step is one retry period spent offline, so it uses up one of the running client's
        // retries.
        for (int retry = 0; retry < retries; ++retry) step(OFLocation::kRetrySeconds);
        ZaruZudiv::gameServerReachabilityChanged(true);
        ASSERT_TRUE(waitUntil([] { return ZaruZudiv::isSuccessfullyBootstrapped(); }, 10));
        // One more period once online: a client with retries left reports its fix here, one
        // without stays silent.
        step(OFLocation::kRetrySeconds);
    };
    locateOfflineFor(OFLocation::kMaxRetries);
    EXPECT_EQ(count(post("users/@me/set_location.xml")), 0u) << "the retries were spent offline";
    ZaruZudiv::shutdown();

    locateOfflineFor(0);
    // The log still covers the first client's run, which added nothing, so the single report is
    // the second client's. It spent no full retry period offline and sends at its first step
    // online.
    EXPECT_EQ(count(post("users/@me/set_location.xml")), 1u) << "the next client retries on its own count";
}

TEST_F(ClientLocation, NoFixWithinAMinuteOrLocationOffReportsNothing) {
    launch();
    // With location off no source is even created, so there is nothing that could search or
    // report.
    ZaruZudiv::setUserDistanceUnit(1);
    ZaruZudiv::startLocationManagerIfAllowed();
    EXPECT_EQ(ZaruZudiv::userLocationSource(), nullptr) << "location use is off";

    ZaruZudiv::setUserDistanceUnit(2);
    fixAt(std::nullopt);  // a source that never finds one
    ZaruZudiv::startLocationManagerIfAllowed();
    ASSERT_NE(ZaruZudiv::userLocationSource(), nullptr);
    // The limit is checked from both sides: still searching after 59 s, stopped after one second
    // more, with no position and no report.
    step(59);
    EXPECT_TRUE(ZaruZudiv::userLocationSource()->isLocationUpdating());
    step(1);
    EXPECT_FALSE(ZaruZudiv::userLocationSource()->isLocationUpdating());
    EXPECT_EQ(ZaruZudiv::getUserLocation(), std::nullopt);
    EXPECT_EQ(count(post("users/@me/set_location.xml")), 0u);
}

TEST_F(ClientLocation, TheBackgroundStopsASearchAndTheForegroundStartsAnother) {
    launch();
    ZaruZudiv::setUserDistanceUnit(2);
    fixAt(std::nullopt);
    // Going to the background and back must not by itself begin a search. Only one that was
    // running when the client left is started again.
    ZaruZudiv::applicationDidEnterBackground();
    ZaruZudiv::applicationWillEnterForeground();
    EXPECT_EQ(ZaruZudiv::userLocationSource(), nullptr) << "nothing was searching: nothing restarts";

    ZaruZudiv::startLocationManagerIfAllowed();
    ZaruZudiv::applicationDidEnterBackground();
    EXPECT_EQ(ZaruZudiv::userLocationSource(), nullptr);
    // The first search was started with no fix to find. The new position is set before the return
    // to the foreground, so the one report that arrives comes from the restarted search.
    fixAt(geo::Location{1, 2});
    ZaruZudiv::applicationWillEnterForeground();
    ASSERT_NE(ZaruZudiv::userLocationSource(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return count(post("users/@me/set_location.xml")) == 1; }, 10));
}

}  // namespace
