// The run loop: timers on a stepped clock, posting from many threads,
// file-descriptor sources, observers, the per-iteration pool, stopping.
//
// Sections: timers · posting · sources · observers, the pool, stopping
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <latch>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/AutoreleasePool.h"
#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Thread.h"
#include "platform/core/Timer.h"
#include "platform/core/testing/ChildTest.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/tests/RunLoopTestSupport.h"

using core::Ref;
using core::RunLoop;
using core::Timer;
using looptest::Probe;

namespace {

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override { loop = RunLoop::initMain(); }
    // Every test leaves the main loop as it found it.
    void TearDown() override { EXPECT_EQ(loop->timerCount(), 0u); }
    core::ManualClock clock{0.0};  // steps of 1/8 s stay exact in binary
    RunLoop* loop = nullptr;
};

struct Fire {
    std::string name;
    double time;
    bool operator==(const Fire& o) const { return name == o.name && time == o.time; }
};
std::ostream& operator<<(std::ostream& os, const Fire& f) {
    return os << f.name << "@" << f.time;
}

// --- Timers ------------------------------------------------------------------

TEST_F(RunLoopTest, TimersFireInDateThenCreationOrderAtTheirTimes) {
    std::vector<Fire> fired;
    auto record = [&](const char* name) {
        return [&fired, name](Timer*) { fired.push_back({name, core::clockNow()}); };
    };
    Ref<Timer> a = Timer::scheduledTimer(0.375, record("a"), false);
    Ref<Timer> b = Timer::scheduledTimer(0.25, record("b"), true);
    Ref<Timer> c = Timer::scheduledTimer(0.25, record("c"), false);  // same date as b, made later
    Ref<Timer> d = Timer::scheduledTimer(0.0, record("d"), false);   // due at once
    EXPECT_EQ(loop->timerCount(), 4u);

    for (int step = 0; step <= 6; ++step) {
        if (step) clock.advance(0.125);
        loop->runOnce(false);
    }
    std::vector<Fire> expected = {{"d", 0.0},   {"b", 0.25}, {"c", 0.25},
                                  {"a", 0.375}, {"b", 0.5},  {"b", 0.75}};
    EXPECT_EQ(fired, expected);
    EXPECT_FALSE(a->isValid());  // one-shots end after firing
    EXPECT_FALSE(c->isValid());
    EXPECT_TRUE(b->isValid());
    EXPECT_EQ(b->fireDate(), 1.0);
    EXPECT_EQ(loop->timerCount(), 1u);  // the loop let go of the fired one-shots
    b->invalidate();
    EXPECT_EQ(loop->timerCount(), 0u);
}

TEST_F(RunLoopTest, RunOnceWithoutWaitingFiresNothingBeforeItsTime) {
    int fired = 0;
    Ref<Timer> t = Timer::scheduledTimer(
        1.0, [&](Timer*) { ++fired; }, false);
    EXPECT_FALSE(loop->runOnce(false));
    clock.advance(0.875);
    EXPECT_FALSE(loop->runOnce(false));
    EXPECT_EQ(fired, 0);
    clock.advance(0.125);
    EXPECT_TRUE(loop->runOnce(false));
    EXPECT_EQ(fired, 1);
}

// A repeating timer fires once per iteration however late it is, and keeps
// to its original grid (fire date + k * interval, the first after now).
TEST_F(RunLoopTest, RepeatingTimerNeverCatchesUp) {
    struct Case {
        double interval;
        double jumpTo;
        double expectedNext;
    } cases[] = {
        {0.25, 0.25, 0.5},    // on time
        {0.25, 0.375, 0.5},   // late, within one interval
        {0.25, 1.125, 1.25},  // several fires missed: one call, next on the grid
        {0.25, 1.0, 1.25},    // exactly on a later grid point: that point counts as done
        {0.5, 100.0, 100.5},  // far behind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << ", now " << c.jumpTo);
        double start = core::clockNow();
        int fired = 0;
        Ref<Timer> t = Timer::scheduledTimer(
            c.interval, [&](Timer*) { ++fired; }, true);
        clock.set(start + c.jumpTo);
        loop->runOnce(false);
        loop->runOnce(false);
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(t->fireDate(), start + c.expectedNext);
        t->invalidate();
    }
}

