/*
 * Hands out small blocks in four size classes cut from large slabs, and releases slabs only when
 * no block is live. A thread without a Batch works on the pool's own free lists under a spin lock;
 * inside a Batch, allocate and deallocate use a thread-local cache that refill fills and
 * giveBackFreed empties in bulk. m_live ties the two paths together: it counts cached blocks too,
 * and its fall to zero lets releaseSlabs drop the free lists at once. The free functions at the
 * end route small requests to one process-wide pool, unless the address sanitizer is on.
 */
#include "online/kernel/xml/XMLBlockPool.h"

#include <algorithm>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define XMLPOOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XMLPOOL_ASAN 1
#endif
#endif

#if defined(XMLPOOL_ASAN)
#include <sanitizer/asan_interface.h>
// The sanitizer reports any access to poisoned memory, so a free block must be unpoisoned before
// its `next` link is read and poisoned only after the link is written.
#define XMLPOOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define XMLPOOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define XMLPOOL_POISON(p, n) ((void)(p), (void)(n))
#define XMLPOOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace xmlpool {

void BlockPool::SpinLock::lock() noexcept {
    // The exchange takes the lock. While another thread holds it, the inner loop only reads, which
    // disturbs the holder's cache line less than repeated exchanges, and yields so that a holder
    // that was switched out can run.
    while (m_held.test_and_set(std::memory_order_acquire))
        while (m_held.test(std::memory_order_relaxed)) std::this_thread::yield();
}

BlockPool::BlockPool() {
    m_spare.reserve(kSpareSlabs);
}

BlockPool::~BlockPool() {
    for (void* slab : m_inUse) {
        XMLPOOL_UNPOISON(slab, kSlabBytes);
        ::operator delete(slab);
    }
    for (void* slab : m_spare) {
        XMLPOOL_UNPOISON(slab, kSlabBytes);
        ::operator delete(slab);
    }
}

// Index of the smallest class that holds `bytes`: 32 gives 0, 33 gives 1, 256 gives 3. Anything
// above kLargestBlock would give 4, past the end of the class arrays, so callers must stay within
// it.
int BlockPool::classOf(std::size_t bytes) noexcept {
    int c = 0;
    for (std::size_t size = kSmallestBlock; size < bytes; size <<= 1) ++c;
    return c;
}

BlockPool::ThreadCache& BlockPool::threadCache() noexcept {
    // Initial-exec: the library is loaded with the program, so the cache is
    // one load away instead of a call into the dynamic loader.
    [[gnu::tls_model("initial-exec")]] static thread_local ThreadCache cache{};
    return cache;
}

void* BlockPool::allocate(std::size_t bytes) {
    const int c = classOf(bytes);
    const std::size_t size = kSmallestBlock << c;
    ThreadCache& cache = threadCache();
    if (cache.pool == this) {
        CachedClass& cached = cache.classes[c];
        // Refills only when both the freed list and the untouched run are used up. If refill
        // throws, nothing has been counted or handed out yet.
        if (!cached.free && cached.next == cached.end) refill(cached, c);
        void* block;
        if (cached.free) {
            block = cached.free;
            cached.free = cached.free->next;
            --cached.count;
        } else {
            block = cached.next;
            cached.next += size;
            XMLPOOL_UNPOISON(block, size);
        }
        // Counted per thread to stay off the lock; ~Batch adds it to m_taken.
        ++cache.handedOut;
        return block;
    }
    std::lock_guard<SpinLock> hold(m_lock);
    SizeClass& sc = m_classes[c];
    void* block;
    if (sc.free) {
        XMLPOOL_UNPOISON(sc.free, size);
        block = sc.free;
        sc.free = sc.free->next;
    } else {
        // The slab size is a multiple of each class size, so a slab is cut to its last byte: 2048
        // blocks of 32 bytes, or 256 of 256.
        if (sc.next == nullptr || static_cast<std::size_t>(sc.end - sc.next) < size) {
            sc.next = static_cast<char*>(newSlab());
            sc.end = sc.next + kSlabBytes;
        }
        block = sc.next;
        sc.next += size;
        XMLPOOL_UNPOISON(block, size);
    }
    ++m_live;
    ++m_taken;
    return block;
}

