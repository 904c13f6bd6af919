/*
 * Maps service names to lifecycles and drives them in two fixed orders. Registrations change only
 * through assign() and are read through registration(), whichever of the three kinds they are.
 * initializeAll() merely marks a table entry as started and posts its making to the main loop;
 * instance() makes it sooner if someone asks first. A name with no registration is skipped at
 * start and shutdown, and a look-up of it gives null. Registrations outlive shutdownAll(), so the
 * same entries can be started again.
 */
#include "online/client/front/OFClientServices.h"

#include <map>
#include <memory>
#include <string>

#include "online/client/front/ZaruZudiv.h"
#include "platform/core/RunLoop.h"

namespace OFClientServices {

namespace {

// initializeAll() reaches only the names listed here. A table entry under another name would never
// be marked started, so even a look-up would not make its service.
constexpr const char* kStartOrder[] = {
    "OFOfflineService",
    "OFBootstrapService",
    "OFUserSettingService",
    "OFHighScoreService",
    "OFSocialNotificationService",
    "OFPushNotificationService",
    "OFLeaderboardService",
    "OFApplicationDescriptionService",
    "OFChatRoomDefinitionService",
    "OFChatRoomInstanceService",
    "OFChatMessageService",
    "OFProfileService",
    "OFClientApplicationService",
    "OFUserService",
    "OFAchievementService",
    "OFChallengeService",
    "OFChallengeDefinitionService",
    "OFUsersCredentialService",
    "OFFriendsService",
    "OFForumService",
    "OFAnnouncementService",
    "OFGameDiscoveryService",
    "OFSubscriptionService",
    "OFConversationService",
    "OFTickerService",
    "OFCloudStorageService",
    "OFPresenceService",
    "OFInviteService",
    "OFTimeStampService",
    "OFAbuseReportService",
};

// Not the start order reversed: OFPresenceService starts 27th but stops last, and OFOfflineService
// starts first but stops 26th. A name added to one list belongs in the other too, or its service
// is started and never stopped.
constexpr const char* kShutdownOrder[] = {
    "OFGameDiscoveryService",
    "OFConversationService",
    "OFSubscriptionService",
    "OFAnnouncementService",
    "OFForumService",
    "OFFriendsService",
    "OFUsersCredentialService",
    "OFChallengeDefinitionService",
    "OFChallengeService",
    "OFAchievementService",
    "OFUserService",
    "OFClientApplicationService",
    "OFProfileService",
    "OFChatMessageService",
    "OFChatRoomInstanceService",
    "OFChatRoomDefinitionService",
    "OFApplicationDescriptionService",
    "OFLeaderboardService",
    "OFHighScoreService",
    "OFPushNotificationService",
    "OFSocialNotificationService",
    "OFUserSettingService",
    "OFTickerService",
    "OFCloudStorageService",
    "OFBootstrapService",
    "OFOfflineService",
    "OFInviteService",
    "OFTimeStampService",
    "OFAbuseReportService",
    "OFPresenceService",
};

// A table entry: makes its service at start, once the front object has its
// provider; releases it at shutdown.
class MadeService final : public OFServiceLifecycle, public std::enable_shared_from_this<MadeService> {
public:
    explicit MadeService(TableEntry::Maker make) : m_make(make) {}

    // Making is put off to the loop, so the front object may still lack its provider when this
    // runs. The weak reference lets an entry that is replaced or unregistered before the loop gets
    // there die without its callback touching it.
    void initializeService() override {
        if (m_started) return;
        m_started = true;
        // Ties the posted call to this start. Start, shutdown, start gives generations 1, 2, 3:
        // the first post finds 3 instead of 1 and does nothing, the second one makes the service.
        const unsigned generation = ++m_generation;
        // Without a main loop nothing is posted, and the service is made at its first look-up.
        if (core::RunLoop* loop = core::RunLoop::main())
            loop->post([weak = weak_from_this(), generation] {
                if (auto self = weak.lock(); self && self->m_generation == generation) self->make();
            });
    }
    void shutdownService() override {
        // Cleared before the service is released, so a look-up made during the release finds the
        // entry stopped and makes no second service.
        m_started = false;
        ++m_generation;
        m_service = nullptr;
    }
    // Null before the start, after shutdown, and while the front object or its provider is
    // missing.
    OFService* instance() override {
        make();
        return m_service.get();
    }
    // The maker's address tells whether this entry came from a given table line.
    bool makesWith(TableEntry::Maker make) const { return m_make == make; }

private:
    void make() {
        ZaruZudiv* front = ZaruZudiv::sharedInstance();
        // A missing front or provider leaves m_started set, so a later look-up tries again. An
        // existing service is kept, which lets the posted call and look-ups come in either order.
        if (!m_started || m_service || !front || !front->provider()) return;
        m_service = m_make(OFServiceParts{*front->provider(), *front, ZaruZudiv::context()});
    }

