// Compiled outside the unity batch: GLib's headers define names (TRUE,
// FALSE, MIN, …) that other sources of the library must not see.
#include "platform/desktop/EventWatch.h"

#include <gio/gio.h>

#include <atomic>
#include <thread>
#include <utility>

#include "platform/core/RunLoop.h"

namespace desktop {

struct EventWatch::State {
    explicit State(Handlers h) : handlers(std::move(h)), context(g_main_context_new()) {}
    ~State() { g_main_context_unref(context); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    const Handlers handlers;  // run on the main thread only
    std::atomic<bool> stopped{false};
    std::atomic<bool> listening{false};
    GMainContext* const context;  // the thread's; woken to stop
    std::weak_ptr<State> self;    // what a posted handler keeps alive
    std::thread thread;
};

namespace {

using WatchState = EventWatch::State;

constexpr const char* kLoginService = "org.freedesktop.login1";
constexpr const char* kLoginManagerPath = "/org/freedesktop/login1";
constexpr const char* kLoginManagerInterface = "org.freedesktop.login1.Manager";

// Runs the handler on the main run loop unless the watch has gone by then.
void deliver(WatchState* state, std::function<void()> EventWatch::Handlers::*which) {
    if (state->stopped.load()) return;
    // The task keeps the state; the main thread checks `stopped` before calling.
    std::shared_ptr<WatchState> kept = state->self.lock();
    if (!kept) return;
    core::RunLoop::main()->post([kept = std::move(kept), which] {
        if (!kept->stopped.load() && kept->handlers.*which) (kept->handlers.*which)();
    });
}

void onLowMemory(GMemoryMonitor*, GMemoryMonitorWarningLevel, gpointer data) {
    deliver(static_cast<WatchState*>(data), &EventWatch::Handlers::lowMemory);
}

void onPrepareForSleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer data) {
    gboolean sleeping = TRUE;
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    g_variant_get(parameters, "(b)", &sleeping);
    if (!sleeping) deliver(static_cast<WatchState*>(data), &EventWatch::Handlers::resumed);
}

void listen(WatchState* state) {
    g_main_context_push_thread_default(state->context);
    GMemoryMonitor* monitor = g_memory_monitor_dup_default();
    const gulong memoryHandler =
        monitor ? g_signal_connect(monitor, "low-memory-warning", G_CALLBACK(onLowMemory), state) : 0;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    const guint sleepSubscription =
        bus ? g_dbus_connection_signal_subscribe(bus, kLoginService, kLoginManagerInterface,
                                                 "PrepareForSleep", kLoginManagerPath, nullptr,
                                                 G_DBUS_SIGNAL_FLAGS_NONE, onPrepareForSleep, state, nullptr)
            : 0;
    state->listening.store(true);
    while (!state->stopped.load()) g_main_context_iteration(state->context, TRUE);
    if (bus) {
        g_dbus_connection_signal_unsubscribe(bus, sleepSubscription);
        g_object_unref(bus);
    }
    if (monitor) {
        g_signal_handler_disconnect(monitor, memoryHandler);
        g_object_unref(monitor);
    }
    // Whatever the bus still dispatches to this context is dropped with it.
    while (g_main_context_iteration(state->context, FALSE)) {
    }
    g_main_context_pop_thread_default(state->context);
}

}  // namespace

EventWatch::EventWatch(Handlers handlers) : state_(std::make_shared<State>(std::move(handlers))) {
    state_->self = state_;
    WatchState* state = state_.get();  // the destructor joins the thread before the state can go
    state_->thread = std::thread([state] { listen(state); });
}

EventWatch::~EventWatch() {
    state_->stopped.store(true);
    g_main_context_wakeup(state_->context);
    state_->thread.join();
    // Tasks already posted hold the state; they see `stopped` and do nothing.
}

bool EventWatch::isListening() const {
    return state_->listening.load();
}

}  // namespace desktop
