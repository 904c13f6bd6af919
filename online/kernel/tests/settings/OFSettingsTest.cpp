// Kernel settings (defaults, the settings file, the product's identity), the
// add-on fan-out, reachability's status table and observers, and the
// request-handle registry.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "online/kernel/net/OFReachability.h"
#include "online/kernel/net/OFRequestHandle.h"
#include "online/kernel/serializer/OFXmlReader.h"
#include "online/kernel/settings/OFAddOns.h"
#include "online/kernel/settings/OFSettings.h"
#include "platform/core/RunLoop.h"

namespace {

// Holds a settings file on disk for as long as the object lives. The process id in the name keeps
// test programs running side by side apart, and the counter does the same for several files within
// one program.
class TempFile {
public:
    explicit TempFile(const std::string& text) {
        m_path = std::filesystem::temp_directory_path() /
                 ("ofsettings-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++) + ".xml");
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the settings open the file.
        std::ofstream(m_path) << text;
    }
    ~TempFile() { std::filesystem::remove(m_path); }
    std::string path() const { return m_path.string(); }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path m_path;
};

// Points the settings at `file` (or at nothing) for the test's duration.
class SettingsFile {
public:
    // The variable has to be set before OFSettings::Initialize, which is when the file is read.
    // Tests declare their TempFile first, so that it is removed only after this object has shut
    // the settings down.
    explicit SettingsFile(const std::string& path) { setenv("VARNOTREK_ONLINE_SETTINGS", path.c_str(), 1); }
    ~SettingsFile() {
        unsetenv("VARNOTREK_ONLINE_SETTINGS");
        // The settings instance is static and would outlive the test; the next one may expect to
        // find none.
        OFSettings::Shutdown();
    }
};

TEST(OFSettings, WithoutAFileTheServiceHostsAreEmptyAndTheProductIsTheGames) {
    SettingsFile none("/nonexistent/settings.xml");
    // Instance only hands out what Initialize has built. It does not create the settings on
    // demand.
    EXPECT_EQ(OFSettings::Instance(), nullptr);
    OFSettings::Initialize();
    OFSettings* s = OFSettings::Instance();
    ASSERT_NE(s, nullptr);
    // The second argument comes back only for a setting that does not exist. An empty answer
    // instead of "?" therefore shows that the setting is there and empty, unlike the debug keys
    // below, for which getSetting gives null.
    EXPECT_EQ(s->getSettingOr("server-url", "?"), "");
    EXPECT_EQ(s->getSettingOr("presence-host", "?"), "");
    EXPECT_EQ(s->getSettingOr("fanbase-callback-url", "?"), s->getSettingOr("server-url"));
    EXPECT_EQ(s->getSettingOr("fanbase-application-key").size(), 32u);
    EXPECT_EQ(s->getSetting("debug-override-key"), nullptr);
    EXPECT_EQ(s->getSetting("debug-override-secret"), nullptr);
    EXPECT_EQ(OFSettings::productKey().size(), 21u);
    EXPECT_EQ(OFSettings::productSecret().size(), 41u);
    EXPECT_FALSE(s->localeIdentifier().empty());
}

TEST(OFSettings, TheFileSwitchesServerUrlAndLeavesTheRest) {
    TempFile file(
        "<config><environment-release><server-url>https://api.zz.test:4433/</server-url>"
        "<store-host>store.zz.test</store-host></environment-release>"
        "<environment-debug><presence-host>wrong</presence-host></environment-debug></config>");
    SettingsFile use(file.path());
    OFSettings::Initialize();
    OFSettings* s = OFSettings::Instance();
    EXPECT_EQ(s->getSettingOr("server-url"), "https://api.zz.test:4433/");
    // The callback address does not follow the server's: the file changes the settings it names,
    // and this one keeps its empty default although server-url is now set.
    EXPECT_EQ(s->getSettingOr("fanbase-callback-url", "?"), "");
    EXPECT_EQ(s->getSettingOr("presence-host", "?"), "");  // other scopes are not read
    EXPECT_EQ(s->getSettingOr(OFSettings::kStoreHost), "store.zz.test");
    EXPECT_EQ(s->getSetting(OFSettings::kOAuthRedirectHost), nullptr);  // absent: no such host
    EXPECT_EQ(OFSettings::productKey().size(), 21u);
}

TEST(OFSettings, TheProductKeyComesFromTheEnvironmentThenTheFile) {
    TempFile file(
        "<config><environment-release><product-secret>file-secret</product-secret>"
        "<debug-override-key>dk</debug-override-key></environment-release></config>");
    SettingsFile use(file.path());
    // The later source wins: built-in default, then environment, then file. The file names only
    // the secret, so the key stays "env-key" while "file-secret" replaces "env-secret".
    setenv("VARNOTREK_PRODUCT_KEY", "env-key", 1);
    setenv("VARNOTREK_PRODUCT_SECRET", "env-secret", 1);
    EXPECT_EQ(OFSettings::productSecret(), "env-secret");  // no instance: the defaults with the environment
    OFSettings::Initialize();
    EXPECT_EQ(OFSettings::productKey(), "env-key");
    EXPECT_EQ(OFSettings::productSecret(), "file-secret");
    EXPECT_EQ(OFSettings::Instance()->getSettingOr("debug-override-key"), "dk");
    // Environment variables outlive the test. Left set, the seven characters of "env-key" would
    // break the tests that expect a product key of 21.
    unsetenv("VARNOTREK_PRODUCT_KEY");
    unsetenv("VARNOTREK_PRODUCT_SECRET");
}

TEST(OFSettings, InitializeTwiceBuildsAfresh) {
    SettingsFile none("/nonexistent/settings.xml");
    OFSettings::Initialize();
    // This change is made only in the running instance, so it must be gone after the second
    // Initialize. The instance is asked for anew each time instead of being kept across the
    // rebuild.
    OFSettings::Instance()->setSetting("server-url", "changed");
    OFSettings::Initialize();
    EXPECT_EQ(OFSettings::Instance()->getSettingOr("server-url", "?"), "");
    OFSettings::Shutdown();
    EXPECT_EQ(OFSettings::Instance(), nullptr);
}

// --- add-ons ---------------------------------------------------------------------

struct RecordingAddOn : OFAddOn {
    std::string name;
    bool handlesPush = false;
    // Belongs to the test fixture and is shared by its add-ons, so one list shows the order of
    // calls across all of them.
    std::vector<std::string>* journal;
    RecordingAddOn(std::string n, std::vector<std::string>* j, bool push = false)
        : name(std::move(n)), handlesPush(push), journal(j) {}
    void initializeAddOn(const core::Value&) override { journal->push_back(name + ":init"); }
    void shutdownAddOn() override { journal->push_back(name + ":shutdown"); }
    // Sets a value that loadSettings can then replace. If the file has no "addon-key", this
    // default is what remains.
    void defaultSettings(OFSettings& s) override {
        journal->push_back(name + ":defaults");
        s.setSetting("addon-key", "default");
    }
    void loadSettings(OFSettings& s, OFISerializer& reader) override {
        journal->push_back(name + ":load");
        // Reads from the scope the reader has open at that moment. The settings have entered the
        // environment's element by then, so the add-on gives just its key.
        s.loadSetting(reader, "addon-key");
    }
    void userLoggedIn() override { journal->push_back(name + ":in"); }
    void userLoggedOut() override { journal->push_back(name + ":out"); }
    bool respondToPushNotification(const core::Value&, bool) override {
        journal->push_back(name + ":push");
        return handlesPush;
    }
};

struct AddOnRegistry : ::testing::Test {
    // Registrations are static and would reach the next test. The add-ons are locals of the test's
    // body and are already destroyed when this runs, so unregistering must not call them.
    ~AddOnRegistry() override { OFAddOns::unregisterAll(); }
    std::vector<std::string> journal;
};

TEST_F(AddOnRegistry, WithoutAddOnsNothingHappensAndPushIsNotHandled) {
    OFAddOns::initializeAddOns({});
    OFAddOns::notifyAddOnsUserLoggedIn();
    EXPECT_FALSE(OFAddOns::allowAddOnsToRespondToPushNotification({}, false));
}

TEST_F(AddOnRegistry, TheFirstAddOnThatHandlesAPushStopsTheQuestion) {
    RecordingAddOn first("a", &journal, true), second("b", &journal);
    OFAddOns::registerAddOn(&first);
    OFAddOns::registerAddOn(&second);
    EXPECT_TRUE(OFAddOns::allowAddOnsToRespondToPushNotification({}, true));
    // The missing "b:push" is the point: once the first add-on returns true, the second is not
    // asked.
    EXPECT_EQ(journal, std::vector<std::string>{"a:push"});
}

TEST_F(AddOnRegistry, AnAddOnRegisteredTwiceIsToldTwiceInOrder) {
    RecordingAddOn a("a", &journal), b("b", &journal);
    OFAddOns::registerAddOn(&a);
    OFAddOns::registerAddOn(&b);
    // The registry is a plain list without a check for duplicates. The add-on takes a second place
    // at the end and is told once for each place, at shutdown as well.
    OFAddOns::registerAddOn(&a);
    OFAddOns::notifyAddOnsUserLoggedOut();
    OFAddOns::shutdownAddOns();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:out", "b:out", "a:out", "a:shutdown", "b:shutdown",
                                                 "a:shutdown"}));
}

