// Delegates: delivery at once on the main thread, after a delay on the
// stepped clock, from a worker thread, dropped when the target cannot
// receive (by the target's own override); what they retain; chained
// delegates.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "online/kernel/delegate/OFDelegate.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Thread.h"

namespace {

class Receiver : public core::Object, public OFCallbackable {
public:
    static core::Ref<Receiver> make() { return core::Ref<Receiver>(new Receiver); }

    bool receiving = true;
    std::vector<std::pair<core::Object*, core::Object*>> calls;
    std::vector<bool> onMainThread;

    bool canReceiveCallbacksNow() override { return receiving; }
    void done(core::Object* result, core::Object* userParam) {
        calls.emplace_back(result, userParam);
        onMainThread.push_back(core::RunLoop::isMainThread());
    }

protected:
    Receiver() = default;
};

class Thing : public core::Object {
public:
    static core::Ref<Thing> make() { return core::Ref<Thing>(new Thing); }

protected:
    Thing() = default;
};

class DelegateTest : public ::testing::Test {
protected:
    void SetUp() override { loop = core::RunLoop::initMain(); }
    // Runs what is due now on the main loop.
    void drain() {
        while (loop->runOnce(false)) {
        }
    }

    core::RunLoop* loop = nullptr;
    core::ManualClock clock{100.0};
};

}  // namespace

TEST_F(DelegateTest, OnTheMainThreadWithoutDelayTheCallRunsInsideInvoke) {
    auto receiver = Receiver::make();
    auto result = Thing::make();
    auto param = Thing::make();
    OFDelegate delegate(receiver.get(), CORE_SELECTOR(Receiver, done), param.get());
    ASSERT_TRUE(delegate.isValid());
    const size_t timersBefore = loop->timerCount();
    delegate.invoke(result.get());
    ASSERT_EQ(receiver->calls.size(), 1u);
    EXPECT_EQ(receiver->calls[0].first, result.get());
    EXPECT_EQ(receiver->calls[0].second, param.get());
    EXPECT_EQ(loop->timerCount(), timersBefore);  // a delay of 0 never goes through a timer
}

TEST_F(DelegateTest, ADelayWaitsForTheSteppedClock) {
    auto receiver = Receiver::make();
    OFDelegate delegate(receiver.get(), CORE_SELECTOR(Receiver, done));
    delegate.invoke(nullptr, 0.5);
    EXPECT_TRUE(receiver->calls.empty());
    drain();
    EXPECT_TRUE(receiver->calls.empty());
    clock.advance(0.49);
    drain();
    EXPECT_TRUE(receiver->calls.empty());
    clock.advance(0.01);
    drain();
    EXPECT_EQ(receiver->calls.size(), 1u);
}

TEST_F(DelegateTest, FromAWorkerThreadTheCallIsQueuedToTheMainThread) {
    auto receiver = Receiver::make();
    auto result = Thing::make();
    OFDelegate delegate(receiver.get(), CORE_SELECTOR(Receiver, done));
    delegate.invoke(nullptr);  // the main thread delivers at once first
    ASSERT_EQ(receiver->calls.size(), 1u);
    receiver->calls.clear();
    receiver->onMainThread.clear();
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        OFDelegate copy = delegate;  // copied and invoked on the worker
        copy.invoke(result.get());
        returned = true;
    });
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_TRUE(receiver->calls.empty());  // not run on the worker
    drain();
    ASSERT_EQ(receiver->calls.size(), 1u);
    EXPECT_EQ(receiver->calls[0].first, result.get());
    EXPECT_TRUE(receiver->onMainThread[0]);
}

TEST_F(DelegateTest, ManyWorkersDeliverEveryCallOnTheMainThread) {
    auto receiver = Receiver::make();
    OFDelegate delegate(receiver.get(), CORE_SELECTOR(Receiver, done));
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([delegate] {
            for (int k = 0; k < 50; ++k) delegate.invoke(nullptr, k % 2 ? 0.25 : 0.0);
        });
    for (auto& w : workers) w.join();
    drain();
    clock.advance(0.25);
    drain();
    EXPECT_EQ(receiver->calls.size(), 200u);
    for (bool main : receiver->onMainThread) EXPECT_TRUE(main);
}

