// Compiled outside the unity batch: GLib's headers define names (TRUE,
// FALSE, MIN, …) that other sources of the library must not see.
#include "platform/desktop/testing/LocationServiceStandIn.h"

#include <gio/gio.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/desktop/testing/StandInConnection.h"

namespace desktop::testing {
namespace {

// The service's names, spelt here on their own (not taken from the client's
// source), so a misspelt name in the client cannot hide from its tests.
constexpr const char* kServiceName = "org.freedesktop.GeoClue2";
constexpr const char* kManagerPath = "/org/freedesktop/GeoClue2/Manager";
constexpr const char* kClientPath = "/org/freedesktop/GeoClue2/Client/1";
constexpr const char* kLocationPath = "/org/freedesktop/GeoClue2/Client/1/Location/1";
// No object is registered under this path in serve(), so a program that follows the impostor's
// signal and asks the service for it gets an error, not a second position.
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
    // Returns once the serving thread has reported, so a test can call the service straight away.
    // The thread starts in the body, not the initialiser list, because serve() uses members
    // declared after m_thread.
    Service(Answer answer, geo::Location fix, std::string address)
        : m_answer(answer), m_fix(fix), m_address(std::move(address)), m_context(g_main_context_new()) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_thread = std::thread([this] { serve(); });
        m_ready.wait(lock, [this] { return m_started; });
        if (!m_problem.empty()) {
            lock.unlock();
            // A constructor that throws gets no destructor call, so the thread and the context are
            // released here; destroying a thread that is still joinable would end the process.
            m_thread.join();
            g_main_context_unref(m_context);
            throw std::runtime_error(m_problem);
        }
    }
    ~Service() {
        // The flag is set before the wakeup: serve() may be blocked in an iteration and looks at
        // the flag once that returns. A wakeup that comes between two iterations keeps the next
        // one from blocking, so the stop is not missed.
        m_stopping = true;
        g_main_context_wakeup(m_context);
        m_thread.join();
        g_main_context_unref(m_context);
    }

    Asked asked() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }

