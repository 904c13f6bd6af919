// The front object without a server: the services' start and shutdown
// orders, the settings dictionary, the user options of a fresh install and
// their change notifications, the statistics on a stepped clock and the
// login banner's choice of text.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

#include "online/client/front/OFClientServices.h"
#include "online/client/front/OFFrontContext.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/client/testing/ClientRecorders.h"
#include "online/kernel/settings/OFSettings.h"
#include "online/kernel/storage/OFCompressableData.h"
#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"

namespace {

namespace keys = ZaruZudivKeys;
using clienttesting::RecordingBanners;

// Records each service's start and shutdown under its name.
class RecordingService : public OFServiceLifecycle {
public:
    // The log is held by reference and shared by all the services of a test, which is what puts
    // their starts and stops in one common order. It must outlive the services.
    RecordingService(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    void initializeService() override { m_log.push_back("start " + m_name); }
    void shutdownService() override { m_log.push_back("stop " + m_name); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// Every notification of the given names, as "name=value of its one key".
class NotificationLog {
public:
    // The observers capture this object's address, so a log must stay where it was built. What was
    // posted before construction isn't recorded, so tests make the calls they don't want to see
    // first.
    explicit NotificationLog(std::initializer_list<const char*> names) {
        for (const char* name : names)
            m_tokens.push_back(core::NotificationCenter::defaultCenter().addObserverForName(
                name, nullptr, [this, n = std::string(name)](core::Notification* note) {
                    // The callback works on its own copy of the name, since it runs long after the
                    // loop variable is gone.
                    std::string line = n;
                    // Integer values are written out and any other value becomes "object", so a
                    // line reads "Name Key=6" or "Name Key=object". A notification without a
                    // dictionary leaves the bare name.
                    if (const core::Value::Dictionary* d = note->userInfo().getDictionary())
                        for (const auto& [key, value] : *d)
                            line += " " + key.str() + "=" +
                                    (value.getInteger() ? std::to_string(*value.getInteger()) : "object");
                    lines.push_back(line);
                }));
    }
    std::vector<std::string> lines;

private:
    // Declared after the lines, so the tokens are released before the vector the observers write
    // to is destroyed.
    std::vector<core::Ref<core::Object>> m_tokens;
};

class Front : public core::testing::LogChecked<> {
protected:
    // The environment comes first and the reset of the standard defaults after it, so that what
    // the test then reads and saves lies in its own temporary directory and not in the player's
    // configuration.
    void SetUp() override {
        core::RunLoop::initMain();
        setenv("XDG_CONFIG_HOME", m_dir.file("config").c_str(), 1);
        settingsFile("");
        core::UserDefaults::resetStandard();
        // The seams hold the address of the fixture's own banner recorder, so the texts of every
        // start in a test collect in one place until the test clears them.
        m_seams.banners = &banners;
        m_seams.secretStore = std::make_shared<OFFileSecretStore>(m_dir.file("oauth-tokens"));
    }
    void TearDown() override {
        // Tests may end with the front running or already shut down, and a shutdown without an
        // instance throws, hence the check. It goes before the variables are unset because
        // shutting down writes the user defaults to disk.
        if (ZaruZudiv::sharedInstance()) ZaruZudiv::shutdown();
        core::UserDefaults::resetStandard();
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("VARNOTREK_ONLINE_SETTINGS");
    }
    // The kernel settings file the client reads at initialisation.
    void settingsFile(const std::string& elements) {
        // A later call overwrites the same file, so a test can change the elements between two
        // starts. Calling it while the front runs has no effect until the next initialisation.
        const std::string path = m_dir.file("settings.xml");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the variable names it.
        std::ofstream(path) << "<config><environment-release>" << elements
                            << "</environment-release></config>";
        setenv("VARNOTREK_ONLINE_SETTINGS", path.c_str(), 1);
    }
    // Starts the front with the fixture's seams and `screens`.
    void start(const core::Value::Dictionary& settings = {}, OFScreensPresenter* screens = nullptr) {
        // A copy is handed over because initialize takes the seams by move and many tests start
        // the front more than once. The copies share one secret store through its shared pointer.
        OFFrontSeams seams = m_seams;
        seams.screens = screens;
        // The expectation is set before the call that logs the line, and again for each start.
        expectLog("Using ZaruZudiv version");
        ZaruZudiv::initialize("key", "secret", "Varnotrek", settings, nullptr, std::move(seams));
    }
    static core::UserDefaults& defaults() { return core::UserDefaults::standard(); }

    core::testing::TempDir m_dir;
    RecordingBanners banners;
    OFFrontSeams m_seams;
};

TEST_F(Front, TheServicesStartAndShutDownInTheirOrders) {
    std::vector<std::string> log;
    std::vector<std::unique_ptr<RecordingService>> services;
    // Recorders are registered under every name before the start, so each service the front starts
    // or stops leaves its line in the log.
    for (const char* name : OFClientServices::startOrder()) {
        services.push_back(std::make_unique<RecordingService>(name, log));
        // The registry gets a bare pointer; the vector above keeps ownership.
        OFClientServices::registerService(name, services.back().get());
    }
    start();
    ZaruZudiv::shutdown();
    // Unregistered before the recorders go out of scope, or the registry would keep dangling
    // pointers that the next test's start would call.
    for (const char* name : OFClientServices::startOrder()) OFClientServices::registerService(name, nullptr);

    // The expected log is all the starts followed by all the stops: with 30 services, 60 lines. It
    // is built from the two order lists, so it shows that the front follows them, while the checks
    // further down constrain the lists themselves.
    std::vector<std::string> expected;
    for (const char* name : OFClientServices::startOrder()) expected.push_back(std::string("start ") + name);
    for (const char* name : OFClientServices::shutdownOrder())
        expected.push_back(std::string("stop ") + name);
    EXPECT_EQ(log, expected);
    ASSERT_EQ(OFClientServices::startOrder().size(), 30u);
    std::vector<std::string> started(OFClientServices::startOrder().begin(),
                                     OFClientServices::startOrder().end());
    std::vector<std::string> stopped(OFClientServices::shutdownOrder().begin(),
                                     OFClientServices::shutdownOrder().end());
    // Sorting removes the order and keeps duplicates, so a service missing from one list, or named
    // twice in only one of them, fails the comparison. The shutdown order need not be the reverse
    // of the start order.
    std::sort(started.begin(), started.end());
    std::sort(stopped.begin(), stopped.end());
    EXPECT_EQ(started, stopped) << "every service started is shut down";
    EXPECT_EQ(std::string(OFClientServices::shutdownOrder().back()), "OFPresenceService");
}

TEST_F(Front, InitialisingTwiceOrShuttingDownWithoutAnInstanceIsRefused) {
    // The failure after the call is reached only if nothing was thrown; without it a silently
    // accepted shutdown would pass the test.
    try {
        ZaruZudiv::shutdown();
        ADD_FAILURE() << "shutdown without an instance";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.reason(),
                  "Attempting to shutdown ZaruZudiv when it has not been initialized. This is not allowed.");
    }
    start();
    try {
        start();
        ADD_FAILURE() << "a second initialisation";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.reason(), "Attempting to initialize ZaruZudiv a second time. This is not allowed.");
    }
    // The refused second call must leave the running client alone, so the instance is looked up
    // again after the exception.
    EXPECT_NE(ZaruZudiv::sharedInstance(), nullptr) << "the first instance stays";
}

TEST_F(Front, WithoutAServerTheClientStartsAndSendsNothing) {
    // The approval is stored before the start, so that a question still open is not the reason why
    // nothing is sent.
    defaults().setString(keys::kUserRuzezApproval, "YES");
    start();
    ASSERT_NE(ZaruZudiv::sharedInstance(), nullptr);
    EXPECT_FALSE(ZaruZudiv::isBootstrapInProgress());
    EXPECT_TRUE(ZaruZudiv::sharedInstance()->provider()->pendingRequests().empty());
    EXPECT_FALSE(ZaruZudiv::isOnline());
    EXPECT_TRUE(banners.texts.empty());
}

TEST_F(Front, TheSettingsDictionaryAndItsDefaults) {
    // One start of the front: the dictionary passed in and what each getter must then answer. The
    // first member only labels the trace.
    struct Case {
        const char* what;
        core::Value::Dictionary settings;
        bool push;
        int position;
        bool ugcDisabled;
        int orientation;
        const char* shortName;
    };
    // In the first case the short name falls back to the display name given to initialize. In the
    // second every setting differs from its default, so a setting that is ignored shows up.
    const Case cases[] = {
        {"none", {}, false, 0, false, 1, "Varnotrek"},
        {"all",
         {{"EnablePushNotifications", true},
          {"ZaruZudivSettingNotificationPosition", 2},
          {"ZaruZudivSettingDisableUserGeneratedContent", true},
          {"DashboardOrientation", 3},
          {"ShortDisplayName", "Velt"}},
         true,
         2,
         true,
         3,
         "Velt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.settings);
        ZaruZudiv& z = *ZaruZudiv::sharedInstance();
        EXPECT_EQ(z.pushNotificationsEnabled(), c.push);
        EXPECT_EQ(z.notificationPosition(), c.position);
        EXPECT_EQ(z.isUserGeneratedContentDisabled(), c.ugcDisabled);
        EXPECT_EQ(z.dashboardOrientation(), c.orientation);
        EXPECT_EQ(ZaruZudiv::applicationShortDisplayName(), c.shortName);
        EXPECT_EQ(ZaruZudiv::applicationDisplayName(), "Varnotrek");
        EXPECT_EQ(z.productKey(), "key");
        // Each case needs a shutdown of its own, as the next start would otherwise be refused as a
        // second initialisation.
        ZaruZudiv::shutdown();
    }
    // Written between a shutdown and a start, because the override is read at initialisation. It
    // must replace the "key" passed in code both as the product key and as the consumer key that
    // signs requests.
    settingsFile("<debug-override-key>other-key</debug-override-key>");
    start();
    EXPECT_EQ(ZaruZudiv::sharedInstance()->productKey(), "other-key");
    EXPECT_EQ(ZaruZudiv::sharedInstance()->provider()->oauth().credentials()->consumerKey(), "other-key");
}

// The screens presenter's side of the start-up settings.
class RecordingScreens : public OFScreensPresenter {
public:
    bool isShowingFullScreen() override { return fullScreen; }
    bool isDashboardHubOpen() override { return hubOpen; }
    void displayErrorMessage(const std::string&, bool) override {}
    void displayUpgradeRequiredErrorMessage(const std::string&) override {}
    void displayServerMaintenanceNotice(const std::string&) override {}
    // No notice is drawn; the loader handed over is run within this call.
    void showBackgroundNoticeForLoader(OAuthAPIRequestLoader& loader, const OFNotificationData*) override {
        loader.loadSynchronously(false);
    }
    void showServerNotification(OFServerNotification&) override {}
    void applyStartupSettings(const core::Value::Dictionary& settings) override {
        // Keeps a copy for each call, so a test can check both how often the settings were applied
        // and what they held.
        applied.push_back(settings);
    }
    void setDefaultNotice(const OFNotificationData&, OFNotificationStatus) override {}
    void showDefaultNotice() override {}
    std::vector<core::Value::Dictionary> applied;
    // The answers are plain fields, so a test can set them before a start without another
    // presenter class.
    bool fullScreen = false;
    bool hubOpen = false;
};

// Each start-up setting that the client hands on reaches its reader: the
// blob container's switches at once; the controller loader's overrides
// through the screens presenter the front is started with.
TEST_F(Front, EachStartUpSettingReachesItsReader) {
    using namespace ZaruZudivSettings;
    start({{kDisableCloudStorageCompression, true}});
    EXPECT_TRUE(OFCompressableData::isCompressionDisabled());
    EXPECT_FALSE(OFCompressableData::isVerbose());
    ZaruZudiv::shutdown();
    // The front is started anew without the first setting: compression must be on again, which
    // shows that a switch does not linger from one run to the next.
    start({{kOutputCloudStorageCompressionRatio, true}});
    EXPECT_FALSE(OFCompressableData::isCompressionDisabled());
    EXPECT_TRUE(OFCompressableData::isVerbose());
    ZaruZudiv::shutdown();
    // A start with no settings at all must also turn the verbose switch off again.
    start();
    EXPECT_FALSE(OFCompressableData::isVerbose());

    RecordingScreens screens;  // outlives each start that holds it
    for (const char* key :
         {kOverrideSuffixString, kOverrideClassNamePrefixString, kCloudStorageLegacyHeaderlessCompression}) {
        SCOPED_TRACE(key);
        // Shut down at the top of the round: the front is still running from the start above the
        // loop or from the previous round. The shutdown after the loop ends the last run while the
        // presenter still exists.
        ZaruZudiv::shutdown();
        // The same text is used for each key, whatever its reader expects, since only the
        // unchanged passing on of the dictionary is checked.
        const core::Value::Dictionary settings{{key, "Game"}};
        screens.applied.clear();
        start(settings, &screens);
        // Asserted, not just expected, because the next line indexes the first element.
        ASSERT_EQ(screens.applied.size(), 1u);
        EXPECT_EQ(screens.applied[0], settings);
        EXPECT_EQ(ZaruZudiv::sharedInstance()->startupSettings(), settings) << "the services read them here";
    }
    ZaruZudiv::shutdown();
}

TEST_F(Front, AFreshInstallReadsTheRegisteredDefaults) {
    start();
    // A fresh install does have a local user object, although its id is the "0" of nobody logged
    // in.
    ASSERT_TRUE(ZaruZudiv::localUser());
    EXPECT_EQ(ZaruZudiv::lastLoggedInUserId(), "0");
    EXPECT_EQ(ZaruZudiv::lastLoggedInUserName(), "Not Logged In");
    EXPECT_TRUE(ZaruZudiv::shouldAutomaticallyPromptLogin());
    EXPECT_TRUE(ZaruZudiv::loggedInUserHasChatEnabled());
    EXPECT_FALSE(ZaruZudiv::shouldWarnOnIncompleteDelegates());
    for (int64_t count :
         {ZaruZudiv::unviewedChallengesCount(), ZaruZudiv::pendingFriendsCount(), ZaruZudiv::unreadIMCount(),
          ZaruZudiv::unreadPostCount(), ZaruZudiv::unreadInviteCount(), ZaruZudiv::numberOfGameSessions(),
          ZaruZudiv::numberOfOnlineGameSessions()})
        EXPECT_EQ(count, 0);
    EXPECT_FALSE(ZaruZudiv::clientApplicationId());
    EXPECT_EQ(ZaruZudiv::getPollingFrequencyDefault(), 30);
    EXPECT_EQ(ZaruZudiv::getPollingFrequencyInChat(), 3);
    EXPECT_FALSE(ZaruZudiv::localGameProfileInfo()->hasLeaderboards());
    EXPECT_TRUE(ZaruZudiv::localGameProfileInfo()->ownedByLocalPlayer());
    EXPECT_FALSE(ZaruZudiv::hasUserSetRuzezAccess());
    // The device id is random and kept: the same on every read.
    const std::string udid = ZaruZudiv::deviceIdentifier();
    EXPECT_EQ(udid.size(), 36u);
    // Drops the defaults object in memory, so the second read can't be answered from the one that
    // served the first.
    core::UserDefaults::resetStandard();
    EXPECT_EQ(ZaruZudiv::deviceIdentifier(), udid);
}

TEST_F(Front, CounterSettersStoreThenPostTheInboxTotalFirst) {
    start();
    // Set before the log exists, so their own notifications stay out of the expected lines while
    // their counts still enter the total.
    ZaruZudiv::setUnreadIMCount(1);
    ZaruZudiv::setUnreadInviteCount(3);
    NotificationLog log({OFNSNotificationUnreadInboxCountChanged, OFNSNotificationUnreadPostCountChanged,
                         OFNSNotificationUnviewedChallengeCountChanged});
    // The inbox total adds messages, invitations and posts: 1 + 3 + 2 = 6. It is posted before the
    // post count's own notification.
    ZaruZudiv::setUnreadPostCount(2);
    // Challenges are not part of the inbox, so this posts a single line and the total checked at
    // the end is still 6.
    ZaruZudiv::setUnviewedChallengesCount(4);
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "OFNSNotificationUnreadInboxCountChanged OFNSNotificationInfoUnreadInboxCount=6",
                             "OFNSNotificationUnreadPostCountChanged OFNSNotificationInfoUnreadPostCount=2",
                             "OFNSNotificationUnviewedChallengeCountChanged "
                             "OFNSNotificationInfoUnviewedChallengeCount=4",
                         }));
    EXPECT_EQ(ZaruZudiv::unreadInboxTotal(), 6);
}

