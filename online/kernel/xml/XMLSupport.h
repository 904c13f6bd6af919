#pragma once
// Small containers of the XML parser: a vector of fixed-size items, a
// growable byte-string buffer that may start in a pooled block, a pool of
// fixed-size items and a string-keyed hash table. Plain records handled by
// procedures; allocation failures answer null or 0, nothing throws.
// One thread at a time per record.
#include <cstddef>

// ---- vector ----
struct XMLVector {
    int length;
    int capacity;
    int capacityIncrement;  // growth step
    int itemSize;
    void* array;
};

// A new empty vector (growth step 6; capacity 6 when 0 is given); null on failure.
XMLVector* XMLVector_Create(XMLVector** out, int initialCapacity, int itemSize);
// Appends a copy of `item` (a zeroed slot when null); answers the slot or null.
void* XMLVector_Append(XMLVector* v, const void* item);
// The item's address; null for an index outside 0..length-1.
void* XMLVector_Get(XMLVector* v, int index);
// Removes the item and shrinks the capacity; 0 for a bad index or no memory.
int XMLVector_Remove(XMLVector* v, int index);
// Capacity to the smallest step multiple holding `newLength`; the length
// shrinks to it when smaller. 0 when memory runs out.
int XMLVector_Resize(XMLVector* v, int newLength);
void XMLVector_Free(XMLVector* v);

// ---- pool ----
struct XMLPool {
    int itemSize;  // at least the size of a link, a multiple of 4
    int itemsPerBlock;
    int itemsAllocated;
    int itemsFree;
    int blocksAllocated;
    int blockSize;  // bytes: link header plus the items
    void* freeList;
    void* blocks;
};

XMLPool* XMLPool_Create(int itemSize, int itemsPerBlock);
void* XMLPool_Alloc(XMLPool* pool);
// Returns an item; ignored when the pool has no item out.
void XMLPool_Free(XMLPool* pool, void* item);
void XMLPool_FreePool(XMLPool* pool);

// ---- string buffer ----
struct XMLStringbuf {
    int capacity;
    int blocksize;
    int len;
    int usePool;
    char* str;
    XMLPool* pool;
};

char* XMLStringbuf_Init(XMLStringbuf* sb, int blockSize, int initSize);
char* XMLStringbuf_InitUsePool(XMLStringbuf* sb, int blockSize, int initSize, XMLPool* pool);
char* XMLStringbuf_Append(XMLStringbuf* sb, const char* bytes, int count);
char* XMLStringbuf_AppendCh(XMLStringbuf* sb, char c);
// Terminates the data with a zero that is not counted; answers the data.
char* XMLStringbuf_ToString(XMLStringbuf* sb);
char* XMLStringbuf_SetLength(XMLStringbuf* sb, int length);
void XMLStringbuf_Free(XMLStringbuf* sb);

// ---- hash table ----
enum : int {
    XMLHTABLEFLAG_NOCOPYKEY = 1,   // keys are the caller's: neither copied nor freed
    XMLHTABLEFLAG_DATAINNODE = 2,  // data lives in the node; lookups answer its address
};
// Enumeration results: any other non-zero value stops the walk.
constexpr int XMLHTABLE_CONTINUE = 0;
constexpr int XMLHTABLE_FREEKEY = 3333;  // free the current key and go on
// Destroy flags.
enum : int {
    XMLHTABLEDFLAG_TABLEASUSERDATA = 1,
    XMLHTABLEDFLAG_NOFREEKEYS = 2,
    XMLHTABLEDFLAG_EMPTY = 4,  // empty the table for reuse instead of freeing it
};

struct XMLHTableNode;
struct XMLHTable {
    size_t size;        // bucket count
    size_t dataoffset;  // offset of the data in a node
    size_t nodesize;    // may be raised before the first insert for in-node data
    int flags;
    int cnodes;  // count of node blocks
    XMLHTableNode** table;
    void** nodeBlocks;
    void* userdata;  // the enumeration's user data
    XMLHTableNode* current;
    XMLHTableNode* freeNodes;
    size_t blockUsed;  // nodes handed out of the newest block
};

using XMLHTableVisitor = int (*)(char* key, void* data, void* userData);

XMLHTable* XMLHTable_Create(XMLHTable* ignored, size_t size);
// Adds or replaces; answers the previous data of an existing key (0 for a
// new one), or with in-node data the node's data address. Null for no memory.
void* XMLHTable_Insert(XMLHTable* table, char* key, void* data);
void* XMLHTable_Lookup(XMLHTable* table, const char* key);
void* XMLHTable_Remove(XMLHTable* table, const char* key);
int XMLHTable_Enumerate(XMLHTable* table, XMLHTableVisitor visitor);
// Answers the visitor's stopping result, else 0.
int XMLHTable_Destroy(XMLHTable* table, XMLHTableVisitor visitor, int flags);

// The bucket of a key (Pearson hashing; 16-bit from 256 buckets on).
size_t XMLHTable_Hash(const char* key, size_t buckets, size_t* keyLength);
