#include "online/services/store/OFOfflineStoreSession.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/client/resource/OFUserRecord.h"
#include "online/client/session/OFBootstrap.h"
#include "platform/core/RunLoop.h"

OFOfflineStoreSession::OFOfflineStoreSession() = default;

OFOfflineStoreSession::~OFOfflineStoreSession() {
    if (m_started) shutdownService();
    unregisterFromClient();
}

void OFOfflineStoreSession::registerWithClient() {
    OFClientServices::registerService(OFOfflineService::kServiceName, this);
}

void OFOfflineStoreSession::unregisterFromClient() {
    if (OFClientServices::registeredService(OFOfflineService::kServiceName) == this)
        OFClientServices::registerService(OFOfflineService::kServiceName, nullptr);
}

void OFOfflineStoreSession::initializeService() {
    if (m_started) return;
    m_started = true;
    // The player record of every service that nests one.
    OFUserRecord::install(&OFUser::kClass);
    OFSessionParticipants::add(this);
    if (core::RunLoop* loop = core::RunLoop::main())
        loop->post([session = std::weak_ptr<OFOfflineStoreSession*>(m_self)] {
            if (const auto alive = session.lock()) (*alive)->ensureOpen();
        });
}

void OFOfflineStoreSession::ensureOpen() {
    if (!m_started || m_store) return;
    // The game's own handle on the store's file (getOfflineDatabaseHandle),
    // opened with the store and closed with it.
    ZaruZudiv::setupOfflineDatabase();
    m_store =
        std::make_unique<OFOfflineService>(ZaruZudiv::context(), OFOfflineService::Options::forRunningGame());
    m_attached = false;
    m_store->setRegistered(true);
    // Wired to the front at once: the first run's screens look the device's
    // accounts up before any bootstrap (the provider still sends nothing
    // before the player's approval).
    attachToFront();
}

void OFOfflineStoreSession::shutdownService() {
    m_started = false;
    OFSessionParticipants::remove(this);
    OFUserRecord::install(nullptr);
    m_store.reset();  // its services' registrations go with it
    m_attached = false;
    ZaruZudiv::teardownOfflineDatabase();
}

void OFOfflineStoreSession::attachToFront() {
    ZaruZudiv* front = ZaruZudiv::sharedInstance();
    if (m_attached || !m_store || !front || !front->provider()) return;
    m_store->attach(*front->provider(), *front);
    m_attached = true;
}

void OFOfflineStoreSession::shareKnownResources(OFResourceNameMap& map) {
    OFOfflineService::shareKnownResources(map);
}

void OFOfflineStoreSession::addBootstrapParameters(OFHttpNestedQueryStringWriter& writer,
                                                   const std::string& userId) {
    ensureOpen();
    if (m_store) m_store->addBootstrapCallParams(writer, userId);
}

void OFOfflineStoreSession::bootstrapAnswered(OFBootstrap& bootstrap, OFResource* secondRecord) {
    ensureOpen();
    attachToFront();
    auto* offline = dynamic_cast<OFOffline*>(secondRecord);
    if (m_store && offline && bootstrap.user()) m_store->syncOfflineData(*offline, *bootstrap.user());
}

void OFOfflineStoreSession::loginChecked(const std::string& userId) {
    ensureOpen();
    attachToFront();
    if (m_store) m_store->sendPendingData(userId);
}
