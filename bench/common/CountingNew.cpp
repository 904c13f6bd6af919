/*
 * Replaces the global operator new and delete with malloc and free, counting each request before
 * it is tried.
 */
#include "bench/common/CountingNew.h"

#include <cstdlib>
#include <new>

namespace bench {
std::atomic<uint64_t> gAllocations{0};
}

namespace {
void* allocate(std::size_t n) {
    bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would throw bad_alloc here, so zero becomes one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
// free needs no size, so the sized forms ignore theirs.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
