#pragma once
// Test support: a D-Bus system bus of the test's own. The constructor starts
// a bus daemon (dbus-daemon on a socket in a folder of its own, where every
// name may be owned and every message sent, and no service starts by
// itself) and points DBUS_SYSTEM_BUS_ADDRESS at it; the destructor stops the
// daemon and unsets the variable. The desktop services' stand-ins serve
// their objects on it.
//
// Throws std::runtime_error when the daemon cannot start. Construct and
// destroy on one thread.
#include <sys/types.h>

#include <string>

#include "platform/core/testing/TempDir.h"

namespace core::testing {

class PrivateSystemBus {
public:
    PrivateSystemBus();
    ~PrivateSystemBus();
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

    // The bus's address ("unix:path=…").
    const std::string& address() const { return address_; }

private:
    TempDir folder_;  // the bus's socket and configuration
    std::string address_;
    pid_t daemon_ = -1;
};

}  // namespace core::testing