TEST_F(DelegateTest, ATargetThatCannotReceiveAtDeliveryLosesTheCall) {
    struct Case {
        const char* what;
        double delay;
        bool fromWorker;
    };
    const Case cases[] = {{"now", 0, false}, {"after a delay", 0.5, false}, {"from a worker", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto receiver = Receiver::make();
        OFDelegate delegate(receiver.get(), CORE_SELECTOR(Receiver, done));
        if (c.delay == 0 && !c.fromWorker) receiver->receiving = false;
        if (c.fromWorker)
            std::thread([&] { delegate.invoke(nullptr, c.delay); }).join();
        else
            delegate.invoke(nullptr, c.delay);
        receiver->receiving = false;  // could receive when invoked, cannot when delivered
        clock.advance(c.delay);
        drain();
        EXPECT_TRUE(receiver->calls.empty());
    }
}

TEST_F(DelegateTest, TheTargetsOwnOverrideDecidesWhateverClassTheDelegateWasBuiltFrom) {
    class Refusing final : public Receiver {
    public:
        static core::Ref<Refusing> make() { return core::Ref<Refusing>(new Refusing); }
        bool canReceiveCallbacksNow() override { return false; }
    };
    const double delays[] = {0, 0.5};
    for (double delay : delays) {
        SCOPED_TRACE(delay);
        auto refusing = Refusing::make();
        Receiver* asBase = refusing.get();
        OFDelegate delegate(asBase, CORE_SELECTOR(Receiver, done));
        delegate.invoke(nullptr, delay);
        std::thread([&] { delegate.invoke(nullptr, delay); }).join();
        // The worker's call reaches the main thread first and only then
        // waits its delay: two turns, so no timer is left for later tests.
        for (int turn = 0; turn < 2; ++turn) {
            clock.advance(delay);
            drain();
        }
        EXPECT_EQ(loop->timerCount(), 0u);
        EXPECT_TRUE(refusing->calls.empty());
    }
}

TEST_F(DelegateTest, DelegatesRetainTargetAndUserParameterUntilTheCallHasRun) {
    auto receiver = Receiver::make();
    auto param = Thing::make();
    const uint32_t receiverCount = receiver->retainCount();
    const uint32_t paramCount = param->retainCount();
    {
        OFDelegate delegate(receiver.get(), CORE_SELECTOR(Receiver, done), param.get());
        EXPECT_EQ(receiver->retainCount(), receiverCount + 1);
        EXPECT_EQ(param->retainCount(), paramCount + 1);
        OFDelegate copy = delegate;
        copy = delegate;
        OFDelegate& same = copy;
        copy = same;  // assigning a delegate to itself keeps its references
        EXPECT_EQ(receiver->retainCount(), receiverCount + 2);
        delegate.invoke(nullptr, 1.0);
    }
    // The delegates are gone; the pending call still holds both.
    EXPECT_EQ(receiver->retainCount(), receiverCount + 1);
    EXPECT_EQ(param->retainCount(), paramCount + 1);
    clock.advance(1.0);
    drain();
    EXPECT_EQ(receiver->calls.size(), 1u);
    EXPECT_EQ(receiver->retainCount(), receiverCount);
    EXPECT_EQ(param->retainCount(), paramCount);
}

// A call delivered at once may drop the only delegate, and with it the
// last owner of its target and parameters: they live until the call returns.
TEST_F(DelegateTest, ACallDeliveredAtOnceMayDropItsOwnDelegate) {
    class Dropper : public core::Object, public OFCallbackable {
    public:
        static core::Ref<Dropper> make() { return core::Ref<Dropper>(new Dropper); }
        bool canReceiveCallbacksNow() override { return true; }
        void done(core::Object* result, core::Object* userParam) {
            holder.reset();  // the delegate: the target's and the parameter's last other owner
            // Both still live (the sanitizer reports a use after free otherwise).
            calls += int(result != nullptr) + int(userParam->retainCount() > 0);
        }
        std::unique_ptr<OFDelegate> holder;
        int calls = 0;

    protected:
        Dropper() = default;
    };
    core::Ref<Dropper> dropper = Dropper::make();
    Dropper* raw = dropper.get();
    auto param = Thing::make();
    raw->holder = std::make_unique<OFDelegate>(raw, CORE_SELECTOR(Dropper, done), param.get());
    core::Weak<Thing> paramSeen(param.get());
    param.reset();
    core::Weak<Dropper> targetSeen(raw);
    dropper.reset();  // the delegate, held by the target itself, is now its only owner
    auto result = Thing::make();
    OFDelegate* delegate = raw->holder.get();
    delegate->invoke(result.get());
    EXPECT_FALSE(targetSeen.lock());  // freed once the call had returned
    EXPECT_FALSE(paramSeen.lock());
}

// However the callee lets go of the delegate it was called through, its
// target and parameter live until the call has returned, then go: also when
// the call is nested in another call delivered at once.
TEST_F(DelegateTest, ACallDeliveredAtOnceOutlivesEveryWayOfDroppingItsDelegate) {
    enum class Drop { destroy, assignCopy, assignMoved, moveOut };
    class Dropper : public core::Object, public OFCallbackable {
    public:
        static core::Ref<Dropper> make() { return core::Ref<Dropper>(new Dropper); }
        bool canReceiveCallbacksNow() override { return true; }
        void done(core::Object*, core::Object* userParam) {
            const OFDelegate other;  // an empty delegate to assign over it
            switch (drop) {
                case Drop::destroy:
                    holder.reset();
                    break;
                case Drop::assignCopy:
                    *holder = other;
                    break;
                case Drop::assignMoved:
                    *holder = OFDelegate();
                    break;
                case Drop::moveOut: {
                    OFDelegate taken = std::move(*holder);
                    break;
                }
            }
            *alive = retainCount() > 0 && userParam->retainCount() > 0;  // a use after free otherwise
        }
        void outer(core::Object*, core::Object*) { holder->invoke(nullptr); }
        Drop drop = Drop::destroy;
        std::unique_ptr<OFDelegate> holder;
        bool* alive = nullptr;

    protected:
        Dropper() = default;
    };
    for (bool nested : {false, true})
        for (Drop drop : {Drop::destroy, Drop::assignCopy, Drop::assignMoved, Drop::moveOut}) {
            SCOPED_TRACE(std::to_string(int(drop)) + (nested ? ", nested" : ""));
            core::Ref<Dropper> dropper = Dropper::make();
            Dropper* raw = dropper.get();
            raw->drop = drop;
            bool alive = false;
            raw->alive = &alive;
            auto param = Thing::make();
            raw->holder = std::make_unique<OFDelegate>(raw, CORE_SELECTOR(Dropper, done), param.get());
            core::Weak<Thing> paramSeen(param.get());
            core::Weak<Dropper> targetSeen(raw);
            param.reset();
            dropper.reset();  // the delegate, held by the target itself, is now its only owner
            if (nested)
                OFDelegate(raw, CORE_SELECTOR(Dropper, outer)).invoke(nullptr);  // makes the call
            else
                raw->holder->invoke(nullptr);
            EXPECT_TRUE(alive);
            EXPECT_FALSE(targetSeen.lock());  // freed once the outermost call had returned
            EXPECT_FALSE(paramSeen.lock());
        }
}

TEST_F(DelegateTest, AnEmptyDelegateDoesNothing) {
    OFDelegate empty;
    EXPECT_FALSE(empty.isValid());
    empty.invoke(nullptr);
    empty.invoke(nullptr, 0.5);
    EXPECT_EQ(loop->timerCount(), 0u);
    OFDelegate nullTarget(static_cast<Receiver*>(nullptr), CORE_SELECTOR(Receiver, done));
    EXPECT_FALSE(nullTarget.isValid());
    nullTarget.invoke(nullptr);
}

TEST_F(DelegateTest, AChainedDelegateTravelsAsTheUserParameter) {
    auto first = Receiver::make();
    auto next = Receiver::make();
    auto result = Thing::make();
    OFDelegate onward(next.get(), CORE_SELECTOR(Receiver, done));
    OFDelegate delegate(first.get(), CORE_SELECTOR(Receiver, done), onward);
    delegate.invoke(nullptr);
    ASSERT_EQ(first->calls.size(), 1u);
    auto* chained = dynamic_cast<OFDelegateChained*>(first->calls[0].second);
    ASSERT_NE(chained, nullptr);
    chained->invokeWith(result.get());
    ASSERT_EQ(next->calls.size(), 1u);
    EXPECT_EQ(next->calls[0].first, result.get());
    chained->invokeWith(result.get(), 0.5);
    chained->invoke();
    EXPECT_EQ(next->calls.size(), 2u);
    clock.advance(0.5);
    drain();
    EXPECT_EQ(next->calls.size(), 3u);
}