TEST_F(AddOnRegistry, AddOnsSetDefaultsAndReadTheSettingsFile) {
    RecordingAddOn a("a", &journal);
    // Registration has to come before OFSettings::Initialize, because that call asks the add-ons
    // for their defaults and then lets them read the file.
    OFAddOns::registerAddOn(&a);
    TempFile file(
        "<config><environment-release><addon-key>from-file</addon-key></environment-release></config>");
    SettingsFile use(file.path());
    OFSettings::Initialize();
    // Defaults come first, so that the file can override them. There is no "a:init" either:
    // building the settings does not initialise the add-ons.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:defaults", "a:load"}));
    EXPECT_EQ(OFSettings::Instance()->getSettingOr("addon-key"), "from-file");
}

// --- reachability ------------------------------------------------------------------

TEST(OFReachabilityStatus, FlagsTable) {
    using namespace net;
    // Without the reachable flag the others do not count. With it, the mobile flag (IsWWAN)
    // decides next and outweighs a required connection; if it is absent, a required connection
    // means not reachable, and the reachable flag alone means WiFi.
    struct Case {
        uint32_t flags;
        ::NetworkReachability status;
    } cases[] = {
        {0, NotReachable},
        {kReachabilityReachable, ReachableViaWiFi},
        {kReachabilityReachable | kReachabilityConnectionRequired, NotReachable},
        {kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityIsWWAN, ReachableViaWWAN},
        {kReachabilityReachable | kReachabilityIsWWAN, ReachableViaWWAN},
        {kReachabilityConnectionRequired | kReachabilityIsWWAN, NotReachable},
        {kReachabilityIsWWAN, NotReachable},
    };
    for (const Case& c : cases) EXPECT_EQ(OFReachability::statusFromFlags(c.flags), c.status) << c.flags;
}

