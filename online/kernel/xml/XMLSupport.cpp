// Sections: vector · pool · string buffer · hash table

#include "online/kernel/xml/XMLSupport.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Vectors grow and shrink in steps of this many items unless their capacityIncrement says
// otherwise.
constexpr int kVectorStep = 6;

// Smallest multiple of `step` that holds `n` (one step for 0); -1 on overflow.
int roundUp(int n, int step) {
    // A step of zero or less is refused here, which also keeps the division below from dividing by
    // zero.
    if (step <= 0) return -1;
    if (n <= 0) return step;
    // The sum is done in 64 bits so that n near INT_MAX cannot overflow. For n = 7 and step = 6 it
    // gives 12 / 6 * 6 = 12; for n = 6 it stays 6.
    long long r = (static_cast<long long>(n) + step - 1) / step * step;
    return r > INT_MAX ? -1 : static_cast<int>(r);
}

bool setCapacity(XMLVector* v, int capacity) {
    if (capacity < 0 || v->itemSize <= 0) return false;
    size_t bytes = static_cast<size_t>(capacity) * static_cast<size_t>(v->itemSize);
    // When realloc fails the old block survives, so the vector keeps its array and capacity as
    // they were. Asking for at least one byte avoids a zero-size realloc, whose result depends on
    // the library.
    void* grown = realloc(v->array, bytes ? bytes : 1);
    if (!grown) return false;
    v->array = grown;
    v->capacity = capacity;
    return true;
}

// Links are stored in the first bytes of free items and blocks; items are
// only 4-byte aligned, so links are copied, never dereferenced in place.
void* loadLink(const void* at) {
    void* p;
    memcpy(&p, at, sizeof p);
    return p;
}
void storeLink(void* at, void* link) {
    memcpy(at, &link, sizeof link);
}

// A permutation of 0..255 for Pearson hashing (shuffled by a fixed LCG).
constexpr std::array<uint8_t, 256> makeRand8() {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
    uint32_t seed = 0x2545F491u;
    // A Fisher-Yates shuffle: it only swaps entries, so each value from 0 to 255 stays in the
    // table exactly once. XMLHTable_Hash relies on that to keep different states different.
    for (int i = 255; i > 0; --i) {
        seed = seed * 1664525u + 1013904223u;
        int j = static_cast<int>((seed >> 8) % static_cast<uint32_t>(i + 1));
        uint8_t tmp = t[i];
        t[i] = t[j];
        t[j] = tmp;
    }
    return t;
}
constexpr std::array<uint8_t, 256> rand8 = makeRand8();

}  // namespace

// ---- vector ----

XMLVector* XMLVector_Create(XMLVector** out, int initialCapacity, int itemSize) {
    auto* v = static_cast<XMLVector*>(calloc(1, sizeof(XMLVector)));
    if (v && (itemSize <= 0 || initialCapacity < 0)) {
        free(v);
        v = nullptr;
    }
    if (v) {
        v->capacityIncrement = kVectorStep;
        v->itemSize = itemSize;
        if (!setCapacity(v, initialCapacity ? initialCapacity : kVectorStep)) {
            free(v);
            v = nullptr;
        }
    }
    if (out) *out = v;
    return v;
}

// Copies itemSize bytes from `item` into a new last slot, or zeroes the slot when `item` is null,
// so a caller can fill it in place. The returned pointer holds only until a later call resizes the
// array.
void* XMLVector_Append(XMLVector* v, const void* item) {
    if (!v) return nullptr;
    if (v->length >= v->capacity) {
        int step = v->capacityIncrement > 0 ? v->capacityIncrement : kVectorStep;
        // Growth is by a step, not by doubling: with 6 items in 6 slots and a step of 6, this asks
        // for 7 and gets 12.
        int capacity = roundUp(v->length + 1, step);
        if (capacity < 0 || !setCapacity(v, capacity)) return nullptr;
    }
    char* slot = static_cast<char*>(v->array) + static_cast<size_t>(v->length) * v->itemSize;
    if (item)
        memcpy(slot, item, v->itemSize);
    else
        memset(slot, 0, v->itemSize);
    ++v->length;
    return slot;
}