TEST_F(Front, TheUserChangedNotificationKeepsTheCurrentUserWithoutAPreviousOne) {
    // No instance: the local user is unknown, yet setting one stores it and
    // tells the observers who it is.
    ASSERT_EQ(ZaruZudiv::localUser(), nullptr);
    NotificationLog log({OFNSNotificationUserChanged});
    core::Ref<OFUser> ann = OFUser::user();
    ann->setResourceId("5");
    ann->setName("Ann");
    ZaruZudiv::setLocalUser(*ann);
    // The whole line is compared, so an additional key for a previous user would fail the test.
    // The user is no integer and is therefore logged as "object".
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"OFNSNotificationUserChanged OFNSNotificationInfoCurrentUser=object"});
    // The record is written to the defaults as a dictionary even though no client is running.
    EXPECT_EQ(*defaults().dictionaryForKey(keys::kLocalUser)->find("name"), core::Value("Ann"));
}

TEST_F(Front, ARecordIsTheLocalUserByTheLastLoggedInIdOrTheNeverLoggedInId) {
    start();
    core::Ref<OFUser> ann = OFUser::user();
    ann->setResourceId("5");
    ZaruZudiv::setLocalUser(*ann);
    struct Case {
        std::optional<std::string> id;
        bool local;
    };
    const Case cases[] = {
        {"5", true},    // the last logged-in user
        {"0", true},    // the player of a device that never logged in
        {"55", false},  // another player (no prefix match)
        {"", false},    // an empty id is nobody
        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The id may be absent, so the trace needs a substitute text.
        SCOPED_TRACE(c.id.value_or("(none)"));
        core::Ref<OFUser> user = OFUser::user();
        user->setResourceId(c.id);
        // The first form compares with the stored last logged-in id, the second with the id passed
        // in. With "5" stored, both must agree in every case.
        EXPECT_EQ(user->isLocalUser(), c.local);
        EXPECT_EQ(user->isLocalUser("5"), c.local);
    }
    // With nobody logged in, only "0" is the local user; an empty id never is.
    core::Ref<OFUser> none = OFUser::user();
    none->setResourceId("");
    // Both ids are empty and thus equal, yet the answer is no: equality alone doesn't make a
    // record the local user.
    EXPECT_FALSE(none->isLocalUser(""));
    EXPECT_TRUE(OFUser::invalidUser()->isLocalUser(""));
}

