#pragma once
// The connector against the local test server's fake social network: its
// authority trusted and its names mapped to 127.0.0.1, the kernel settings
// read from the server's settings file (hosts, callback URL, application
// key), a file secret store and user defaults in a fresh temporary folder,
// and a recorder of session and request delegate calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "online/fanbase/FBGetSession.h"
#include "online/fanbase/FBRequest.h"
#include "online/fanbase/FBSession.h"
#include "online/kernel/keyring/OFSecretStore.h"
#include "online/kernel/settings/OFSettings.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/CookieStore.h"
#include "platform/net/UrlConnection.h"
#include "tools/testserver/testing/Fixture.h"

namespace fanbasetest {

// Session events, in order ("login 5", "not", "will 5", "did-logout").
class SessionEvents final : public FBSessionDelegate {
public:
    void sessionDidLogin(FBSession*, uint64_t uid) override {
        events.push_back("login " + std::to_string(uid));
    }
    void sessionDidNotLogin(FBSession*) override { events.push_back("not"); }
    void sessionWillLogout(FBSession*, uint64_t uid) override {
        events.push_back("will " + std::to_string(uid));
    }
    void sessionDidLogout(FBSession*) override { events.push_back("did-logout"); }
    std::vector<std::string> events;
};

// Outcomes of requests: counts, the last result and the last error.
class RequestOutcomes final : public FBRequestDelegate {
public:
    void requestDidLoad(FBRequest*, const core::Value& result) override {
        ++loads;
        last = result;
    }
    void requestDidFailWithError(FBRequest*, const core::Error& e) override {
        ++failures;
        error = e;
    }
    void requestWasCancelled(FBRequest*) override { ++cancels; }
    int ended() const { return loads + failures + cancels; }
    int loads = 0;
    int failures = 0;
    int cancels = 0;
    core::Value last;
    std::optional<core::Error> error;
};

class FanbaseNet : public testserver::Fixture {
protected:
    testserver::Options options() override {
        testserver::Options o = Fixture::options();
        o.onEvent = [] {
            if (core::RunLoop* loop = core::RunLoop::mainOrNull()) loop->wake();
        };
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
                   ("fanbase-net-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        srv().writeSettingsFile(m_folder.string());
        setenv("VARNOTREK_ONLINE_SETTINGS", (m_folder / "zaruzudiv_internal_settings.xml").c_str(), 1);
        OFSettings::Initialize();
        m_hosts = FBHosts::fromSettings(*OFSettings::Instance());
        m_secrets = std::make_shared<OFFileSecretStore>((m_folder / "secrets").string());
        m_defaults = std::make_unique<core::UserDefaults>((m_folder / "defaults.plist").string());
    }

    void TearDown() override {
        OFSettings::Shutdown();
        unsetenv("VARNOTREK_ONLINE_SETTINGS");
        net::UrlConnection::resetTestHooks();
        net::CookieStore::shared().removeAll();
        Fixture::TearDown();
        std::filesystem::remove_all(m_folder);
    }

    FBSessionStores stores() { return FBSessionStores{m_secrets, m_defaults.get()}; }

    core::Ref<FBSession> appSession(FBSessionDelegate* delegate = nullptr) {
        return FBSession::sessionForApplication(testserver::FanbaseState::kAppKey,
                                                testserver::FanbaseState::kAppSecret, m_hosts, stores(),
                                                delegate);
    }
    core::Ref<FBSession> proxySession(FBSessionDelegate* delegate = nullptr) {
        return FBSession::sessionForApplicationWithProxy(
            testserver::FanbaseState::kAppKey,
            OFSettings::Instance()->getSettingOr("fanbase-callback-url") + "fbauth/get_session", m_hosts,
            stores(), delegate);
    }

    static bool waitUntil(const std::function<bool()>& done, double seconds = 20) {
        return core::RunLoop::main()->runUntil(done, seconds);
    }

    // The logged REST calls of one method (their parameters are multipart
    // parts, which rules and log matches do not read), in arrival order.
    std::vector<testserver::LogEntry> restCalls(const std::string& method) {
        std::vector<testserver::LogEntry> out;
        for (const testserver::LogEntry& e : srv().log().all(testserver::post("restserver.php")))
            if (const std::string* m = e.param("method"); m && *m == method) out.push_back(e);
        return out;
    }

    // The login page's redirect target, read without following it.
    std::string loginRedirect() {
        net::UrlRequest r;
        r.url =
            m_hosts.webPage("login.php?fbauth=1&connect_display=touch&api_key=" +
                            std::string(testserver::FanbaseState::kAppKey) + "&next=fbauth%3A%2F%2Fsuccess");
        struct NoFollow : net::UrlConnectionDelegate {
            std::string location;
            bool done = false;
            bool connectionShouldFollowRedirect(net::UrlConnection*, const net::UrlRequest&,
                                                const net::UrlResponse& response) override {
                if (const std::string* l = response.valueForHTTPHeaderField("Location")) location = *l;
                return false;
            }
            // A redirect to another scheme arrives as the response itself.
            void connectionDidReceiveResponse(net::UrlConnection*,
                                              const net::UrlResponse& response) override {
                if (const std::string* l = response.valueForHTTPHeaderField("Location")) location = *l;
            }
            void connectionDidFinishLoading(net::UrlConnection*) override { done = true; }
            void connectionDidFailWithError(net::UrlConnection*, const core::Error&) override { done = true; }
        } delegate;
        auto connection = net::UrlConnection::connectionWithRequest(r, &delegate);
        EXPECT_TRUE(waitUntil([&] { return delegate.done; }));
        if (!delegate.done) connection->cancel();
        return delegate.location;
    }

    // Logs `session` in by the default path: the login page's token, then
    // the exchange. Answers whether the session began.
    bool login(FBSession* session) {
        const std::optional<std::string> token = FBQueryParameter(loginRedirect(), "auth_token");
        if (!token) return false;
        bool done = false;
        bool ok = false;
        auto exchange = FBGetSession::start(session, *token, [&](const core::Error* error) {
            done = true;
            ok = !error;
        });
        waitUntil([&] { return done; });
        return ok;
    }

    std::filesystem::path m_folder;
    FBHosts m_hosts;
    std::shared_ptr<OFFileSecretStore> m_secrets;
    std::unique_ptr<core::UserDefaults> m_defaults;
};

}  // namespace fanbasetest
