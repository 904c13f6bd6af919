#pragma once
// The offline store and its services against the local test server: the
// client fixture (ClientNet) with a front that approves everything, a
// client context, the store in this test's folder, and the bootstrap as the
// client's start-up will send it (the synchronisation dates in, the offline
// record and the tokens out), followed by the upload after login.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "online/client/net/OFService.h"
#include "online/client/testing/LoggedInClient.h"
#include "online/client/testing/QuietFront.h"
#include "online/services/store/OFOfflineService.h"
#include "online/services/testing/TestClientState.h"
#include "platform/net/testing/ConnectionsIdle.h"

namespace servicestesting {

using QuietFront = clienttesting::QuietFront;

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

class ServicesNet : public clienttesting::ClientNet<QuietFront> {
protected:
    void SetUp() override {
        ClientNet::SetUp();
        m_front.onDefaultNotice = [this] { state.showDefaultNotice(); };
        bootstrapService = BootstrapService::make();
        bootstrapService->init(*m_provider, m_front);
        openStore();
    }
    void TearDown() override {
        m_provider->shutdown();
        store.reset();
        bootstrapService = nullptr;
        ClientNet::TearDown();
    }

    std::string databasePath() const { return (m_folder / "ruzez_offline").string(); }
    // A launch of the client: the store opened anew on the same file.
    void openStore() {
        store.reset();
        store =
            std::make_unique<OFOfflineService>(state, OFOfflineService::Options{databasePath(), "1.0.0", ""});
        store->attach(*m_provider, m_front);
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
        m_provider->setAccessToken(bootstrap->token, bootstrap->secret);
        if (state.userId != bootstrap->user->userId()) state.logIn(bootstrap->user->userId());
        state.online = true;
        m_front.reachable = true;
        if (series->count() > 1)
            if (auto* offline = dynamic_cast<OFOffline*>(series->objectAtIndex(1)))
                store->syncOfflineData(*offline, *bootstrap->user);
        store->sendPendingData(state.userId);
        return true;
    }

    // Rows as "a|b" lines (NULL for null), read beside the store's connection.
    std::vector<std::string> rows(const char* sql) {
        sqlite3* db = nullptr;
        sqlite3_open(databasePath().c_str(), &db);
        std::vector<std::string> out;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            std::string line;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                const unsigned char* t = sqlite3_column_text(s, i);
                line += (i ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "NULL");
            }
            out.push_back(line);
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    }
    // Every request the provider sent has ended.
    bool settled() {
        return waitUntil([&] { return m_provider->pendingRequests().empty(); });
    }
    // Nothing more can reach the server or the test: no score waits for its
    // batch (the window may still be open: a queued score is waited for, not
    // taken as noise), no request waits in the provider, and every connection
    // has finished (its reply delivered) or been cancelled.
    bool quiet() {
        return waitUntil([&] {
                   return store->highScores().queuedScoreCount() == 0 &&
                          m_provider->pendingRequests().empty();
               }) &&
               net::testing::runUntilNoConnectionLoads();
    }

    TestClientState state;
    core::Ref<BootstrapService> bootstrapService;
    std::unique_ptr<OFOfflineService> store;
    std::string databaseName = "ruzez_offline";
};

}  // namespace servicestesting
