// The front object's start-up and session against the local HTTPS test
// server: the one signed bootstrap with the device, sync dates, statistics
// and client parameters; its token signing the next request; what the user
// defaults hold afterwards; the second launch; approval absent or refused;
// log-out; certificate failures with the stepped clock; an answer without a
// bootstrap record; a reachability report while the client starts and after.
#include <filesystem>
#include <fstream>

#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/net/OFService.h"
#include "online/client/session/OFSessionParticipant.h"
#include "online/client/testing/ClientRecorders.h"
#include "online/kernel/net/OFReachability.h"
#include "online/kernel/settings/OFAddOns.h"
#include "online/kernel/testing/NetFixture.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/net/testing/ConnectionsIdle.h"

namespace {

using clienttesting::RecordingApproval;
using clienttesting::RecordingBanners;
using clienttesting::RecordingGame;
using kernelnet::Recorder;
using testserver::get;
using testserver::post;
namespace keys = ZaruZudivKeys;

// The smallest concrete OFService: it registers no resource names and serves only to send a
// request through the client's provider with getAction.
class ActivitiesService : public OFService {
public:
    static core::Ref<ActivitiesService> make() { return core::Ref<ActivitiesService>(new ActivitiesService); }

protected:
    void populateKnownResources(OFResourceNameMap&) override {}
};

// Runs the real client against the local server, with recorders in place of the banner, approval
// and game interfaces. A test usually presets an approval, launches, and then compares the
// server's log, the recorders and the user defaults. The defaults and the token store are files,
// which lets a test quit and launch again as a new process would.
class ClientSession : public core::testing::LogChecked<kernelnet::KernelNet> {
protected:
    void SetUp() override {
        KernelNet::SetUp();
        // Set before the standard defaults are dropped, so that their next use opens a file under
        // the test's own folder.
        setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        core::UserDefaults::resetStandard();
        // A file store, so a test can read the file itself and look for the token in it.
        m_seams.secretStore = std::make_shared<OFFileSecretStore>(tokenStorePath());
        m_seams.banners = &banners;
        m_seams.approval = &approval;
    }
    void TearDown() override {
        // The client ends first, while the recorders and the server it uses still exist. A test
        // that finished with quit() has no instance left, hence the check.
        if (ZaruZudiv::sharedInstance()) ZaruZudiv::shutdown();
        core::UserDefaults::resetStandard();
        unsetenv("XDG_CONFIG_HOME");
        KernelNet::TearDown();
    }

    static core::UserDefaults& defaults() { return core::UserDefaults::standard(); }
    // Stores the answer to the approval question ahead of a launch. "YES" lets the launch
    // bootstrap at once, "NO" keeps it from sending or asking, and with no stored answer the
    // launch asks the question.
    static void presetApproval(const char* answer) {
        defaults().setString(keys::kUserRuzezApproval, answer);
        defaults().synchronize();
    }

    // Starts the client as the game does and waits for the first bootstrap
    // to end (when one starts).
    void launch(const core::Value::Dictionary& settings = {}) {
        // Has to come before initialize(), which is where the client logs this line.
        expectLog("Using ZaruZudiv version");
        auto delegates = OFDelegatesContainer::containerWithZaruZudivDelegate(&game);
        ZaruZudiv::initialize(OFSettings::productKey(), OFSettings::productSecret(), "Varnotrek", settings,
                              &delegates, m_seams);
        // Shows only that no bootstrap is running any more, not that one succeeded, so tests check
        // success themselves. A failed ASSERT here returns from launch() but does not stop the
        // test that called it.
        ASSERT_TRUE(waitUntil([] { return !ZaruZudiv::isBootstrapInProgress(); }))
            << "the bootstrap never ended";
    }
    // Ends the client and the process's user defaults: the next launch
    // reads them from disk as a new process would.
    void quit() {
        // The client is shut down before its defaults are dropped, and the recorders are cleared
        // last, so nothing reported during the shutdown counts for the next launch. The approval
        // recorder's count is not reset here.
        ZaruZudiv::shutdown();
        core::UserDefaults::resetStandard();
        banners.clear();
        game.calls.clear();
    }
    // Runs what is due and waits until every connection has ended: anything
    // wrongly sent has then reached the server and been answered.
    static void settle() { ASSERT_TRUE(net::testing::runUntilNoConnectionLoads()); }

