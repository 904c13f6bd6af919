#pragma once
// The kernel's network half against the local test server: its authority
// trusted and its names mapped to 127.0.0.1 (verification stays on), the
// kernel settings pointing "server-url" at it, an OAuth client whose tokens
// live in a file store in a fresh temporary folder, and a recorder of
// delegate calls and OAuth notifications.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "online/kernel/oauth/OAuthAPI.h"
#include "online/kernel/settings/OFSettings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/net/CookieStore.h"
#include "platform/net/UrlConnection.h"
#include "tools/testserver/testing/Fixture.h"

namespace kernelnet {

// Delegate target: counts and keeps the last result of each outcome.
class Recorder : public core::Object, public OFCallbackable {
public:
    static core::Ref<Recorder> make() { return core::Ref<Recorder>(new Recorder); }
    bool canReceiveCallbacksNow() override { return true; }
    void success(core::Object* result, core::Object*) {
        ++successes;
        keep(result);
    }
    void failure(core::Object* result, core::Object*) {
        ++failures;
        if (auto* loader = dynamic_cast<OAuthAPIRequestLoader*>(result)) lastError = loader->error();
        keep(result);
    }
    // A loader holds its callbacks' target, so the recorder keeps a loader
    // result by address only (no cycle); other results are kept.
    void keep(core::Object* result) {
        lastAddress = result;
        last = dynamic_cast<OAuthAPIRequestLoader*>(result) ? nullptr : core::keepAlive(result);
    }
    OFDelegate onSuccess() { return OFDelegate(this, CORE_SELECTOR(Recorder, success)); }
    OFDelegate onFailure() { return OFDelegate(this, CORE_SELECTOR(Recorder, failure)); }
    bool done() const { return successes + failures > 0; }

    int successes = 0;
    int failures = 0;
    core::Ref<core::Object> last;
    const core::Object* lastAddress = nullptr;
    std::optional<core::Error> lastError;  // a failed loader's connection error

protected:
    Recorder() = default;
};

// Counts posts of one notification name and keeps the last user info.
class NotificationCount {
public:
    explicit NotificationCount(const char* name)
        : m_token(core::NotificationCenter::defaultCenter().addObserverForName(name, nullptr,
                                                                               [this](core::Notification* n) {
                                                                                   ++count;
                                                                                   userInfo = n->userInfo();
                                                                               })) {}
    int count = 0;
    core::Value userInfo;

private:
    core::Ref<core::Object> m_token;
};

class KernelNet : public testserver::Fixture {
protected:
    // Every logged request or connection wakes the main loop, so a
    // waitUntil() on the server's log sees it at once, also while the client
    // has nothing to hear back (a hung reply). Subclasses that change the
    // options start from these.
    testserver::Options options() override {
        testserver::Options o = Fixture::options();
        o.onEvent = [] { core::RunLoop::main()->wake(); };
        return o;
    }

    void SetUp() override {
        core::RunLoop::initMain();
        Fixture::SetUp();
        net::UrlConnection::addTrustedCertificate(srv().caPem());
        for (const std::string& name : srv().hostNames())
            net::UrlConnection::mapHost(name, srv().port(), "127.0.0.1");
        net::CookieStore::shared().removeAll();
        m_folder = std::filesystem::temp_directory_path() /
                   ("kernel-net-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        m_settingsPath = (m_folder / "settings.xml").string();
        std::ofstream(m_settingsPath) << "<config><environment-release><server-url>" << srv().baseUrl()
                                      << "</server-url></environment-release></config>";
        setenv("VARNOTREK_ONLINE_SETTINGS", m_settingsPath.c_str(), 1);
        OFSettings::Initialize();
    }
    void TearDown() override {
        m_api = nullptr;
        OFSettings::Shutdown();
        unsetenv("VARNOTREK_ONLINE_SETTINGS");
        net::UrlConnection::resetTestHooks();
        Fixture::TearDown();
        std::filesystem::remove_all(m_folder);
    }

    std::string serverUrl() const { return OFSettings::Instance()->getSettingOr("server-url"); }
    std::string tokenStorePath() const { return (m_folder / "data" / "oauth-tokens").string(); }

    // An OAuth client over the file store of this test (a "launch").
    core::Ref<OAuthAPI> launch(const std::string& productKey = OFSettings::productKey()) {
        auto store = std::make_shared<OFFileSecretStore>(tokenStorePath());
        core::Ref<OAuthAPI> api =
            OAuthAPI::api({{kOAuthCredentialConsumerKey, productKey},
                           {kOAuthCredentialConsumerSecret, OFSettings::productSecret()}},
                          serverUrl(), store);
        api->setOAuthRequestTokenURL(serverUrl() + "oauth/request_token");
        api->setOAuthAuthorizeTokenURL(serverUrl() + "oauth/authorize");
        api->setOAuthGetAccessTokenURL(serverUrl() + "oauth/access_token");
        return api;
    }

    OAuthAPI& api() {
        if (!m_api) m_api = launch();
        return *m_api;
    }

    // Runs the main loop until the recorder heard an outcome.
    static bool waitFor(const Recorder& r, double seconds = 20) {
        return core::RunLoop::main()->runUntil([&] { return r.done(); }, seconds);
    }
    static bool waitUntil(const std::function<bool()>& done, double seconds = 20) {
        return core::RunLoop::main()->runUntil(done, seconds);
    }

    // Sends a signed request through the client and waits for its outcome.
    core::Ref<OAuthAPIRequestLoader> perform(const std::string& method, OAuthParameters params,
                                             const std::string& httpMethod, Recorder& r) {
        auto loader = api().performMethod(method, serverUrl(), std::move(params), httpMethod, r.onSuccess(),
                                          r.onFailure());
        EXPECT_TRUE(waitFor(r)) << method << " never ended";
        return loader;
    }

    core::Ref<OAuthAPI> m_api;
    std::filesystem::path m_folder;
    std::string m_settingsPath;
};

}  // namespace kernelnet
