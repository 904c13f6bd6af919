// Threads: their run loop and pool, cancellation, joining, self-retention and
// exceptions that escape a thread.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "platform/core/AutoreleasePool.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Thread.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/tests/RunLoopTestSupport.h"

using core::Ref;
using core::RunLoop;
using core::Thread;
using looptest::Probe;

namespace {

class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override { RunLoop::initMain(); }
};

TEST_F(ThreadTest, LoopThreadRunsPostedWorkUntilCancelled) {
    // Announces the log message of the second start() below, which must assert.
    core::testing::expectLog("the thread was already started");
    // With no body of its own the thread just runs its loop, until cancel() ends it.
    Ref<Thread> worker = Thread::threadWithBody(nullptr);
    worker->setName("worker");
    EXPECT_EQ(worker->runLoop(), nullptr);
    EXPECT_FALSE(worker->perform([] {}, false));  // not started: nowhere to run
    worker->start();
    EXPECT_THROW(worker->start(), core::AssertionFailure);

    // Plain bools are enough: perform() with true returns only after the block has run, so the
    // worker's writes are finished before they are read here.
    bool onWorker = false, loopIsCurrent = false, isMain = true;
    EXPECT_TRUE(worker->perform(
        [&] {
            onWorker = Thread::current() == worker.get();
            loopIsCurrent = RunLoop::current() == worker->runLoop();
            isMain = Thread::isMainThread();
        },
        true));
    EXPECT_TRUE(onWorker);
    EXPECT_TRUE(loopIsCurrent);
    EXPECT_FALSE(isMain);
    EXPECT_TRUE(worker->isExecuting());
    EXPECT_TRUE(Thread::isMainThread());
    // The main thread was not started through Thread, so it has no Thread object.
    EXPECT_EQ(Thread::current(), nullptr);

    // The cancel must come before the join: nothing else ends this loop, and join() would go on
    // waiting.
    worker->cancel();
    worker->join();
    EXPECT_TRUE(worker->isCancelled());
    EXPECT_TRUE(worker->isFinished());
    EXPECT_FALSE(worker->perform([] {}, false));  // its loop has ended
    worker->join();                               // again: nothing to wait for
}

TEST_F(ThreadTest, WorkPostedBeforeTheThreadRunsIsNotLost) {
    // Holds the body back before it enters its loop, so both blocks are posted while no loop is
    // running to take them.
    std::latch go(1);
    std::atomic<int> ran{0};
    Ref<Thread> worker = Thread::detachNewThread([&] {
        go.wait();
        RunLoop::current()->runUntil([&] { return ran.load() == 2; }, looptest::kGuardSeconds);
    });
    // Posted without waiting: a waiting perform() would block here for good, since the latch is
    // opened only after both posts.
    worker->perform([&] { ++ran; }, false);
    worker->perform([&] { ++ran; }, false);
    go.count_down();
    worker->join();
    EXPECT_EQ(ran.load(), 2);
}

TEST_F(ThreadTest, ReleasedRightAfterStartTheThreadStillRuns) {
    std::atomic<int> destroyed{0};
    std::atomic<bool> ran{false};
    {
        Ref<Probe> probe = Probe::make(&destroyed);
        // The closure holds its own copy of probe, so once the block is left the probe lives only
        // as long as the thread's body does.
        Thread::detachNewThread([&ran, probe] { ran = true; });
    }  // the caller's references are gone: the running thread keeps itself
    // The body's captures are released when the thread ends.
    EXPECT_TRUE(looptest::waitFor([&] { return destroyed.load() == 1; }));
    EXPECT_TRUE(ran.load());
}

TEST_F(ThreadTest, BodyRunsInsideAnOuterPoolDrainedWhenItEnds) {
    std::atomic<int> destroyed{0};
    bool hadPool = false;
    Ref<Thread> worker = Thread::detachNewThread([&] {
        hadPool = core::AutoreleasePool::current() != nullptr;
        Ref<Probe> p = Probe::make(&destroyed);
        // This extra count is the one autorelease() hands to the pool. When p goes out of scope
        // the count falls from 2 to 1, and only the pool's drain brings it to 0.
        p->retain();
        p->autorelease();
    });
    worker->join();
    EXPECT_TRUE(hadPool);
    EXPECT_EQ(destroyed.load(), 1);
}

TEST_F(ThreadTest, JoiningItselfAsserts) {
    core::testing::expectLog("a thread cannot join itself");
    bool asserted = false;
    Ref<Thread> worker = Thread::detachNewThread([&] {
        try {
            // Asks for the current thread rather than using worker, which may not be assigned yet
            // when the body starts.
            Thread::current()->join();
        } catch (const core::AssertionFailure& e) {
            // Caught inside the body, since an exception that escaped would be rethrown on the
            // main loop instead.
            asserted = e.message() == "Thread::join: a thread cannot join itself";
        }
    });
    worker->join();
    EXPECT_TRUE(asserted);
}

TEST_F(ThreadTest, ExceptionEscapingABodyIsRethrownOnTheMainLoop) {
    core::LogCapture log{"thread thrower: uncaught exception: Test: from a thread"};
    Ref<Thread> worker = Thread::threadWithBody([] { throw core::Exception("Test", "from a thread"); });
    // Named before the start because the expected log line contains the name.
    worker->setName("thrower");
    worker->start();
    // Joining first means the exception is already waiting when the helper below runs its single
    // main-loop iteration. Taking it there also keeps it from surfacing in a later test.
    worker->join();
    EXPECT_TRUE(log.contains("thread thrower: uncaught exception: Test: from a thread"));
    EXPECT_EQ(looptest::reasonThrownByMainLoop(), "from a thread");
}

TEST_F(ThreadTest, DescriptionShowsNameAndState) {
    Ref<Thread> t = Thread::threadWithBody([] {});
    t->setName("loader");
    EXPECT_NE(t->description().find("Name = loader, State = idle, Cancelled = NO"), std::string::npos);
    t->start();
    // Without the join the thread could still be running when its state is read.
    t->join();
    EXPECT_NE(t->description().find("State = finished"), std::string::npos);
}

}  // namespace
