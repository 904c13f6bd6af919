#pragma once
// A queue of operations run by up to N worker threads, in the order added
// (with N = 1, one after another).
//
//   auto queue = core::OperationQueue::queueWithWorkers(2);
//   queue->addOperation([] { loadSounds(); }, [] { core::log("sounds loaded"); });
//   queue = nullptr;   // fine: queued operations still run
//
// Workers are core::Threads made when operations wait and fewer than N
// workers run; a worker ends when the queue is empty. Each operation runs in
// its own autorelease pool. The optional completion is posted to the main
// run loop (RunLoop::initMain) once its operation has returned. An exception
// escaping an operation is logged and rethrown on the main loop instead of
// its completion.
//
// Ownership: the workers share the queue's state, so releasing the queue
// neither cancels nor waits for what was added.
//
// Thread safety: every call from any thread; waitUntilAllOperationsAreFinished()
// must not be called from one of the queue's own operations (asserted).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace core {

class OperationQueue : public Object {
public:
    using Operation = std::function<void()>;

    // Null when `workers` is 0.
    static Ref<OperationQueue> queueWithWorkers(uint32_t workers);
    bool initWithWorkers(uint32_t workers);

    // Queues `operation`; `completion`, when given, runs on the main thread
    // after it (the main loop must be set up: asserted).
    void addOperation(Operation operation, Operation completion = nullptr);
    // Blocks until every operation added so far (and any added meanwhile)
    // has returned. Completions may still be queued on the main loop.
    void waitUntilAllOperationsAreFinished();
    // Drops the operations that have not started; running ones finish. The
    // completions of dropped operations never run.
    void cancelAllOperations();
    // Operations waiting or running.
    uint32_t operationCount() const;
    uint32_t maxConcurrentOperationCount() const;

    std::string description() const override;

protected:
    OperationQueue() = default;
    ~OperationQueue() override;

private:
    struct State;
    static void work(const std::shared_ptr<State>& state);
    std::shared_ptr<State> state_;
};

}  // namespace core
