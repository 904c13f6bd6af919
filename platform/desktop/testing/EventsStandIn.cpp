// Compiled outside the unity batch: GLib's headers define names (TRUE,
// FALSE, MIN, …) that other sources of the library must not see.
#include "platform/desktop/testing/EventsStandIn.h"

#include <gio/gio.h>

#include <cstdlib>

#include "platform/desktop/testing/StandInConnection.h"

namespace desktop::testing {
namespace {

// The services' names, spelt here on their own (not taken from the watch's
// source), so a misspelt name in the watch cannot hide from its tests.
constexpr const char* kMemoryService = "org.freedesktop.LowMemoryMonitor";
constexpr const char* kMemoryPath = "/org/freedesktop/LowMemoryMonitor";
constexpr const char* kLoginService = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
constexpr const char* kLoginInterface = "org.freedesktop.login1.Manager";

}  // namespace

// Both services on one connection, and the process's shared system-bus
// connection kept from ending the process when the private bus goes.
struct EventsStandIn::Services {
    explicit Services(const std::string& address) : connection(address) {
        connection.own(kMemoryService);
        connection.own(kLoginService);
        // GIO's memory monitor listens on the process's shared system-bus
        // connection, which ends the process when its bus goes: this bus
        // goes with the stand-in, the process stays.
        shared = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
        if (shared) g_dbus_connection_set_exit_on_close(shared, FALSE);
    }
    ~Services() {
        if (shared) g_object_unref(shared);
    }
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    StandInConnection connection;
    GDBusConnection* shared = nullptr;
};

EventsStandIn::EventsStandIn() {
    setenv("GIO_USE_MEMORY_MONITOR", "dbus", 1);
    services_ = std::make_unique<Services>(bus_.address());
}

EventsStandIn::~EventsStandIn() {
    services_ = nullptr;  // before the bus goes
    unsetenv("GIO_USE_MEMORY_MONITOR");
}

void EventsStandIn::warnLowMemory(unsigned level) {
    services_->connection.emit(kMemoryPath, kMemoryService, "LowMemoryWarning",
                               g_variant_new("(y)", static_cast<guchar>(level)));
}

void EventsStandIn::prepareForSleep(bool sleeping) {
    services_->connection.emit(kLoginPath, kLoginInterface, "PrepareForSleep",
                               g_variant_new("(b)", sleeping));
}

}  // namespace desktop::testing
