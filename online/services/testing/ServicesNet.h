#pragma once
// The offline store and its services against the local test server: a
// provider signing with the game's keys, a front that approves everything,
// a client state, the store in this test's folder, and the bootstrap as the
// client's start-up will send it (the synchronisation dates in, the offline
// record and the tokens out), followed by the upload after login.
#include <string>

#include "online/client/OFService.h"
#include "online/kernel/testing/NetFixture.h"
#include "online/services/OFOfflineService.h"
#include "online/services/testing/TestClientState.h"

namespace servicestesting {

// Approves everything, shows nothing.
class QuietFront : public OFClientFront {
public:
    bool hasUserApprovedOnlineFeatures() override { return true; }
    bool isDisabled() override { return false; }
    bool isGameServerReachable() override { return reachable; }
    void launchLoginFlowForRequest(OFActionRequest&) override {}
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

    bool reachable = false;
};

// The bootstrap reply's first record, as far as these tests need it.
class TestBootstrap : public OFResource {
public:
    static const OFResourceClass kClass;
    static core::Ref<core::Object> create() { return core::Ref<core::Object>(new TestBootstrap); }
    const char* getResourceName() const override { return "bootstrap"; }
    const OFResourceDataMap& getDataMap() const override {
        static const OFPointer<OFResourceDataMap> map = [] {
            using Map = OFResourceDataMap;
            OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
            m->addField("access_token", Map::makeSetter(&TestBootstrap::setToken), nullptr);
            m->addField("access_token_secret", Map::makeSetter(&TestBootstrap::setSecret), nullptr);
            m->addNestedResourceField("user", Map::makeSetter(&TestBootstrap::setUser), nullptr,
                                      &OFUser::kClass);
            return m;
        }();
        return *map;
    }
    void setToken(const std::string& v) { token = v; }
    void setSecret(const std::string& v) { secret = v; }
    void setUser(const core::Ref<core::Object>& v) { user = core::keepAlive(dynamic_cast<OFUser*>(v.get())); }

    std::string token;
    std::string secret;
    core::Ref<OFUser> user;
};
inline const OFResourceClass TestBootstrap::kClass{"TestBootstrap", &TestBootstrap::create};

class BootstrapService : public OFService {
public:
    static core::Ref<BootstrapService> make() { return core::Ref<BootstrapService>(new BootstrapService); }

protected:
    void populateKnownResources(OFResourceNameMap& map) override {
        map.addResource("bootstrap", &TestBootstrap::kClass);
        OFOfflineService::shareKnownResources(map);
    }
};

class ServicesNet : public kernelnet::KernelNet {
protected:
    void SetUp() override {
        KernelNet::SetUp();
        provider =
            OFProvider::providerWithProductKey(OFSettings::productKey(), OFSettings::productSecret(), front,
                                               std::make_shared<OFFileSecretStore>(tokenStorePath()));
        bootstrapService = BootstrapService::make();
        bootstrapService->init(*provider, front);
        openStore();
    }
    void TearDown() override {
        provider->shutdown();
        store.reset();
        bootstrapService = nullptr;
        provider = nullptr;
        KernelNet::TearDown();
    }

    std::string databasePath() const { return (folder_ / "ruzez_offline").string(); }
    // A launch of the client: the store opened anew on the same file.
    void openStore() {
        store.reset();
        store =
            std::make_unique<OFOfflineService>(state, OFOfflineService::Options{databasePath(), "1.0.0", ""});
        store->attach(*provider, front);
    }

    // The bootstrap and login: the synchronisation dates out, the offline
    // record and the player in, then the upload of what waits. False when the
    // bootstrap failed.
    bool bootstrapAndLogIn(const std::string& udid = "services-test-device") {
        OFPointer<OFHttpNestedQueryStringWriter> writer(new OFHttpNestedQueryStringWriter);
        writer->addAsciiParameter("udid", udid);
        store->addBootstrapCallParams(*writer, state.userId.empty() ? "0" : state.userId);
        auto r = kernelnet::Recorder::make();
        bootstrapService->performAction("bootstrap.xml", writer.get(), "POST", r->onSuccess(), r->onFailure(),
                                        0, nullptr, false);
        if (!waitFor(*r) || r->successes != 1) return false;
        auto* series = dynamic_cast<OFPaginatedSeries*>(r->last.get());
        if (!series || series->count() == 0) return false;
        auto* bootstrap = dynamic_cast<TestBootstrap*>(series->objectAtIndex(0));
        if (!bootstrap || !bootstrap->user) return false;
        provider->setAccessToken(bootstrap->token, bootstrap->secret);
        if (state.userId != bootstrap->user->userId()) state.logIn(bootstrap->user->userId());
        state.online = true;
        front.reachable = true;
        if (series->count() > 1)
            if (auto* offline = dynamic_cast<OFOffline*>(series->objectAtIndex(1)))
                store->syncOfflineData(*offline, *bootstrap->user);
        store->sendPendingData(state.userId);
        return true;
    }

    QuietFront front;
    TestClientState state;
    core::Ref<OFProvider> provider;
    core::Ref<BootstrapService> bootstrapService;
    std::unique_ptr<OFOfflineService> store;
    std::string databaseName = "ruzez_offline";
};

}  // namespace servicestesting
