#pragma once
// A fixture for service tests against the local test server: a provider
// whose front approves, is reachable and shows nothing, signed in as the
// seeded user 1 with an access token the server granted (no login flow).
// Header-only: the test links online_client, online_kernel_testing and the
// test server's fixture.
#include <memory>
#include <string>

#include "online/client/OFProvider.h"
#include "online/kernel/OFSecretStore.h"
#include "online/kernel/testing/NetFixture.h"

namespace clienttesting {

// A front that lets every request through and records nothing.
class QuietFront : public OFClientFront {
public:
    bool hasUserApprovedOnlineFeatures() override { return true; }
    bool isDisabled() override { return false; }
    bool isGameServerReachable() override { return true; }
    void launchLoginFlowForRequest(OFActionRequest&) override { ++loginFlows; }
    void launchGetExtendedCredentialsFlowForRequest(OFActionRequest&, const std::string&,
                                                    core::Object*) override {}
    bool isShowingFullScreen() override { return false; }
    bool isDashboardHubOpen() override { return false; }
    bool areErrorScreensAllowed() override { return false; }
    void displayUpgradeRequiredErrorMessage(const std::string&) override {}
    void displayServerMaintenanceNotice(const std::string&) override {}
    void displayErrorMessage(const std::string&) override {}
    void displayErrorMessageAndOfflineButton(const std::string&) override {}
    void showBackgroundNoticeForLoader(OAuthAPIRequestLoader& loader, const OFNotificationData*) override {
        loader.loadSynchronously(false);
    }
    void showDefaultNotice() override {}
    void showServerNotification(OFXmlElement&) override {}
    void disconnectPresence() override {}
    void logoutSocialSession() override {}
    void notifyAddOnsUserLoggedOut() override {}
    int loginFlows = 0;
};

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