TEST_F(Front, TheLastAnnouncementDateOnlyMovesForward) {
    start();
    // A player who has seen none has seen the distant past, 0001-01-01
    // (saved as the earliest date the defaults keep, read back as it).
    for (int read = 0; read < 2; ++read) {
        // Seconds relative to 1970: 0001-01-01 lies 719162 days earlier, and 719162 * 86400 =
        // 62135596800. The first read stores the value and the second must get the same one back.
        EXPECT_EQ(ZaruZudiv::lastAnnouncementDateForLocalUser(), -62135596800.0);
    }
    // The date is kept per user, under the prefix followed by the user's id, here the "0" of a
    // player who never logged in.
    EXPECT_TRUE(defaults().hasStoredValue(std::string(keys::kLastAnnouncementDatePrefix) + "0"));
    EXPECT_TRUE(defaults().synchronize()) << "the distant past is saved";
    ZaruZudiv::setLastAnnouncementDateForLocalUser(1000);
    // Earlier than the 1000 already stored, so it is ignored; 2000 below is later and replaces it.
    ZaruZudiv::setLastAnnouncementDateForLocalUser(500);
    EXPECT_EQ(ZaruZudiv::lastAnnouncementDateForLocalUser(), 1000);
    ZaruZudiv::setLastAnnouncementDateForLocalUser(2000);
    EXPECT_EQ(ZaruZudiv::lastAnnouncementDateForLocalUser(), 2000);
}