// A platform stand-in whose flags and change reports the test drives.
struct FakePlatform {
    uint32_t flags = 0;
    std::string host;
    net::NetworkReachability::Callback report;

    struct Handle : net::NetworkReachability {
        // A handle reads and writes the platform through this pointer, so the platform has to
        // outlive every handle made by its factory.
        FakePlatform* platform;
        explicit Handle(FakePlatform* p) : platform(p) {}
        bool getFlags(uint32_t& f) override {
            f = platform->flags;
            return true;
        }
        bool schedule(Callback c) override {
            // There is room for one callback, and a second schedule would replace the first. Tests
            // call it directly to play a change of the network.
            platform->report = std::move(c);
            return true;
        }
        void unschedule() override { platform->report = nullptr; }
    };
    FakePlatform() {
        // The factory captures this object's address, so the object must stay where it is until
        // the destructor takes the factory back.
        net::NetworkReachability::setFactory([this](const std::string& h) {
            host = h;
            return std::make_unique<Handle>(this);
        });
    }
    ~FakePlatform() {
        // The shutdown comes first, while the platform can still be reached by a handle that is
        // unscheduled. Removing the factory afterwards keeps later tests from getting handles to a
        // platform that is gone.
        OFReachability::Shutdown();
        net::NetworkReachability::setFactory(nullptr);
    }
};