TEST_F(RunLoopTest, RepeatingTimerInvalidatedFromItsOwnCallbackStops) {
    std::atomic<int> destroyed{0};
    int pingsAfterInvalidate = 0;
    Ref<Probe> target = Probe::make(&destroyed);
    target->onPing = [&](Probe* p) {
        if (p->pings == 3) static_cast<Timer*>(p->lastSender)->invalidate();
        pingsAfterInvalidate = p->pings;  // the target must still be alive here
    };
    Ref<Timer> bySelector = Timer::scheduledTimer(0.125, target, CORE_SELECTOR(Probe, ping), true);
    EXPECT_EQ(target->retainCount(), 2u);  // the timer retains its target
    target = nullptr;                      // only the timer keeps it now

    int calls = 0;
    Ref<Timer> byFunction = Timer::scheduledTimer(
        0.125,
        [&](Timer* t) {
            if (++calls == 2) t->invalidate();
        },
        true);
    byFunction = nullptr;  // only the loop keeps it

    for (int i = 0; i < 8; ++i) {
        clock.advance(0.125);
        loop->runOnce(false);
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(pingsAfterInvalidate, 3);
    EXPECT_FALSE(bySelector->isValid());
    EXPECT_EQ(destroyed.load(), 1);  // released on invalidation, after its last call returned
    EXPECT_EQ(bySelector->target(), nullptr);
    EXPECT_EQ(loop->timerCount(), 0u);
}

TEST_F(RunLoopTest, SelectorTimerRetainsTargetAndSendsItself) {
    Ref<Probe> target = Probe::make();
    Ref<Timer> t = Timer::scheduledTimer(0.5, target, CORE_SELECTOR(Probe, ping), false);
    EXPECT_EQ(target->retainCount(), 2u);
    EXPECT_EQ(t->target(), target.get());
    clock.advance(0.5);
    loop->runOnce(false);
    EXPECT_EQ(target->pings, 1);
    EXPECT_EQ(target->lastSender, t.get());
    EXPECT_EQ(target->retainCount(), 1u);  // fired one-shot: invalidated, target released

    // A function timer owns its function only.
    Ref<Probe> other = Probe::make();
    Probe* seen = nullptr;
    Ref<Timer> f = Timer::scheduledTimer(
        0.5, [&seen, p = other.get()](Timer*) { seen = p; }, false);
    EXPECT_EQ(other->retainCount(), 1u);
    f->invalidate();
}

TEST_F(RunLoopTest, TimerMadeWithoutCallbackOrTargetIsRefused) {
    core::LogCapture log{"Timer: a call-back is required", "Timer: a target and a selector are required",
                         "Timer: the interval is not a number"};
    EXPECT_FALSE(Timer::timerWithInterval(1.0, Timer::Callback(), false));
    EXPECT_FALSE(Timer::timerWithInterval(1.0, nullptr, CORE_SELECTOR(Probe, ping), false));
    EXPECT_FALSE(Timer::timerWithInterval(
        std::nan(""), [](Timer*) {}, false));
    EXPECT_TRUE(log.contains("Timer: a call-back is required"));
    EXPECT_TRUE(log.contains("Timer: a target and a selector are required"));
    EXPECT_TRUE(log.contains("Timer: the interval is not a number"));
    EXPECT_EQ(loop->timerCount(), 0u);
}

TEST_F(RunLoopTest, IntervalsAreClampedAsDocumented) {
    Ref<Timer> repeating = Timer::timerWithInterval(
        0.0, [](Timer*) {}, true);
    Ref<Timer> oneShot = Timer::timerWithInterval(
        -5.0, [](Timer*) {}, false);
    EXPECT_EQ(repeating->interval(), Timer::kMinimumRepeatInterval);
    EXPECT_EQ(oneShot->interval(), 0.0);
    EXPECT_EQ(oneShot->fireDate(), core::clockNow());
}

TEST_F(RunLoopTest, SetFireDatePushesBackAndRearms) {
    int fired = 0;
    Ref<Timer> pushed = Timer::scheduledTimer(
        0.25, [&](Timer*) { ++fired; }, false);
    pushed->setFireDate(1.0);
    clock.set(0.5);
    loop->runOnce(false);
    EXPECT_EQ(fired, 0);
    clock.set(1.0);
    loop->runOnce(false);
    EXPECT_EQ(fired, 1);

    // A one-shot that moves its own fire date from its call-back fires again.
    int again = 0;
    Ref<Timer> rearmed = Timer::scheduledTimer(
        0.25,
        [&](Timer* t) {
            if (++again == 1) t->setFireDate(core::clockNow() + 0.25);
        },
        false);
    for (int i = 0; i < 4; ++i) {
        clock.advance(0.25);
        loop->runOnce(false);
    }
    EXPECT_EQ(again, 2);
    EXPECT_FALSE(rearmed->isValid());
}

TEST_F(RunLoopTest, TimerAddedDuringFiringWaitsForALaterIteration) {
    std::vector<std::string> order;
    Ref<Timer> inner;
    Ref<Timer> outer = Timer::scheduledTimer(
        0.0,
        [&](Timer*) {
            order.push_back("outer");
            inner = Timer::scheduledTimer(
                0.0, [&](Timer*) { order.push_back("inner"); }, false);
        },
        false);
    loop->runOnce(false);
    EXPECT_EQ(order, std::vector<std::string>({"outer"}));
    loop->runOnce(false);
    EXPECT_EQ(order, std::vector<std::string>({"outer", "inner"}));
}

TEST_F(RunLoopTest, DelayedPerformsRunCancelAndRetain) {
    std::vector<std::string> ran;
    Ref<Timer> kept = loop->postAfter(0.5, [&] { ran.push_back("kept"); });
    Ref<Timer> cancelled = loop->postAfter(0.25, [&] { ran.push_back("cancelled"); });
    cancelled->invalidate();

    std::atomic<int> destroyed{0};
    Ref<Probe> target = Probe::make(&destroyed);
    Ref<Probe> argument = Probe::make(&destroyed);
    loop->performAfter(1.0, target, CORE_SELECTOR(Probe, ping), argument);
    loop->performAfter(1.5, target, CORE_SELECTOR(Probe, ping), nullptr);
    Ref<Probe> otherTarget = Probe::make(&destroyed);
    loop->performAfter(1.0, otherTarget, CORE_SELECTOR(Probe, ping), nullptr);
    Probe* rawTarget = target.get();
    Probe* rawArgument = argument.get();
    target = nullptr;
    argument = nullptr;
    otherTarget = nullptr;
    EXPECT_EQ(destroyed.load(), 0);  // the performs keep target and argument

    clock.set(1.0);
    loop->runOnce(false);
    EXPECT_EQ(ran, std::vector<std::string>({"kept"}));
    EXPECT_EQ(rawTarget->pings, 1);
    EXPECT_EQ(rawTarget->lastSender, rawArgument);
    EXPECT_EQ(destroyed.load(), 2);  // the other target and the argument, once their performs ran

    loop->cancelPerforms(rawTarget);  // drops the 1.5 s perform and with it the target
    EXPECT_EQ(destroyed.load(), 3);
    clock.set(2.0);
    EXPECT_FALSE(loop->runOnce(false));
    EXPECT_EQ(loop->timerCount(), 0u);
}

TEST_F(RunLoopTest, ManualClockAdvanceWakesALoopWaitingOnAnotherThread) {
    std::atomic<bool> aboutToWait{false}, fired{false};
    std::atomic<pid_t> tid{0};
    Ref<core::Thread> worker = core::Thread::threadWithBody([&] {
        tid = ::gettid();
        Ref<Timer> t = Timer::scheduledTimer(
            1.0, [&](Timer*) { fired = true; }, false);
        RunLoop::current()->addObserver([&] { aboutToWait = true; });
        // On a manual clock the loop does not sleep for the timer: only a
        // wake-up ends this wait.
        while (!fired) RunLoop::current()->runOnce(true);
    });
    worker->start();
    ASSERT_TRUE(looptest::waitFor([&] { return aboutToWait.load(); }));
    ASSERT_TRUE(looptest::waitUntilAsleep(tid)) << "the loop never blocked in its wait";
    clock.advance(1.0);
    bool woke = looptest::waitFor([&] { return fired.load(); });
    EXPECT_TRUE(woke) << "advancing the clock did not wake the loop";
    if (!woke) worker->runLoop()->wake();
    worker->join();
}

TEST(ManualClock, RefusesToGoBackAndRestoresThePreviousClock) {
    core::testing::expectLog("a manual clock cannot go back");
    core::Clock* real = &core::Clock::current();
    {
        core::ManualClock clock(10.0);
        EXPECT_EQ(&core::Clock::current(), &clock);
        EXPECT_THROW(clock.advance(-1.0), core::AssertionFailure);
        EXPECT_THROW(clock.set(9.0), core::AssertionFailure);
        double wall = clock.wallTime();
        clock.advance(2.5);
        EXPECT_EQ(clock.now(), 12.5);
        EXPECT_DOUBLE_EQ(clock.wallTime(), wall + 2.5);
    }
    EXPECT_EQ(&core::Clock::current(), real);
    EXPECT_TRUE(real->advancesByItself());
}

// --- Posting -----------------------------------------------------------------

TEST_F(RunLoopTest, TasksPostedFromEightThreadsRunOnTheLoopThread) {
    constexpr int kThreads = 8, kPlain = 200, kWaiting = 20;
    const std::thread::id loopThread = std::this_thread::get_id();
    std::atomic<int> offThread{0}, plainRun{0}, waitingRun{0}, returnedEarly{0}, outOfOrder{0};
    std::vector<int> lastSeen(kThreads, -1);  // touched only on the loop thread

    std::vector<std::thread> senders;
    for (int s = 0; s < kThreads; ++s) {
        senders.emplace_back([&, s] {
            for (int i = 0; i < kPlain; ++i) {
                ASSERT_TRUE(loop->post([&, s, i] {
                    if (std::this_thread::get_id() != loopThread) ++offThread;
                    if (i <= lastSeen[s]) ++outOfOrder;  // one sender's posts keep their order
                    lastSeen[s] = i;
                    ++plainRun;
                }));
            }
            for (int i = 0; i < kWaiting; ++i) {
                std::atomic<bool> returned{false};
                int result = 0;
                EXPECT_TRUE(RunLoop::performOnMainThread(
                    [&] {
                        if (std::this_thread::get_id() != loopThread) ++offThread;
                        if (returned) ++returnedEarly;  // the sender must still be blocked
                        result = 42;
                        ++waitingRun;
                    },
                    true));
                returned = true;
                EXPECT_EQ(result, 42);  // the task's effects are visible on return
            }
        });
    }
    bool done = looptest::runUntil(
        [&] { return plainRun == kThreads * kPlain && waitingRun == kThreads * kWaiting; });
    for (auto& t : senders) t.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(offThread.load(), 0);
    EXPECT_EQ(returnedEarly.load(), 0);
    EXPECT_EQ(outOfOrder.load(), 0);
}

TEST_F(RunLoopTest, PerformAndWaitOnTheLoopThreadRunsInline) {
    bool ran = false;
    EXPECT_TRUE(RunLoop::performOnMainThread([&] { ran = true; }, true));
    EXPECT_TRUE(ran);
    // Without waiting it is queued, even on the loop's own thread.
    ran = false;
    EXPECT_TRUE(RunLoop::performOnMainThread([&] { ran = true; }, false));
    EXPECT_FALSE(ran);
    loop->runOnce(false);
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, ATaskPostedByATaskRunsInTheNextIteration) {
    std::vector<int> order;
    loop->post([&] {
        order.push_back(1);
        loop->post([&] { order.push_back(3); });
    });
    loop->post([&] { order.push_back(2); });
    loop->runOnce(false);
    EXPECT_EQ(order, std::vector<int>({1, 2}));
    loop->runOnce(false);
    EXPECT_EQ(order, std::vector<int>({1, 2, 3}));
}

TEST_F(RunLoopTest, ExceptionFromATaskLeavesTheRestQueued) {
    std::vector<int> order;
    loop->post([&] { order.push_back(1); });
    loop->post([] { throw core::Exception("Test", "boom"); });
    loop->post([&] { order.push_back(3); });
    EXPECT_THROW(loop->runOnce(false), core::Exception);
    EXPECT_EQ(order, std::vector<int>({1}));
    loop->post([&] { order.push_back(4); });
    loop->runOnce(false);
    EXPECT_EQ(order, std::vector<int>({1, 3, 4}));
}

// Tasks posted together run in their order among single posts, and one that
// throws leaves the rest queued, as if each had been posted alone.
TEST_F(RunLoopTest, TasksPostedTogetherRunAsIfPostedOneByOne) {
    std::vector<int> order;
    loop->post([&] { order.push_back(1); });
    std::vector<RunLoop::Task> together;
    together.push_back([&] { order.push_back(2); });
    together.push_back([] { throw core::Exception("Test", "boom"); });
    together.push_back([&] { order.push_back(4); });
    EXPECT_TRUE(loop->postAll(std::move(together)));
    loop->post([&] { order.push_back(5); });
    EXPECT_THROW(loop->runOnce(false), core::Exception);
    EXPECT_EQ(order, std::vector<int>({1, 2}));
    loop->runOnce(false);
    EXPECT_EQ(order, std::vector<int>({1, 2, 4, 5}));
}

TEST_F(RunLoopTest, ExceptionFromAWaitedTaskReachesItsSender) {
    std::atomic<bool> caught{false};
    std::thread sender([&] {
        try {
            RunLoop::performOnMainThread([] { throw core::Exception("Test", "for the sender"); }, true);
        } catch (const core::Exception& e) {
            caught = e.reason() == "for the sender";
        }
        RunLoop::main()->wake();  // let the loop see the predicate change
    });
    EXPECT_TRUE(looptest::runUntil([&] { return caught.load(); }));
    sender.join();
}

TEST_F(RunLoopTest, PostingToAnEndedLoopFailsAndReleasesWaitingSenders) {
    std::latch posted(1);
    Ref<core::Thread> worker = core::Thread::detachNewThread([&] { posted.wait(); });  // never runs its loop
    Ref<RunLoop> workerLoop(worker->runLoop());
    std::atomic<int> ran{0};
    std::thread sender([&] {
        // Blocks: the worker never runs its loop; released when the worker ends.
        EXPECT_FALSE(workerLoop->performAndWait([&] { ++ran; }));
    });
    while (workerLoop->description().find("Posted = 1") == std::string::npos) std::this_thread::yield();
    posted.count_down();
    worker->join();
    sender.join();
    EXPECT_FALSE(workerLoop->post([&] { ++ran; }));
    std::vector<RunLoop::Task> together;
    together.push_back([&] { ++ran; });
    EXPECT_FALSE(workerLoop->postAll(std::move(together)));
    EXPECT_FALSE(worker->perform([&] { ++ran; }, true));
    EXPECT_EQ(ran.load(), 0);
}

TEST(RunLoopMain, MainLoopBelongsToTheThreadThatSetItUp) {
    VT_RUN_ALONE();  // no main run loop set up yet
    core::testing::expectLog("the main run loop is not set up");
    core::testing::expectLog("the main run loop belongs to another thread");
    core::testing::expectLog("runOnce called off the loop's thread");
    EXPECT_EQ(RunLoop::mainOrNull(), nullptr);
    EXPECT_THROW(RunLoop::main(), core::AssertionFailure);
    EXPECT_FALSE(RunLoop::isMainThread());
    RunLoop* main = RunLoop::initMain();
    EXPECT_EQ(RunLoop::initMain(), main);
    EXPECT_EQ(RunLoop::main(), main);
    EXPECT_EQ(RunLoop::current(), main);
    EXPECT_TRUE(RunLoop::isMainThread());
    std::thread other([&] {
        EXPECT_FALSE(RunLoop::isMainThread());
        EXPECT_NE(RunLoop::current(), main);
        EXPECT_THROW(RunLoop::initMain(), core::AssertionFailure);
        EXPECT_THROW(main->runOnce(false), core::AssertionFailure);  // loop-thread only
    });
    other.join();
}

// --- Sources -----------------------------------------------------------------

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0); }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0) close(fd);
    }
    int reader() const { return fds[0]; }
    int writer() const { return fds[1]; }
    void closeWriter() {
        close(fds[1]);
        fds[1] = -1;
    }
};

