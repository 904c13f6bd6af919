// Compiled outside the unity batch: GLib's headers define names (TRUE,
// FALSE, MIN, …) that other sources of the library must not see.
#include "platform/desktop/testing/StandInConnection.h"

#include <stdexcept>

namespace desktop::testing {

constexpr guint32 kDoNotQueue = 4;    // RequestName's flag
constexpr guint32 kPrimaryOwner = 1;  // RequestName's answer

// Opens a connection of its own, not the process's shared one, so two objects on one bus count as
// two programs with different unique names. The message-bus flag makes GIO introduce itself to the
// daemon, which other calls depend on.
StandInConnection::StandInConnection(const std::string& address) {
    GError* error = nullptr;
    bus_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus_) fail("no connection to the private bus", error);
}

StandInConnection::~StandInConnection() {
    // Closing comes after the flush so that queued messages still go out; the daemon then frees
    // the names.
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
}

void StandInConnection::own(const char* name) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", name, kDoNotQueue), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr, &error);
    if (!reply) fail(std::string("the name ") + name + " could not be owned", error);
    guint32 answer = 0;
    g_variant_get(reply, "(u)", &answer);
    g_variant_unref(reply);
    // Without queueing, a name held by another connection is answered with 3 and one this
    // connection already owns with 4. Both throw, so take each name once.
    if (answer != kPrimaryOwner) fail(std::string("the name ") + name + " is taken", nullptr);
}

void StandInConnection::emit(const char* path, const char* interface, const char* signal,
                             GVariant* parameters) {
    g_dbus_connection_emit_signal(bus_, nullptr, path, interface, signal, parameters, nullptr);
    // Emitting merely queues the signal for GIO's worker thread; the flush waits for it to be
    // written.
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
}

void StandInConnection::fail(const std::string& what, GError* error) {
    std::string reason = what;
    if (error) {
        reason += ": " + std::string(error->message);
        // Freed after its message is copied and before the throw, as callers get no later chance.
        g_error_free(error);
    }
    throw std::runtime_error(reason);
}

}  // namespace desktop::testing
