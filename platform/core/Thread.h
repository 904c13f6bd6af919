#pragma once
// Threads with their own run loop and autorelease pool.
//
//   auto worker = core::Thread::detachNewThread(nullptr);   // runs its loop until cancelled
//   worker->perform([] { ... }, false);                      // runs on the worker
//   worker->cancel();
//   worker->join();
//
// A thread runs its body inside an outer autorelease pool, with its run loop
// as RunLoop::current() (the loop exists from start(), so work can be posted
// to it before the thread runs). A null body runs the loop until cancel().
// When the body returns, the loop is finished (unrun posts are dropped and
// waiting senders released) and the pool drained.
//
// Ownership: a running thread retains itself, so the caller may release it
// at once. An exception escaping the body is logged and rethrown on the main
// loop (or, without a main loop, ends the process with the message).
//
// Thread safety: every call from any thread, except join() from the thread
// itself (asserted).
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/RunLoop.h"

namespace core {

class Thread : public Object {
public:
    using Body = std::function<void()>;

    // Made, not started.
    static Ref<Thread> threadWithBody(Body body);
    // Made and started.
    static Ref<Thread> detachNewThread(Body body);
    bool initWithBody(Body body);

    // Starts the thread; a second call asserts.
    void start();
    // Sets the cancel flag and wakes the thread's loop; the body decides
    // when to look at isCancelled().
    void cancel();
    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }
    bool isExecuting() const { return state_.load(std::memory_order_acquire) == State::Executing; }
    bool isFinished() const { return state_.load(std::memory_order_acquire) == State::Finished; }
    // Waits for the body to return (nothing to wait for when not started).
    void join();

    // The thread's run loop, from start() on; null before.
    RunLoop* runLoop() const { return loop_.get(); }
    // Runs `task` on this thread's loop, waiting or not (RunLoop::post /
    // performAndWait). False when the thread has ended or was never started.
    bool perform(RunLoop::Task task, bool waitUntilDone);

    void setName(std::string name);
    std::string name() const;

    // The core::Thread running the calling code, or null (the main thread and
    // threads not made here).
    static Thread* current();
    // True on the main thread (RunLoop::initMain).
    static bool isMainThread() { return RunLoop::isMainThread(); }

    std::string description() const override;

protected:
    Thread() = default;
    ~Thread() override;

private:
    enum class State { Idle, Executing, Finished };
    void threadMain();

    Body body_;
    Ref<RunLoop> loop_;
    std::atomic<bool> cancelled_{false};
    std::atomic<State> state_{State::Idle};
    mutable std::mutex mutex_;  // guards the fields below
    std::thread::id id_;
    std::string name_;
    std::mutex joinMutex_;  // guards thread_ (start and join)
    std::thread thread_;
};

// Logs an exception that escaped a thread's top level (`where` names it) and
// rethrows it on the main loop; aborts when there is no main loop to take it.
void reportEscapedException(std::exception_ptr error, const char* where);

}  // namespace core