TEST_F(RunLoopTest, PipeSourceWakesAWaitingLoop) {
    Pipe p;
    const std::thread::id loopThread = std::this_thread::get_id();
    std::string received;
    unsigned lastEvents = 0;
    bool onLoopThread = false;
    RunLoop::SourceId id = loop->addSource(p.reader(), RunLoop::kReadable, [&](int fd, unsigned events) {
        lastEvents = events;
        onLoopThread = std::this_thread::get_id() == loopThread;
        char buf[16];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) received.append(buf, static_cast<size_t>(n));
    });
    std::thread writer([&] { EXPECT_EQ(write(p.writer(), "ping", 4), 4); });
    // No timer, no post, a manual clock: only the pipe can end this wait.
    EXPECT_TRUE(looptest::runUntil([&] { return received == "ping"; }));
    writer.join();
    EXPECT_TRUE(onLoopThread);
    EXPECT_EQ(lastEvents, unsigned(RunLoop::kReadable));

    p.closeWriter();  // end of file is reported as readable
    received.clear();
    lastEvents = 0;
    EXPECT_TRUE(loop->runOnce(false));
    EXPECT_TRUE(lastEvents & RunLoop::kReadable);
    loop->removeSource(id);
}

TEST_F(RunLoopTest, SourceRemovedFromItsOwnCallbackIsNotCalledAgain) {
    Pipe p;
    int calls = 0, otherCalls = 0;
    RunLoop::SourceId other = 0;
    RunLoop::SourceId self = 0;
    self = loop->addSource(p.reader(), RunLoop::kReadable, [&](int, unsigned) {
        ++calls;
        loop->removeSource(self);
        loop->removeSource(other);  // a ready source removed before its turn
    });
    other = loop->addSource(p.reader(), RunLoop::kReadable, [&](int, unsigned) { ++otherCalls; });
    ASSERT_EQ(write(p.writer(), "x", 1), 1);
    EXPECT_TRUE(loop->runOnce(false));
    EXPECT_FALSE(loop->runOnce(false));  // still readable, but nobody listens
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(otherCalls, 0);
}

