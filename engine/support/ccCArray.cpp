/*
 * Implements the retaining and the plain array on one set of templates, which move and count
 * elements but leave reference counts alone. The ccArray functions add retains and releases around
 * those templates, while the ccCArray functions store and drop values as they are. The append
 * functions without WithResize write at `num` with no capacity check, so room must be reserved
 * first. When growing fails, std::bad_alloc is thrown and the elements already held stay in place.
 */
#include "engine/support/ccCArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/core/Exception.h"

namespace {

// Buffer handling shared by the two records (same fields, different element
// types). Retaining is the callers' business.
template <class Record>
Record* newRecord(uint32_t capacity) {
    using Element = std::remove_pointer_t<decltype(Record::arr)>;
    // Zero doubled stays zero, and ensureExtraCapacity would then loop forever.
    if (capacity == 0) capacity = 1;
    auto* buffer = static_cast<Element*>(std::malloc(sizeof(Element) * capacity));
    if (!buffer) throw std::bad_alloc();
    // The nothrow form gives the chance to free the buffer before throwing.
    auto* record = new (std::nothrow) Record{0, capacity, buffer};
    if (!record) {
        std::free(buffer);
        throw std::bad_alloc();
    }
    return record;
}

template <class Record>
void freeRecord(Record* arr) {
    std::free(arr->arr);
    delete arr;
}

template <class Record>
void doubleCapacity(Record* arr) {
    using Element = std::remove_pointer_t<decltype(Record::arr)>;
    // A capacity past 2^31 elements would wrap the count's arithmetic.
    if (arr->max > CC_INVALID_INDEX / 2) throw std::bad_alloc();
    const uint32_t max = arr->max * 2;
    // The result is kept apart until it is known to be good: on failure arr->arr still points at
    // the old, valid buffer and max still matches it.
    auto* buffer = static_cast<Element*>(std::realloc(arr->arr, sizeof(Element) * max));
    if (!buffer) throw std::bad_alloc();
    arr->arr = buffer;
    arr->max = max;
}

template <class Record>
void ensureExtraCapacity(Record* arr, uint32_t extra) {
    // Added in 64 bits so the sum cannot wrap. The limit also keeps every index below
    // CC_INVALID_INDEX, the answer for "not found". With num 4, max 4 and extra 5, the loop below
    // doubles 4 to 8 to 16.
    if (uint64_t(arr->num) + extra > CC_INVALID_INDEX) throw std::bad_alloc();
    while (arr->max < arr->num + extra) doubleCapacity(arr);
}

template <class Record, class Value>
uint32_t indexOf(const Record* arr, const Value* value) {
    // A linear scan from the front, so duplicates resolve to the lowest index.
    for (uint32_t i = 0; i < arr->num; ++i)
        if (arr->arr[i] == value) return i;
    return CC_INVALID_INDEX;
}

// Appends every element of `plusArr` with `append`; reads the count once, so
// appending an array to itself doubles it.
template <class Record, class Append>
void appendAll(Record* arr, const Record* plusArr, Append append) {
    const uint32_t n = plusArr->num;
    for (uint32_t i = 0; i < n; ++i) append(arr, plusArr->arr[i]);
}

// Opens a slot at `index` <= num (growing when full) and returns it.
template <class Record>
auto* openSlot(Record* arr, uint32_t index) {
    ensureExtraCapacity(arr, 1);
    // The ranges overlap, hence memmove. With num 4 and index 1, elements 1 to 3 move to 2 to 4;
    // with index equal to num nothing moves. The slot keeps its old content until the caller
    // writes it.
    std::memmove(arr->arr + index + 1, arr->arr + index, sizeof(*arr->arr) * (arr->num - index));
    ++arr->num;
    return arr->arr + index;
}

// Closes the gap at `index` keeping the order; the element is already dealt with.
template <class Record>
void closeGap(Record* arr, uint32_t index) {
    --arr->num;
    // num is already lowered, so num - index is the length of the tail: removing index 1 of 4
    // moves 2 elements.
    std::memmove(arr->arr + index, arr->arr + index + 1, sizeof(*arr->arr) * (arr->num - index));
}

// Moves the last element into `index`; the element is already dealt with.
template <class Record>
void fillHole(Record* arr, uint32_t index) {
    // [A, B, C, D] with index 1 becomes [A, D, C]. When index is the last element it is copied
    // onto itself and only the count changes.
    --arr->num;
    arr->arr[index] = arr->arr[arr->num];
}

}  // namespace

// --- ccArray: every element holds one retain

ccArray* ccArrayNew(uint32_t capacity) {
    return newRecord<ccArray>(capacity);
}

void ccArrayFree(ccArray* arr) {
    if (!arr) return;
    // The elements go first, since their releases still use the buffer and the count.
    ccArrayRemoveAllObjects(arr);
    freeRecord(arr);
}

void ccArrayDoubleCapacity(ccArray* arr) {
    doubleCapacity(arr);
}

void ccArrayEnsureExtraCapacity(ccArray* arr, uint32_t extra) {
    ensureExtraCapacity(arr, extra);
}

uint32_t ccArrayGetIndexOfObject(const ccArray* arr, const core::Object* object) {
    return indexOf(arr, object);
}

bool ccArrayContainsObject(const ccArray* arr, const core::Object* object) {
    return indexOf(arr, object) != CC_INVALID_INDEX;
}

void ccArrayAppendObject(ccArray* arr, core::Object* object) {
    object->retain();
    arr->arr[arr->num++] = object;
}