void* XMLVector_Get(XMLVector* v, int index) {
    if (!v || index < 0 || index >= v->length) return nullptr;
    return static_cast<char*>(v->array) + static_cast<size_t>(index) * v->itemSize;
}

int XMLVector_Remove(XMLVector* v, int index) {
    if (!v || index < 0 || index >= v->length) return 0;
    char* at = static_cast<char*>(v->array) + static_cast<size_t>(index) * v->itemSize;
    // The regions overlap, hence memmove. Removing the last item moves zero bytes.
    memmove(at, at + v->itemSize, static_cast<size_t>(v->length - index - 1) * v->itemSize);
    --v->length;
    // The array shrinks as soon as a whole step is unused: going from 7 items to 6 with a step of
    // 6 cuts the capacity from 12 to 6. Pointers from Get or Append may therefore be stale after a
    // removal.
    int capacity = roundUp(v->length, v->capacityIncrement);
    if (capacity < 0) return 0;
    if (capacity != v->capacity && !setCapacity(v, capacity)) return 0;
    return 1;
}

// Changes the capacity; the length can only drop, never rise. With 3 items and a step of 6,
// resizing to 8 gives 12 slots and still 3 items, while resizing to 2 cuts the length to 2.
int XMLVector_Resize(XMLVector* v, int newLength) {
    if (!v || newLength < 0) return 0;
    int capacity = roundUp(newLength, v->capacityIncrement);
    if (capacity < 0 || !setCapacity(v, capacity)) return 0;
    if (newLength < v->length) v->length = newLength;
    return 1;
}

// Frees the array and the vector itself; whatever the items point to remains the caller's.
void XMLVector_Free(XMLVector* v) {
    if (!v) return;
    free(v->array);
    free(v);
}

// ---- pool ----

XMLPool* XMLPool_Create(int itemSize, int itemsPerBlock) {
    if (itemSize <= 0 || itemsPerBlock <= 0) return nullptr;
    // A free item stores the free-list link in its own bytes, so it must be at least as large as a
    // pointer.
    int size = itemSize < static_cast<int>(sizeof(void*)) ? static_cast<int>(sizeof(void*)) : itemSize;
    size = (size + 3) & ~3;
    // Each block begins with a link to the previous block, followed by the items. With 8-byte
    // pointers, 4 items of 10 bytes become 12 * 4 + 8 = 56 bytes. No block is allocated until the
    // first XMLPool_Alloc.
    long long block = static_cast<long long>(size) * itemsPerBlock + static_cast<long long>(sizeof(void*));
    if (size <= 0 || block > INT_MAX) return nullptr;
    auto* pool = static_cast<XMLPool*>(calloc(1, sizeof(XMLPool)));
    if (!pool) return nullptr;
    pool->itemSize = size;
    pool->itemsPerBlock = itemsPerBlock;
    pool->blockSize = static_cast<int>(block);
    return pool;
}

// Pops the head of the free list, first adding a block when the list is empty. The item's contents
// are not cleared: they may hold a link or data from an earlier use.
void* XMLPool_Alloc(XMLPool* pool) {
    if (!pool) return nullptr;
    if (!pool->freeList) {
        char* block = static_cast<char*>(malloc(pool->blockSize));
        if (!block) return nullptr;
        storeLink(block, pool->blocks);
        pool->blocks = block;
        ++pool->blocksAllocated;
        char* items = block + sizeof(void*);
        // Items are pushed from last to first, so a fresh block hands them out in rising address
        // order.
        for (int i = pool->itemsPerBlock - 1; i >= 0; --i) {
            char* item = items + static_cast<size_t>(i) * pool->itemSize;
            storeLink(item, pool->freeList);
            pool->freeList = item;
        }
        pool->itemsAllocated += pool->itemsPerBlock;
        pool->itemsFree += pool->itemsPerBlock;
    }
    void* item = pool->freeList;
    pool->freeList = loadLink(item);
    --pool->itemsFree;
    return item;
}

