#pragma once
// The offline store in the running client: registered as the service
// "OFOfflineService" of the client's registry, it opens the store once the
// client has started (its kernel settings give the game's version: at the
// first bootstrap, or on the main loop's next pass) with
// OFOfflineService::Options::forRunningGame and the front object's client
// context (ZaruZudiv::context()),
// and makes it the shared store; as a session participant it
// adds the store's records to the bootstrap's known resources and its sync
// dates to every bootstrap, stores the answer's offline record and user, and
// uploads what waits after each login. It also installs OFUser as the
// player record the other services nest (OFUserRecord). Shutting the
// service down closes the store and uninstalls the record.
//
// One instance for the program (shared()); register() before the client
// starts. Main thread.
#include <memory>

#include "online/client/front/OFClientServices.h"
#include "online/client/session/OFSessionParticipant.h"
#include "online/services/store/OFOfflineService.h"

class OFOfflineStoreSession : public OFServiceLifecycle, public OFSessionParticipant {
public:
    static OFOfflineStoreSession& shared();
    // Registers the store with the client's service registry.
    static void registerWithClient();

    void initializeService() override;
    void shutdownService() override;

    void shareKnownResources(OFResourceNameMap& map) override;
    void addBootstrapParameters(OFHttpNestedQueryStringWriter& writer, const std::string& userId) override;
    void bootstrapAnswered(OFBootstrap& bootstrap, OFResource* secondRecord) override;
    void loginChecked(const std::string& userId) override;

    OFOfflineService* store() const { return m_store.get(); }

private:
    // Opens the store when the service was started and it is not open yet.
    void ensureOpen();
    // Lets the store's services send once the front object has its provider.
    void attachToFront();

    bool m_started = false;
    std::unique_ptr<OFOfflineService> m_store;
    bool m_attached = false;
};