void ccArrayAppendObjectWithResize(ccArray* arr, core::Object* object) {
    ensureExtraCapacity(arr, 1);
    ccArrayAppendObject(arr, object);
}

void ccArrayAppendArray(ccArray* arr, const ccArray* plusArr) {
    appendAll(arr, plusArr, ccArrayAppendObject);
}

void ccArrayAppendArrayWithResize(ccArray* arr, const ccArray* plusArr) {
    // Reserves all the room in one step, so the buffer does not move while appendAll copies. An
    // array of 3 appended to itself ends with 6 elements, each object retained once more.
    ensureExtraCapacity(arr, plusArr->num);
    appendAll(arr, plusArr, ccArrayAppendObject);
}

void ccArrayInsertObjectAtIndex(ccArray* arr, core::Object* object, uint32_t index) {
    CORE_ASSERT(index <= arr->num, "Invalid index. Out of bounds");
    core::Object** slot = openSlot(arr, index);
    // Retained only after openSlot has succeeded, so a bad_alloc from growing leaves no stray
    // retain behind.
    object->retain();
    *slot = object;
}

void ccArrayRemoveAllObjects(ccArray* arr) {
    // The count drops before each release, so a destructor that looks at the
    // array sees only the elements still held.
    while (arr->num > 0) arr->arr[--arr->num]->release();
}

void ccArrayRemoveObjectAtIndex(ccArray* arr, uint32_t index) {
    CORE_ASSERT(index < arr->num, "Invalid index. Out of bounds");
    // The pointer is saved because closeGap overwrites its slot. The release comes last: it may
    // destroy the object, whose destructor then finds the array already consistent.
    core::Object* object = arr->arr[index];
    closeGap(arr, index);
    object->release();
}

void ccArrayFastRemoveObjectAtIndex(ccArray* arr, uint32_t index) {
    CORE_ASSERT(index < arr->num, "Invalid index. Out of bounds");
    // Same order as in ccArrayRemoveObjectAtIndex: save, repair the array, then release.
    core::Object* object = arr->arr[index];
    fillHole(arr, index);
    object->release();
}

void ccArrayRemoveObject(ccArray* arr, const core::Object* object) {
    const uint32_t index = indexOf(arr, object);
    if (index != CC_INVALID_INDEX) ccArrayRemoveObjectAtIndex(arr, index);
}

void ccArrayRemoveArray(ccArray* arr, const ccArray* minusArr) {
    // Takes out one occurrence per element of minusArr: [A, A, B] minus [A] leaves [A, B].
    // Elements that are not found are passed over.
    for (uint32_t i = 0; i < minusArr->num; ++i) ccArrayRemoveObject(arr, minusArr->arr[i]);
}

// --- ccCArray: plain values, never retained

ccCArray* ccCArrayNew(uint32_t capacity) {
    return newRecord<ccCArray>(capacity);
}

void ccCArrayFree(ccCArray* arr) {
    // Frees the buffer and the record; whatever the values point to is left untouched.
    if (arr) freeRecord(arr);
}

void ccCArrayDoubleCapacity(ccCArray* arr) {
    doubleCapacity(arr);
}

void ccCArrayEnsureExtraCapacity(ccCArray* arr, uint32_t extra) {
    ensureExtraCapacity(arr, extra);
}

uint32_t ccCArrayGetIndexOfValue(const ccCArray* arr, const void* value) {
    return indexOf(arr, value);
}

bool ccCArrayContainsValue(const ccCArray* arr, const void* value) {
    return indexOf(arr, value) != CC_INVALID_INDEX;
}

void ccCArrayAppendValue(ccCArray* arr, void* value) {
    arr->arr[arr->num++] = value;
}

void ccCArrayAppendValueWithResize(ccCArray* arr, void* value) {
    ensureExtraCapacity(arr, 1);
    ccCArrayAppendValue(arr, value);
}

void ccCArrayAppendArray(ccCArray* arr, const ccCArray* plusArr) {
    appendAll(arr, plusArr, ccCArrayAppendValue);
}

void ccCArrayAppendArrayWithResize(ccCArray* arr, const ccCArray* plusArr) {
    ensureExtraCapacity(arr, plusArr->num);
    appendAll(arr, plusArr, ccCArrayAppendValue);
}

void ccCArrayInsertValueAtIndex(ccCArray* arr, void* value, uint32_t index) {
    CORE_ASSERT(index <= arr->num, "Invalid index. Out of bounds");
    *openSlot(arr, index) = value;
}

void ccCArrayRemoveAllValues(ccCArray* arr) {
    // Values hold no retain, so dropping the count is enough; the old slots are overwritten by
    // later appends.
    arr->num = 0;
}

void ccCArrayRemoveValueAtIndex(ccCArray* arr, uint32_t index) {
    CORE_ASSERT(index < arr->num, "Invalid index. Out of bounds");
    closeGap(arr, index);
}

void ccCArrayFastRemoveValueAtIndex(ccCArray* arr, uint32_t index) {
    CORE_ASSERT(index < arr->num, "Invalid index. Out of bounds");
    fillHole(arr, index);
}

void ccCArrayRemoveValue(ccCArray* arr, const void* value) {
    const uint32_t index = indexOf(arr, value);
    if (index != CC_INVALID_INDEX) ccCArrayRemoveValueAtIndex(arr, index);
}

void ccCArrayRemoveArray(ccCArray* arr, const ccCArray* minusArr) {
    // Searches from the front for each value, so the cost grows with the product of the two
    // lengths.
    for (uint32_t i = 0; i < minusArr->num; ++i) ccCArrayRemoveValue(arr, minusArr->arr[i]);
}