void XMLPool_Free(XMLPool* pool, void* item) {
    // The count test ignores a free when every item is already back. It does not check that the
    // item came from this pool; that is up to the caller.
    if (!pool || !item || pool->itemsFree + 1 > pool->itemsAllocated) return;
    // The link overwrites the first bytes of the item, so its contents must not be read after
    // this.
    storeLink(item, pool->freeList);
    pool->freeList = item;
    ++pool->itemsFree;
}

// Releases all blocks, including items still handed out, so nothing taken from the pool may be
// used afterwards.
void XMLPool_FreePool(XMLPool* pool) {
    if (!pool) return;
    void* block = pool->blocks;
    while (block) {
        // The link lies inside the block and has to be read before the block is freed.
        void* next = loadLink(block);
        free(block);
        block = next;
    }
    free(pool);
}

// ---- string buffer ----

namespace {

// Makes room for `needed` bytes; a pooled buffer that outgrows its item
// moves to its own allocation and gives the item back.
char* reserve(XMLStringbuf* sb, int needed) {
    if (needed <= sb->capacity) return sb->str ? sb->str : nullptr;
    int capacity = roundUp(needed, sb->blocksize > 0 ? sb->blocksize : 1);
    if (capacity < 0) return nullptr;
    if (sb->usePool) {
        char* own = static_cast<char*>(malloc(capacity));
        if (!own) return nullptr;
        // The bytes are copied before the item goes back, because XMLPool_Free writes its link
        // over the start of it.
        if (sb->len) memcpy(own, sb->str, sb->len);
        XMLPool_Free(sb->pool, sb->str);
        // From here on the buffer is an ordinary heap buffer, and XMLStringbuf_Free uses free()
        // instead of the pool.
        sb->usePool = 0;
        sb->str = own;
    } else {
        // With no storage yet, str is null and realloc acts as malloc, so an empty buffer gets its
        // first block here.
        char* grown = static_cast<char*>(realloc(sb->str, capacity));
        if (!grown) return nullptr;
        sb->str = grown;
    }
    sb->capacity = capacity;
    return sb->str;
}

}  // namespace

char* XMLStringbuf_Init(XMLStringbuf* sb, int blockSize, int initSize) {
    if (!sb) return nullptr;
    memset(sb, 0, sizeof *sb);
    sb->blocksize = blockSize > 0 ? blockSize : 1;
    // Null here does not mean failure: the buffer is ready with no storage, and the first append
    // allocates it.
    if (initSize <= 0) return nullptr;
    sb->str = static_cast<char*>(malloc(initSize));
    if (sb->str) sb->capacity = initSize;
    return sb->str;
}

char* XMLStringbuf_InitUsePool(XMLStringbuf* sb, int blockSize, int initSize, XMLPool* pool) {
    // When there is no pool, or its items are too small for initSize, the buffer starts on the
    // heap instead.
    if (!pool || pool->itemSize < initSize) return XMLStringbuf_Init(sb, blockSize, initSize);
    if (!sb) return nullptr;
    memset(sb, 0, sizeof *sb);
    sb->blocksize = blockSize > 0 ? blockSize : 1;
    sb->str = static_cast<char*>(XMLPool_Alloc(pool));
    if (!sb->str) return nullptr;
    sb->pool = pool;
    sb->usePool = 1;
    // The whole item is usable, not just initSize: a request for 10 bytes in a 12-byte item gets a
    // capacity of 12.
    sb->capacity = pool->itemSize;
    return sb->str;
}

