#pragma once
// The registry of the client's services, started and shut down by the front
// object in fixed orders. Each service's issue registers an
// OFServiceLifecycle under its class name; a name nobody registered is
// passed over (the service does not exist yet). The front starts the 29
// names of startOrder() in that order at initialisation and shuts down
// those of shutdownOrder() (the same 29) at shutdown.
//
// Registrations are not owned; a registrant stays alive until it
// unregisters. Main thread.
#include <span>
#include <string_view>

class OFService;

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

// Replaces an earlier registration of the name; null removes it.
void registerService(std::string_view name, OFServiceLifecycle* service);
OFServiceLifecycle* registeredService(std::string_view name);
// The running service registered under the name (null when none).
OFService* instance(std::string_view name);
template <class S>
S* instanceOf(std::string_view name) {
    return dynamic_cast<S*>(instance(name));
}

void initializeAll();
void shutdownAll();

}  // namespace OFClientServices
