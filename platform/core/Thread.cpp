/*
 * Runs a body on a thread of its own, wrapped in a run loop and an autorelease pool. start() makes
 * the loop and launches threadMain(), which runs the body (or the loop itself), passes an escaped
 * exception to the main loop and then finishes the loop. cancel() and perform() reach the running
 * thread through that loop. mutex_ covers the id and the name, joinMutex_ the std::thread; start()
 * takes them in that order.
 */
#include "platform/core/Thread.h"

#include <exception>
#include <limits>

#include "platform/core/AutoreleasePool.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace core {

namespace {
thread_local Thread* tCurrent = nullptr;

std::string messageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}
}  // namespace

void reportEscapedException(std::exception_ptr error, const char* where) {
    std::string message = messageOf(error);
    log("%s: uncaught exception: %s", where, message.c_str());
    // The error moves into the task: this thread keeps no reference, so the
    // exception is freed on the main thread only.
    RunLoop* main = RunLoop::mainOrNull();
    // The rethrow happens inside the task, so it surfaces on the main loop. A refused post counts
    // like a missing loop, and the message was copied beforehand because error has been moved away
    // by then.
    if (!main || !main->post([error = std::move(error)] { std::rethrow_exception(error); }))
        fatal(format("%s: uncaught exception: %s", where, message.c_str()));
}

Ref<Thread> Thread::threadWithBody(Body body) {
    return core::makeInitialised(new Thread, [&](Thread& t) { return t.initWithBody(std::move(body)); });
}

Ref<Thread> Thread::detachNewThread(Body body) {
    Ref<Thread> t = threadWithBody(std::move(body));
    if (t) t->start();
    return t;
}

bool Thread::initWithBody(Body body) {
    body_ = std::move(body);
    return true;
}

Thread::~Thread() {
    // The last reference may be dropped by the thread itself, at the end of threadMain().
    if (thread_.joinable()) {
        // A thread cannot join itself, and destroying a joinable std::thread ends the process, so
        // the thread detaches when it drops its own last reference.
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
}

void Thread::start() {
    // Held to the end, so join() sees either no id or a thread_ that is fully assigned.
    std::lock_guard<std::mutex> g(mutex_);
    CORE_ASSERT(state_.load() == State::Idle && !thread_.joinable(),
                "Thread::start: the thread was already started");
    loop_ = RunLoop::make();
    state_.store(State::Executing, std::memory_order_release);
    auto self = core::keepAlive(this);
    std::lock_guard<std::mutex> j(joinMutex_);
    thread_ = std::thread([self]() mutable {
        self->threadMain();
        self = nullptr;  // may delete the Thread here, on its own thread
    });
    id_ = thread_.get_id();
}

void Thread::threadMain() {
    tCurrent = this;
    RunLoop::adopt(loop_);
    {
        AutoreleasePool outer;
        loop_->setOuterPool(&outer);
        std::exception_ptr error;
        try {
            if (body_) {
                body_();
            } else {
                loop_->runUntil([this] { return isCancelled(); }, std::numeric_limits<double>::infinity());
            }
        } catch (...) {
            // Only stored here: reporting inside the handler would keep the exception alive on
            // this thread while the main loop rethrows it.
            error = std::current_exception();
        }
        if (error) reportEscapedException(std::move(error), format("thread %s", name().c_str()).c_str());
        loop_->finish();
        // outer lives on this stack, so the loop must drop its pointer before the block ends.
        loop_->setOuterPool(nullptr);
        body_ = nullptr;  // its captures are released inside the pool
    }
    tCurrent = nullptr;
    state_.store(State::Finished, std::memory_order_release);
}

void Thread::cancel() {
    // Set before the wake, so a loop that wakes finds the flag.
    cancelled_.store(true, std::memory_order_release);
    if (loop_) loop_->wake();
}

void Thread::join() {
    std::thread::id id;
    {
        std::lock_guard<std::mutex> g(mutex_);
        id = id_;
    }
    if (id == std::thread::id()) return;  // not started
    CORE_ASSERT(id != std::this_thread::get_id(), "Thread::join: a thread cannot join itself");
    // Not under mutex_: the ending thread may still need it (name()).
    std::lock_guard<std::mutex> g(joinMutex_);
    // Callers queue on joinMutex_: the first joins, later ones find the thread no longer joinable
    // and return, by which time it has ended.
    if (thread_.joinable()) thread_.join();
}

bool Thread::perform(RunLoop::Task task, bool waitUntilDone) {
    if (!loop_) return false;
    return waitUntilDone ? loop_->performAndWait(std::move(task)) : loop_->post(std::move(task));
}

void Thread::setName(std::string name) {
    std::lock_guard<std::mutex> g(mutex_);
    name_ = std::move(name);
}

std::string Thread::name() const {
    std::lock_guard<std::mutex> g(mutex_);
    return name_;
}

Thread* Thread::current() {
    return tCurrent;
}

std::string Thread::description() const {
    const char* state = isFinished() ? "finished" : isExecuting() ? "executing" : "idle";
    return describe(this, "Name = %s, State = %s, Cancelled = %s", name().c_str(), state,
                    isCancelled() ? "YES" : "NO");
}

}  // namespace core
