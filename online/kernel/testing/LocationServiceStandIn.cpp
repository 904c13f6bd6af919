// Compiled outside the unity batch: GLib's headers define names (TRUE,
// FALSE, MIN, …) that other sources of the library must not see.
#include "platform/core/testing/LocationServiceStandIn.h"

#include <gio/gio.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

namespace core::testing {
namespace {

// The service's names, spelt here on their own (not taken from the client's
// source), so a misspelt name in the client cannot hide from its tests.
constexpr const char* kServiceName = "org.freedesktop.GeoClue2";
// GetClient on the manager answers kClientPath, and LocationUpdated from the client names
// kLocationPath, so a caller walks from one object to the next by these paths.
constexpr const char* kManagerPath = "/org/freedesktop/GeoClue2/Manager";
constexpr const char* kClientPath = "/org/freedesktop/GeoClue2/Client/1";
constexpr const char* kLocationPath = "/org/freedesktop/GeoClue2/Client/1/Location/1";
// No object is registered at this path. Only the impostor's signal names it, so a client that
// believed that signal would find no position to read.
constexpr const char* kImpostorsLocationPath = "/org/freedesktop/GeoClue2/Client/1/Location/2";

// The parts of the service's interfaces the program uses.
constexpr const char* kInterfaces = R"(<node>
  <interface name="org.freedesktop.GeoClue2.Manager">
    <method name="GetClient"><arg name="client" type="o" direction="out"/></method>
    <method name="DeleteClient"><arg name="client" type="o" direction="in"/></method>
  </interface>
  <interface name="org.freedesktop.GeoClue2.Client">
    <method name="Start"/>
    <method name="Stop"/>
    <property name="DesktopId" type="s" access="readwrite"/>
    <property name="RequestedAccuracyLevel" type="u" access="readwrite"/>
    <signal name="LocationUpdated"><arg name="old" type="o"/><arg name="new" type="o"/></signal>
  </interface>
  <interface name="org.freedesktop.GeoClue2.Location">
    <property name="Latitude" type="d" access="read"/>
    <property name="Longitude" type="d" access="read"/>
    <property name="Accuracy" type="d" access="read"/>
  </interface>
</node>)";

}  // namespace

// The service's objects on a connection of their own, served from a thread
// with its own main context.
struct LocationServiceStandIn::Service {
    // Returns only once the serving thread has reported its start, good or bad. A failed start
    // leaves as a std::runtime_error carrying the text in problem_.
    Service(Answer answer, geo::Location fix, std::string address)
        : answer_(answer), fix_(fix), address_(std::move(address)), context_(g_main_context_new()) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Started in the body because thread_ is declared before stopping_, mutex_ and ready_:
        // started in the initialiser list, the thread could use them before they exist.
        thread_ = std::thread([this] { serve(); });
        ready_.wait(lock, [this] { return started_; });
        // The destructor does not run when a constructor throws, so the thread and the context are
        // given back here. The join ends because serve() skips its loop when problem_ is set.
        if (!problem_.empty()) {
            lock.unlock();
            thread_.join();
            g_main_context_unref(context_);
            throw std::runtime_error(problem_);
        }
    }
    // The flag is set before the wake-up. If the thread is between testing the flag and blocking,
    // GLib makes the next iteration return without blocking, so the wake-up is not lost. The
    // context is released only after the join, as the thread uses it to its end.
    ~Service() {
        stopping_ = true;
        g_main_context_wakeup(context_);
        thread_.join();
        g_main_context_unref(context_);
    }

    Asked asked() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return asked_;
    }

