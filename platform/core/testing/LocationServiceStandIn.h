#pragma once
// Test support: the desktop's location service, played on a private system
// bus of the test's own. The constructor starts a bus daemon (dbus-daemon,
// which answers only for names its clients own: no service starts by
// itself), points DBUS_SYSTEM_BUS_ADDRESS at it and, unless told to stay
// away, serves the service's manager, client and location objects from a
// thread of its own; the destructor stops both and unsets the variable.
//
//   Answer::Fix     a started client announces one location: `fix`
//   Answer::Refuse  starting a client is denied (AccessDenied)
//   Answer::Absent  nobody owns the service's name on the bus
//
// What the program asked is kept for the test: the desktop id and accuracy
// it set, the clients it started and stopped.
//
// Throws std::runtime_error when the bus or the service cannot start. Any
// thread may read what was asked; construct and destroy on one thread.
#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/core/Location.h"
#include "platform/core/testing/TempDir.h"

namespace core::testing {

class LocationServiceStandIn {
public:
    enum class Answer { Fix, Refuse, Absent };
    struct Asked {
        std::string desktopId;
        unsigned accuracyLevel = 0;
        int starts = 0;
        int stops = 0;
    };

    explicit LocationServiceStandIn(Answer answer, geo::Location fix = {});
    ~LocationServiceStandIn();
    LocationServiceStandIn(const LocationServiceStandIn&) = delete;
    LocationServiceStandIn& operator=(const LocationServiceStandIn&) = delete;

    Asked asked() const;

    struct Service;

private:
    TempDir folder_;  // the bus's socket and configuration
    pid_t daemon_ = -1;
    std::unique_ptr<Service> service_;
};

}  // namespace core::testing