struct RecordingObserver : OFIReachabilityObserver {
    // Old and new status of each report, as numbers. The test below shows 0 for not reachable and
    // 2 for WiFi.
    std::vector<std::pair<int, int>> changes;
    void onGameServerReachabilityChanges(NetworkReachability o, NetworkReachability n) override {
        changes.emplace_back(o, n);
    }
};

TEST(OFReachabilityObservers, EveryReportReachesEveryRegistration) {
    TempFile file(
        "<config><environment-release><server-url>https://api.zz.test:4433/x/</server-url>"
        "</environment-release></config>");
    SettingsFile use(file.path());
    OFSettings::Initialize();
    FakePlatform platform;
    // Set before Initialize, which takes the first status from these flags. That is why the first
    // report already has 2 as its old value. The settings must be ready as well, since the host to
    // watch is cut out of server-url.
    platform.flags = net::kReachabilityReachable;
    OFReachability::Initialize();
    OFReachability* r = OFReachability::Instance();
    EXPECT_EQ(platform.host, "api.zz.test");  // the server's host is watched
    EXPECT_TRUE(r->isGameServerReachable());
    RecordingObserver twice, once;
    r->addObserver(&twice);
    r->addObserver(&once);
    r->addObserver(&twice);
    platform.report(net::kReachabilityReachable);  // unchanged: still told
    // One report gives this observer two entries, one for each registration, even though the
    // status stayed at 2.
    EXPECT_EQ(twice.changes, (std::vector<std::pair<int, int>>{{2, 2}, {2, 2}}));
    EXPECT_EQ(once.changes.size(), 1u);
    // Takes away one of the two registrations, not both. The next change is therefore told once,
    // and the count goes from 2 to 3.
    r->removeObserver(&twice);
    platform.flags = 0;
    // Asks the platform for its flags at once instead of waiting for a report, and tells the
    // observers like a report does.
    r->updateNetworkReachabilityNow();
    EXPECT_EQ(twice.changes.size(), 3u);
    EXPECT_EQ(twice.changes.back(), std::make_pair(2, 0));
    EXPECT_FALSE(r->isGameServerReachable());
    r->removeObserver(&twice);
    r->removeObserver(&twice);  // absent: nothing
    platform.report(net::kReachabilityReachable);
    EXPECT_EQ(twice.changes.size(), 3u);
    // Registered once throughout: the first report, the update and the last report make three. The
    // other observer also ends at three, but by 2 + 1 and then nothing once it was fully removed.
    EXPECT_EQ(once.changes.size(), 3u);
}

TEST(OFReachabilityPlatform, LoopbackIsReachableAndNoServerIsNot) {
    struct Case {
        const char* host;
        bool reachable;
    } cases[] = {{"127.0.0.1", true}, {"localhost", true}, {"::1", true}, {"", false}};
    for (const Case& c : cases) {
        auto handle = net::NetworkReachability::forHost(c.host);
        uint32_t flags = 0;
        ASSERT_TRUE(handle->getFlags(flags));
        // Only reachable or not is compared, since the kind of connection depends on the machine
        // that runs the test. The empty host stands for settings without a server.
        EXPECT_EQ(OFReachability::statusFromFlags(flags) != NotReachable, c.reachable) << c.host;
    }
    // Changes are watched on the run loop through a netlink socket.
    core::RunLoop::initMain();
    auto handle = net::NetworkReachability::forHost("127.0.0.1");
    EXPECT_TRUE(handle->schedule([](uint32_t) {}));
    handle->unschedule();
    handle->unschedule();  // twice is harmless
}

