#pragma once
// A fixture for service tests against the local test server: a provider
// whose front (QuietFront) approves and shows nothing, signed in as the
// seeded user 1 with an access token the server granted (no login flow).
// Header-only: the test links online_client, online_kernel_testing and the
// test server's fixture.
#include <memory>
#include <string>

#include "online/client/OFProvider.h"
#include "online/client/testing/QuietFront.h"
#include "online/kernel/OFSecretStore.h"
#include "online/kernel/testing/NetFixture.h"

namespace clienttesting {

class SignedInClient : public kernelnet::KernelNet {
protected:
    static constexpr int kUserId = 1;

    void SetUp() override {
        KernelNet::SetUp();
        provider =
            OFProvider::providerWithProductKey(OFSettings::productKey(), OFSettings::productSecret(), front,
                                               std::make_shared<OFFileSecretStore>(tokenStorePath()));
        const std::string token = srv().model().grantAccessToken(kUserId);
        provider->setAccessToken(token, srv().model().tokenSecret(token).value_or(""));
    }
    void TearDown() override {
        provider->shutdown();
        provider = nullptr;
        KernelNet::TearDown();
    }

    QuietFront front;
    core::Ref<OFProvider> provider;
};

}  // namespace clienttesting
