// The XML document's block pool: blocks of every size class are distinct and
// keep their bytes, freed blocks are reused, slabs go back (a few kept) only
// once every block is free, a block freed on another thread is taken back,
// and a thread's batch gives every block back when it ends while another
// thread uses the same pool beside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "online/kernel/xml/XMLBlockPool.h"

namespace {

using xmlpool::BlockPool;

struct Taken {
    void* block;
    std::size_t bytes;
};

// Fills each block with a byte of its own, so overlapping blocks show.
std::vector<Taken> takeAndFill(BlockPool& pool, std::size_t bytes, std::size_t count) {
    std::vector<Taken> taken;
    for (std::size_t i = 0; i < count; ++i) {
        void* block = pool.allocate(bytes);
        std::memset(block, static_cast<int>(i & 0xff), bytes);
        taken.push_back({block, bytes});
    }
    return taken;
}

void expectFilled(const std::vector<Taken>& taken) {
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(taken[i].block);
        for (std::size_t b = 0; b < taken[i].bytes; ++b)
            ASSERT_EQ(bytes[b], static_cast<unsigned char>(i & 0xff)) << "block " << i << " byte " << b;
    }
}

TEST(XmlBlockPool, BlocksOfEverySizeAreDistinctAlignedAndKeepTheirBytes) {
    const std::size_t sizes[] = {1, 8, 32, 33, 64, 65, 100, 128, 129, 200, 256};
    for (std::size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        BlockPool pool;
        // More than one slab's worth, so a new slab is started on the way.
        const std::size_t count = 2 * BlockPool::kSlabBytes / 32 + 3;
        std::vector<Taken> taken = takeAndFill(pool, bytes, count);
        std::set<void*> distinct;
        for (const Taken& t : taken) {
            distinct.insert(t.block);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(t.block) % 16, 0u);
        }
        EXPECT_EQ(distinct.size(), count);
        expectFilled(taken);
        EXPECT_EQ(pool.blocksLive(), count);
        for (const Taken& t : taken) pool.deallocate(t.block, t.bytes);
        EXPECT_EQ(pool.blocksLive(), 0u);
    }
}

TEST(XmlBlockPool, FreedBlockIsReusedForTheSameSizeClass) {
    BlockPool pool;
    void* keep = pool.allocate(128);  // holds the slab, so the pool never empties
    void* a = pool.allocate(100);
    pool.deallocate(a, 100);
    EXPECT_EQ(pool.allocate(128), a);
    void* small = pool.allocate(32);
    EXPECT_NE(small, a);
    pool.deallocate(small, 32);
    pool.deallocate(a, 128);
    pool.deallocate(keep, 128);
}

TEST(XmlBlockPool, SlabsReturnOnlyWhenEveryBlockIsFreeAndAFewAreKept) {
    BlockPool pool;
    const std::size_t perSlab = BlockPool::kSlabBytes / BlockPool::kLargestBlock;
    const std::size_t slabs = BlockPool::kSpareSlabs + 8;
    std::vector<Taken> taken = takeAndFill(pool, BlockPool::kLargestBlock, perSlab * slabs);
    EXPECT_EQ(pool.slabsInUse(), slabs);

    // One block outliving the rest (an element kept after its document)
    // keeps every slab and its own bytes.
    for (std::size_t i = 1; i < taken.size(); ++i) pool.deallocate(taken[i].block, taken[i].bytes);
    EXPECT_EQ(pool.slabsInUse(), slabs);
    expectFilled({taken[0]});

    pool.deallocate(taken[0].block, taken[0].bytes);
    EXPECT_EQ(pool.slabsInUse(), 0u);
    EXPECT_EQ(pool.spareSlabs(), BlockPool::kSpareSlabs);

    // The next blocks come from the kept slabs.
    void* again = pool.allocate(64);
    EXPECT_EQ(pool.slabsInUse(), 1u);
    EXPECT_EQ(pool.spareSlabs(), BlockPool::kSpareSlabs - 1);
    pool.deallocate(again, 64);
}