private:
    void serve() {
        // GDBus delivers calls to the context that is the thread's default when an object is
        // registered, so this must come before the registrations. The handlers then run on this
        // thread, inside the loop below.
        g_main_context_push_thread_default(context_);
        GError* error = nullptr;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterfaces, &error);
        GDBusConnection* bus =
            node ? g_dbus_connection_new_for_address_sync(
                       address_.c_str(),
                       static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                       nullptr, nullptr, &error)
                 : nullptr;
        bus_ = bus;
        // A second connection has its own unique name on the bus, so its signals carry another
        // sender than the service's.
        if (bus && answer_ == Answer::Impostor)
            impostor_ = g_dbus_connection_new_for_address_sync(
                address_.c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
        std::vector<guint> registrations;
        if (bus) {
            static const GDBusInterfaceVTable vtable = {
                &Service::methodCalled, &Service::propertyRead, &Service::propertyWritten, {}};
            // The numbers index node->interfaces, which follows the order in kInterfaces: 0
            // Manager, 1 Client, 2 Location. Reordering the XML means changing them too.
            const std::pair<const char*, int> objects[] = {
                {kManagerPath, 0}, {kClientPath, 1}, {kLocationPath, 2}};
            for (const auto& [path, interface] : objects)
                registrations.push_back(g_dbus_connection_register_object(
                    bus, path, node->interfaces[interface], &vtable, this, nullptr, &error));
            // The name is requested after the objects are registered, so a client that sees it
            // owned finds them in place. With queueing refused, a name held by another connection
            // gives reply 3, which becomes the error below; a failed call leaves reply at 0 and
            // keeps its own error.
            GVariant* owned = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", kServiceName, 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
            guint32 reply = 0;
            if (owned) {
                g_variant_get(owned, "(u)", &reply);
                g_variant_unref(owned);
            }
            if (!error && reply != 1)  // not the primary owner
                error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_EXISTS, "the service's name is taken");
        }
        {
            // Reached on success and failure alike, since the constructor waits for started_.
            // problem_ is filled under the same lock, so the constructor sees both together.
            std::lock_guard<std::mutex> lock(mutex_);
            if (error)
                problem_ = std::string("the stand-in location service did not start: ") + error->message;
            started_ = true;
        }
        ready_.notify_all();
        if (error) g_error_free(error);
        while (!stopping_.load() && problem_.empty()) g_main_context_iteration(context_, TRUE);
        // Runs after a stop and after a failed start, hence the null checks. An id of 0 marks a
        // registration that failed.
        if (bus) {
            for (guint id : registrations)
                if (id) g_dbus_connection_unregister_object(bus, id);
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        if (impostor_) {
            g_dbus_connection_close_sync(impostor_, nullptr, nullptr);
            g_object_unref(impostor_);
        }
        if (node) g_dbus_node_info_unref(node);
        g_main_context_pop_thread_default(context_);
    }

    // Runs on the serving thread for all three objects and goes by the method name alone. Each
    // branch answers the invocation exactly once; a call left unanswered would keep its caller
    // waiting until the time-out.
    static void methodCalled(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<Service*>(data);
        const std::string_view name = method;  // no allocation: a test may be failing them
        if (name == "GetClient") {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", kClientPath));
        } else if (name == "Start" && self->answer_ == Answer::Refuse) {
            // A refused Start is not counted in starts, and no LocationUpdated follows it.
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                                       "The player keeps the position to himself");
        } else if (name == "Start") {
            {
                std::lock_guard<std::mutex> lock(self->mutex_);
                ++self->asked_.starts;
            }
            // Called with the mutex released, as it waits on the bus, and before the real signal,
            // so the client hears the false location first.
            if (self->impostor_) self->impostorSpeaks();
            g_dbus_method_invocation_return_value(invocation, nullptr);
            // Sent after the reply to Start, to every listener on the bus, with "/" as the old
            // location. The client then reads the position from the object at kLocationPath.
            g_dbus_connection_emit_signal(self->bus_, nullptr, kClientPath, "org.freedesktop.GeoClue2.Client",
                                          "LocationUpdated", g_variant_new("(oo)", "/", kLocationPath),
                                          nullptr);
        } else {
            // Stop and DeleteClient both end here with an empty reply; only Stop is counted.
            if (name == "Stop") {
                std::lock_guard<std::mutex> lock(self->mutex_);
                ++self->asked_.stops;
            }
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    }

    // The impostor announces its location on the client's path, then asks
    // the bus daemon something: once the answer is in, the daemon has
    // passed the signal on, before anything the service sends after.
    void impostorSpeaks() {
        // Path, interface and signal name equal the real announcement's. Only the sender and the
        // new location's path tell them apart.
        g_dbus_connection_emit_signal(impostor_, nullptr, kClientPath, "org.freedesktop.GeoClue2.Client",
                                      "LocationUpdated", g_variant_new("(oo)", "/", kImpostorsLocationPath),
                                      nullptr);
        GVariant* id = g_dbus_connection_call_sync(impostor_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                                   G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (id) g_variant_unref(id);
    }

    // GDBus asks only for properties that kInterfaces declares readable, so the last line is left
    // with RequestedAccuracyLevel. Each value must have the type declared there: d for the
    // position and accuracy, s for DesktopId, u for the level.
    static GVariant* propertyRead(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                  const gchar* property, GError**, gpointer data) {
        auto* self = static_cast<Service*>(data);
        const std::string_view name = property;
        std::lock_guard<std::mutex> lock(self->mutex_);
        if (name == "Latitude") return g_variant_new_double(self->fix_.latitude);
        if (name == "Longitude") return g_variant_new_double(self->fix_.longitude);
        if (name == "Accuracy") return g_variant_new_double(10);
        if (name == "DesktopId") return g_variant_new_string(self->asked_.desktopId.c_str());
        return g_variant_new_uint32(self->asked_.accuracyLevel);
    }

    // Only two properties are writable, so the else branch means RequestedAccuracyLevel; a third
    // one would need its own test. What is stored here is what asked() reports and what a later
    // read answers.
    static gboolean propertyWritten(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                    const gchar* property, GVariant* value, GError**, gpointer data) {
        auto* self = static_cast<Service*>(data);
        const std::string_view name = property;
        std::lock_guard<std::mutex> lock(self->mutex_);
        if (name == "DesktopId")
            self->asked_.desktopId = g_variant_get_string(value, nullptr);
        else
            self->asked_.accuracyLevel = g_variant_get_uint32(value);
        return TRUE;
    }

    // The const fields are set before the thread starts and never change, so they are read without
    // the mutex.
    const Answer answer_;
    const geo::Location fix_;
    const std::string address_;
    GMainContext* const context_;
    GDBusConnection* bus_ = nullptr;       // the serving thread's
    GDBusConnection* impostor_ = nullptr;  // another program on the bus (Answer::Impostor)
    std::thread thread_;
    // Atomic because the destructor sets it without taking the mutex.
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;  // guards the fields below
    std::condition_variable ready_;
    bool started_ = false;
    // Empty after a good start. Only the serving thread writes it, before it sets started_.
    std::string problem_;
    Asked asked_;
};

// With Absent no Service is made: the bus runs without the location service on it, and asked()
// answers a default Asked.
LocationServiceStandIn::LocationServiceStandIn(Answer answer, geo::Location fix) {
    if (answer == Answer::Absent) return;
    service_ = std::make_unique<Service>(answer, fix, bus_.address());
}

// The serving thread still unregisters its objects and closes its connections while it is being
// joined, so it needs a live bus.
LocationServiceStandIn::~LocationServiceStandIn() {
    service_ = nullptr;  // before the bus goes
}

LocationServiceStandIn::Asked LocationServiceStandIn::asked() const {
    return service_ ? service_->asked() : Asked{};
}

}  // namespace core::testing