private:
    void serve() {
        // GDBus calls an object's handlers in the context that was the thread's default at
        // registration. With this one pushed first, the handlers below run on this thread, inside
        // its iterations.
        g_main_context_push_thread_default(m_context);
        GError* error = nullptr;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterfaces, &error);
        // Declared outside the try so that both connections outlive it and are closed in a chosen
        // order at the end; they stay empty if connecting throws.
        std::optional<StandInConnection> bus;
        std::optional<StandInConnection> impostor;
        std::vector<guint> registrations;
        std::string problem;
        try {
            if (!node) StandInConnection::fail("the interfaces cannot be read", error);
            bus.emplace(m_address);
            m_bus = bus->bus();
            // Made for Answer::Impostor alone; otherwise m_impostor stays null, which
            // methodCalled() takes as nobody to speak first.
            if (m_answer == Answer::Impostor) m_impostor = impostor.emplace(m_address).bus();
            static const GDBusInterfaceVTable vtable = {
                &Service::methodCalled, &Service::propertyRead, &Service::propertyWritten, {}};
            // The numbers index the interfaces in the order kInterfaces lists them: 0 Manager, 1
            // Client, 2 Location. Reordering the XML means changing them too.
            const std::pair<const char*, int> objects[] = {
                {kManagerPath, 0}, {kClientPath, 1}, {kLocationPath, 2}};
            for (const auto& [path, interface] : objects) {
                // The id is kept before it is checked, so a failed registration leaves a 0 in the
                // list, which the clean-up skips.
                registrations.push_back(g_dbus_connection_register_object(
                    m_bus, path, node->interfaces[interface], &vtable, this, nullptr, &error));
                if (!registrations.back()) StandInConnection::fail("an object cannot be served", error);
            }
            // The name comes last: a program that finds the service by name then finds its objects
            // already in place.
            bus->own(kServiceName);
        } catch (const std::runtime_error& e) {
            // The failure is carried out as text, because an exception leaving the thread's
            // function would end the process; the constructor throws it again on the caller's
            // thread.
            problem = std::string("the stand-in location service did not start: ") + e.what();
        }
        {
            // m_started is set after a failure too, or the constructor would wait for ever; a text
            // in m_problem is what tells the two cases apart.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_problem = problem;
            m_started = true;
        }
        m_ready.notify_all();
        while (!m_stopping.load() && problem.empty()) g_main_context_iteration(m_context, TRUE);
        // Unregistered while the connection is still open, as m_bus is borrowed from `bus`.
        for (guint id : registrations)
            if (id) g_dbus_connection_unregister_object(m_bus, id);
        impostor.reset();
        bus.reset();
        if (node) g_dbus_node_info_unref(node);
        g_main_context_pop_thread_default(m_context);
    }

    // Serves the manager and the client alike, telling calls apart by method name alone. Each path
    // answers the invocation exactly once, which also gives up the handler's hold on it.
    static void methodCalled(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<Service*>(data);
        const std::string_view name = method;  // no allocation: a test may be failing them
        if (name == "GetClient") {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", kClientPath));
        } else if (name == "Start" && self->m_answer == Answer::Refuse) {
            // A denied start is not counted in Asked::starts, and no location is announced after
            // it.
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                                       "The player keeps the position to himself");
        } else if (name == "Start") {
            {
                // Held for the count alone: impostorSpeaks() can wait seconds for the bus, and
                // asked() must not wait with it.
                std::lock_guard<std::mutex> lock(self->m_mutex);
                ++self->m_asked.starts;
            }
            if (self->m_impostor) self->impostorSpeaks();
            // The reply goes out before the signal on the same connection, so the program learns
            // that its start succeeded before it hears of a location. The old location is "/",
            // since an object path cannot be empty.
            g_dbus_method_invocation_return_value(invocation, nullptr);
            g_dbus_connection_emit_signal(self->m_bus, nullptr, kClientPath,
                                          "org.freedesktop.GeoClue2.Client", "LocationUpdated",
                                          g_variant_new("(oo)", "/", kLocationPath), nullptr);
        } else {
            // Stop is counted; DeleteClient gets the same empty reply and leaves no trace in
            // Asked.
            if (name == "Stop") {
                std::lock_guard<std::mutex> lock(self->m_mutex);
                ++self->m_asked.stops;
            }
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    }

    // The impostor announces its location on the client's path, then asks
    // the bus daemon something: once the answer is in, the daemon has
    // passed the signal on, before anything the service sends after.
    void impostorSpeaks() {
        g_dbus_connection_emit_signal(m_impostor, nullptr, kClientPath, "org.freedesktop.GeoClue2.Client",
                                      "LocationUpdated", g_variant_new("(oo)", "/", kImpostorsLocationPath),
                                      nullptr);
        // The answer itself does not matter, only its arrival. With no answer within 5000 ms the
        // service goes on regardless.
        GVariant* id = g_dbus_connection_call_sync(
            m_impostor, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
            nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (id) g_variant_unref(id);
    }

    // Returns a new floating value, which GDBus takes over. It checks names against kInterfaces
    // before calling, so what falls through to the last line is RequestedAccuracyLevel.
    static GVariant* propertyRead(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                  const gchar* property, GError**, gpointer data) {
        auto* self = static_cast<Service*>(data);
        const std::string_view name = property;
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (name == "Latitude") return g_variant_new_double(self->m_fix.latitude);
        if (name == "Longitude") return g_variant_new_double(self->m_fix.longitude);
        if (name == "Accuracy") return g_variant_new_double(10);
        if (name == "DesktopId") return g_variant_new_string(self->m_asked.desktopId.c_str());
        return g_variant_new_uint32(self->m_asked.accuracyLevel);
    }

    // GDBus has matched the value's type to the interface by now, so each getter fits its
    // property. TRUE makes GDBus send the success reply.
    static gboolean propertyWritten(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                    const gchar* property, GVariant* value, GError**, gpointer data) {
        auto* self = static_cast<Service*>(data);
        const std::string_view name = property;
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (name == "DesktopId")
            self->m_asked.desktopId = g_variant_get_string(value, nullptr);
        else
            self->m_asked.accuracyLevel = g_variant_get_uint32(value);
        return TRUE;
    }

    const Answer m_answer;
    const geo::Location m_fix;
    const std::string m_address;
    GMainContext* const m_context;
    GDBusConnection* m_bus = nullptr;       // the serving thread's (its StandInConnection's)
    GDBusConnection* m_impostor = nullptr;  // another program on the bus (Answer::Impostor)
    std::thread m_thread;
    // Atomic because the destructor sets it without m_mutex while serve() reads it between
    // iterations.
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;  // guards the fields below
    std::condition_variable m_ready;
    bool m_started = false;
    std::string m_problem;
    Asked m_asked;
};

LocationServiceStandIn::LocationServiceStandIn(Answer answer, geo::Location fix) {
    if (answer == Answer::Absent) return;
    // m_bus is declared before m_service, so the daemon is already running and its address known.
    m_service = std::make_unique<Service>(answer, fix, m_bus.address());
}

LocationServiceStandIn::~LocationServiceStandIn() {
    m_service = nullptr;  // before the bus goes
}

LocationServiceStandIn::Asked LocationServiceStandIn::asked() const {
    // With Answer::Absent there is no service to ask, so the record is the default one: 0 starts,
    // 0 stops.
    return m_service ? m_service->asked() : Asked{};
}

}  // namespace desktop::testing