    TableEntry::Maker m_make;
    core::Ref<OFService> m_service;
    bool m_started = false;
    unsigned m_generation = 0;
};

// A running service its owner made: nothing to start or stop.
class RunningInstance final : public OFServiceLifecycle {
public:
    // Takes its own reference, which keeps the service alive until the registration goes.
    // registerInstance() filters out null before this.
    explicit RunningInstance(OFService* service) : m_service(core::keepAlive(service)) {}
    void initializeService() override {}
    void shutdownService() override {}
    OFService* instance() override { return m_service.get(); }

private:
    core::Ref<OFService> m_service;
};

// Table entries and instances are owned here; lifecycles registered by
// their owners are held without ownership. Never destroyed, so an owner
// destroyed at exit (the offline store's session) can still unregister.
std::map<std::string, std::shared_ptr<OFServiceLifecycle>, std::less<>>& registry() {
    // The transparent comparator lets find() take a string_view without building a string.
    static auto* services = new std::map<std::string, std::shared_ptr<OFServiceLifecycle>, std::less<>>;
    return *services;
}

// Hands out a shared copy, so an entry the registry owns survives a call that removes its own
// registration.
std::shared_ptr<OFServiceLifecycle> registration(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

// Null removes the name, and removing an unknown name does nothing. A replaced lifecycle is
// dropped without shutdownService() being called on it.
void assign(std::string_view name, std::shared_ptr<OFServiceLifecycle> service) {
    if (service)
        registry().insert_or_assign(std::string(name), std::move(service));
    else if (auto it = registry().find(name); it != registry().end())
        registry().erase(it);
}

}  // namespace

std::span<const char* const> startOrder() {
    return kStartOrder;
}

std::span<const char* const> shutdownOrder() {
    return kShutdownOrder;
}

// New entries begin unstarted, so a table registered after initializeAll() yields no services
// until the next one.
void registerTable(std::span<const TableEntry> table) {
    for (const TableEntry& e : table) assign(e.name, std::make_shared<MadeService>(e.make));
}

void unregisterTable(std::span<const TableEntry> table) {
    for (const TableEntry& e : table) {
        std::shared_ptr<OFServiceLifecycle> held = registration(e.name);
        auto* made = dynamic_cast<MadeService*>(held.get());
        // Leaves a name alone when an instance, an owner's lifecycle or another table's maker has
        // since taken it over.
        if (!made || !made->makesWith(e.make)) continue;
        made->shutdownService();
        assign(e.name, nullptr);
    }
}

void registerInstance(std::string_view name, OFService* service) {
    assign(name, service ? std::make_shared<RunningInstance>(service) : nullptr);
}

void removeInstance(std::string_view name, const OFService* service) {
    std::shared_ptr<OFServiceLifecycle> held = registration(name);
    // The type test comes first because instance() on a table entry could make its service just to
    // compare it.
    if (dynamic_cast<RunningInstance*>(held.get()) && held->instance() == service) assign(name, nullptr);
}

// The pointer shares ownership with an empty shared_ptr, so it is non-null for assign() yet
// deletes nothing when the registration goes.
void registerService(std::string_view name, OFServiceLifecycle* service) {
    // Held, not owned: the registrant unregisters before it goes.
    assign(name, service ? std::shared_ptr<OFServiceLifecycle>(std::shared_ptr<void>(), service) : nullptr);
}

// The pointer is borrowed and, for entries the registry owns, good only while the registration
// stands.
OFServiceLifecycle* registeredService(std::string_view name) {
    return registration(name).get();
}

// May create the service: a started table entry is made here if the loop has not done it yet.
OFService* instance(std::string_view name) {
    std::shared_ptr<OFServiceLifecycle> registered = registration(name);
    return registered ? registered->instance() : nullptr;
}

void initializeAll() {
    for (const char* name : kStartOrder)
        if (std::shared_ptr<OFServiceLifecycle> s = registration(name)) s->initializeService();
}

void shutdownAll() {
    for (const char* name : kShutdownOrder)
        if (std::shared_ptr<OFServiceLifecycle> s = registration(name)) s->shutdownService();
}

}  // namespace OFClientServices
