/*
 * Pins down the storage pieces under the XML code: a growing array, an item pool, a string buffer
 * that can start inside a pool item, and a hash table. The cases read struct fields directly, so
 * capacities, step sizes and free counts are fixed here as well as call results. Steps build on
 * the state left by earlier ones, so adding or moving a call shifts the numbers expected later.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "online/kernel/xml/XMLSupport.h"

TEST(XMLVector, GrowsAndShrinksInWholeSteps) {
    XMLVector* v = nullptr;
    ASSERT_NE(XMLVector_Create(&v, 0, sizeof(int)), nullptr);
    EXPECT_EQ(v->capacity, 6);
    EXPECT_EQ(v->capacityIncrement, 6);
    // Capacity is rounded up to a multiple of the step, not raised by it: the seventh item takes 6
    // to 16, where adding would give 22.
    v->capacityIncrement = 16;
    for (int i = 0; i < 16; ++i) ASSERT_NE(XMLVector_Append(v, &i), nullptr);
    EXPECT_EQ(v->capacity, 16);
    int extra = 16;
    XMLVector_Append(v, &extra);
    EXPECT_EQ(v->capacity, 32);
    EXPECT_EQ(*static_cast<int*>(XMLVector_Get(v, 16)), 16);

    EXPECT_EQ(XMLVector_Remove(v, 0), 1);  // later items move down
    EXPECT_EQ(*static_cast<int*>(XMLVector_Get(v, 0)), 1);
    // The removal dropped the length from 17 to 16, which fits one step, so the second step is
    // given back.
    EXPECT_EQ(v->capacity, 16);
    while (v->length) ASSERT_EQ(XMLVector_Remove(v, v->length - 1), 1);
    EXPECT_EQ(v->capacity, 16);

    for (int bad : {-1, 0, 5}) {
        EXPECT_EQ(XMLVector_Get(v, bad), nullptr);
        EXPECT_EQ(XMLVector_Remove(v, bad), 0);
    }
    auto* zeroed = static_cast<int*>(XMLVector_Append(v, nullptr));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(*zeroed, 0);

    // One zeroed item plus these 40 makes 41; cutting to 20 needs two steps of 16, hence 32.
    for (int i = 0; i < 40; ++i) XMLVector_Append(v, &i);
    EXPECT_EQ(XMLVector_Resize(v, 20), 1);
    EXPECT_EQ(v->length, 20);
    EXPECT_EQ(v->capacity, 32);
    EXPECT_EQ(XMLVector_Resize(v, 0), 1);
    EXPECT_EQ(v->length, 0);
    EXPECT_EQ(v->capacity, 16);
    XMLVector_Free(v);
    XMLVector_Free(nullptr);
    // v still holds the freed address, so the null check after this shows that refusing an item
    // size of 0 also clears the output pointer.
    EXPECT_EQ(XMLVector_Create(&v, 0, 0), nullptr);
    EXPECT_EQ(v, nullptr);
}

TEST(XMLPool, ReusesFreedItemsAndCountsThem) {
    XMLPool* pool = XMLPool_Create(1, 3);
    ASSERT_NE(pool, nullptr);
    EXPECT_GE(pool->itemSize, static_cast<int>(sizeof(void*)));  // a free item holds a link
    EXPECT_EQ(pool->itemSize % 4, 0);
    void* a = XMLPool_Alloc(pool);
    void* b = XMLPool_Alloc(pool);
    void* c = XMLPool_Alloc(pool);
    EXPECT_EQ(pool->blocksAllocated, 1);
    void* d = XMLPool_Alloc(pool);
    EXPECT_EQ(pool->blocksAllocated, 2);
    EXPECT_EQ(std::set<void*>({a, b, c, d}).size(), 4u);
    XMLPool_Free(pool, b);
    // Two items of the second block are also free at this point, so getting b back shows that the
    // last item freed is handed out first.
    EXPECT_EQ(XMLPool_Alloc(pool), b);
    for (void* p : {a, b, c, d}) XMLPool_Free(pool, p);
    EXPECT_EQ(pool->itemsFree, pool->itemsAllocated);
    XMLPool_Free(pool, a);  // more frees than items made: ignored
    EXPECT_EQ(pool->itemsFree, pool->itemsAllocated);
    XMLPool_FreePool(pool);
    EXPECT_EQ(XMLPool_Create(0, 4), nullptr);
}

TEST(XMLStringbuf, MovesOutOfItsPoolItemWhenItOutgrowsIt) {
    XMLPool* pool = XMLPool_Create(128, 4);
    XMLStringbuf sb;
    ASSERT_NE(XMLStringbuf_InitUsePool(&sb, 64, 100, pool), nullptr);
    EXPECT_EQ(sb.usePool, 1);
    EXPECT_EQ(pool->itemsFree, 3);
    std::string text(128, 'x');
    // Exactly 128 bytes fill the item, so no byte is set aside for a terminator; the next
    // character forces the move.
    ASSERT_NE(XMLStringbuf_Append(&sb, text.data(), 128), nullptr);
    EXPECT_EQ(sb.usePool, 1);
    ASSERT_NE(XMLStringbuf_AppendCh(&sb, 'y'), nullptr);
    EXPECT_EQ(sb.usePool, 0);
    EXPECT_EQ(sb.capacity, 192);  // the next multiple of the block size
    EXPECT_EQ(pool->itemsFree, 4);
    EXPECT_STREQ(XMLStringbuf_ToString(&sb), (text + "y").c_str());
    EXPECT_EQ(sb.len, 129);  // the terminator is not counted
    XMLStringbuf_Free(&sb);
    EXPECT_EQ(sb.len, 0);
    EXPECT_EQ(sb.capacity, 0);

    // Too big for an item: starts in its own allocation.
    ASSERT_NE(XMLStringbuf_InitUsePool(&sb, 16, 200, pool), nullptr);
    EXPECT_EQ(sb.usePool, 0);
    XMLStringbuf_Free(&sb);

    // A pooled buffer returns its item when freed, and SetLength keeps it
    // there while the length fits.
    XMLStringbuf_InitUsePool(&sb, 16, 8, pool);
    EXPECT_EQ(pool->itemsFree, 3);
    XMLStringbuf_Append(&sb, "abc", 3);
    EXPECT_NE(XMLStringbuf_SetLength(&sb, 100), nullptr);
    EXPECT_EQ(sb.usePool, 1);
    EXPECT_NE(XMLStringbuf_SetLength(&sb, 300), nullptr);
    EXPECT_EQ(sb.usePool, 0);
    EXPECT_EQ(std::string(sb.str, 3), "abc");
    XMLStringbuf_Free(&sb);
    EXPECT_EQ(pool->itemsFree, 4);
    XMLPool_FreePool(pool);

    XMLStringbuf own;
    // Null here means no storage was asked for; the buffer is ready, and the first append
    // allocates one block of 10.
    EXPECT_EQ(XMLStringbuf_Init(&own, 10, 0), nullptr);  // no space yet
    XMLStringbuf_Append(&own, "hello", 5);
    EXPECT_EQ(own.capacity, 10);
    XMLStringbuf_SetLength(&own, 0);
    EXPECT_EQ(own.capacity, 10);
    XMLStringbuf_SetLength(&own, 25);
    EXPECT_EQ(own.capacity, 30);
    XMLStringbuf_Free(&own);
}

namespace {
// Records one entry and lets the walk go on. The table passes its userdata as the last argument,
// so that must point to such a map before enumerating.
int collect(char* key, void* data, void* user) {
    (*static_cast<std::map<std::string, intptr_t>*>(user))[key] = reinterpret_cast<intptr_t>(data);
    return XMLHTABLE_CONTINUE;
}
}  // namespace

TEST(XMLHTable, InsertsReplacesRemovesAndEnumerates) {
    // One bucket forces the 300 keys into a single chain; the other sizes mix a power of two with
    // numbers that are not.
    for (size_t buckets : {size_t{1}, size_t{7}, size_t{256}, size_t{1021}}) {
        XMLHTable* t = XMLHTable_Create(nullptr, buckets);
        ASSERT_NE(t, nullptr);
        char key[32];
        // Data starts at 1 because a null result stands for no entry, and 0 would look the same.
        for (intptr_t i = 1; i <= 300; ++i) {
            snprintf(key, sizeof key, "k%d", static_cast<int>(i));
            EXPECT_EQ(XMLHTable_Insert(t, key, reinterpret_cast<void*>(i)), nullptr);  // copied key
        }
        strcpy(key, "k7");
        EXPECT_EQ(XMLHTable_Insert(t, key, reinterpret_cast<void*>(700)), reinterpret_cast<void*>(7));
        EXPECT_EQ(XMLHTable_Lookup(t, "k7"), reinterpret_cast<void*>(700));
        EXPECT_EQ(XMLHTable_Lookup(t, "k301"), nullptr);
        EXPECT_EQ(XMLHTable_Remove(t, "k8"), reinterpret_cast<void*>(8));
        EXPECT_EQ(XMLHTable_Remove(t, "k8"), nullptr);
        EXPECT_EQ(XMLHTable_Lookup(t, "k8"), nullptr);
        XMLHTable_Insert(t, const_cast<char*>("k8"), reinterpret_cast<void*>(80));  // reuses the freed node

        std::map<std::string, intptr_t> seen;
        t->userdata = &seen;
        EXPECT_EQ(XMLHTable_Enumerate(t, collect), 0);
        EXPECT_EQ(seen.size(), 300u) << buckets;  // the replaced key is not duplicated
        EXPECT_EQ(seen["k7"], 700);
        EXPECT_EQ(seen["k8"], 80);
        EXPECT_EQ(XMLHTable_Destroy(t, nullptr, 0), 0);
    }
}

TEST(XMLHTable, VisitorResultsAndDestroyFlags) {
    XMLHTable* t = XMLHTable_Create(nullptr, 8);
    for (const char* k : {"a", "b", "c"}) XMLHTable_Insert(t, const_cast<char*>(k), const_cast<char*>(k));
    // 3333 frees each key and goes on; the keys are then gone from lookups.
    EXPECT_EQ(XMLHTable_Enumerate(t, [](char*, void*, void*) { return XMLHTABLE_FREEKEY; }), 0);
    EXPECT_EQ(XMLHTable_Lookup(t, "a"), nullptr);
    XMLHTable_Insert(t, const_cast<char*>("d"), nullptr);
    // 42 is not one of the codes used here, so it stops the walk and becomes the result. The null
    // data of d does not keep it from being visited.
    EXPECT_EQ(XMLHTable_Enumerate(t, [](char*, void*, void*) { return 42; }), 42);
    // Emptying keeps the table usable.
    XMLHTable_Destroy(t, nullptr, XMLHTABLEDFLAG_EMPTY);
    EXPECT_EQ(XMLHTable_Lookup(t, "d"), nullptr);
    XMLHTable_Insert(t, const_cast<char*>("e"), reinterpret_cast<void*>(5));
    EXPECT_EQ(XMLHTable_Lookup(t, "e"), reinterpret_cast<void*>(5));
    // Flag 1 hands the table to the visitor; a stopping visitor still frees all.
    EXPECT_EQ(XMLHTable_Destroy(
                  t, [](char*, void*, void* user) { return user ? 9 : 0; }, XMLHTABLEDFLAG_TABLEASUSERDATA),
              9);

    // Caller-owned keys are not copied; in-node data answers its address.
    XMLHTable* own = XMLHTable_Create(nullptr, 4);
    // Flags and node size are set while the table is empty, since they decide how nodes are laid
    // out. The 16 bytes from dataoffset hold the text written below, which takes 12 with its
    // terminator.
    own->flags = XMLHTABLEFLAG_NOCOPYKEY | XMLHTABLEFLAG_DATAINNODE;
    own->nodesize = own->dataoffset + 16;
    char key[] = "name";
    auto* slot = static_cast<char*>(XMLHTable_Insert(own, key, nullptr));
    ASSERT_NE(slot, nullptr);
    strcpy(slot, "in the node");
    EXPECT_EQ(XMLHTable_Lookup(own, "name"), slot);
    // Inserting a present key in this mode gives the same address again, so the entry keeps its
    // slot.
    EXPECT_EQ(XMLHTable_Insert(own, key, nullptr), slot);
    XMLHTable_Destroy(own, nullptr, 0);
}

TEST(XMLHTable, HashSpreadsKeysOverTheBuckets) {
    size_t len = 0;
    EXPECT_EQ(XMLHTable_Hash("", 1024, &len), 0u);
    EXPECT_EQ(len, 0u);
    XMLHTable_Hash("hello", 16, &len);
    EXPECT_EQ(len, 5u);
    // The 2000 keys must reach all 16 buckets of the small table. In the large one, a hash that
    // varied in only eight bits could reach at most 256 buckets and would miss the bound of 1000.
    for (size_t buckets : {size_t{16}, size_t{4096}}) {
        std::set<size_t> used;
        for (int i = 0; i < 2000; ++i) {
            size_t b = XMLHTable_Hash(("key" + std::to_string(i)).c_str(), buckets, nullptr);
            ASSERT_LT(b, buckets);
            used.insert(b);
        }
        EXPECT_GT(used.size(), buckets == 16 ? 15u : 1000u);
    }
}