TEST_F(RunLoopTest, SourceInterestChangesWhatIsReported) {
    Pipe p;
    std::vector<unsigned> seen;
    RunLoop::SourceId id = loop->addSource(p.writer(), RunLoop::kWritable,
                                           [&](int, unsigned events) { seen.push_back(events); });
    loop->runOnce(false);
    loop->setSourceInterest(id, 0);  // paused
    loop->runOnce(false);
    loop->setSourceInterest(id, RunLoop::kReadable);  // a write end never becomes readable
    loop->runOnce(false);
    EXPECT_EQ(seen, std::vector<unsigned>({RunLoop::kWritable}));
    loop->removeSource(id);
    loop->removeSource(id);          // twice: ignored
    loop->setSourceInterest(id, 1);  // unknown: ignored
}

TEST_F(RunLoopTest, SourceOfAClosedDescriptorIsDroppedWithALogLine) {
    core::LogCapture log{"was closed while watched"};
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int calls = 0;
    loop->addSource(fds[0], RunLoop::kReadable, [&](int, unsigned) { ++calls; });
    close(fds[0]);
    close(fds[1]);
    loop->runOnce(false);
    loop->runOnce(false);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.contains("was closed while watched"));
    core::testing::expectAssertion([&] { loop->addSource(-1, RunLoop::kReadable, [](int, unsigned) {}); },
                                   "invalid file descriptor -1");
}

