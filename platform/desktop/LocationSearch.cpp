// Compiled outside the unity batch: GLib's headers define names (TRUE,
// FALSE, MIN, …) that other sources of the library must not see.
#include "platform/desktop/LocationSearch.h"

#include <gio/gio.h>

#include <atomic>
#include <new>
#include <thread>
#include <utility>

#include "platform/core/RunLoop.h"

namespace desktop {

struct LocationSearch::State {
    State(std::string id, Done callback)
        : desktopId(std::move(id)),
          done(std::move(callback)),
          cancellable(g_cancellable_new()),
          context(g_main_context_new()) {}
    ~State() {
        g_object_unref(cancellable);
        g_main_context_unref(context);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    const std::string desktopId;
    const Done done;  // called on the main thread only
    std::atomic<bool> cancelled{false};
    GCancellable* const cancellable;  // cancels the worker's bus calls
    GMainContext* const context;      // the worker's; woken by cancel()
};

namespace {

using Outcome = LocationSearch::Outcome;
using Result = LocationSearch::Result;

constexpr const char* kService = "org.freedesktop.GeoClue2";
constexpr const char* kManagerPath = "/org/freedesktop/GeoClue2/Manager";
constexpr const char* kManagerInterface = "org.freedesktop.GeoClue2.Manager";
constexpr const char* kClientInterface = "org.freedesktop.GeoClue2.Client";
constexpr const char* kLocationInterface = "org.freedesktop.GeoClue2.Location";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* kAccessDenied = "org.freedesktop.DBus.Error.AccessDenied";
constexpr uint32_t kBestAccuracy = 8;  // the service's "exact" accuracy level
constexpr int kCallTimeoutMs = 15000;

// One owned GLib value of each kind the search holds.
struct ErrorSlot {
    ~ErrorSlot() {
        if (error) g_error_free(error);
    }
    GError* error = nullptr;
};
struct VariantRef {
    explicit VariantRef(GVariant* v) : value(v) {}
    ~VariantRef() {
        if (value) g_variant_unref(value);
    }
    VariantRef(const VariantRef&) = delete;
    VariantRef& operator=(const VariantRef&) = delete;
    GVariant* value;
};

Result failure(const GError* error, const char* step) {
    Result result;
    std::string reason = step;
    if (error) {
        reason += ": ";
        reason += error->message;
    }
    if (error && g_dbus_error_is_remote_error(error)) {
        gchar* name = g_dbus_error_get_remote_error(error);
        if (name && std::string(name) == kAccessDenied) result.outcome = Outcome::Refused;
        g_free(name);
    }
    result.reason = std::move(reason);
    return result;
}

// The search's bus: a connection of its own to the system bus, closed when
// the search ends; the client it asked the service for, stopped and given
// back then.
class Session {
public:
    explicit Session(LocationSearch::State& state) : m_state(state) {}
    ~Session() {
        if (!m_bus) return;
        if (m_subscription) g_dbus_connection_signal_unsubscribe(m_bus, m_subscription);
        if (!m_client.empty()) {
            // Best effort, not cancellable: the service forgets the client.
            call(clientPath(), kClientInterface, "Stop", nullptr, nullptr, nullptr, false);
            call(kManagerPath, kManagerInterface, "DeleteClient", g_variant_new("(o)", m_client.c_str()),
                 nullptr, nullptr, false);
        }
        g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
        g_object_unref(m_bus);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Result run() {
        ErrorSlot e;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, m_state.cancellable, &e.error);
        if (!address) return failure(e.error, "no system bus");
        m_bus = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, m_state.cancellable, &e.error);
        g_free(address);
        if (!m_bus) return failure(e.error, "the system bus cannot be reached");

        if (!getClient(&e.error)) return failure(e.error, "the location service gave no client");
        if (!setClientProperty("DesktopId", g_variant_new_string(m_state.desktopId.c_str()), &e.error) ||
            !setClientProperty("RequestedAccuracyLevel", g_variant_new_uint32(kBestAccuracy), &e.error))
            return failure(e.error, "the location service refused the client's settings");

        // Signals are dispatched in the worker's context, pushed as the
        // thread's default before the connection was made.
        // Only the service's own unique name on the client it made may say
        // where the player is: any other program on the bus can emit a
        // signal of that name on that path.
        m_subscription = g_dbus_connection_signal_subscribe(
            m_bus, m_service.c_str(), kClientInterface, "LocationUpdated", clientPath(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, &Session::locationUpdated, this, nullptr);
        VariantRef started(call(clientPath(), kClientInterface, "Start", nullptr, nullptr, &e.error));
        if (!started.value) return failure(e.error, "the location service did not start");
        while (!m_state.cancelled.load() && m_location.empty() && !m_outOfMemory)
            g_main_context_iteration(m_state.context, TRUE);
        if (m_outOfMemory) throw std::bad_alloc();  // from the signal's handler, out here in C++ frames
        if (m_location.empty()) return failure(nullptr, "cancelled");
        return readLocation();
    }

private:
    const char* clientPath() const { return m_client.c_str(); }

