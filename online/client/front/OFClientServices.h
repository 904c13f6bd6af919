#pragma once
// The registry of the client's services, started and shut down by the front
// object in fixed orders, and the one way to find a running service:
// get<S>(), by the registry name S declares once (S::kServiceName).
//
// A name is registered in one of three ways:
//  - a table entry (registerTable): the service's maker; the registry makes
//    the service once the client has started and the front object has its
//    provider (on the main loop's next pass, or at its first look-up) from
//    the front's parts (OFServiceParts), and releases it at shutdown;
//  - an instance (registerInstance): a running service its owner made (the
//    offline store's services while the store is open, tests);
//  - a lifecycle (registerService): an owner that starts and stops its
//    service itself (the offline store's session, the presence link).
// A name nobody registered is passed over (the service does not exist in
// this program). The front starts the 30 names of startOrder() in that order
// at initialisation and shuts down those of shutdownOrder() (the same 30) at
// shutdown: the client's 29 services and, thirtieth, the abuse reporter's
// (OFAbuseReportService, which posts the reports), started last and shut
// down just before presence.
//
// Lifecycle registrations are not owned (a registrant stays alive until it
// unregisters); table entries and instances are held by the registry.
// Main thread.
#include <span>
#include <string_view>

#include "online/client/net/OFService.h"
#include "online/client/net/OFServiceParts.h"

class OFServiceLifecycle {
public:
    // Creates the service's single instance when there is none.
    virtual void initializeService() = 0;
    // Releases it.
    virtual void shutdownService() = 0;
    // The running service, ready to send (null when it is not running, or
    // is not an OFService).
    virtual OFService* instance() { return nullptr; }

protected:
    virtual ~OFServiceLifecycle() = default;
};

namespace OFClientServices {

std::span<const char* const> startOrder();
std::span<const char* const> shutdownOrder();

// One line of the service table: the registry name and how the service is
// made from the running client's parts.
struct TableEntry {
    using Maker = core::Ref<OFService> (*)(const OFServiceParts&);
    std::string_view name;
    Maker make;
};
// The table line of service S (S::kServiceName, S::make(parts)).
template <class S>
constexpr TableEntry entry() {
    return {S::kServiceName,
            [](const OFServiceParts& parts) { return core::Ref<OFService>(S::make(parts).get()); }};
}
// Registers each entry, replacing earlier registrations of its name.
void registerTable(std::span<const TableEntry> table);
// Releases the entries' services and removes the registrations that are
// still the table's.
void unregisterTable(std::span<const TableEntry> table);

// Registers a running service under the name (held until removed).
void registerInstance(std::string_view name, OFService* service);
// Removes the name's registration when it is still `service`.
void removeInstance(std::string_view name, const OFService* service);

// Replaces an earlier registration of the name; null removes it.
void registerService(std::string_view name, OFServiceLifecycle* service);
OFServiceLifecycle* registeredService(std::string_view name);
// The running service registered under the name (null when none).
OFService* instance(std::string_view name);
// The running service S (null when it is not running).
template <class S>
S* get() {
    return dynamic_cast<S*>(instance(S::kServiceName));
}

void initializeAll();
void shutdownAll();

}  // namespace OFClientServices