char* XMLStringbuf_Append(XMLStringbuf* sb, const char* bytes, int count) {
    // Comparing with INT_MAX - count keeps len + count below from overflowing.
    if (!sb || count < 0 || (count > 0 && !bytes) || sb->len > INT_MAX - count) return nullptr;
    // Appending nothing to a buffer without storage returns its null str, which is then not an
    // error.
    if (!reserve(sb, sb->len + count)) return count == 0 ? sb->str : nullptr;
    if (count) memcpy(sb->str + sb->len, bytes, count);
    sb->len += count;
    return sb->str;
}

char* XMLStringbuf_AppendCh(XMLStringbuf* sb, char c) {
    return XMLStringbuf_Append(sb, &c, 1);
}

char* XMLStringbuf_ToString(XMLStringbuf* sb) {
    // Room is made for one byte past the length. The terminator is not counted in len, so the next
    // append overwrites it.
    if (!sb || sb->len == INT_MAX || !reserve(sb, sb->len + 1)) return nullptr;
    sb->str[sb->len] = '\0';
    return sb->str;
}

char* XMLStringbuf_SetLength(XMLStringbuf* sb, int length) {
    if (!sb || length < 0) return nullptr;
    if (sb->usePool) {
        // Stays in its item while the length fits; grows out of it otherwise.
        if (length > sb->capacity && !reserve(sb, length)) return nullptr;
    } else {
        // A heap buffer is refitted to the length, so it can shrink too: with a block size of 16,
        // length 20 gives 32 bytes and length 0 gives 16.
        int capacity = roundUp(length, sb->blocksize);
        if (capacity < 0) return nullptr;
        char* resized = static_cast<char*>(realloc(sb->str, capacity));
        if (!resized) return nullptr;
        sb->str = resized;
        sb->capacity = capacity;
    }
    // Bytes past the old length are zeroed rather than left undefined.
    if (length > sb->len) memset(sb->str + sb->len, 0, length - sb->len);
    // No terminator is written here; XMLStringbuf_ToString adds one.
    sb->len = length;
    return sb->str;
}

void XMLStringbuf_Free(XMLStringbuf* sb) {
    if (!sb) return;
    if (sb->usePool)
        XMLPool_Free(sb->pool, sb->str);
    else
        free(sb->str);
    // The struct belongs to the caller and is not freed. Its blocksize is kept, so it can be
    // appended to again, then on the heap.
    sb->str = nullptr;
    sb->usePool = 0;
    sb->len = sb->capacity = 0;
}

// ---- hash table ----

struct XMLHTableNode {
    // Null once a visitor has had the key freed; the node then stays in its chain but no lookup
    // matches it.
    char* key;
    // Links the node into its bucket's chain, or into the table's free list once removed.
    XMLHTableNode* next;
    void* data;  // or, with in-node data, the start of the data area
};

size_t XMLHTable_Hash(const char* key, size_t buckets, size_t* keyLength) {
    const auto* k = reinterpret_cast<const unsigned char*>(key);
    size_t len = 0;
    size_t bucket = 0;
    // One byte of hash reaches every bucket of a small table; larger ones need the two-byte form
    // below.
    if (buckets < 256) {
        unsigned h = 0;
        for (; k[len]; ++len) h = rand8[h ^ k[len]];
        bucket = buckets ? h % buckets : 0;
    } else if (k[0]) {
        unsigned h1 = k[0];
        // The second hash starts from a different byte, and because rand8 is a permutation the two
        // never become equal for the same key. Together they give a value up to 65535. An empty
        // key goes to bucket 0.
        unsigned h2 = (k[0] + 1) & 0xFF;
        for (len = 1; k[len]; ++len) {
            h1 = rand8[h1 ^ k[len]];
            h2 = rand8[h2 ^ k[len]];
        }
        bucket = ((h1 << 8) | h2) % buckets;
    }
    if (keyLength) *keyLength = len;
    return bucket;
}