    // Calls go to the unique name that made the client once there is one,
    // so a new owner of the service's name is never asked about it.
    GVariant* call(const char* path, const char* interface, const char* method, GVariant* arguments,
                   const GVariantType* replyType, GError** error, bool cancellable = true) {
        return g_dbus_connection_call_sync(m_bus, m_service.empty() ? kService : m_service.c_str(), path,
                                           interface, method, arguments, replyType, G_DBUS_CALL_FLAGS_NONE,
                                           kCallTimeoutMs, cancellable ? m_state.cancellable : nullptr,
                                           error);
    }

    // Asks the manager for a client: its path, and the unique name of the
    // connection that answered (the reply's sender), which is the service.
    bool getClient(GError** error) {
        GDBusMessage* request =
            g_dbus_message_new_method_call(kService, kManagerPath, kManagerInterface, "GetClient");
        GDBusMessage* reply = g_dbus_connection_send_message_with_reply_sync(
            m_bus, request, G_DBUS_SEND_MESSAGE_FLAGS_NONE, kCallTimeoutMs, nullptr, m_state.cancellable,
            error);
        g_object_unref(request);
        if (!reply) return false;
        bool made = false;
        if (!g_dbus_message_to_gerror(reply, error)) {
            GVariant* body = g_dbus_message_get_body(reply);
            const gchar* sender = g_dbus_message_get_sender(reply);
            if (body && sender && g_variant_is_of_type(body, G_VARIANT_TYPE("(o)"))) {
                const gchar* path = nullptr;
                g_variant_get(body, "(&o)", &path);
                m_client = path;
                m_service = sender;
                made = true;
            } else {
                g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "an answer without a client");
            }
        }
        g_object_unref(reply);
        return made;
    }

    bool setClientProperty(const char* name, GVariant* value, GError** error) {
        VariantRef reply(call(clientPath(), kPropertiesInterface, "Set",
                              g_variant_new("(ssv)", kClientInterface, name, value), nullptr, error));
        return reply.value != nullptr;
    }

    // The subscription names the sender and the path already; they are
    // checked again here, where the rule is kept whatever the bus library's
    // own filtering does.
    static void locationUpdated(GDBusConnection*, const gchar* sender, const gchar* path, const gchar*,
                                const gchar*, GVariant* parameters, gpointer data) {
        auto* self = static_cast<Session*>(data);
        if (!sender || self->m_service != sender || !path || self->m_client != path) return;
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(oo)"))) return;
        const gchar* previous = nullptr;
        const gchar* current = nullptr;
        g_variant_get(parameters, "(&o&o)", &previous, &current);
        try {  // nothing may unwind through the bus library's C frames
            self->m_location = current;
        } catch (const std::bad_alloc&) {
            self->m_outOfMemory = true;
        }
    }

    Result readLocation() {
        ErrorSlot e;
        VariantRef reply(call(m_location.c_str(), kPropertiesInterface, "GetAll",
                              g_variant_new("(s)", kLocationInterface), G_VARIANT_TYPE("(a{sv})"), &e.error));
        if (!reply.value) return failure(e.error, "the location could not be read");
        VariantRef properties(g_variant_get_child_value(reply.value, 0));
        geo::Location fix;
        if (!g_variant_lookup(properties.value, "Latitude", "d", &fix.latitude) ||
            !g_variant_lookup(properties.value, "Longitude", "d", &fix.longitude) || !geo::isOnEarth(fix))
            return failure(nullptr, "the location service answered no position on the earth");
        Result result;
        result.outcome = Outcome::Fix;
        result.fix = fix;
        return result;
    }

    LocationSearch::State& m_state;
    GDBusConnection* m_bus = nullptr;
    std::string m_client;
    std::string m_service;  // the unique name that made the client: the only sender heard
    guint m_subscription = 0;
    std::string m_location;      // the path of the first location the client announced
    bool m_outOfMemory = false;  // the announcement could not be kept
};

// Memory running out on the worker fails the search ("out of memory"); it
// never ends the program, nor loses the outcome to one failed allocation:
// posting it is tried once more.
void searchOnWorker(const std::shared_ptr<LocationSearch::State>& state) {
    g_main_context_push_thread_default(state->context);
    Result result;
    try {
        Session session(*state);
        result = session.run();
    } catch (const std::bad_alloc&) {
        result = Result{};
        result.reason = "out of memory";
    }
    g_main_context_pop_thread_default(state->context);
    for (int attempt = 0; attempt < 2 && !state->cancelled.load(); ++attempt) {
        try {
            core::RunLoop::main()->post([state, result] {
                if (!state->cancelled.load()) state->done(result);
            });
            return;
        } catch (const std::bad_alloc&) {
            result.fix.reset();  // what is posted the second time is the failure
            result.outcome = Outcome::Unavailable;
            result.reason = "out of memory";
        }
    }
}

}  // namespace

std::shared_ptr<LocationSearch> LocationSearch::start(const std::string& desktopId, Done done) {
    auto state = std::make_shared<State>(desktopId, std::move(done));
    std::thread([state] { searchOnWorker(state); }).detach();
    return std::shared_ptr<LocationSearch>(new LocationSearch(state));
}

LocationSearch::~LocationSearch() {
    cancel();
}

void LocationSearch::cancel() {
    if (m_state->cancelled.exchange(true)) return;
    g_cancellable_cancel(m_state->cancellable);
    g_main_context_wakeup(m_state->context);
}

}  // namespace desktop
