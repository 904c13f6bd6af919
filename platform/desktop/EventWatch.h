#pragma once
// The desktop's events a phone's system would send an application: the
// system running low on memory (GIO's memory monitor, which listens to the
// desktop's low-memory service) and the machine resuming from sleep (the
// login manager's PrepareForSleep signal ending a sleep, on the system
// bus), after which the wall clock has jumped.
//
// A watch listens from a thread of its own with its own GLib main context;
// each event runs its handler on the main run loop, never after the watch
// is gone. Without a system bus or a memory service nothing arrives (no
// error). GIO keeps one memory monitor for the process, bound to the first
// watch's thread: keep one watch for the program's life (the application
// object does, ui::Application::watchDesktopEvents).
//
// Make and destroy on the main thread.
#include <functional>
#include <memory>

namespace desktop {

class EventWatch {
public:
    struct Handlers {
        std::function<void()> lowMemory;  // any warning level
        std::function<void()> resumed;    // back from sleep
    };
    explicit EventWatch(Handlers handlers);
    // Stops listening and waits for the thread; no handler runs afterwards.
    ~EventWatch();
    EventWatch(const EventWatch&) = delete;
    EventWatch& operator=(const EventWatch&) = delete;

    // True once the thread listens (the memory monitor made, the bus
    // subscription in place when there is a bus). Any thread.
    bool isListening() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace desktop
