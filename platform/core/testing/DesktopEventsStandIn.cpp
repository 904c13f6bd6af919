// Compiled outside the unity batch: GLib's headers define names (TRUE,
// FALSE, MIN, …) that other sources of the library must not see.
#include "platform/core/testing/DesktopEventsStandIn.h"

#include <gio/gio.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace core::testing {
namespace {

// The services' names, spelt here on their own (not taken from the watch's
// source), so a misspelt name in the watch cannot hide from its tests.
constexpr const char* kMemoryService = "org.freedesktop.LowMemoryMonitor";
constexpr const char* kMemoryPath = "/org/freedesktop/LowMemoryMonitor";
constexpr const char* kLoginService = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
constexpr const char* kLoginInterface = "org.freedesktop.login1.Manager";

}  // namespace

struct DesktopEventsStandIn::Connection {
    explicit Connection(const std::string& address) {
        GError* error = nullptr;
        bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!bus) fail("no connection to the private bus", error);
        for (const char* name : {kMemoryService, kLoginService}) {
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", name, 0u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                &error);
            if (!reply) {
                g_object_unref(bus);
                fail("a service name could not be owned", error);
            }
            g_variant_unref(reply);
        }
    }
    ~Connection() {
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
        if (shared) g_object_unref(shared);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    [[noreturn]] static void fail(const char* what, GError* error) {
        std::string reason = what;
        if (error) {
            reason += std::string(": ") + error->message;
            g_error_free(error);
        }
        throw std::runtime_error(reason);
    }
    void emit(const char* path, const char* interface, const char* signal, GVariant* parameters) {
        g_dbus_connection_emit_signal(bus, nullptr, path, interface, signal, parameters, nullptr);
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }

    GDBusConnection* bus = nullptr;
    GDBusConnection* shared = nullptr;  // the process's system-bus connection, kept from ending it
};

DesktopEventsStandIn::DesktopEventsStandIn() {
    setenv("GIO_USE_MEMORY_MONITOR", "dbus", 1);
    connection_ = std::make_unique<Connection>(bus_.address());
    // GIO's memory monitor listens on the process's shared system-bus
    // connection, which ends the process when its bus goes: this bus goes
    // with the stand-in, the process stays.
    connection_->shared = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    if (connection_->shared) g_dbus_connection_set_exit_on_close(connection_->shared, FALSE);
}

DesktopEventsStandIn::~DesktopEventsStandIn() {
    connection_ = nullptr;  // before the bus goes
    unsetenv("GIO_USE_MEMORY_MONITOR");
}

void DesktopEventsStandIn::warnLowMemory(unsigned level) {
    connection_->emit(kMemoryPath, kMemoryService, "LowMemoryWarning",
                      g_variant_new("(y)", static_cast<guchar>(level)));
}

void DesktopEventsStandIn::prepareForSleep(bool sleeping) {
    connection_->emit(kLoginPath, kLoginInterface, "PrepareForSleep", g_variant_new("(b)", sleeping));
}

}  // namespace core::testing