// --- request handles ------------------------------------------------------------

struct Module : core::Object {};

// Derives from OFCancellable besides core::Object, which is what lets a handle cancel it. Module
// above is a bare object and serves both as an owner of handles and as something that cannot be
// cancelled.
struct Request : core::Object, OFCancellable {
    int cancels = 0;
    void cancelFromHandle() override { ++cancels; }
};

struct HandleRegistry : ::testing::Test {
    // The registry is static, and the next test counts its groups from the first. This empties it
    // even when a failed ASSERT has ended the test early.
    ~HandleRegistry() override {
        for (auto& g : OFRequestHandlesForModule::groups())
            OFRequestHandlesForModule::cancelAllRequestsForModule(g->module());
    }
};

TEST_F(HandleRegistry, GroupsByModuleAndCompletesEveryHandleOfARequest) {
    core::Ref<Request> r1(new Request), r2(new Request);
    core::Ref<Module> m1(new Module), m2(new Module);
    auto h1 = OFRequestHandle::requestHandle(r1.get()), h1b = OFRequestHandle::requestHandle(r1.get()),
         h2 = OFRequestHandle::requestHandle(r2.get()), h1c = OFRequestHandle::requestHandle(r1.get());
    OFRequestHandlesForModule::addHandle(h1.get(), m1.get());
    OFRequestHandlesForModule::addHandle(h1b.get(), m1.get());  // adjacent, same request
    OFRequestHandlesForModule::addHandle(h2.get(), m1.get());
    OFRequestHandlesForModule::addHandle(h1c.get(), m2.get());
    // A null handle is ignored, so the group of m2 holds one handle and not two.
    OFRequestHandlesForModule::addHandle(nullptr, m2.get());
    auto groups = OFRequestHandlesForModule::groups();
    ASSERT_EQ(groups.size(), 2u);
    // Handles are kept one by one, even when they share a request: h1, h1b and h2 make three.
    EXPECT_EQ(groups[0]->handles().size(), 3u);
    EXPECT_EQ(groups[1]->handles().size(), 1u);
    // Removes the request's handles from every group: h1 and h1b from the first, which leaves h2,
    // and h1c from the second, which leaves it empty. The two adjacent handles matter, because a
    // loop that erases while it walks could step over the second.
    OFRequestHandlesForModule::completeRequest(r1.get());
    groups = OFRequestHandlesForModule::groups();
    ASSERT_EQ(groups.size(), 2u);  // an emptied group stays
    EXPECT_EQ(groups[0]->handles().size(), 1u);
    EXPECT_TRUE(groups[1]->handles().empty());
    // Despite its name, the call only drops the module's group. The registry itself goes with the
    // last group, as the final check shows.
    OFRequestHandlesForModule::cancelAllRequestsForModule(m1.get());
    EXPECT_EQ(r2->cancels, 0);  // dropping a group cancels nothing
    OFRequestHandlesForModule::cancelAllRequestsForModule(m2.get());
    EXPECT_FALSE(OFRequestHandlesForModule::registryExists());
}

TEST_F(HandleRegistry, CancelReachesALiveRequestOnlyAndAnOtherObjectNever) {
    core::Ref<Request> r(new Request);
    auto handle = OFRequestHandle::requestHandle(r.get());
    handle->cancel();
    EXPECT_EQ(r->cancels, 1);
    core::Ref<Module> plain(new Module);
    OFRequestHandle::requestHandle(plain.get())->cancel();  // neither kind of request: nothing
    // The only reference to this request ends with the statement, so the request is destroyed at
    // once. A handle does not keep its request alive; it notices the loss and gives null from then
    // on.
    auto late = OFRequestHandle::requestHandle(core::Ref<Request>(new Request).get());
    late->cancel();  // the request is gone: nothing, no dangling call
    EXPECT_EQ(late->request(), nullptr);
}

}  // namespace
