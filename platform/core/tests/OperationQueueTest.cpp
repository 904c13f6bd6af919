// Operation queues: workers, completion on the main thread, waiting,
// cancelling, a queue released while its work is pending.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/ChildTest.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/tests/RunLoopTestSupport.h"

using core::OperationQueue;
using core::Ref;
using core::RunLoop;

namespace {

class OperationQueueTest : public ::testing::Test {
protected:
    // Completions are delivered through the main run loop, so it has to exist before a test adds
    // an operation with one. The thread that runs the tests becomes the main thread.
    void SetUp() override { RunLoop::initMain(); }
};

TEST_F(OperationQueueTest, RunsEveryOperationWithCompletionOnTheMainThread) {
    struct Case {
        uint32_t workers;
        int operations;
    } cases[] = {{1, 20}, {3, 60}, {8, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.workers << " workers");
        Ref<OperationQueue> queue = OperationQueue::queueWithWorkers(c.workers);
        ASSERT_TRUE(queue);
        EXPECT_EQ(queue->maxConcurrentOperationCount(), c.workers);
        const std::thread::id mainThread = std::this_thread::get_id();
        std::atomic<int> running{0}, maxRunning{0}, ranOnMain{0}, done{0};
        std::vector<int> finishedBeforeCompletion;  // main thread only
        std::mutex orderMutex;
        std::vector<int> order;
        std::atomic<int> finished{0};
        // Plain ints, because the completions are expected on this same thread, which also reads
        // them.
        int completions = 0, completionsOffMain = 0;
        for (int i = 0; i < c.operations; ++i) {
            // i is copied because the loop goes on changing it. The rest is captured by reference,
            // which holds because the wait and runUntil() below see all work done before these
            // locals go.
            queue->addOperation(
                [&, i] {
                    int now = ++running;
                    // Raises the maximum without a lock. If it is 2 and now is 3, the exchange
                    // stores 3; if another worker got there first, seen is reloaded and the loop
                    // ends once seen is at least now.
                    for (int seen = maxRunning; now > seen && !maxRunning.compare_exchange_weak(seen, now);) {
                    }
                    if (std::this_thread::get_id() == mainThread) ++ranOnMain;
                    {
                        std::lock_guard<std::mutex> g(orderMutex);
                        order.push_back(i);
                    }
                    // Gives other workers a chance to overlap while this one still counts as
                    // running.
                    std::this_thread::yield();
                    --running;
                    ++finished;
                },
                [&] {
                    if (std::this_thread::get_id() != mainThread) ++completionsOffMain;
                    ++completions;
                    ++done;
                });
        }
        queue->waitUntilAllOperationsAreFinished();
        EXPECT_EQ(finished.load(), c.operations);  // all returned before the wait ended
        EXPECT_EQ(queue->operationCount(), 0u);
        // The wait covers the operations only. Their completions still need the main loop to turn,
        // which this does.
        EXPECT_TRUE(looptest::runUntil([&] { return completions == c.operations; }));
        EXPECT_EQ(completionsOffMain, 0);
        EXPECT_EQ(ranOnMain.load(), 0);
        // Only an upper bound is checked, since the scheduler need not ever run all workers at
        // once.
        EXPECT_LE(maxRunning.load(), static_cast<int>(c.workers));
        if (c.workers == 1) {  // one worker: strictly in the order added
            std::vector<int> expected(c.operations);
            for (int i = 0; i < c.operations; ++i) expected[i] = i;
            EXPECT_EQ(order, expected);
        }
    }
}

TEST_F(OperationQueueTest, ReleasedQueueStillRunsWhatWasAdded) {
    std::latch gate(1);
    std::atomic<int> ran{0};
    bool completed = false;
    {
        Ref<OperationQueue> queue = OperationQueue::queueWithWorkers(1);
        queue->addOperation([&] {
            gate.wait();
            ++ran;
        });
        // With one worker this runs second, so its completion shows that both operations are done.
        queue->addOperation([&] { ++ran; }, [&] { completed = true; });
    }  // released while the first operation is blocked and the second waits
    // Opened only after the release. If releasing the queue waited for its operations, the test
    // would hang before reaching this line.
    gate.count_down();
    EXPECT_TRUE(looptest::runUntil([&] { return completed; }));
    EXPECT_EQ(ran.load(), 2);
}

TEST_F(OperationQueueTest, CancelDropsOnlyOperationsThatHaveNotStarted) {
    Ref<OperationQueue> queue = OperationQueue::queueWithWorkers(1);
    std::latch started(1), gate(1);
    std::atomic<int> ran{0};
    int completions = 0;
    queue->addOperation(
        [&] {
            started.count_down();
            gate.wait();
            ++ran;
        },
        [&] { ++completions; });
    // Each adds 10, so a cancelled operation that ran anyway would show in ran, which must end at
    // exactly 1.
    for (int i = 0; i < 5; ++i) queue->addOperation([&] { ran += 10; }, [&] { ++completions; });
    // Without this the worker might not have taken the first operation yet, and cancelling would
    // drop it too.
    started.wait();
    EXPECT_EQ(queue->operationCount(), 6u);
    queue->cancelAllOperations();
    // Six less the five that had not started leaves the blocked one, which cancelling does not
    // interrupt.
    EXPECT_EQ(queue->operationCount(), 1u);
    gate.count_down();
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(looptest::runUntil([&] { return completions == 1; }));
    // One more turn of the loop, so that a stray completion of a cancelled operation would be
    // counted.
    RunLoop::main()->runOnce(false);
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(OperationQueueTest, ExceptionInAnOperationGoesToTheMainLoopInsteadOfItsCompletion) {
    core::LogCapture log{"operation queue: uncaught exception"};
    Ref<OperationQueue> queue = OperationQueue::queueWithWorkers(2);
    bool completed = false;
    queue->addOperation([] { throw core::Exception("Test", "from an operation"); },
                        [&] { completed = true; });
    // Returns although the operation threw: a failed operation counts as finished too.
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(log.contains("operation queue: uncaught exception"));
    // The exception is thrown on a worker but comes out of the main loop on this thread, with its
    // reason intact.
    EXPECT_EQ(looptest::reasonThrownByMainLoop(), "from an operation");
    RunLoop::main()->runOnce(false);
    EXPECT_FALSE(completed);
}

TEST_F(OperationQueueTest, MisuseIsRefusedClearly) {
    core::testing::expectLog("an operation is required");
    core::testing::expectLog("waitUntilAllOperationsAreFinished called fro");
    // Zero workers gives an empty Ref, whereas a null operation throws.
    EXPECT_FALSE(OperationQueue::queueWithWorkers(0));
    Ref<OperationQueue> queue = OperationQueue::queueWithWorkers(1);
    EXPECT_THROW(queue->addOperation(nullptr), core::AssertionFailure);

    // Waiting for the queue from one of its own operations would never end.
    std::atomic<bool> asserted{false};
    queue->addOperation([&] {
        try {
            // Caught inside the operation, since an exception that escaped would go to the main
            // loop as in the test above.
            queue->waitUntilAllOperationsAreFinished();
        } catch (const core::AssertionFailure&) {
            asserted = true;
        }
    });
    // The same call is fine from outside the queue, and it makes sure that asserted is set before
    // it is read.
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(asserted.load());
}

TEST(OperationQueueNoMain, CompletionNeedsTheMainLoop) {
    // The main loop is shared by the process and the fixture's tests set it up, so this test needs
    // a process of its own. That is also why it does not use the fixture.
    VT_RUN_ALONE();  // no main run loop set up yet
    core::testing::expectLog("the main run loop is not set up");
    Ref<OperationQueue> queue = OperationQueue::queueWithWorkers(1);
    EXPECT_THROW(queue->addOperation([] {}, [] {}), core::AssertionFailure);
    // The refusal comes before anything is queued, so the operation does not run without its
    // completion.
    EXPECT_EQ(queue->operationCount(), 0u);
}

}  // namespace