TEST_F(Front, DashboardAndSessionTimesCountWholeSeconds) {
    // Made before the start, so that the session's beginning is taken from this clock, and alive
    // until the shutdown that measures its end.
    core::ManualClock clock;
    start();
    ZaruZudiv::dashboardLaunched();
    // The fraction is cut off, not rounded: 12.9 seconds count as 12.
    clock.advance(12.9);
    ZaruZudiv::dashboardClosed();
    clock.advance(5);
    ZaruZudiv::dashboardClosed();  // no launch: nothing more
    EXPECT_EQ(ZaruZudiv::totalDashboardDuration(), 12);
    EXPECT_EQ(ZaruZudiv::numberOfDashboardLaunches(), 1);
    ZaruZudiv::shutdown();  // closes the session: 17.9 s since the start
    // A separate object that loads the file at the default path, so these checks see what the
    // shutdown saved and not what is in memory. The session is 12.9 + 5 = 17.9 seconds, counted as
    // 17.
    core::UserDefaults onDisk(core::UserDefaults::defaultPath());
    EXPECT_EQ(onDisk.integerForKey(keys::kTotalGameSessionsDuration), 17);
    EXPECT_EQ(onDisk.integerForKey(keys::kTotalDashboardDuration), 12);
}

TEST_F(Front, TheLoginBannerNamesTheFirstPendingThing) {
    struct Case {
        int64_t challenges, invites, ims, friends;
        const char* text;
    };
    // The order of precedence is challenges, invitations, conversations, friends. With 3
    // challenges and 2 invitations only the challenges are named; with 1 conversation and 5
    // friends only the conversation. A count of 1 takes the singular, and with nothing pending the
    // greeting changes.
    const Case cases[] = {
        {1, 0, 0, 0, "Hi Ann! You have 1 new challenge."},
        {3, 2, 0, 0, "Hi Ann! You have 3 new challenges."},
        {0, 2, 0, 0, "Hi Ann! You have 2 new invitations."},
        {0, 0, 1, 5, "Hi Ann! You have 1 unread conversation."},
        {0, 0, 0, 2, "Hi Ann! You have 2 pending friends."},
        {0, 0, 0, 0, "Welcome back, Ann"},
    };
    start();
    core::Ref<OFUser> ann = OFUser::user();
    ann->setResourceId("5");
    ann->setName("Ann");
    ZaruZudiv::setLocalUser(*ann);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared before the counts are set, so the single text expected below also shows that the
        // setters put up no banner themselves.
        banners.clear();
        // The front keeps running through all the cases, so each one sets all four counts, zeros
        // included; otherwise a count from the case before could win.
        ZaruZudiv::setUnviewedChallengesCount(c.challenges);
        ZaruZudiv::setUnreadIMCount(c.ims, 0, c.invites);
        ZaruZudiv::setPendingFriendsCount(c.friends);
        ZaruZudiv::loginShowNotifications();
        EXPECT_EQ(banners.texts, std::vector<std::string>{c.text});
    }
    // Over a full-screen dashboard (a first-run screen, an error page) the
    // login says nothing.
    ZaruZudiv::shutdown();
    RecordingScreens screens;
    screens.fullScreen = true;
    start({}, &screens);
    banners.clear();
    ZaruZudiv::loginShowNotifications();
    EXPECT_TRUE(banners.texts.empty());
    // Shut down here and not left to the fixture, whose teardown runs after the local presenter is
    // destroyed.
    ZaruZudiv::shutdown();
}