// --- Observers, the pool, stopping ---------------------------------------------

TEST_F(RunLoopTest, ObserversRunEveryIterationInOrderAndMayRemoveThemselves) {
    std::vector<std::string> order;
    RunLoop::ObserverId second = 0;
    RunLoop::ObserverId first = loop->addObserver([&] { order.push_back("first"); });
    second = loop->addObserver([&] {
        order.push_back("second");
        loop->removeObserver(second);
    });
    loop->post([&] { order.push_back("task"); });
    loop->runOnce(false);
    loop->runOnce(false);
    EXPECT_EQ(order, std::vector<std::string>({"first", "second", "task", "first"}));
    loop->removeObserver(first);
}

// Whatever an iteration autoreleases is released when that iteration ends,
// also while the caller holds a pool of its own open around the run.
TEST_F(RunLoopTest, PoolIsDrainedOncePerIteration) {
    for (bool callerPool : {false, true}) {
        SCOPED_TRACE(callerPool ? "inside a caller's pool" : "with the loop's outer pool");
        std::optional<core::AutoreleasePool> pool;
        if (callerPool) pool.emplace();
        std::atomic<int> destroyed{0};
        auto autoreleased = [&] {
            Ref<Probe> p = Probe::make(&destroyed);
            p->retain();
            p->autorelease();  // the pool holds the only count once p is gone
        };
        Pipe pipe;
        ASSERT_EQ(write(pipe.writer(), "x", 1), 1);
        int aliveAtEnd = -1;
        RunLoop::ObserverId observer = loop->addObserver([&] { autoreleased(); });
        RunLoop::SourceId source = loop->addSource(pipe.reader(), RunLoop::kReadable, [&](int, unsigned) {
            autoreleased();
            loop->removeSource(source);
        });
        Ref<Timer> t = Timer::scheduledTimer(
            0.0, [&](Timer*) { autoreleased(); }, false);
        loop->post([&] { autoreleased(); });
        loop->post([&] { aliveAtEnd = 4 - destroyed.load(); });  // nothing released mid-iteration

        loop->runOnce(false);
        EXPECT_EQ(aliveAtEnd, 4);
        EXPECT_EQ(destroyed.load(), 4);  // observer, source, timer, task, all at the end
        loop->runOnce(false);
        EXPECT_EQ(destroyed.load(), 5);  // the observer's object of the second iteration
        loop->removeObserver(observer);
    }
}

