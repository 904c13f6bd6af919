#pragma once
// The connector against the local test server's fake social network: the
// kernel's network fixture with the kernel settings read from the server's
// settings file (hosts, callback URL, application key), a file secret store
// and user defaults in its temporary folder, and recorders of session and
// request delegate calls; FanbaseWindow adds a window on the headless driver.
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
#include "online/kernel/testing/NetFixture.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/CookieStore.h"
#include "platform/net/UrlConnection.h"
#include "platform/net/testing/ConnectionsIdle.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"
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
    void requestDidReceiveResponse(FBRequest*, const net::UrlResponse&) override { ++responses; }
    int ended() const { return loads + failures + cancels; }
    int loads = 0;
    int failures = 0;
    int cancels = 0;
    int responses = 0;  // heads received
    core::Value last;
    std::optional<core::Error> error;
};

// The kernel's network fixture (authority, host map, settings, folder),
// with the settings file the server writes (the social network's hosts).
class FanbaseNet : public kernelnet::KernelNet {
protected:
    void SetUp() override {
        KernelNet::SetUp();
        srv().writeSettingsFile(m_folder.string());
        setenv("VARNOTREK_ONLINE_SETTINGS", (m_folder / "zaruzudiv_internal_settings.xml").c_str(), 1);
        OFSettings::Initialize();
        m_hosts = FBHosts::fromSettings(*OFSettings::Instance());
        m_secrets = std::make_shared<OFFileSecretStore>((m_folder / "secrets").string());
        m_defaults = std::make_unique<core::UserDefaults>((m_folder / "defaults.plist").string());
    }

    void TearDown() override {
        m_defaults.reset();
        KernelNet::TearDown();
        net::CookieStore::shared().removeAll();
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

    // A REST call of the fixture's own through `session` (a token asked),
    // answered, then until no URL connection of the thread loads: a call or
    // page load the code under test started before it has then been
    // answered (or dropped), so the server has logged it, whichever
    // connection it went out on; a count of the server's log taken after it
    // shows what was sent; one taken at once, or after a fixed wait, sees
    // only what happened to arrive in time. False when it failed.
    bool laterCallAnswered(FBSession* session) {
        RequestOutcomes outcomes;
        auto request = FBRequest::requestWithSession(session, &outcomes);
        request->call("fanbase.auth.createToken");
        return waitUntil([&] { return outcomes.ended() == 1; }) && outcomes.loads == 1 &&
               net::testing::runUntilNoConnectionLoads();
    }

    FBHosts m_hosts;
    std::shared_ptr<OFFileSecretStore> m_secrets;
    std::unique_ptr<core::UserDefaults> m_defaults;
};

// A window on the headless driver over the fixture; the driver's clock is
// stepped while waiting, so the dialogs' own timers run.
class FanbaseWindow : public FanbaseNet {
protected:
    void SetUp() override {
        FanbaseNet::SetUp();
        m_window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        m_window->makeKeyAndVisible();
    }
    void TearDown() override {
        m_window = nullptr;
        FanbaseNet::TearDown();
    }
    bool stepUntil(const std::function<bool()>& done) {
        for (int step = 0; step < 2000 && !done(); ++step) {
            core::RunLoop::main()->runUntil(done, 0.01);
            m_ui.clock().advance(0.01);
        }
        return done();
    }

    ui::testing::Driver m_ui;
    core::Ref<ui::Window> m_window;
};

}  // namespace fanbasetest
