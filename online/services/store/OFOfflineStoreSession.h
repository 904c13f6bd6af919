#pragma once
// The offline store in the running client: registered as the service
// "OFOfflineService" of the client's registry, it opens the store once the
// client has started (its kernel settings give the game's version: at the
// first bootstrap, or on the main loop's next pass) with
// OFOfflineService::Options::forRunningGame and the front object's client
// context (ZaruZudiv::context()),
// and registers its services, and has the front open the game's handle on
// the same file (ZaruZudiv::setupOfflineDatabase, getOfflineDatabaseHandle;
// closed when the store closes); as a session participant it
// adds the store's records to the bootstrap's known resources and its sync
// dates to every bootstrap, stores the answer's offline record and user, and
// uploads what waits after each login. It also installs OFUser as the
// player record the other services nest (OFUserRecord). Shutting the
// service down closes the store and uninstalls the record.
//
// Its owner (the running client, OFRunningClient; a test) makes it and calls
// registerWithClient() before the client starts, and unregisterFromClient()
// once the client has shut down; the store it opened is reached through it
// (store()), never through a process-wide pointer. Destroying a started
// session shuts it down. Main thread.
#include <memory>

#include "online/client/front/OFClientServices.h"
#include "online/client/session/OFSessionParticipant.h"
#include "online/services/store/OFOfflineService.h"

class OFOfflineStoreSession : public OFServiceLifecycle, public OFSessionParticipant {
public:
    OFOfflineStoreSession();
    ~OFOfflineStoreSession() override;
    OFOfflineStoreSession(const OFOfflineStoreSession&) = delete;
    OFOfflineStoreSession& operator=(const OFOfflineStoreSession&) = delete;

    // Registers this session as the store with the client's service registry.
    void registerWithClient();
    // Removes that registration when it is still this session's.
    void unregisterFromClient();

    void initializeService() override;
    void shutdownService() override;

    void shareKnownResources(OFResourceNameMap& map) override;
    void addBootstrapParameters(OFHttpNestedQueryStringWriter& writer, const std::string& userId) override;
    void bootstrapAnswered(OFBootstrap& bootstrap, OFResource* secondRecord) override;
    void loginChecked(const std::string& userId) override;

    // The open store (null before the first open and after the shut-down).
    OFOfflineService* store() const { return m_store.get(); }

private:
    // Opens the store when the service was started and it is not open yet.
    void ensureOpen();
    // Lets the store's services send once the front object has its provider.
    void attachToFront();

    bool m_started = false;
    std::unique_ptr<OFOfflineService> m_store;
    bool m_attached = false;
    // Goes with the session: an open posted to the main loop finds it gone.
    std::shared_ptr<OFOfflineStoreSession*> m_self = std::make_shared<OFOfflineStoreSession*>(this);
};
