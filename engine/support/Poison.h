#pragma once
// Memory a pool keeps but nobody may touch (a freed record's slot, the
// unused or released bytes of an arena) is marked unaddressable for
// AddressSanitizer, so a read or write through a stale pointer into it is
// reported at once rather than corrupting the pool's free list; a slot is
// unmarked before the pool reads its link or hands it out again. Without
// the sanitizer both calls do nothing. kPoolsPoisoned says which.
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VT_POOLS_POISONED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(VT_POOLS_POISONED)
#define VT_POOLS_POISONED 1
#endif

#if defined(VT_POOLS_POISONED)
#include <sanitizer/asan_interface.h>
#endif

namespace engine {

#if defined(VT_POOLS_POISONED)
inline constexpr bool kPoolsPoisoned = true;
inline void poisonBytes(const void* address, size_t size) {
    ASAN_POISON_MEMORY_REGION(address, size);
}
inline void unpoisonBytes(const void* address, size_t size) {
    ASAN_UNPOISON_MEMORY_REGION(address, size);
}
#else
inline constexpr bool kPoolsPoisoned = false;
inline void poisonBytes(const void*, size_t) {}
inline void unpoisonBytes(const void*, size_t) {}
#endif

}  // namespace engine