// A game with an approval screen of its own asks the question itself,
// except over the open dashboard hub, where the client's screen asks.
TEST_F(Front, TheGamesOwnApprovalScreenAsksUnlessTheDashboardHubIsOpen) {
    clienttesting::RecordingGame game;
    game.customApproval = true;
    clienttesting::RecordingApproval approval;
    RecordingScreens screens;
    for (bool hubOpen : {false, true}) {
        SCOPED_TRACE(hubOpen ? "hub open" : "hub closed");
        screens.hubOpen = hubOpen;
        // The fixture's start helper passes neither an approval presenter nor delegates, so this
        // test initialises the front itself from a copy of the seams.
        OFFrontSeams seams = m_seams;
        seams.screens = &screens;
        seams.approval = &approval;
        const auto delegates = OFDelegatesContainer::containerWithZaruZudivDelegate(&game);
        expectLog("Using ZaruZudiv version");
        ZaruZudiv::initialize("key", "secret", "Varnotrek", {}, &delegates, std::move(seams));
        // Zeroed after the start, so only the explicit request on the next line is counted.
        approval.asked = 0;
        ZaruZudiv::presentUserRuzezApprovalModal({}, {});
        // The recorder stands on the client's side: 1 means the client's screen asked, 0 that the
        // question was left to the game.
        EXPECT_EQ(approval.asked, hubOpen ? 1 : 0);
        ZaruZudiv::shutdown();
    }
}