TEST_F(RunLoopTest, NestedIterationDoesNotDrainTheOuterOnesObjects) {
    std::atomic<int> destroyed{0};
    bool survivedNested = false;
    loop->post([&] {
        Ref<Probe> p = Probe::make(&destroyed);
        p->retain();
        p->autorelease();
        p = nullptr;
        loop->post([] {});
        loop->runOnce(false);  // a nested iteration, e.g. a modal wait
        survivedNested = destroyed.load() == 0;
    });
    loop->runOnce(false);
    EXPECT_TRUE(survivedNested);
    EXPECT_EQ(destroyed.load(), 1);
}

TEST_F(RunLoopTest, OuterPoolIsDrainedAfterTheNextIteration) {
    std::atomic<int> destroyed{0};
    ASSERT_NE(core::AutoreleasePool::current(), nullptr);  // made by initMain()
    Ref<Probe> p = Probe::make(&destroyed);
    p->retain();
    p->autorelease();
    p = nullptr;
    EXPECT_EQ(destroyed.load(), 0);
    loop->runOnce(false);
    EXPECT_EQ(destroyed.load(), 1);
}

TEST_F(RunLoopTest, StopEndsRunFromAnotherThread) {
    std::atomic<int> ticks{0};
    RunLoop::ObserverId observer = loop->addObserver([&] { ++ticks; });
    std::thread stopper([&] {
        while (ticks.load() < 3) RunLoop::performOnMainThread([] {}, true);
        loop->stop();
    });
    loop->run();
    stopper.join();
    EXPECT_GE(ticks.load(), 3);
    loop->removeObserver(observer);

    loop->stop();  // requested while not running: the next run ends at once
    loop->run();
    EXPECT_FALSE(loop->runUntil([] { return false; }, 0.0));
    int checks = 0;
    EXPECT_TRUE(loop->runUntil([&] { return ++checks > 0; }, looptest::kGuardSeconds));
    EXPECT_EQ(checks, 1);  // already true: no iteration
}

