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
// threads change, even under a stepped clock (which fires no ticks).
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

namespace clienttesting {

template <class Front>
class ClientNet : public kernelnet::KernelNet {
protected:
    void SetUp() override {
        KernelNet::SetUp();
        provider_ =
            OFProvider::providerWithProductKey(OFSettings::productKey(), OFSettings::productSecret(), front_,
                                               std::make_shared<OFFileSecretStore>(tokenStorePath()));
    }
    void TearDown() override {
        for (std::string_view name : running_) OFClientServices::registerInstance(name, nullptr);
        running_.clear();
        if (provider_) provider_->shutdown();
        provider_ = nullptr;
        KernelNet::TearDown();
    }

    // A live access token of the server's user `userId` in the provider.
    void signIn(int userId) {
        token_ = srv().model().grantAccessToken(userId);
        provider_->setAccessToken(token_, srv().model().tokenSecret(token_));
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

    // What a service is made from here: this fixture's provider and front,
    // and a client context with the neutral answers (fixtures that keep
    // their own context pass it instead).
    OFServiceParts parts() { return {*provider_, front_, neutralContext_}; }
    // Registers `service` as the running S (OFClientServices::get) until
    // the test ends or stopRunning<S>().
    template <class S>
    core::Ref<S> registerRunning(core::Ref<S> service) {
        OFClientServices::registerInstance(S::kServiceName, service.get());
        running_.push_back(S::kServiceName);
        return service;
    }
    template <class S>
    void stopRunning() {
        OFClientServices::registerInstance(S::kServiceName, nullptr);
    }

    Front front_;
    core::Ref<OFProvider> provider_;
    std::string token_;
    struct NeutralContext : OFClientContext {};
    NeutralContext neutralContext_;
    std::vector<std::string_view> running_;
};

class LoggedInClient : public ClientNet<RecordingFront> {
protected:
    void SetUp() override {
        ClientNet::SetUp();
        User::install();
        user_ = signedInUser();
        signIn(user_);
    }
    void TearDown() override {
        if (front_.kept) front_.kept->abandonInLightOfASeriousError();
        front_.kept = nullptr;
        if (provider_) provider_->shutdown();
        provider_ = nullptr;
        OFUserRecord::install(nullptr);
        ClientNet::TearDown();
    }

    // The server user the provider signs in as.
    virtual int signedInUser() { return srv().model().addUser("Ann"); }

    int user_ = 0;
};

}  // namespace clienttesting