void BlockPool::deallocate(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    const int c = classOf(bytes);
    ThreadCache& cache = threadCache();
    // The block may have been taken before this Batch or on another thread. It simply joins this
    // cache, and m_live drops only when the cache gives it back.
    if (cache.pool == this) {
        CachedClass& cached = cache.classes[c];
        auto* freed = static_cast<FreeBlock*>(block);
        if (!cached.free) cached.tail = freed;
        freed->next = cached.free;
        cached.free = freed;
        // At 64 blocks the whole list goes back under one lock. A refill brings at most 32, so
        // alternating takes and frees do not reach the pool at each step.
        if (++cached.count >= 2 * kBatchBlocks) giveBackFreed(cached, c);
        return;
    }
    std::lock_guard<SpinLock> hold(m_lock);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = m_classes[c].free;
    m_classes[c].free = freed;
    XMLPOOL_POISON(block, kSmallestBlock << c);
    if (--m_live == 0) releaseSlabs();
}

void* BlockPool::newSlab() {
    void* slab;
    if (!m_spare.empty()) {
        slab = m_spare.back();
        m_spare.pop_back();
    } else {
        slab = ::operator new(kSlabBytes);
        XMLPOOL_POISON(slab, kSlabBytes);
    }
    // Until push_back succeeds no list owns the slab, so it has to be freed here when the vector
    // cannot grow.
    try {
        m_inUse.push_back(slab);
    } catch (...) {
        XMLPOOL_UNPOISON(slab, kSlabBytes);
        ::operator delete(slab);
        throw;
    }
    return slab;
}

// Every block is free: forget the free lists, keep a few slabs, free the rest.
void BlockPool::releaseSlabs() noexcept {
    // Needs the lock held and m_live at zero. The free lists and runs point into slabs that are
    // about to be freed or set aside, so they must be forgotten with them.
    for (SizeClass& sc : m_classes) sc = SizeClass{};
    for (void* slab : m_inUse) {
        XMLPOOL_POISON(slab, kSlabBytes);
        if (m_spare.size() < kSpareSlabs) {
            m_spare.push_back(slab);  // room reserved up front: cannot throw
        } else {
            XMLPOOL_UNPOISON(slab, kSlabBytes);
            ::operator delete(slab);
        }
    }
    m_inUse.clear();
}

void BlockPool::refill(CachedClass& cached, int c) {
    const std::size_t size = kSmallestBlock << c;
    std::lock_guard<SpinLock> hold(m_lock);
    SizeClass& sc = m_classes[c];
    std::size_t taken = 0;
    if (sc.free) {
        cached.free = cached.tail = sc.free;
        XMLPOOL_UNPOISON(sc.free, size);
        // Walks up to 32 blocks down the pool's list, then cuts the list after the tail: the front
        // part becomes the cache's, the rest stays with the pool.
        for (taken = 1; taken < kBatchBlocks && cached.tail->next; ++taken) {
            cached.tail = cached.tail->next;
            XMLPOOL_UNPOISON(cached.tail, size);
        }
        sc.free = cached.tail->next;
        cached.tail->next = nullptr;
        cached.count = taken;
    } else {
        if (sc.next == nullptr || static_cast<std::size_t>(sc.end - sc.next) < size) {
            sc.next = static_cast<char*>(newSlab());
            sc.end = sc.next + kSlabBytes;
        }
        // Takes what is left in the slab when that is less than a full batch. For 32-byte blocks a
        // full run is 1024 bytes; with 31 blocks left, the run is 31.
        taken = std::min(kBatchBlocks, static_cast<std::size_t>(sc.end - sc.next) / size);
        cached.next = sc.next;
        cached.end = sc.next += taken * size;
    }
    // The whole batch counts as live at once. If 32 blocks are cut, 5 handed out and the Batch
    // then ends, giveBackRoomLocked subtracts the other 27 and leaves 5.
    m_live += taken;
}

void BlockPool::giveBackFreedLocked(CachedClass& cached, int c) noexcept {
    if (!cached.free) return;
    cached.tail->next = m_classes[c].free;
    m_classes[c].free = cached.free;
#if defined(XMLPOOL_ASAN)
    // Bounded by the count, not by a null link: the tail already points into the pool's older free
    // blocks, which are poisoned and must not be read.
    FreeBlock* b = cached.free;
    for (std::size_t i = 0; i < cached.count; ++i) {
        FreeBlock* next = b->next;
        XMLPOOL_POISON(b, kSmallestBlock << c);
        b = next;
    }
#endif
    m_live -= cached.count;
    cached.free = cached.tail = nullptr;
    cached.count = 0;
}