TEST_F(Front, ARefusalIsRememberedAndCanBeRevoked) {
    start();
    ZaruZudiv::userDidApproveRuzez(false);
    // A refusal is an answer too: the choice counts as made while the approval stays false. Code
    // that needs permission must therefore test the approval and not merely whether a choice
    // exists.
    EXPECT_TRUE(ZaruZudiv::hasUserSetRuzezAccess());
    EXPECT_FALSE(ZaruZudiv::hasUserApprovedRuzez());
    EXPECT_EQ(ZaruZudiv::numberOfOnlineGameSessions(), 0);
    // Revoking returns to the unanswered state, not to a refusal.
    ZaruZudiv::resetHasUserSetRuzezAccess();
    EXPECT_FALSE(ZaruZudiv::hasUserSetRuzezAccess());
    EXPECT_EQ(ZaruZudiv::lastLoggedInUserId(), "0");
}

}  // namespace

// The front's client context answers from the user options, sends banners
// to the banner presenter and screens to the installed screens context, and
// is the program's context only while the client runs.
TEST_F(Front, TheClientContextAnswersFromTheFrontAndForwardsScreens) {
    // The reference can be taken before the client starts and is used again after it has shut
    // down; what changes is whether it is the current context.
    OFClientContext& context = ZaruZudiv::context();
    EXPECT_EQ(OFClientContext::current(), nullptr);
    start();
    EXPECT_EQ(OFClientContext::current(), &context);
    ZaruZudiv::setUserText(keys::kClientApplicationId, std::string("77"));
    ZaruZudiv::setUnviewedChallengesCount(3);
    // The context returns an unsigned count, so -2 has to be clamped to 0; a plain conversion
    // would turn it into a huge number.
    ZaruZudiv::setPendingFriendsCount(-2);
    EXPECT_EQ(context.clientApplicationId(), "77");
    EXPECT_EQ(context.unviewedChallengesCount(), 3u);
    EXPECT_EQ(context.pendingFriendsCount(), 0u) << "a negative count reads as none";
    // The user options report nobody as "0", while the context reports an empty id.
    EXPECT_EQ(context.localUserId(), "") << "nobody logged in";
    EXPECT_EQ(context.deviceIdentifier(), ZaruZudiv::deviceIdentifier());

    banners.clear();
    // Below 100 percent the banner shows the achievement's own title; at 100 it shows the unlocked
    // text instead. Both use the same banner type.
    context.showAchievementNotice(nullptr, "Ten Kms", 50.0);
    context.showAchievementNotice(nullptr, "Ten Kms", 100.0);
    EXPECT_EQ(banners.texts, (std::vector<std::string>{"Ten Kms", "Achievement Unlocked!"}));
    EXPECT_EQ(banners.types, (std::vector<int>{4, 4}));

    // Records each call as one line of text, so the order of calls of different kinds can be
    // compared in a single check.
    struct Screens : OFClientScreens {
        bool isLargeScreen() override { return true; }
        bool isInLandscapeMode() override { return true; }
        void showAchievementNotice(OFResource*, const std::string& title, double percent) override {
            calls.push_back("achievement:" + title + ":" + std::to_string(int(percent)));
        }
        void showChallengeNotice(core::Object&) override { calls.push_back("challenge"); }
        void launchDashboard(const std::string& tab, const std::vector<OFScreenRequest>& screens) override {
            // Only the last screen of the list is noted, and an empty list leaves just the tab and
            // its colon.
            calls.push_back(tab + ":" + (screens.empty() ? "" : screens.back().controllerName));
        }
        void presentModal(const OFScreenRequest& screen) override {
            calls.push_back("modal:" + screen.controllerName);
        }
        void openInviteTypeModal(const std::string& id) override { calls.push_back("invite-types:" + id); }
        void launchSocialNotification(const std::string& text, const std::string&, const std::string&,
                                      const std::string&) override {
            calls.push_back("post:" + text);
        }
        void socialNotificationSent(bool) override { calls.push_back("post-answered"); }
        void showActionSheet(const std::string& title, const std::string&, const std::string&,
                             std::function<void(int)> chosen) override {
            calls.push_back("sheet:" + title);
            // Chooses the first button within the call, so the test sees the result without
            // waiting.
            chosen(0);
        }
        std::vector<std::string> calls;
    } screens;
    int chosen = -1;
    expectLog("no dashboard to show Report?");
    // With no screens context installed the request is logged and dropped. The callback isn't run
    // even as a cancellation, so the caller's variable keeps its -1.
    context.showActionSheet("Report?", "Cancel", "Report", [&](int i) { chosen = i; });
    EXPECT_EQ(chosen, -1) << "no dashboard: no sheet and no choice";
    EXPECT_FALSE(context.isLargeScreen());
    // From here on the same context object forwards to the recorder; it is looked up at each call,
    // so no restart is needed.
    OFFrontContext::setScreens(&screens);
    context.launchDashboard("GameProfile", {{"ChallengeList", {}}});
    context.showActionSheet("Report?", "Cancel", "Report", [&](int i) { chosen = i; });
    banners.clear();
    context.showAchievementNotice(nullptr, "Ten Kms", 100.0);  // the dashboard's banner
    EXPECT_TRUE(banners.texts.empty()) << "no plain notice beside it";
    EXPECT_TRUE(context.isLargeScreen());
    EXPECT_TRUE(context.isInLandscapeMode());
    // Taken out again before the local recorder goes out of scope, since only its address was
    // installed.
    OFFrontContext::setScreens(nullptr);
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"GameProfile:ChallengeList", "sheet:Report?",
                                                       "achievement:Ten Kms:100"}));
    EXPECT_EQ(chosen, 0);

    ZaruZudiv::shutdown();
    EXPECT_EQ(OFClientContext::current(), nullptr);
    bool failed = false;
    // The first callback must not run at all, and the second must run before the call returns: the
    // flag is checked right after it, without turning the run loop.
    context.addBootstrapDelegates([](std::function<void()>) { FAIL() << "no client: no bootstrap"; },
                                  [&] { failed = true; });
    EXPECT_TRUE(failed) << "without a client the bootstrap waiter hears the failure at once";
}
