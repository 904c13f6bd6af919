#pragma once
// Test support: a stand-in service's own connection to a private bus
// (PrivateBus), as a bus client, made in the calling thread's default main
// context. own() takes a well-known name (the stand-in must become its
// primary owner); emit() sends a signal and waits until it has left. Each
// step that fails throws std::runtime_error with the bus's reason. The
// connection is flushed and closed when the object goes.
//
// Included only by the stand-ins' sources, which compile outside the unity
// batch (GLib's headers define names no other source may see). One thread.
#include <gio/gio.h>

#include <string>

namespace desktop::testing {

class StandInConnection {
public:
    explicit StandInConnection(const std::string& address);
    ~StandInConnection();
    StandInConnection(const StandInConnection&) = delete;
    StandInConnection& operator=(const StandInConnection&) = delete;

    // Becomes the primary owner of `name` (never queued behind another).
    void own(const char* name);
    // Sends the signal (`parameters` floating, taken) and flushes it.
    void emit(const char* path, const char* interface, const char* signal, GVariant* parameters);

    GDBusConnection* bus() const { return bus_; }

    // Throws `what`, with the error's message when there is one (freed).
    [[noreturn]] static void fail(const std::string& what, GError* error);

private:
    GDBusConnection* bus_ = nullptr;
};

}  // namespace desktop::testing