void BlockPool::giveBackRoomLocked(CachedClass& cached, int c) noexcept {
    if (cached.next == cached.end) return;
    const std::size_t size = kSmallestBlock << c;
    SizeClass& sc = m_classes[c];
    m_live -= static_cast<std::size_t>(cached.end - cached.next) / size;
    if (sc.next == cached.end) {
        sc.next = cached.next;  // nothing cut after it: the room joins the slab's again
    } else {
        // The class has cut other room since this run, so `next` cannot be moved back; the run is
        // chained block by block into the free list instead.
        for (char* p = cached.next; p != cached.end; p += size) {
            auto* freed = reinterpret_cast<FreeBlock*>(p);
            XMLPOOL_UNPOISON(freed, sizeof(FreeBlock));
            freed->next = sc.free;
            sc.free = freed;
            XMLPOOL_POISON(freed, size);
        }
    }
    cached.next = cached.end = nullptr;
}

void BlockPool::giveBackFreed(CachedClass& cached, int c) noexcept {
    std::lock_guard<SpinLock> hold(m_lock);
    giveBackFreedLocked(cached, c);
    if (m_live == 0) releaseSlabs();
}

namespace {

#if defined(XMLPOOL_ASAN)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

// Never destroyed: blocks may still be freed while statics are destroyed.
BlockPool& processPool() {
    static BlockPool* const instance = new BlockPool;
    return *instance;
}

}  // namespace

Batch::Batch() noexcept {
    BlockPool::ThreadCache& cache = BlockPool::threadCache();
    // m_pool is set only by the Batch that opens the cache. A nested one leaves it null, so its
    // destructor returns early and the outer cache stays intact.
    if (kPooled && !cache.pool) m_pool = cache.pool = &processPool();
}

Batch::Batch(BlockPool& pool) noexcept {
    BlockPool::ThreadCache& cache = BlockPool::threadCache();
    if (!cache.pool) m_pool = cache.pool = &pool;
}

Batch::~Batch() {
    if (!m_pool) return;
    BlockPool::ThreadCache& cache = BlockPool::threadCache();
    {
        // One lock covers the return of all classes, and m_live is tested after the last of them,
        // when cached blocks no longer hold it up.
        std::lock_guard<BlockPool::SpinLock> hold(m_pool->m_lock);
        for (int c = 0; c < BlockPool::kClasses; ++c) {
            m_pool->giveBackFreedLocked(cache.classes[c], c);
            m_pool->giveBackRoomLocked(cache.classes[c], c);
        }
        m_pool->m_taken += cache.handedOut;
        if (m_pool->m_live == 0) m_pool->releaseSlabs();
    }
    // Clearing `pool` puts the thread back on the locked path. This must follow the give-back,
    // which reads the cache.
    cache = BlockPool::ThreadCache{};
}

std::size_t BlockPool::blocksTaken() const {
    std::lock_guard<SpinLock> hold(m_lock);
    return m_taken;
}

std::size_t BlockPool::blocksLive() const {
    std::lock_guard<SpinLock> hold(m_lock);
    return m_live;
}

std::size_t BlockPool::slabsInUse() const {
    std::lock_guard<SpinLock> hold(m_lock);
    return m_inUse.size();
}

std::size_t BlockPool::spareSlabs() const {
    std::lock_guard<SpinLock> hold(m_lock);
    return m_spare.size();
}

void* allocate(std::size_t bytes) {
    if (!kPooled || bytes > BlockPool::kLargestBlock) return ::operator new(bytes);
    return processPool().allocate(bytes);
}

void deallocate(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    // Size alone decides where a block goes, by the same test as in allocate, so a different
    // `bytes` here could send a block to the wrong allocator.
    if (!kPooled || bytes > BlockPool::kLargestBlock) {
        ::operator delete(block);
        return;
    }
    processPool().deallocate(block, bytes);
}

std::size_t blocksTaken() {
    return kPooled ? processPool().blocksTaken() : 0;
}

}  // namespace xmlpool
