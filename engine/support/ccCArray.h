#pragma once
// The engine's hot lists: a small growable buffer of object pointers
// (ccArray, each element holding one retain) and its non-retaining twin for
// plain values (ccCArray). Both give direct indexed access to `arr[0..num)`,
// identity search, doubling growth, and a fast removal that moves the last
// element into the hole. Capacity only grows; removals never shrink it.
//
// Indexed reads of `arr` are unchecked on purpose (hot paths); the insert and
// remove functions check their index, since a wrong one would corrupt memory.
//
// Not thread-safe: one thread at a time (the main thread in the engine).
#include <cstdint>
#include <type_traits>

#include "platform/core/Object.h"
#include "platform/core/Selector.h"

// The index answered when a search finds nothing (the largest int32).
inline constexpr uint32_t CC_INVALID_INDEX = 2147483647u;

struct ccArray {
    uint32_t num;        // elements in use
    uint32_t max;        // capacity of `arr`
    core::Object** arr;  // `max` slots; [0, num) valid, each retained once
};

// A record with room for max(capacity, 1) elements and none in use.
ccArray* ccArrayNew(uint32_t capacity);
// Releases every element (last to first), then frees the buffer and the record.
void ccArrayFree(ccArray* arr);
void ccArrayDoubleCapacity(ccArray* arr);
// Doubles the capacity until `num` + extra elements fit.
void ccArrayEnsureExtraCapacity(ccArray* arr, uint32_t extra);

// The first index holding this very object (pointer identity), else CC_INVALID_INDEX.
uint32_t ccArrayGetIndexOfObject(const ccArray* arr, const core::Object* object);
bool ccArrayContainsObject(const ccArray* arr, const core::Object* object);

// Stores the (non-null) object retained at `num`; the caller has made room.
void ccArrayAppendObject(ccArray* arr, core::Object* object);
void ccArrayAppendObjectWithResize(ccArray* arr, core::Object* object);
// Appends every element of `plusArr` in order; the caller has made room.
void ccArrayAppendArray(ccArray* arr, const ccArray* plusArr);
void ccArrayAppendArrayWithResize(ccArray* arr, const ccArray* plusArr);
// Asserts index <= num ("Invalid index. Out of bounds"), grows as needed,
// shifts the tail up and stores the object retained at `index`.
void ccArrayInsertObjectAtIndex(ccArray* arr, core::Object* object, uint32_t index);

// Releases from the last element to the first; the capacity stays.
void ccArrayRemoveAllObjects(ccArray* arr);
// Releases the element and closes the gap (order kept). Asserts index < num.
void ccArrayRemoveObjectAtIndex(ccArray* arr, uint32_t index);
// Releases the element and moves the last one into the hole. Asserts index < num.
void ccArrayFastRemoveObjectAtIndex(ccArray* arr, uint32_t index);
// Removes the first occurrence, if any (order kept).
void ccArrayRemoveObject(ccArray* arr, const core::Object* object);
// ccArrayRemoveObject for each element of `minusArr`, in its order.
void ccArrayRemoveArray(ccArray* arr, const ccArray* minusArr);

// Sends the selector to each element in index order, with `args`. The count
// is read again before every step, so a call may remove elements (later ones
// shift down and are skipped) or append them (they are visited too). Every
// element must be of the selector's class.
template <class... Args>
void ccArrayMakeObjectsPerformSelector(const ccArray* arr, const core::Selector<void(Args...)>& selector,
                                       std::type_identity_t<Args>... args) {
    for (uint32_t i = 0; i < arr->num; ++i) selector(arr->arr[i], args...);
}

// The non-retaining twin: plain values (pointers, or integers stored in them).
struct ccCArray {
    uint32_t num;
    uint32_t max;
    void** arr;
};

ccCArray* ccCArrayNew(uint32_t capacity);
void ccCArrayFree(ccCArray* arr);
void ccCArrayDoubleCapacity(ccCArray* arr);
void ccCArrayEnsureExtraCapacity(ccCArray* arr, uint32_t extra);
uint32_t ccCArrayGetIndexOfValue(const ccCArray* arr, const void* value);
bool ccCArrayContainsValue(const ccCArray* arr, const void* value);
// The caller has made room.
void ccCArrayAppendValue(ccCArray* arr, void* value);
void ccCArrayAppendValueWithResize(ccCArray* arr, void* value);
void ccCArrayAppendArray(ccCArray* arr, const ccCArray* plusArr);
void ccCArrayAppendArrayWithResize(ccCArray* arr, const ccCArray* plusArr);
// Asserts index <= num ("Invalid index. Out of bounds") and grows the buffer
// when it is full, so an insertion never writes past it.
void ccCArrayInsertValueAtIndex(ccCArray* arr, void* value, uint32_t index);
// Keeps the capacity.
void ccCArrayRemoveAllValues(ccCArray* arr);
// Closes the gap (order kept). Asserts index < num.
void ccCArrayRemoveValueAtIndex(ccCArray* arr, uint32_t index);
// Moves the last value into the hole. Asserts index < num.
void ccCArrayFastRemoveValueAtIndex(ccCArray* arr, uint32_t index);
// Removes the first occurrence, if any.
void ccCArrayRemoveValue(ccCArray* arr, const void* value);
void ccCArrayRemoveArray(ccCArray* arr, const ccCArray* minusArr);
