#include "engine/support/SizeClassArena.h"

#include <cstdint>
#include <new>

#include "engine/support/Poison.h"

namespace engine {

static_assert(SizeClassArena::kGrain % alignof(void*) == 0 && SizeClassArena::kGrain % alignof(double) == 0 &&
                  SizeClassArena::kGrain % alignof(std::uint64_t) == 0,
              "blocks hold pointers, doubles and 64-bit integers");
static_assert(SizeClassArena::kChunk % SizeClassArena::kLargest == 0);

SizeClassArena::~SizeClassArena() {
    // The chunks go back to the heap whole: let the sanitizer see them as the
    // heap's again.
    for (auto& chunk : chunks_) unpoisonBytes(chunk.get(), kChunk);
}

void* SizeClassArena::allocate(size_t size) {
    if (size > kLargest) return ::operator new(size);
    const size_t sizeClass = classOf(size);
    const size_t bytes = (sizeClass + 1) * kGrain;
    if (FreeBlock* block = free_[sizeClass]) {
        unpoisonBytes(block, bytes);
        free_[sizeClass] = block->next;
        return block;
    }
    if (static_cast<size_t>(end_ - next_) < bytes) {
        // The rest of the full chunk stays unused: at most kLargest bytes.
        chunks_.push_back(std::make_unique<std::byte[]>(kChunk));
        next_ = chunks_.back().get();
        end_ = next_ + kChunk;
        poisonBytes(next_, kChunk);
    }
    std::byte* block = next_;
    next_ += bytes;
    unpoisonBytes(block, bytes);
    return block;
}

void SizeClassArena::release(void* block, size_t size) noexcept {
    if (!block) return;
    if (size > kLargest) {
        ::operator delete(block);
        return;
    }
    const size_t sizeClass = classOf(size);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = free_[sizeClass];
    free_[sizeClass] = freed;
    poisonBytes(block, (sizeClass + 1) * kGrain);  // allocate() unpoisons before reading the link
}

}  // namespace engine