    // The client holds these recorders by address, through the seams and the delegates container,
    // so they must live until it has been shut down.
    RecordingBanners banners;
    RecordingApproval approval;
    OFFrontSeams m_seams;
    RecordingGame game;
};

// Follows one login through all its results: the parameters and signature the server received, the
// state held in memory, the call to the game, and the user defaults file.
TEST_F(ClientSession, AnApprovedFreshInstallSendsOneSignedBootstrapAndKeepsWhatItAnswers) {
    presetApproval("YES");
    launch();
    ASSERT_TRUE(ZaruZudiv::isSuccessfullyBootstrapped());
    const testserver::LogEntry e = srv().log().only(post("bootstrap.xml"));
    EXPECT_TRUE(e.oauth.ok) << e.oauth.explain();
    ASSERT_TRUE(e.param("udid"));
    EXPECT_EQ(e.paramValue("udid"), ZaruZudiv::deviceIdentifier());
    EXPECT_EQ(e.param("udid")->size(), 36u) << "a random per-installation id";
    EXPECT_FALSE(e.param("user_id")) << "no user yet";
    EXPECT_FALSE(e.param("create_new_account"));
    // Being present is enough for these. Without a session participant the two sync dates go out
    // as an empty pair.
    for (const char* name : {"device_hardware_version", "device_os_version", "achievements_sync_date",
                             "leaderboards_sync_date", "info_client_application_bundle_id", "session_id"})
        EXPECT_TRUE(e.param(name)) << name;
    // The counters are sent as they stood before this session. They are 0 here, although
    // numberOfGameSessions() reads 1 once the launch is over.
    for (const char* name : {"[user_stats]total_dashboard_duration", "[user_stats]total_dashboard_launches",
                             "[user_stats]total_game_session_duration", "[user_stats]total_game_sessions",
                             "[user_stats]total_online_game_sessions"}) {
        ASSERT_TRUE(e.param(name)) << name;
        EXPECT_EQ(e.paramValue(name), "0") << name;
    }
    EXPECT_EQ(e.paramValue("info_client_zaruzudiv_version"), "12102010");

    // The answer: the token in the provider, the rest in the user defaults.
    EXPECT_TRUE(ZaruZudiv::sharedInstance()->provider()->isAuthenticated());
    EXPECT_EQ(ZaruZudiv::sharedInstance()->provider()->getAccessToken(), srv().model().lastAccessToken());
    EXPECT_EQ(ZaruZudiv::getPollingFrequencyDefault(), 30);
    EXPECT_EQ(ZaruZudiv::getPollingFrequencyInChat(), 3);
    const std::string userId = ZaruZudiv::lastLoggedInUserId();
    // "0" is the id the client reports when nobody is logged in.
    EXPECT_NE(userId, "0");
    EXPECT_EQ(ZaruZudiv::lastLoggedInUserName(), srv().model().userName(std::stoi(userId)));
    EXPECT_TRUE(ZaruZudiv::loggedInUserHasChatEnabled());
    EXPECT_FALSE(ZaruZudiv::userFlag(keys::kLastLoggedInUserNonDeviceCredential));
    EXPECT_TRUE(ZaruZudiv::clientApplicationId());
    EXPECT_EQ(ZaruZudiv::userDistanceUnit(), 2) << "the answer shares the location (the seeded setting)";
    EXPECT_EQ(ZaruZudiv::numberOfGameSessions(), 1);
    EXPECT_EQ(ZaruZudiv::numberOfOnlineGameSessions(), 1);
    // The whole list is compared, so a second report of the same login would fail as well.
    EXPECT_EQ(game.calls, std::vector<std::string>{"online:" + userId});
    // Written to disk already: a reader of the file sees the session.
    core::UserDefaults onDisk(core::UserDefaults::defaultPath());
    EXPECT_EQ(onDisk.integerForKey(keys::kPollingFrequencyDefault), 30);
    ASSERT_TRUE(onDisk.dictionaryForKey(keys::kLocalUser));
    // The id is stored as a string value, not as a number.
    EXPECT_EQ(*onDisk.dictionaryForKey(keys::kLocalUser)->find("id"), core::Value(userId));
}

// The stored device identifier must be in place before the launch: the client sends it instead of
// making a new one, and the server finds the user bound to it. That gives the banner a known name
// to check.
TEST_F(ClientSession, TheBannerWelcomesTheDevicesUserBackByName) {
    presetApproval("YES");
    defaults().setString(keys::kDeviceIdentifier, "device-of-tester");
    srv().model().bindDevice("device-of-tester", 1);  // the seed's "Tester"
    launch();
    EXPECT_EQ(banners.texts, std::vector<std::string>{"Welcome back, Tester"});
    EXPECT_EQ(banners.statuses, std::vector<OFNotificationStatus>{OFNotificationStatus::Success});
    EXPECT_EQ(banners.types, std::vector<int>{4});
    EXPECT_EQ(banners.images, std::vector<std::string>{"ZaruZudivLogoNotificationIcon.png"});
}

// Takes the token from the bootstrap's answer through the provider into a second request, and
// checks on the server that the signature is valid and carries that same token.
TEST_F(ClientSession, TheAccessTokenSignsTheNextRequest) {
    presetApproval("YES");
    launch();
    auto service = ActivitiesService::make();
    // The service gets the provider that received the token, and the client itself as its second
    // party.
    service->init(*ZaruZudiv::sharedInstance()->provider(), *ZaruZudiv::sharedInstance());
    auto r = Recorder::make();
    ASSERT_TRUE(
        service->getAction("users/@me/activities.xml", nullptr, r->onSuccess(), r->onFailure(), 0, nullptr));
    ASSERT_TRUE(waitFor(*r));
    EXPECT_EQ(r->successes, 1);
    const testserver::LogEntry e = srv().log().only(get("users/@me/activities.xml"));
    EXPECT_TRUE(e.oauth.ok) << e.oauth.explain();
    EXPECT_EQ(e.oauth.token, srv().model().lastAccessToken());
}

// What the first launch stored has to come back from disk, because quit() drops the defaults held
// in memory. The first launch sends a count of 0 and ends at 1; the second sends 1 and ends at 2.
TEST_F(ClientSession, ASecondLaunchNamesTheUserAndCountsTheSessions) {
    presetApproval("YES");
    launch();
    const std::string userId = ZaruZudiv::lastLoggedInUserId();
    quit();
    launch();
    ASSERT_EQ(srv().log().count(post("bootstrap.xml")), 2u);
    // The log keeps both bootstraps, and the last entry is the second launch's.
    const testserver::LogEntry second = srv().log().all(post("bootstrap.xml")).back();
    ASSERT_TRUE(second.param("user_id"));
    EXPECT_EQ(second.paramValue("user_id"), userId);
    EXPECT_EQ(second.paramValue("[user_stats]total_game_sessions"), "1");
    EXPECT_EQ(second.paramValue("[user_stats]total_online_game_sessions"), "1");
    EXPECT_EQ(ZaruZudiv::lastLoggedInUserId(), userId);
    EXPECT_EQ(ZaruZudiv::numberOfGameSessions(), 2);
}

// The order of the cases matters: the "NO" is stored on disk and would still be there for a later
// case that needs no answer at all.
TEST_F(ClientSession, WithoutApprovalNothingIsSent) {
    struct Case {
        const char* answer;  // null: never asked
        int questionsAsked;
    };
    const Case cases[] = {{nullptr, 1}, {"NO", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "absent");
        // Reset by hand, since quit() leaves this count alone and each case expects its own
        // number.
        approval.asked = 0;
        if (c.answer) presetApproval(c.answer);
        launch();
        // An empty log proves something only after any request under way has had time to arrive.
        settle();
        EXPECT_EQ(approval.asked, c.questionsAsked);
        EXPECT_TRUE(srv().log().entries().empty()) << srv().log().transcript();
        EXPECT_FALSE(ZaruZudiv::isOnline());
        quit();
    }
    // A refusal is a game session, never an online one.
    EXPECT_EQ(core::UserDefaults::standard().integerForKey(keys::kNumberOfGameSessions), 1);
    EXPECT_EQ(core::UserDefaults::standard().integerForKey(keys::kNumberOfOnlineGameSessions), 0);
}

TEST_F(ClientSession, ApprovingTheQuestionRunsTheFirstBootstrap) {
    launch();
    ASSERT_EQ(approval.asked, 1);
    // The approval has to start the bootstrap before it returns. If it began later, the wait below
    // would pass at once and the count could still be 0.
    ZaruZudiv::userDidApproveRuzez(true);
    ASSERT_TRUE(waitUntil([] { return !ZaruZudiv::isBootstrapInProgress(); }));
    EXPECT_EQ(srv().log().count(post("bootstrap.xml")), 1u);
    EXPECT_TRUE(ZaruZudiv::isSuccessfullyBootstrapped());
    EXPECT_EQ(defaults().stringForKey(keys::kUserRuzezApproval), "YES");
}

// When the presenter confirms the account itself, the front sends nothing
// and the question's approved delegate waits for the end of that flow: it
// fires once, after the account set-up's own completion, however often the
// flow reports its end.
TEST_F(ClientSession, TheApprovedDelegateFiresOnceWhenTheAccountScreensEnd) {
    // With a stored refusal the launch asks nothing, so the one question counted below comes from
    // the explicit call.
    presetApproval("NO");
    launch();
    approval.confirmsAccount = true;
    auto question = Recorder::make();
    auto setUp = Recorder::make();
    ZaruZudiv::presentUserRuzezApprovalModal(question->onSuccess(), question->onFailure());
    ASSERT_EQ(approval.asked, 1);
    // Two delegates are now pending: the set-up's, passed here, and the question's, passed when
    // the modal was presented. Neither may fire until accountComplete is invoked.
    ZaruZudiv::userDidApproveRuzez(true, setUp->onSuccess());
    settle();
    EXPECT_EQ(defaults().stringForKey(keys::kUserRuzezApproval), "YES");
    EXPECT_EQ(question->successes, 0) << "not at the moment of approval";
    EXPECT_TRUE(srv().log().entries().empty()) << "the account screens bootstrap, not the front";
    // The test ends the account flow by hand, and does so twice, to show that the second report
    // fires neither delegate again.
    approval.accountComplete.invoke();
    approval.accountComplete.invoke();
    settle();
    EXPECT_EQ(setUp->successes, 1);
    EXPECT_EQ(question->successes, 1);
    EXPECT_EQ(question->failures, 0);
}

// The account screens run the first bootstrap; the game hears of the login,
// and the player of the welcome, once they are dismissed, not while they show.
TEST_F(ClientSession, TheGameHearsOfTheLoginWhenTheAccountScreensAreDismissed) {
    // No answer is stored, so this launch only asks and sends nothing; the sole bootstrap is the
    // one started below.
    launch();
    approval.confirmsAccount = true;
    ZaruZudiv::userDidApproveRuzez(true);
    EXPECT_TRUE(ZaruZudiv::isConfirmAccountFlowActive());
    ZaruZudiv::doBootstrap(false, std::nullopt);  // as the account screen does
    ASSERT_TRUE(waitUntil([] { return !ZaruZudiv::isBootstrapInProgress(); }));
    ASSERT_TRUE(ZaruZudiv::isSuccessfullyBootstrapped());
    // The login has already succeeded at this point; only the news of it is held back until the
    // flow is dismissed.
    EXPECT_TRUE(game.calls.empty());
    EXPECT_TRUE(banners.texts.empty());
    ZaruZudiv::accountFlowDismissed();
    EXPECT_FALSE(ZaruZudiv::isConfirmAccountFlowActive());
    EXPECT_EQ(game.calls, std::vector<std::string>{"online:" + ZaruZudiv::lastLoggedInUserId()});
    ASSERT_EQ(banners.texts.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. The user's name is left open.
    EXPECT_EQ(banners.texts[0].rfind("Welcome back, ", 0), 0u) << banners.texts[0];
}

TEST_F(ClientSession, LoggingOutWipesTheTokensAndRefusesFurtherSending) {
    presetApproval("YES");
    launch();
    const std::string userId = ZaruZudiv::lastLoggedInUserId();
    ASSERT_FALSE(net::CookieStore::shared().cookies().empty()) << "the bootstrap sets _of_session";
    const std::string token = srv().model().lastAccessToken();
    // Reads the file anew on each call, so one lambda serves before and after the logout. The
    // check before it matters: if the token had never been stored, its absence afterwards would
    // prove nothing.
    auto storedText = [&] {
        std::ifstream in(tokenStorePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_NE(storedText().find(token), std::string::npos) << "kept in the token store while logged in";
    ZaruZudiv::logoutUser();
    EXPECT_FALSE(ZaruZudiv::sharedInstance()->provider()->isAuthenticated());
    EXPECT_EQ(storedText().find(token), std::string::npos);
    EXPECT_EQ(defaults().stringForKey(keys::kUserRuzezApproval), "NO");
    EXPECT_FALSE(ZaruZudiv::isOnline());
    EXPECT_FALSE(ZaruZudiv::hasBootstrapCompleted());
    EXPECT_EQ(ZaruZudiv::lastLoggedInUserId(), "0");
    // Only the session cookie has to be gone; the test makes no demand on others.
    for (const net::Cookie& c : net::CookieStore::shared().cookies()) EXPECT_NE(c.name, "_of_session");
    EXPECT_EQ(game.calls.back(), "out:" + userId);
    // The logout has stored "NO" as the approval, so this call must send nothing. The count below
    // stays at 1, the bootstrap of the first login.
    ZaruZudiv::doBootstrap(false, std::nullopt);
    settle();
    EXPECT_EQ(srv().log().count(post("bootstrap.xml")), 1u);
}

// Logs in once so that the user's name is stored, then launches again under each bad certificate.
// Each round expects the offline banner at once and the advice about the clock three seconds
// later.
TEST_F(ClientSession, ACertificateFailureShowsTheOfflineBannerThenTheDateAdvice) {
    presetApproval("YES");
    launch();  // a first login, so the second knows the user's name
    const std::string name = ZaruZudiv::lastLoggedInUserName();
    quit();
    // Not yet valid or expired (-1201) and untrusted (-1202) alike.
    for (testserver::CertProfile profile :
         {testserver::CertProfile::Expired, testserver::CertProfile::WrongHost}) {
        // Expected anew in each round, because each launch meets the refusal and logs both lines.
        expectLog("Online client: The server's certificate was refused");
        expectLog("Request failed: SSL certificate problem");  // the transport's own words
        // Takes over the time before the launch, so the three-second delay is measured on this
        // clock and no real waiting is needed. It lasts for one round, and the client is shut down
        // before it goes.
        core::ManualClock clock;
        srv().api().setCertProfile(profile);
        // A connection still open from the earlier login could be used again without a new TLS
        // handshake, and the changed certificate would then never be presented.
        srv().api().dropConnections();
        // Removes the session cookie that the earlier login left behind.
        net::CookieStore::shared().removeAll();
        launch();
        EXPECT_FALSE(ZaruZudiv::isSuccessfullyBootstrapped());
        ASSERT_EQ(banners.texts, std::vector<std::string>{"Welcome back, " + name + ", you are OFFLINE"});
        EXPECT_EQ(game.calls.size(), 1u);
        EXPECT_EQ(game.calls[0].rfind("offline:", 0), 0u);
        // Stops just short of the limit and runs the loop, so a timer set too early would show its
        // banner here. The next step of 0.1 makes 3 s in all.
        clock.advance(2.9);
        core::RunLoop::main()->runOnce(false);
        EXPECT_EQ(banners.texts.size(), 1u) << "not before 3 s";
        clock.advance(0.1);
        EXPECT_TRUE(waitUntil([&] { return banners.texts.size() == 2; }, 2));
        EXPECT_EQ(banners.texts.back(), "Check your date & time settings.");
        quit();
    }
}

// Launches with "0" as the initial user id and then bootstraps four more times. A missing, empty
// or "0" id is left out of the request, even though the launch has already logged a user in; only
// a real id such as "1" is sent. The new account flag appears only when it is forced.
TEST_F(ClientSession, TheUserIdAndTheNewAccountFlagGoOnlyWhenTheyMeanSomething) {
    presetApproval("YES");
    launch({{"ZaruZudivSettingInitialUserId", "0"}});
    struct Case {
        bool force;
        std::optional<std::string> userId;
        const char* sentUserId;  // null: absent
        bool sentNewAccount;
    };
    const Case cases[] = {
        {false, std::nullopt, nullptr, false},
        {false, "", nullptr, false},
        {true, "0", nullptr, true},
        {false, "1", "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userId.value_or("none") + (c.force ? " forced" : ""));
        ZaruZudiv::doBootstrap(c.force, c.userId);
        // Each bootstrap must end before the next is asked for, since one asked for while another
        // runs is dropped and the entries below would no longer line up with the cases.
        ASSERT_TRUE(waitUntil([] { return !ZaruZudiv::isBootstrapInProgress(); }));
    }
    const std::vector<testserver::LogEntry> sent = srv().log().all(post("bootstrap.xml"));
    // The launch's own bootstrap comes first, then the four cases, so case i is found at sent[i +
    // 1].
    ASSERT_EQ(sent.size(), 1u + std::size(cases));
    EXPECT_FALSE(sent[0].param("user_id")) << "the initial user id \"0\" is no user";
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const testserver::LogEntry& e = sent[i + 1];
        if (cases[i].sentUserId) {
            ASSERT_TRUE(e.param("user_id"));
            EXPECT_EQ(e.paramValue("user_id"), cases[i].sentUserId);
        } else {
            EXPECT_FALSE(e.param("user_id"));
        }
        if (cases[i].sentNewAccount) {
            ASSERT_TRUE(e.param("create_new_account"));
            EXPECT_EQ(e.paramValue("create_new_account"), "1");
        } else {
            EXPECT_FALSE(e.param("create_new_account"));
        }
    }
}

TEST_F(ClientSession, ARequestNeedingASessionWithoutOneEndsInTheLoginBanner) {
    presetApproval("YES");
    // Only the first bootstrap gets this error, which leaves the client started but without a
    // token.
    srv().on(post("bootstrap.xml")).times(1).reply(testserver::Reply::status(500));
    expectLog("Online client: Please try your request again");
    launch();
    ASSERT_FALSE(ZaruZudiv::sharedInstance()->provider()->isAuthenticated());
    // Forgets the banners of the failed launch, so the lists below hold only what the request
    // causes.
    banners.clear();
    auto service = ActivitiesService::make();
    service->init(*ZaruZudiv::sharedInstance()->provider(), *ZaruZudiv::sharedInstance());
    auto r = Recorder::make();
    // The provider has no token, so the request ends in a banner instead of reaching the server.
    // Neither delegate is called, which is why the test settles rather than waits for the
    // recorder.
    service->getAction("users/@me/activities.xml", nullptr, r->onSuccess(), r->onFailure(), 0, nullptr);
    settle();
    EXPECT_EQ(banners.texts, std::vector<std::string>{"Unable to login to ZaruZudiv. Restart to try again."});
    EXPECT_EQ(banners.types, std::vector<int>{3});
    EXPECT_EQ(banners.statuses, std::vector<OFNotificationStatus>{OFNotificationStatus::Failure});
    EXPECT_EQ(srv().log().count(get("users/@me/activities.xml")), 0u) << "nothing is sent without a session";
    EXPECT_FALSE(r->done()) << "the request is abandoned";
}

// A participant as the offline store and presence will be: it adds the sync
// dates, reads the answer and hears of every logged-in step.
class RecordingParticipant : public OFSessionParticipant {
public:
    void addBootstrapParameters(OFHttpNestedQueryStringWriter& writer, const std::string& userId) override {
        OFText date = "2026-12-13 03:00:00";
        writer.io("achievements_sync_date", date);
        writer.io("leaderboards_sync_date", date);
        // An empty id would be recorded as "nobody", which keeps it apart from the "0" a fresh
        // launch passes.
        calls.push_back("parameters for " + (userId.empty() ? std::string("nobody") : userId));
    }
    void bootstrapAnswered(OFBootstrap& bootstrap, OFResource* second) override {
        calls.push_back("answer " + bootstrap.textOr("client_application_id") + (second ? " with sync" : ""));
    }
    void loginChecked(const std::string& userId) override { calls.push_back("login " + userId); }
    std::vector<std::string> calls;
};

// The three calls come in a fixed order: parameters before the request is sent, then the answer,
// then the checked login. The first names user "0", as nobody has logged in yet, and the last
// names the user from the answer.
TEST_F(ClientSession, SessionParticipantsAddParametersReadTheAnswerAndHearOfTheLogin) {
    presetApproval("YES");
    RecordingParticipant participant;
    // Registered before the launch, which collects the parameters, and removed straight after it,
    // because the list keeps the address of a local object.
    OFSessionParticipants::add(&participant);
    launch();
    OFSessionParticipants::remove(&participant);
    const std::string userId = ZaruZudiv::lastLoggedInUserId();
    ASSERT_EQ(participant.calls.size(), 3u);
    EXPECT_EQ(participant.calls[0], "parameters for 0");
    EXPECT_EQ(participant.calls[1].rfind("answer ", 0), 0u);
    EXPECT_EQ(participant.calls[2], "login " + userId);
    const testserver::LogEntry e = srv().log().only(post("bootstrap.xml"));
    EXPECT_EQ(e.paramValue("achievements_sync_date"), "2026-12-13 03:00:00");
    size_t dates = 0;
    // The parameters are a list that may hold the same name twice. Each match adds 1, so an empty
    // date sent beside the participant's would make 2.
    for (const auto& [name, value] : e.request.params) dates += name == "leaderboards_sync_date";
    EXPECT_EQ(dates, 1u) << "the participant's dates replace the empty pair";
}

// The first answer is well-formed XML with an empty list, so the request itself succeeds and only
// the missing record makes the login fail. The reply is used once, and the second bootstrap gets
// the server's normal answer.
TEST_F(ClientSession, AnAnswerWithoutABootstrapRecordIsAFailedLogin) {
    presetApproval("YES");
    srv().on(post("bootstrap.xml")).times(1).reply(testserver::Reply::xml("<resources></resources>"));
    expectLog("Bootstrap: the answer holds no bootstrap record");
    launch();
    EXPECT_FALSE(ZaruZudiv::isSuccessfullyBootstrapped());
    EXPECT_EQ(banners.texts, std::vector<std::string>{"Not Logged In To ZaruZudiv"});
    // Nobody has logged in before, so the game is told it is offline with user "0".
    EXPECT_EQ(game.calls, std::vector<std::string>{"offline:0"});
    // The session is not stuck: the next bootstrap goes out and logs in.
    auto r = Recorder::make();
    ZaruZudiv::doBootstrap(false, std::nullopt, r->onSuccess(), r->onFailure());
    ASSERT_TRUE(waitFor(*r));
    EXPECT_EQ(r->successes, 1);
    EXPECT_TRUE(ZaruZudiv::isSuccessfullyBootstrapped());
}

// An add-on that asks for a report of the server's reachability while it
// starts, as the client's own start-up runs it (before the first bootstrap).
class ReachabilityAskingAddOn : public OFAddOn {
public:
    void initializeAddOn(const core::Value&) override {
        // Without an instance the counter stays at 0, and the test's check of it fails instead of
        // passing with no report made.
        if (OFReachability* reachability = OFReachability::Instance()) {
            reachability->updateNetworkReachabilityNow();
            ++reports;
        }
    }
    int reports = 0;
};

// The client hears of the server's reachability only once its start has
// sent the first bootstrap: a report while it starts (an add-on's, the
// server reachable) sends no bootstrap of its own ahead of the start's,
// which would go out as the last player and drop the start's, named by the
// settings. Once started, a report bootstraps again.
TEST_F(ClientSession, TheServersReachabilityIsHeardOnlyAfterTheFirstBootstrap) {
    presetApproval("YES");
    defaults().setString(keys::kDeviceIdentifier, "device-of-tester");
    srv().model().bindDevice("device-of-tester", 1);  // the seed's "Tester"
    ReachabilityAskingAddOn addOn;
    // Registered before the launch, whose start-up runs it. The registration holds a local
    // object's address, so it is undone as soon as the launch is over.
    OFAddOns::registerAddOn(&addOn);
    launch({{"ZaruZudivSettingInitialUserId", "1"}});
    OFAddOns::unregisterAll();
    ASSERT_EQ(addOn.reports, 1) << "the add-on started with the reachability built";
    ASSERT_TRUE(OFReachability::Instance()->isGameServerReachable()) << "the loopback server";
    // A second bootstrap set off by the early report would have reached the log by now, so the
    // size of 1 can be trusted to be final.
    settle();
    const std::vector<testserver::LogEntry> sent = srv().log().all(post("bootstrap.xml"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].paramValue("user_id"), "1") << "the start's own bootstrap, as the settings' player";

    OFReachability::Instance()->updateNetworkReachabilityNow();
    // Waits for the request to arrive before waiting for the bootstrap to end; checking only for
    // the end could pass before it has begun.
    ASSERT_TRUE(waitUntil([&] { return srv().log().count(post("bootstrap.xml")) == 2; }))
        << "a report once started bootstraps again";
    ASSERT_TRUE(waitUntil([] { return !ZaruZudiv::isBootstrapInProgress(); }));
}

// Holds the first bootstrap open at the server, asks for a second, and then lets the first finish.
// The second sends nothing, and neither its success nor its failure delegate is called, so a
// caller cannot count on hearing back.
TEST_F(ClientSession, ABootstrapAskedForWhileOneRunsIsDroppedWithItsDelegates) {
    presetApproval("YES");
    auto gate = srv().on(post("bootstrap.xml")).times(1).hang();
    expectLog("Using ZaruZudiv version");
    auto delegates = OFDelegatesContainer::containerWithZaruZudivDelegate(&game);
    // Calls initialize() directly because launch() waits for the bootstrap to end, and this one
    // cannot end until the gate is released.
    ZaruZudiv::initialize(OFSettings::productKey(), OFSettings::productSecret(), "Varnotrek", {}, &delegates,
                          m_seams);
    // Once the request is in the server's log the first bootstrap is surely running, so the next
    // call falls in the middle of it.
    ASSERT_TRUE(waitUntil([&] { return srv().log().count(post("bootstrap.xml")) == 1; }, 5));
    auto second = Recorder::make();
    ZaruZudiv::doBootstrap(false, std::nullopt, second->onSuccess(), second->onFailure());
    gate.release();
    ASSERT_TRUE(waitUntil([] { return !ZaruZudiv::isBootstrapInProgress(); }));
    // Leaves time for a second request to arrive, if one had been queued behind the first, before
    // the count is read.
    settle();
    EXPECT_FALSE(second->done());
    EXPECT_EQ(srv().log().count(post("bootstrap.xml")), 1u);
}

}  // namespace
