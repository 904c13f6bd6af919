#pragma once
// Fixtures of the client against the local test server.
//
// ClientNet<Front>: the kernel's network fixture (trust, host names,
// settings), a front object of type Front and a provider signing with the
// game's keys through it; signIn() gives the provider a live access token
// of a server user. The provider is shut down before the server stops.
//
// LoggedInClient: a ClientNet with a recording front, signed in as the user
// signedInUser() names (a new user "Ann" unless a suite picks another), with
// the stand-in user record installed for nested users.
//
// parts(): the fixture's provider and front with a neutral client context,
// what a service under test is made from; registerRunning() makes a made
// service the running one of its class for the test.
//
// until() runs the main loop in short slices, so waits see what server
// threads change, even under a stepped clock (which fires no ticks);
// laterRequestAnswered() orders a count of the server's log after every
// request the code under test sent before it has been answered.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "online/client/front/OFClientContext.h"
#include "online/client/front/OFClientServices.h"
#include "online/client/net/OFProvider.h"
#include "online/client/net/OFServiceParts.h"
#include "online/client/resource/OFUserRecord.h"
#include "online/client/testing/RecordingFront.h"
#include "online/client/testing/TestRecords.h"
#include "online/kernel/testing/NetFixture.h"
#include "platform/net/testing/ConnectionsIdle.h"

namespace clienttesting {

template <class Front>
class ClientNet : public kernelnet::KernelNet {
protected:
    void SetUp() override {
        KernelNet::SetUp();
        m_provider =
            OFProvider::providerWithProductKey(OFSettings::productKey(), OFSettings::productSecret(), m_front,
                                               std::make_shared<OFFileSecretStore>(tokenStorePath()));
    }
    void TearDown() override {
        for (std::string_view name : m_running) OFClientServices::registerInstance(name, nullptr);
        m_running.clear();
        if (m_provider) m_provider->shutdown();
        m_provider = nullptr;
        KernelNet::TearDown();
    }

    // A live access token of the server's user `userId` in the provider.
    void signIn(int userId) {
        m_token = srv().model().grantAccessToken(userId);
        m_provider->setAccessToken(m_token, srv().model().tokenSecret(m_token));
    }

    static bool until(const std::function<bool()>& done, double seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            waitUntil(done, 0.005);
        }
        return true;
    }
    static bool waitFor(const kernelnet::Recorder& r, double seconds = 20) {
        return until([&] { return r.done(); }, seconds);
    }
    // Sends a request of the fixture's own through the provider and waits
    // for its answer, then until the provider holds no request and no URL
    // connection of the thread loads: every request the code under test
    // started before this call has then been answered (or dropped), so the
    // server has logged it, whichever connection it went out on and in
    // whatever order the requests arrived; a count of the server's log taken
    // after it shows what was sent (one taken at once sees only what
    // happened to arrive in time). False when no answer came.
    bool laterRequestAnswered() {
        srv().on(testserver::get(kLaterRequestPath)).times(1).reply(testserver::Reply::xml("<resources/>"));
        auto r = kernelnet::Recorder::make();
        const auto handle = m_provider->performAction(kLaterRequestPath, {}, "GET", r->onSuccess(),
                                                      r->onFailure(), 0, nullptr, false);
        return handle && waitFor(*r) && r->successes == 1 &&
               until([&] { return m_provider->pendingRequests().empty(); }) &&
               net::testing::runUntilNoConnectionLoads();
    }
    static constexpr const char* kLaterRequestPath = "later_request.xml";

    // What a service is made from here: this fixture's provider and front,
    // and a client context with the neutral answers (fixtures that keep
    // their own context pass it instead).
    OFServiceParts parts() { return {*m_provider, m_front, m_neutralContext}; }
    // Registers `service` as the running S (OFClientServices::get) until
    // the test ends or stopRunning<S>().
    template <class S>
    core::Ref<S> registerRunning(core::Ref<S> service) {
        OFClientServices::registerInstance(S::kServiceName, service.get());
        m_running.push_back(S::kServiceName);
        return service;
    }
    template <class S>
    void stopRunning() {
        OFClientServices::registerInstance(S::kServiceName, nullptr);
    }

    Front m_front;
    core::Ref<OFProvider> m_provider;
    std::string m_token;
    struct NeutralContext : OFClientContext {};
    NeutralContext m_neutralContext;
    std::vector<std::string_view> m_running;
};

class LoggedInClient : public ClientNet<RecordingFront> {
protected:
    void SetUp() override {
        ClientNet::SetUp();
        User::install();
        m_user = signedInUser();
        signIn(m_user);
    }
    void TearDown() override {
        if (m_front.kept) m_front.kept->abandonInLightOfASeriousError();
        m_front.kept = nullptr;
        if (m_provider) m_provider->shutdown();
        m_provider = nullptr;
        OFUserRecord::install(nullptr);
        ClientNet::TearDown();
    }

    // The server user the provider signs in as.
    virtual int signedInUser() { return srv().model().addUser("Ann"); }

    int m_user = 0;
};

}  // namespace clienttesting