namespace {

size_t nodesPerBlock(const XMLHTable* t) {
    // A table of 100 buckets allocates 25 nodes at a time; one with fewer than 4 buckets allocates
    // them singly.
    return t->size / 4 ? t->size / 4 : 1;
}

// Reuses a removed node if there is one, otherwise takes the next from the newest block. The
// caller must fill in the fields, since a reused node still holds old values.
XMLHTableNode* newNode(XMLHTable* t) {
    if (t->freeNodes) {
        XMLHTableNode* n = t->freeNodes;
        t->freeNodes = n->next;
        return n;
    }
    if (!t->cnodes || t->blockUsed == nodesPerBlock(t)) {
        void** blocks = static_cast<void**>(realloc(t->nodeBlocks, (t->cnodes + 1) * sizeof(void*)));
        if (!blocks) return nullptr;
        // Stored at once because realloc may have moved the array. If the block allocation then
        // fails, cnodes is unchanged and the table stays consistent.
        t->nodeBlocks = blocks;
        void* block = calloc(nodesPerBlock(t), t->nodesize);
        if (!block) return nullptr;
        blocks[t->cnodes++] = block;
        t->blockUsed = 0;
    }
    char* block = static_cast<char*>(t->nodeBlocks[t->cnodes - 1]);
    return reinterpret_cast<XMLHTableNode*>(block + t->nodesize * t->blockUsed++);
}

void* dataOf(XMLHTable* t, XMLHTableNode* n) {
    return (t->flags & XMLHTABLEFLAG_DATAINNODE) ? reinterpret_cast<char*>(n) + t->dataoffset : n->data;
}

void freeKey(XMLHTable* t, XMLHTableNode* n) {
    if (!(t->flags & XMLHTABLEFLAG_NOCOPYKEY)) free(n->key);
    n->key = nullptr;
}

// Returns the address of the link that points to the match, or of the null link ending the chain.
// Insert can thus append and Remove can unlink without tracking a previous node.
XMLHTableNode** findSlot(XMLHTable* t, const char* key) {
    XMLHTableNode** slot = &t->table[XMLHTable_Hash(key, t->size, nullptr)];
    while (*slot && !((*slot)->key && strcmp((*slot)->key, key) == 0)) slot = &(*slot)->next;
    return slot;
}

}  // namespace

XMLHTable* XMLHTable_Create(XMLHTable*, size_t size) {
    if (size == 0 || size > (SIZE_MAX / sizeof(XMLHTableNode*))) return nullptr;
    auto* t = static_cast<XMLHTable*>(calloc(1, sizeof(XMLHTable)));
    if (!t) return nullptr;
    t->table = static_cast<XMLHTableNode**>(calloc(size, sizeof(XMLHTableNode*)));
    if (!t->table) {
        free(t);
        return nullptr;
    }
    t->size = size;
    t->dataoffset = offsetof(XMLHTableNode, data);
    // Blocks are carved up by nodesize, so a change to it or to dataoffset for in-node data has to
    // come before the first insert.
    t->nodesize = sizeof(XMLHTableNode);
    return t;
}

// With in-node data, returns the entry's data area, new or existing, and ignores `data`. Otherwise
// it returns the data it replaced; null then means a new entry, a failure or a previous null.
void* XMLHTable_Insert(XMLHTable* t, char* key, void* data) {
    if (!t || !key) return nullptr;
    XMLHTableNode** slot = findSlot(t, key);
    if (*slot) {
        if (t->flags & XMLHTABLEFLAG_DATAINNODE) return dataOf(t, *slot);
        void* old = (*slot)->data;
        (*slot)->data = data;
        return old;
    }
    XMLHTableNode* n = newNode(t);
    if (!n) return nullptr;
    n->key = (t->flags & XMLHTABLEFLAG_NOCOPYKEY) ? key : strdup(key);
    if (!n->key) {
        // The key could not be copied, so the node, not yet in any chain, goes to the free list
        // for the next insert.
        n->next = t->freeNodes;
        t->freeNodes = n;
        return nullptr;
    }
    n->next = nullptr;
    if (t->flags & XMLHTABLEFLAG_DATAINNODE) {
        // A recycled node still carries its former entry's data, so the area is cleared before the
        // caller sees it.
        memset(reinterpret_cast<char*>(n) + t->dataoffset, 0, t->nodesize - t->dataoffset);
        *slot = n;
        return dataOf(t, n);
    }
    n->data = data;
    *slot = n;
    return nullptr;
}

