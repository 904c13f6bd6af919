#pragma once
// Helpers shared by the run-loop, thread and operation-queue tests.
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/core/Exception.h"
#include "platform/core/Ref.h"
#include "platform/core/RunLoop.h"

namespace looptest {

// Generous real-time guard for waits on other threads; never a speed check.
inline constexpr double kGuardSeconds = 30.0;

// An object that counts its destructions and its selector calls.
class Probe : public core::Object {
public:
    static core::Ref<Probe> make(std::atomic<int>* destroyed = nullptr) {
        return core::Ref<Probe>(new Probe(destroyed));
    }
    void ping(core::Object* sender) {
        ++pings;
        lastSender = sender;
        if (onPing) onPing(this);
    }
    int pings = 0;
    core::Object* lastSender = nullptr;
    std::function<void(Probe*)> onPing;

protected:
    explicit Probe(std::atomic<int>* destroyed) : destroyed_(destroyed) {}
    ~Probe() override {
        if (destroyed_) ++*destroyed_;
    }

private:
    std::atomic<int>* destroyed_;
};

// Waits without a run loop (yielding) until `done` or the guard expires.
inline bool waitFor(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kGuardSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

// The kernel's scheduling state of a thread of this process ('R' running,
// 'S' asleep in a wait such as poll()), or '?' when it cannot be read.
inline char threadState(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');  // the name may hold spaces and parentheses
    return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '?';
}

// Waits until the thread sleeps in the kernel (a loop blocked in its poll()).
inline bool waitUntilAsleep(pid_t tid) {
    return waitFor([tid] { return threadState(tid) == 'S'; });
}

// Runs the calling thread's loop until `done` or the guard expires.
inline bool runUntil(const std::function<bool()>& done) {
    return core::RunLoop::current()->runUntil(done, kGuardSeconds);
}

// Runs one main-loop iteration and returns the reason of the core::Exception
// it throws, or "" when it throws none.
inline std::string reasonThrownByMainLoop() {
    try {
        core::RunLoop::main()->runOnce(false);
    } catch (const core::Exception& e) {
        return e.reason();
    }
    return "";
}

}  // namespace looptest
