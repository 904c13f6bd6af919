#pragma once
// Test support: the desktop's location service, played on a private system
// bus of the test's own (PrivateBus: DBUS_SYSTEM_BUS_ADDRESS points at it
// while the stand-in lives). Unless told to stay away, it serves the
// service's manager, client and location objects from a thread of its own;
// the destructor stops both.
//
//   Answer::Fix       a started client announces one location: `fix`
//   Answer::Refuse    starting a client is denied (AccessDenied)
//   Answer::Absent    nobody owns the service's name on the bus
//   Answer::Impostor  as Fix, but first another connection on the bus
//                     announces a location on the client's path (one the
//                     service does not have), delivered before the
//                     service's own
//
// What the program asked is kept for the test: the desktop id and accuracy
// it set, the clients it started and stopped.
//
// Throws std::runtime_error when the bus or the service cannot start. Any
// thread may read what was asked; construct and destroy on one thread.
#include <memory>
#include <string>

#include "platform/core/Location.h"
#include "platform/desktop/testing/PrivateBus.h"

namespace desktop::testing {

class LocationServiceStandIn {
public:
    enum class Answer { Fix, Refuse, Absent, Impostor };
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
    PrivateBus m_bus{PrivateBus::Kind::System};
    std::unique_ptr<Service> m_service;
};

}  // namespace desktop::testing
