// The arena of small objects: blocks made one after another lie side by side
// in their size classes, a released block is the next of its class handed
// out (never one of another class), many blocks across chunks never overlap,
// and under AddressSanitizer a released block is poisoned.
#include "engine/support/SizeClassArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

using engine::SizeClassArena;

uintptr_t addressOf(const void* block) {
    return reinterpret_cast<uintptr_t>(block);
}

TEST(SizeClassArena, BlocksMadeInARowLieSideBySideInTheirClasses) {
    const struct {
        size_t size;
        size_t taken;  // bytes the block occupies
    } cases[] = {{1, 8},
                 {8, 8},
                 {9, 16},
                 {17, 24},
                 {56, 56},
                 {88, 88},
                 {SizeClassArena::kLargest, SizeClassArena::kLargest}};
    SizeClassArena arena;
    std::vector<void*> blocks;
    for (const auto& c : cases) blocks.push_back(arena.allocate(c.size));
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(cases[i].size);
        EXPECT_EQ(addressOf(blocks[i]) % SizeClassArena::kGrain, 0u);
        if (i + 1 < blocks.size()) {
            EXPECT_EQ(addressOf(blocks[i + 1]) - addressOf(blocks[i]), cases[i].taken);
        }
        std::memset(blocks[i], 0xAB, cases[i].size);
    }
    for (size_t i = 0; i < blocks.size(); ++i) arena.release(blocks[i], cases[i].size);
}

TEST(SizeClassArena, AReleasedBlockIsReusedByItsOwnClassOnly) {
    SizeClassArena arena;
    void* small = arena.allocate(40);
    void* large = arena.allocate(200);
    arena.release(small, 40);
    void* other = arena.allocate(100);  // another class: cut fresh
    EXPECT_NE(other, small);
    void* next = arena.allocate(48);  // the next class up: cut fresh
    EXPECT_NE(next, small);
    EXPECT_EQ(arena.allocate(36), small);                       // 36 shares 40's class of 40 bytes
    void* huge = arena.allocate(SizeClassArena::kLargest + 1);  // from the heap
    std::memset(huge, 0, SizeClassArena::kLargest + 1);
    arena.release(huge, SizeClassArena::kLargest + 1);
    arena.release(small, 36);
    arena.release(next, 48);
    arena.release(other, 100);
    arena.release(large, 200);
}

TEST(SizeClassArena, ManyBlocksAcrossChunksKeepTheirContents) {
    SizeClassArena arena;
    struct Made {
        unsigned char* block;
        size_t size;
    };
    std::vector<Made> made;
    // Several chunks' worth, sizes cycling through the classes; every third
    // block released and made again on the way.
    for (size_t i = 0; i < 3 * SizeClassArena::kChunk / 64; ++i) {
        const size_t size = 8 + (i * 24) % 300;
        made.push_back({static_cast<unsigned char*>(arena.allocate(size)), size});
        std::memset(made.back().block, static_cast<int>(i & 0xFF), size);
        if (i % 3 == 2) {
            Made& again = made[i - 1];
            arena.release(again.block, again.size);
            again.block = static_cast<unsigned char*>(arena.allocate(again.size));
            std::memset(again.block, static_cast<int>((i - 1) & 0xFF), again.size);
        }
    }
    for (size_t i = 0; i < made.size(); ++i) {
        for (size_t b = 0; b < made[i].size; ++b) {
            ASSERT_EQ(made[i].block[b], static_cast<unsigned char>(i & 0xFF))
                << "block " << i << " byte " << b;
        }
    }
    for (const Made& m : made) arena.release(m.block, m.size);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(SizeClassArena, ReleasedAndUnusedBytesArePoisoned) {
    SizeClassArena arena;
    auto* block = static_cast<unsigned char*>(arena.allocate(64));
    EXPECT_FALSE(__asan_address_is_poisoned(block));
    EXPECT_FALSE(__asan_address_is_poisoned(block + 63));
    EXPECT_TRUE(__asan_address_is_poisoned(block + 64));  // not handed out yet
    arena.release(block, 64);
    EXPECT_TRUE(__asan_address_is_poisoned(block));
    EXPECT_TRUE(__asan_address_is_poisoned(block + 32));
    EXPECT_EQ(arena.allocate(64), block);
    EXPECT_FALSE(__asan_address_is_poisoned(block + 32));
    arena.release(block, 64);
}
#endif

}  // namespace
