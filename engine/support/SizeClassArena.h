#pragma once
// Storage for many small objects of a few sizes that are walked together
// (the actions the action manager steps every frame):
//
//   SizeClassArena  hands out blocks in size classes of 8 bytes up to
//                   kLargest, cut one after another from 64 KB chunks, so
//                   objects made one after another lie side by side with no
//                   heap header between them; a freed block goes on its
//                   class's free list and is the next one of that class
//                   handed out. Larger sizes go to ::operator new.
//
// Chunks are kept until the arena is destroyed, which requires every block
// to have been released. Blocks are aligned to 8 bytes (kGrain): enough
// for pointers, 64-bit integers and doubles, not for long double or
// over-aligned types, which must not be made here; the finer grain wastes
// at most 7 bytes a block where 16-byte classes wasted up to 15. Under
// AddressSanitizer unused and released blocks are poisoned, so a use after
// release is still reported.
//
// Not thread-safe: an arena belongs to one owner, who serialises the calls.
// Allocation failures throw std::bad_alloc from ::operator new.
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class SizeClassArena {
public:
    static constexpr size_t kGrain = 8;
    static constexpr size_t kLargest = 512;
    static constexpr size_t kChunk = 64 * 1024;

    SizeClassArena() = default;
    SizeClassArena(const SizeClassArena&) = delete;
    SizeClassArena& operator=(const SizeClassArena&) = delete;
    ~SizeClassArena();

    // A block of at least `size` bytes (0 counts as 1).
    void* allocate(size_t size);
    // Gives back a block from allocate() with the same `size`.
    void release(void* block, size_t size) noexcept;

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static size_t classOf(size_t size) { return size == 0 ? 0 : (size - 1) / kGrain; }

    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    std::byte* next_ = nullptr;  // the unused rest of the newest chunk
    std::byte* end_ = nullptr;
    FreeBlock* free_[kLargest / kGrain] = {};
};

}  // namespace engine
