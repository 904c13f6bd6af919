// SharedInstance: made on first use, released by a purge, made again after;
// one instance however many threads ask first.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/SharedInstance.h"

namespace {

// Counts constructions and destructions in static counters, so a test can tell a reused instance
// from a remade one and see when the last reference goes. The counters outlive each test, so the
// fixture zeroes them.
class Single : public core::Object {
public:
    static inline std::atomic<int> made{0};
    static inline std::atomic<int> destroyed{0};
    static core::Ref<Single> make() { return core::Ref<Single>(new Single); }

protected:
    Single() { ++made; }
    ~Single() override { ++destroyed; }
};

class SharedInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { Single::made = Single::destroyed = 0; }
    // Empties the slot so that an instance left in it is destroyed before the next SetUp zeroes
    // the counters.
    void TearDown() override { slot.purge(); }
    core::SharedInstance<Single> slot;
};

TEST_F(SharedInstanceTest, MakesOnFirstUseOnly) {
    EXPECT_EQ(slot.peek(), nullptr);
    Single* first = slot.get(&Single::make);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(slot.get(&Single::make), first);
    EXPECT_EQ(slot.peek(), first);
    EXPECT_EQ(Single::made, 1);
    EXPECT_EQ(first->retainCount(), 1u);  // the slot's count only
}

TEST_F(SharedInstanceTest, PurgeReleasesAndTheNextUseMakesAnother) {
    slot.get(&Single::make);
    slot.purge();
    EXPECT_EQ(Single::destroyed, 1);
    EXPECT_EQ(slot.peek(), nullptr);
    slot.purge();  // nothing left: no effect
    EXPECT_EQ(Single::destroyed, 1);

    EXPECT_NE(slot.get(&Single::make), nullptr);
    EXPECT_EQ(Single::made, 2);
}

TEST_F(SharedInstanceTest, TakeHandsTheCountToTheCaller) {
    Single* made = slot.get(&Single::make);
    {
        // take() moves the slot's reference into taken instead of releasing it, so the destruction
        // waits for the closing brace below.
        const core::Ref<Single> taken = slot.take();
        EXPECT_EQ(taken.get(), made);
        EXPECT_EQ(slot.peek(), nullptr);  // already gone from the slot
        EXPECT_EQ(Single::destroyed, 0);  // while the caller cleans up
    }
    EXPECT_EQ(Single::destroyed, 1);
    EXPECT_FALSE(slot.take());
}

TEST_F(SharedInstanceTest, NullFromTheFactoryLeavesTheSlotEmptyForTheNextTry) {
    // A null result is not remembered as the instance: the next get() calls its factory again.
    EXPECT_EQ(slot.get([] { return core::Ref<Single>(); }), nullptr);
    EXPECT_EQ(slot.peek(), nullptr);
    EXPECT_NE(slot.get(&Single::make), nullptr);
}

TEST_F(SharedInstanceTest, ForgetOnlyDropsTheInstanceItHolds) {
    Single* made = slot.get(&Single::make);
    // A second instance that was never in the slot; forget() compares addresses, so passing this
    // one changes nothing.
    const core::Ref<Single> other = Single::make();
    slot.forget(other.get());
    EXPECT_EQ(slot.peek(), made);
    // The slot held the only count and owner now takes it over, so forget() must clear the pointer
    // without releasing. A release there as well would drop the same count twice.
    const core::Ref<Single> owner =
        core::Ref<Single>::adopt(made);  // the slot's count, as a destructor would find it
    slot.forget(made);
    EXPECT_EQ(slot.peek(), nullptr);
}

TEST_F(SharedInstanceTest, ThreadsAskingTogetherGetOneInstance) {
    std::atomic<bool> go{false};
    std::vector<Single*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        // The index is captured by value because the loop goes on changing it. Each thread writes
        // only its own element, so the vector needs no lock.
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            seen[i] = slot.get(&Single::make);
        });
    }
    // The threads spin until this point, which makes their first get() calls overlap as far as
    // possible.
    go = true;
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(Single::made, 1);
    for (Single* s : seen) EXPECT_EQ(s, seen[0]);
}

}  // namespace
