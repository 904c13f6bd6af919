#pragma once
// Small fixed-size blocks for the XML document's elements and their child
// arrays. Parsing a large reply makes hundreds of thousands of small blocks
// that are all freed together when the document goes; taken by size class
// (32, 64, 128 and 256 bytes) from 64 KiB slabs they cost a pointer pop or
// push each, and freeing them leaves the general allocator nothing to merge.
// Larger requests go straight to operator new.
//
// Blocks may outlive their document (an element kept through OFPointer), so
// the pool is not tied to one: slabs go back to the system only once every
// block is free again, and up to kSpareSlabs (16 MiB) are kept for the next
// document: a reply of tens of thousands of records then reuses memory that
// is already mapped instead of faulting every page in again.
//
// Under the address sanitizer xmlpool::allocate() takes every block from
// operator new, so the sanitizer still reports an element used after it is
// freed or leaked; BlockPool itself poisons its free blocks there.
//
// Thread safety: any thread; one spin lock guards a pool (held for a few
// instructions; one atomic exchange when nobody else holds it). Blocks may be freed on
// another thread than the one that took them. A thread that takes or gives
// back a whole tree at once (a parse, a document released) holds a Batch:
// its blocks then come from and go back to a cache of the thread's own,
// filled and emptied kBatchBlocks at a time under one lock.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace xmlpool {

class BlockPool {
public:
    static constexpr std::size_t kSlabBytes = 64 * 1024;
    static constexpr std::size_t kLargestBlock = 256;
    // Slabs kept when the pool empties, so the next document starts warm
    // (a large reply's slabs given back to the system cost a page fault per
    // 4 KiB when the next one takes them again).
    static constexpr std::size_t kSpareSlabs = 256;
    // Blocks a Batch takes from, or gives back to, the pool under one lock.
    static constexpr std::size_t kBatchBlocks = 32;

    BlockPool();
    // Frees every slab: only once every block is back.
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block of `bytes` (1 to kLargestBlock) bytes, 16-byte aligned; throws
    // std::bad_alloc when memory runs out.
    void* allocate(std::size_t bytes);
    // Gives back a block from allocate() of this pool, with the size asked.
    void deallocate(void* block, std::size_t bytes) noexcept;

    // Blocks handed out so far (those a running Batch handed out count from
    // its end), and those not given back yet (a Batch's cache counts as live).
    std::size_t blocksTaken() const;
    std::size_t blocksLive() const;
    // Slabs holding blocks, and empty ones kept for later.
    std::size_t slabsInUse() const;
    std::size_t spareSlabs() const;

private:
    friend class Batch;
    static constexpr std::size_t kSmallestBlock = 32;
    static constexpr int kClasses = 4;
    static int classOf(std::size_t bytes) noexcept;

    struct FreeBlock {
        FreeBlock* next;
    };
    // A thread's blocks while it holds a Batch on `pool` (null: none): per
    // size class, blocks freed on the thread (a list with its tail, so it
    // goes back in one splice) and a run of untouched room cut from a slab.
    // Every block in it counts as live for the pool, so no slab goes back
    // under it.
    struct CachedClass {
        FreeBlock* free;
        FreeBlock* tail;
        std::size_t count;  // blocks on `free`
        char* next;         // the run of room: [next, end)
        char* end;
    };
    struct ThreadCache {
        BlockPool* pool;
        CachedClass classes[kClasses];
        std::size_t handedOut;  // blocks given to callers since the Batch began
    };
    static ThreadCache& threadCache() noexcept;
    struct SizeClass {
        FreeBlock* free = nullptr;
        char* next = nullptr;  // untouched room in the class's newest slab
        char* end = nullptr;
    };

    // Held for a list push or pop: cheaper than a mutex when uncontended,
    // which is the document's normal case (one thread at a time).
    class SpinLock {
    public:
        void lock() noexcept;
        void unlock() noexcept { m_held.clear(std::memory_order_release); }

    private:
        std::atomic_flag m_held;
    };

    void* newSlab();
    void releaseSlabs() noexcept;
    // Gives the cache up to kBatchBlocks blocks of class `c`: freed ones, or
    // else a run of room (a new slab when needed; throws std::bad_alloc).
    void refill(CachedClass& cached, int c);
    // Gives the cache's freed blocks of class `c` back (the lock held by the
    // caller for the ...Locked forms), and its run of room.
    void giveBackFreedLocked(CachedClass& cached, int c) noexcept;
    void giveBackRoomLocked(CachedClass& cached, int c) noexcept;
    void giveBackFreed(CachedClass& cached, int c) noexcept;

    mutable SpinLock m_lock;
    SizeClass m_classes[kClasses];
    std::vector<void*> m_inUse;
    std::vector<void*> m_spare;
    std::size_t m_live = 0;
    std::size_t m_taken = 0;
};

// While it lives, this thread takes the blocks of `pool` (by default the
// process's pool below) from a cache of its own and gives them back to it;
// its end hands whatever is cached back to the pool. A Batch inside another
// one on the same thread, or while the thread batches for another pool, does
// nothing. Scoped: create and destroy it on one thread.
class Batch {
public:
    Batch() noexcept;  // the process's pool (nothing under the address sanitizer)
    explicit Batch(BlockPool& pool) noexcept;
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    BlockPool* m_pool = nullptr;  // the pool this Batch opened the cache for
};

// The process's pool for the XML document. allocate() never returns null;
// requests above BlockPool::kLargestBlock go to operator new.
void* allocate(std::size_t bytes);
// Gives back a block from allocate(); `bytes` is the size it was asked for.
void deallocate(void* block, std::size_t bytes) noexcept;
// Pool blocks handed out by allocate() so far (0 under the address sanitizer).
std::size_t blocksTaken();

// The pool as a standard allocator, for containers of the document.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() noexcept = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(xmlpool::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { xmlpool::deallocate(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace xmlpool
