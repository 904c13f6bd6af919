#pragma once
// Test support: a D-Bus bus of the test's own, standing for the system bus
// or the session bus. The constructor starts a bus daemon (dbus-daemon on a
// socket in a folder of its own, where every name may be owned and every
// message sent, and no service starts by itself) and points the bus's
// variable (DBUS_SYSTEM_BUS_ADDRESS or DBUS_SESSION_BUS_ADDRESS) at it; the
// destructor stops the daemon and unsets the variable. The desktop
// services' stand-ins (EventsStandIn, LocationServiceStandIn, over
// StandInConnection) serve their objects on it; the keyring's tests run the
// keyring daemon on a session bus of this kind.
//
// Throws std::runtime_error when the daemon cannot start. Construct and
// destroy on one thread.
#include <sys/types.h>

#include <string>

#include "platform/core/testing/TempDir.h"

namespace desktop::testing {

class PrivateBus {
public:
    enum class Kind { System, Session };

    explicit PrivateBus(Kind kind);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // The bus's address ("unix:path=…").
    const std::string& address() const { return address_; }

private:
    const char* variable_;           // the environment variable that names the bus
    core::testing::TempDir folder_;  // the bus's socket and configuration
    std::string address_;
    pid_t daemon_ = -1;
};

}  // namespace desktop::testing