void* XMLHTable_Lookup(XMLHTable* t, const char* key) {
    if (!t || !key) return nullptr;
    XMLHTableNode* n = *findSlot(t, key);
    return n ? dataOf(t, n) : nullptr;
}

void* XMLHTable_Remove(XMLHTable* t, const char* key) {
    if (!t || !key) return nullptr;
    XMLHTableNode** slot = findSlot(t, key);
    XMLHTableNode* n = *slot;
    if (!n) return nullptr;
    *slot = n->next;
    // In-node data is about to be recycled with the node, so no pointer to it is handed out.
    void* data = (t->flags & XMLHTABLEFLAG_DATAINNODE) ? nullptr : n->data;
    freeKey(t, n);
    n->next = t->freeNodes;
    t->freeNodes = n;
    return data;
}

int XMLHTable_Enumerate(XMLHTable* t, XMLHTableVisitor visitor) {
    if (!t || !visitor) return 0;
    for (size_t b = 0; b < t->size; ++b) {
        // The next link is read after the visitor returns, so the visitor must not remove the
        // entry it is given: removal redirects that link into the free list.
        for (XMLHTableNode* n = t->table[b]; n; n = n->next) {
            if (!n->key) continue;
            t->current = n;
            int r = visitor(n->key, dataOf(t, n), t->userdata);
            if (r == XMLHTABLE_FREEKEY) {
                // Only the key goes; the node stays linked, and later walks skip it.
                freeKey(t, n);
            } else if (r != XMLHTABLE_CONTINUE) {
                t->current = nullptr;
                return r;
            }
        }
    }
    t->current = nullptr;
    return 0;
}

int XMLHTable_Destroy(XMLHTable* t, XMLHTableVisitor visitor, int flags) {
    if (!t) return 0;
    int result = 0;
    if (visitor) {
        // Lets the visitor reach the table itself, for example its `current` node, through the
        // userdata argument.
        if (flags & XMLHTABLEDFLAG_TABLEASUSERDATA) t->userdata = t;
        // A visitor that stops the walk does not stop the destruction.
        result = XMLHTable_Enumerate(t, visitor);
    }
    // Keys the visitor left are freed too, unless told otherwise: a table
    // never leaks its own copies.
    if (!(flags & XMLHTABLEDFLAG_NOFREEKEYS))
        for (size_t b = 0; b < t->size; ++b)
            for (XMLHTableNode* n = t->table[b]; n; n = n->next) freeKey(t, n);
    // Empties the table for reuse: the bucket array and the first node block are kept, and nodes
    // are handed out again from the start of that block. Data pointers are not freed; that is left
    // to the visitor or the caller.
    if (flags & XMLHTABLEDFLAG_EMPTY) {
        for (int i = 1; i < t->cnodes; ++i) free(t->nodeBlocks[i]);
        if (t->cnodes > 1) t->cnodes = 1;
        t->blockUsed = 0;
        t->freeNodes = nullptr;
        t->current = nullptr;
        memset(t->table, 0, t->size * sizeof(XMLHTableNode*));
        return result;
    }
    for (int i = 0; i < t->cnodes; ++i) free(t->nodeBlocks[i]);
    free(t->nodeBlocks);
    free(t->table);
    free(t);
    return result;
}