TEST(XmlBlockPool, BlockFreedOnAnotherThreadIsTakenBack) {
    BlockPool pool;
    std::vector<Taken> taken = takeAndFill(pool, 48, 1000);
    std::thread other([&] {
        for (const Taken& t : taken) pool.deallocate(t.block, t.bytes);
    });
    other.join();
    EXPECT_EQ(pool.blocksLive(), 0u);
    EXPECT_EQ(pool.blocksTaken(), 1000u);
}

// A batch across several size classes and more blocks than a few of its
// refills: blocks stay distinct and keep their bytes, freed ones are reused
// within the batch, and its end hands everything back so the slabs return.
TEST(XmlBlockPool, ABatchGivesEveryBlockBackWhenItEnds) {
    BlockPool pool;
    const std::size_t count = 5 * BlockPool::kBatchBlocks + 7;
    {
        xmlpool::Batch batch(pool);
        xmlpool::Batch inner(pool);  // nested: does nothing
        std::vector<Taken> small = takeAndFill(pool, 24, count);
        std::vector<Taken> large = takeAndFill(pool, 200, count);
        std::set<void*> distinct;
        for (const Taken& t : small) distinct.insert(t.block);
        for (const Taken& t : large) distinct.insert(t.block);
        EXPECT_EQ(distinct.size(), 2 * count);
        expectFilled(small);
        expectFilled(large);
        // Freed blocks pass through the thread's cache and are taken again.
        for (std::size_t i = 0; i < small.size(); i += 2) pool.deallocate(small[i].block, small[i].bytes);
        void* reused = pool.allocate(24);
        EXPECT_EQ(distinct.count(reused), 1u);
        pool.deallocate(reused, 24);
        for (std::size_t i = 1; i < small.size(); i += 2) pool.deallocate(small[i].block, small[i].bytes);
        for (const Taken& t : large) pool.deallocate(t.block, t.bytes);
        EXPECT_GT(pool.slabsInUse(), 0u);  // the cache's blocks still hold their slabs
    }
    EXPECT_EQ(pool.blocksLive(), 0u);
    EXPECT_EQ(pool.blocksTaken(), 2 * count + 1);
    EXPECT_EQ(pool.slabsInUse(), 0u);
}

// One thread batches while another takes and frees blocks of the same pool
// one at a time: no block is handed out twice, and all come back.
TEST(XmlBlockPool, ABatchAndAnotherThreadShareThePool) {
    BlockPool pool;
    constexpr std::size_t kRounds = 200;
    std::vector<Taken> batched, direct;
    std::thread other([&] {
        for (std::size_t r = 0; r < kRounds; ++r) {
            std::vector<Taken> some = takeAndFill(pool, 40, 16);
            for (std::size_t i = 0; i < 8; ++i) pool.deallocate(some[i].block, some[i].bytes);
            direct.insert(direct.end(), some.begin() + 8, some.end());
        }
    });
    {
        xmlpool::Batch batch(pool);
        for (std::size_t r = 0; r < kRounds; ++r) {
            std::vector<Taken> some = takeAndFill(pool, 40, 16);
            for (std::size_t i = 0; i < 8; ++i) pool.deallocate(some[i].block, some[i].bytes);
            batched.insert(batched.end(), some.begin() + 8, some.end());
        }
    }
    other.join();
    std::set<void*> distinct;
    for (const Taken& t : batched) distinct.insert(t.block);
    for (const Taken& t : direct) distinct.insert(t.block);
    EXPECT_EQ(distinct.size(), batched.size() + direct.size());
    EXPECT_EQ(pool.blocksLive(), batched.size() + direct.size());
    for (const Taken& t : batched) pool.deallocate(t.block, t.bytes);
    for (const Taken& t : direct) pool.deallocate(t.block, t.bytes);
    EXPECT_EQ(pool.blocksLive(), 0u);
    EXPECT_EQ(pool.slabsInUse(), 0u);
}

}  // namespace
