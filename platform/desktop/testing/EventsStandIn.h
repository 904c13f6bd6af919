#pragma once
// Test support: the desktop services whose signals desktop::EventWatch
// hears, played on a private system bus of the test's own (PrivateBus): one
// connection owns the low-memory service's name and the login manager's,
// and sends their signals when the test says so. The memory monitor is
// GIO's D-Bus one (GIO_USE_MEMORY_MONITOR=dbus while the stand-in lives). A
// watch made after the stand-in finds the bus.
//
// Throws std::runtime_error when the bus or the connection cannot start.
// Construct, use and destroy on one thread.
#include <memory>

#include "platform/desktop/testing/PrivateBus.h"

namespace desktop::testing {

class EventsStandIn {
public:
    EventsStandIn();
    ~EventsStandIn();
    EventsStandIn(const EventsStandIn&) = delete;
    EventsStandIn& operator=(const EventsStandIn&) = delete;

    // The low-memory service's LowMemoryWarning with `level` (50: low, 100:
    // medium, 255: critical).
    void warnLowMemory(unsigned level = 50);
    // The login manager's PrepareForSleep: true as the machine goes to
    // sleep, false as it resumes.
    void prepareForSleep(bool sleeping);

    struct Services;

private:
    PrivateBus bus_{PrivateBus::Kind::System};
    std::unique_ptr<Services> services_;
};

}  // namespace desktop::testing
