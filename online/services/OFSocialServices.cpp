/*
 * Keeps one lifecycle object per social service and registers them with the client by name. A
 * service comes to life in two steps: it is made when the client initializes it, then bound to the
 * front's provider, either by a task posted to the main loop or by the first lookup that finds a
 * provider. Until it is bound, lookups answer null. The lifecycle objects sit in a static map, so
 * the pointers given to the client stay valid across restarts.
 */
#include "online/services/OFSocialServices.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "online/client/OFClientServices.h"
#include "online/client/ZaruZudiv.h"
#include "online/services/OFAnnouncementService.h"
#include "online/services/OFApplicationDescriptionService.h"
#include "online/services/OFChallengeService.h"
#include "online/services/OFClientApplicationService.h"
#include "online/services/OFFriendsService.h"
#include "online/services/OFGameDiscoveryService.h"
#include "online/services/OFInviteService.h"
#include "online/services/OFProfileService.h"
#include "online/services/OFSocialNotificationService.h"
#include "online/services/OFTickerService.h"
#include "online/services/OFUserSettingService.h"
#include "platform/core/RunLoop.h"

namespace OFSocialServices {

namespace {

// One registry entry: makes its service at start, binds it to the front's
// provider once there is one, releases it at shutdown.
class Registration final : public OFServiceLifecycle {
public:
    using Make = core::Ref<OFContextService> (*)();
    explicit Registration(Make make) : m_make(make) {}

    void initializeService() override {
        // A repeated start keeps the existing service and its binding.
        if (m_service) return;
        m_service = m_make();
        m_bound = false;
        // Binding waits for a later turn of the loop because the provider may not exist yet.
        // Without a main loop, instance() does the binding on demand.
        if (core::RunLoop* loop = core::RunLoop::main())
            loop->post([this, service = m_service] {
                // After a shutdown or restart m_service differs from the captured one and the task
                // does nothing. The captured reference keeps the old service alive until then, so
                // a new service cannot reuse its address and pass the test by chance.
                if (m_service == service) bind();
            });
    }
    void shutdownService() override {
        m_service = nullptr;
        m_bound = false;
    }
    OFService* instance() override {
        // A lookup may come before the posted task, so it tries to bind first and hides the
        // service if that is not possible yet.
        bind();
        return m_bound ? m_service.get() : nullptr;
    }

private:
    void bind() {
        ZaruZudiv* front = ZaruZudiv::sharedInstance();
        // Returning early leaves m_bound false, so a missing front or provider just means another
        // try at the next lookup. Once bound, init is not run again for the same service.
        if (m_bound || !m_service || !front || !front->provider()) return;
        m_service->init(*front->provider(), *front, ZaruZudiv::context());
        m_bound = true;
    }

    Make m_make;
    core::Ref<OFContextService> m_service;
    // True once init has run on the current m_service; making or releasing a service resets it.
    bool m_bound = false;
};

// Gives the different service classes one common function type, so that their makers fit in
// kEntries.
template <class S>
core::Ref<OFContextService> make() {
    return S::make();
}

struct Entry {
    const char* name;
    Registration::Make make;
};

// names() keeps this order, whereas registration walks the map and so goes in alphabetical order.
const Entry kEntries[] = {
    {"OFUserSettingService", &make<OFUserSettingService>},
    {"OFSocialNotificationService", &make<OFSocialNotificationService>},
    {"OFPushNotificationService", &make<OFPushNotificationService>},
    {"OFApplicationDescriptionService", &make<OFApplicationDescriptionService>},
    {"OFProfileService", &make<OFProfileService>},
    {"OFClientApplicationService", &make<OFClientApplicationService>},
    {"OFChallengeService", &make<OFChallengeService>},
    {"OFChallengeDefinitionService", &make<OFChallengeDefinitionService>},
    {"OFFriendsService", &make<OFFriendsService>},
    {"OFAnnouncementService", &make<OFAnnouncementService>},
    {"OFGameDiscoveryService", &make<OFGameDiscoveryService>},
    {"OFTickerService", &make<OFTickerService>},
    {"OFInviteService", &make<OFInviteService>},
    {"OFTimeStampService", &make<OFTimeStampService>},
};

std::map<std::string, Registration>& registrations() {
    // Built at first use. Map nodes do not move, which matters because the client holds the
    // address of each Registration.
    static std::map<std::string, Registration> all = [] {
        std::map<std::string, Registration> m;
        for (const Entry& e : kEntries) m.emplace(e.name, Registration(e.make));
        return m;
    }();
    return all;
}

}  // namespace

std::span<const char* const> names() {
    static const std::vector<const char*> all = [] {
        std::vector<const char*> v;
        for (const Entry& e : kEntries) v.push_back(e.name);
        return v;
    }();
    return all;
}

void registerWithClient() {
    for (auto& [name, registration] : registrations()) OFClientServices::registerService(name, &registration);
}

void unregisterFromClient() {
    for (auto& [name, registration] : registrations()) {
        // The name is cleared only while it still points to this object, so a registration that
        // replaced it stays. The service made here is released either way.
        if (OFClientServices::registeredService(name) == &registration)
            OFClientServices::registerService(name, nullptr);
        registration.shutdownService();
    }
}

}  // namespace OFSocialServices
