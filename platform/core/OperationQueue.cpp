/*
 * Runs queued operations on worker threads that are started on demand, up to a fixed number, and
 * that end when nothing is pending. addOperation appends an item and may start a worker; work()
 * takes items from the front, runs them without the lock and hands completions to the main thread.
 * The queue object and its workers share one State through a shared_ptr, so pending work carries
 * on even if the queue object goes first. initWithWorkers must have succeeded before other methods
 * are called, as it creates that State.
 */
#include "platform/core/OperationQueue.h"

#include <exception>

#include "platform/core/AutoreleasePool.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Thread.h"

namespace core {

namespace {
// The queue whose operation the calling worker is running.
thread_local const void* tRunningQueue = nullptr;
}  // namespace

struct OperationQueue::State {
    struct Item {
        Operation operation;
        Operation completion;
    };
    explicit State(uint32_t max) : maxWorkers(max) {}

    const uint32_t maxWorkers;
    mutable std::mutex mutex;  // guards the fields below
    std::condition_variable idle;
    std::deque<Item> pending;
    // Items taken out of pending whose operation and completion hand-over are not yet done.
    uint32_t running = 0;
    // Raised before the thread is started and lowered by the worker as it leaves, so running never
    // exceeds it.
    uint32_t workers = 0;
};

Ref<OperationQueue> OperationQueue::queueWithWorkers(uint32_t workers) {
    return core::makeInitialised(new OperationQueue,
                                 [&](OperationQueue& q) { return q.initWithWorkers(workers); });
}

bool OperationQueue::initWithWorkers(uint32_t workers) {
    if (workers == 0) return false;
    state_ = std::make_shared<State>(workers);
    return true;
}

OperationQueue::~OperationQueue() = default;

void OperationQueue::addOperation(Operation operation, Operation completion) {
    CORE_ASSERT(operation != nullptr, "OperationQueue::addOperation: an operation is required");
    if (completion) RunLoop::main();  // asserts when there is no main loop to report to
    bool spawn = false;
    {
        std::lock_guard<std::mutex> g(state_->mutex);
        state_->pending.push_back(State::Item{std::move(operation), std::move(completion)});
        // A worker is added only when there are more unfinished items than workers. With one
        // worker busy, a new item makes 1 < 1 + 1 and starts a second; if that worker is between
        // items, 1 < 1 + 0 fails and it takes the item itself.
        if (state_->workers < state_->maxWorkers &&
            state_->workers < state_->pending.size() + state_->running) {
            ++state_->workers;
            spawn = true;
        }
    }
    if (spawn) {
        std::shared_ptr<State> state = state_;
        Ref<Thread> worker = Thread::threadWithBody([state] { work(state); });
        worker->setName("operation queue worker");
        worker->start();  // the running thread keeps itself alive
    }
}

void OperationQueue::work(const std::shared_ptr<State>& state) {
    for (;;) {
        State::Item item;
        {
            std::lock_guard<std::mutex> g(state->mutex);
            // Finding the list empty and leaving the count happen under one lock, so a later
            // addOperation sees the lower count and starts a new worker instead of relying on this
            // one.
            if (state->pending.empty()) {
                --state->workers;
                return;
            }
            item = std::move(state->pending.front());
            state->pending.pop_front();
            ++state->running;
        }
        std::exception_ptr error;
        tRunningQueue = state.get();
        try {
            // One pool for each operation, gone before the completion is posted, so autoreleased
            // objects do not pile up over the worker's life.
            AutoreleasePool pool;
            item.operation();
        } catch (...) {
            error = std::current_exception();
        }
        tRunningQueue = nullptr;
        item.operation = nullptr;  // its captures are released on the worker
        // An operation that threw is reported and its completion is dropped.
        if (error) {
            reportEscapedException(std::move(error), "operation queue");
        } else if (item.completion) {
            RunLoop::performOnMainThread(std::move(item.completion), false);
        }
        {
            std::lock_guard<std::mutex> g(state->mutex);
            // Lowered only after the hand-over above, so when a waiter wakes, the completions of
            // finished operations have already been passed to performOnMainThread.
            --state->running;
            if (state->pending.empty() && state->running == 0) state->idle.notify_all();
        }
    }
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    // The calling operation is itself counted in running, so the wait could never end.
    CORE_ASSERT(tRunningQueue != state_.get(),
                "OperationQueue::waitUntilAllOperationsAreFinished called from one of its own operations");
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->idle.wait(lock, [&] { return state_->pending.empty() && state_->running == 0; });
}

// Drops what has not started, completions included; operations already running go on to their end
// and still report.
void OperationQueue::cancelAllOperations() {
    std::deque<State::Item> dropped;  // destroyed after the lock
    std::lock_guard<std::mutex> g(state_->mutex);
    dropped.swap(state_->pending);
    // If operations are still running, the last of them wakes the waiters from work().
    if (state_->running == 0) state_->idle.notify_all();
}

uint32_t OperationQueue::operationCount() const {
    std::lock_guard<std::mutex> g(state_->mutex);
    return static_cast<uint32_t>(state_->pending.size()) + state_->running;
}

uint32_t OperationQueue::maxConcurrentOperationCount() const {
    return state_->maxWorkers;
}

std::string OperationQueue::description() const {
    return describe(this, "Operations = %u, Workers = %u", operationCount(), maxConcurrentOperationCount());
}

}  // namespace core
