#pragma once
// A client logged in against the local test server, for the services'
// tests: the kernel's network fixture (trust, host names, settings), a
// recording front object, a provider holding a live access token of user
// "Ann", and the stand-in user record installed for nested users.
//
// until() runs the main loop in short slices, so waits see what server
// threads change, even under a stepped clock (which fires no ticks).
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "online/client/OFProvider.h"
#include "online/client/OFUserRecord.h"
#include "online/client/testing/RecordingFront.h"
#include "online/client/testing/TestRecords.h"
#include "online/kernel/testing/NetFixture.h"

namespace clienttesting {

class LoggedInClient : public kernelnet::KernelNet {
protected:
    void SetUp() override {
        KernelNet::SetUp();
        User::install();
        user_ = srv().model().addUser("Ann");
        token_ = srv().model().grantAccessToken(user_);
        provider_ =
            OFProvider::providerWithProductKey(OFSettings::productKey(), OFSettings::productSecret(), front_,
                                               std::make_shared<OFFileSecretStore>(tokenStorePath()));
        provider_->setAccessToken(token_, srv().model().tokenSecret(token_));
    }
    void TearDown() override {
        provider_->shutdown();
        provider_ = nullptr;
        OFUserRecord::install(nullptr);
        KernelNet::TearDown();
    }

    static bool until(const std::function<bool()>& done, double seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            waitUntil(done, 0.005);
        }
        return true;
    }
    static bool waitFor(const kernelnet::Recorder& r) {
        return until([&] { return r.done(); });
    }

    RecordingFront front_;
    core::Ref<OFProvider> provider_;
    int user_ = 0;
    std::string token_;
};

}  // namespace clienttesting
