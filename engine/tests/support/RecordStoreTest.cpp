// The record storage of the per-frame walks: values survive the move from
// the inline room to the heap and the removals that shift them, and pooled
// records keep their address and their slot is handed out again once freed.
#include "engine/support/RecordStore.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

std::vector<int> contents(engine::InlineArray<int, 2>& array) {
    return std::vector<int>(array.begin(), array.end());
}

TEST(InlineArray, KeepsItsValuesThroughGrowthAndRemovals) {
    const struct {
        const char* what;
        int pushed;                  // values 0 .. pushed − 1
        std::vector<size_t> erased;  // indices, in order
        std::vector<int> expected;
    } cases[] = {
        {"inline only", 2, {}, {0, 1}},
        {"grown onto the heap", 5, {}, {0, 1, 2, 3, 4}},
        {"first removed inline", 2, {0}, {1}},
        {"middle removed after growth", 5, {2}, {0, 1, 3, 4}},
        {"last removed after growth", 5, {4}, {0, 1, 2, 3}},
        {"removed down to nothing", 3, {1, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::InlineArray<int, 2> array;
        for (int i = 0; i < c.pushed; ++i) array.push_back(i);
        for (size_t index : c.erased) array.erase(index);
        EXPECT_EQ(contents(array), c.expected);
        EXPECT_EQ(array.size(), c.expected.size());
        EXPECT_EQ(array.empty(), c.expected.empty());
    }
}

TEST(InlineArray, TakesValuesAgainAfterClearing) {
    engine::InlineArray<int, 2> array;
    for (int i = 0; i < 6; ++i) array.push_back(i);
    array.clear();
    EXPECT_TRUE(array.empty());
    for (int i = 10; i < 17; ++i) array.push_back(i);
    EXPECT_EQ(contents(array), (std::vector<int>{10, 11, 12, 13, 14, 15, 16}));
    array.pop_back();
    EXPECT_EQ(array.back(), 15);
}

struct Probe {
    explicit Probe(int v) : value(v) { ++alive; }
    ~Probe() { --alive; }
    int value;
    static inline int alive = 0;
};

TEST(RecordPool, RecordsKeepTheirAddressAndFreedSlotsAreReused) {
    engine::RecordPool<Probe> pool;
    std::vector<Probe*> made;
    for (int i = 0; i < 200; ++i) made.push_back(pool.make(i));  // more than one block
    EXPECT_EQ(Probe::alive, 200);
    EXPECT_EQ(std::set<Probe*>(made.begin(), made.end()).size(), made.size());
    for (int i = 0; i < 200; ++i) EXPECT_EQ(made[size_t(i)]->value, i);
    // Made one after another, records of one block come in memory order.
    for (size_t i = 1; i < 64; ++i) EXPECT_LT(made[i - 1], made[i]);

    Probe* freed = made[70];
    pool.free(freed);
    EXPECT_EQ(Probe::alive, 199);
    Probe* again = pool.make(-1);
    EXPECT_EQ(again, freed);
    EXPECT_EQ(again->value, -1);
    EXPECT_EQ(made[69]->value, 69);
    EXPECT_EQ(made[71]->value, 71);
    made[70] = again;
    for (Probe* p : made) pool.free(p);
    EXPECT_EQ(Probe::alive, 0);
}

#if defined(VT_POOLS_POISONED)
// A free slot is unaddressable until the pool hands it out again, and so is
// every slot of a block not handed out yet.
TEST(RecordPool, FreeSlotsArePoisonedUntilReused) {
    engine::RecordPool<Probe> pool;
    Probe* first = pool.make(1);
    Probe* second = pool.make(2);
    EXPECT_FALSE(__asan_address_is_poisoned(first));
    EXPECT_FALSE(__asan_address_is_poisoned(&second->value));
    const auto* third = reinterpret_cast<const char*>(second) +
                        (reinterpret_cast<const char*>(second) - reinterpret_cast<const char*>(first));
    EXPECT_TRUE(__asan_address_is_poisoned(third));  // the next slot, not handed out yet
    pool.free(second);
    EXPECT_TRUE(__asan_address_is_poisoned(second));
    EXPECT_FALSE(__asan_address_is_poisoned(first));
    Probe* again = pool.make(3);
    ASSERT_EQ(again, second);
    EXPECT_FALSE(__asan_address_is_poisoned(&again->value));
    pool.free(again);
    pool.free(first);
}

// The scheduler's and the action manager's records come from these pools: a
// write through a record kept after its free must end the process where it
// happens, not overwrite the free list's link and hand out stray memory
// later.
TEST(RecordPoolDeathTest, AWriteThroughAFreedRecordIsReported) {
    engine::RecordPool<Probe> pool;
    Probe* kept = pool.make(1);
    Probe* stale = pool.make(2);
    pool.free(stale);
    EXPECT_DEATH(*static_cast<volatile int*>(&stale->value) = 3, "use-after-poison");
    pool.free(kept);
}
#endif

}  // namespace