TEST_F(RunLoopTest, APostFromAnotherThreadWakesAWaitingLoop) {
    std::atomic<bool> aboutToWait{false}, ran{false};
    std::atomic<pid_t> tid{0};
    Ref<core::Thread> sleeper = core::Thread::threadWithBody([&] {
        tid = ::gettid();
        RunLoop* own = RunLoop::current();
        own->addObserver([&] { aboutToWait = true; });
        // No timer, no source, a manual clock: only a wake-up ends this wait.
        own->runOnce(true);
    });
    sleeper->start();
    ASSERT_TRUE(looptest::waitFor([&] { return aboutToWait.load(); }));
    ASSERT_TRUE(looptest::waitUntilAsleep(tid)) << "the loop never blocked in its wait";
    sleeper->perform([&] { ran = true; }, false);
    bool woke = looptest::waitFor([&] { return ran.load(); });
    EXPECT_TRUE(woke) << "the post did not wake the loop";
    if (!woke) sleeper->runLoop()->wake();
    sleeper->join();
}

// A wake on the loop's own thread (from an observer, just before the wait)
// ends that wait at once; a wake from another thread ends a wait already
// asleep. Nothing else could end either wait.
TEST_F(RunLoopTest, AWakeEndsTheWaitFromTheLoopsOwnThreadAndFromAnother) {
    std::atomic<int> passes{0};
    std::atomic<bool> wakeFromWithin{true};
    std::atomic<pid_t> tid{0};
    Ref<core::Thread> sleeper = core::Thread::threadWithBody([&] {
        tid = ::gettid();
        RunLoop* own = RunLoop::current();
        own->addObserver([&] {
            if (wakeFromWithin.exchange(false)) own->wake();
        });
        own->runOnce(true);  // woken from within
        ++passes;
        own->runOnce(true);  // woken from the test's thread
        ++passes;
    });
    sleeper->start();
    const bool firstEnded = looptest::waitFor([&] { return passes.load() == 1; });
    EXPECT_TRUE(firstEnded) << "a wake from within did not end the wait";
    if (!firstEnded) sleeper->runLoop()->wake();
    EXPECT_TRUE(looptest::waitUntilAsleep(tid)) << "the loop never blocked in its second wait";
    sleeper->runLoop()->wake();
    EXPECT_TRUE(looptest::waitFor([&] { return passes.load() == 2; }))
        << "a wake from another thread did not";
    while (passes.load() < 2) sleeper->runLoop()->wake();  // only after a failure: let the thread end
    sleeper->join();
}

}  // namespace
