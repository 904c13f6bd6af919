/*
 * Wraps the ccArray C functions in a reference-counted object. Each factory creates an instance
 * and runs one init form, every init form goes through initWithCapacity, and the destructor hands
 * the record to ccArrayFree. An init form has to run before anything else, because the queries and
 * edits dereference data_ without testing it. Removals by index are range-checked here, while
 * insertion leaves its bound to the C function.
 */
#include "engine/support/CCArray.h"

#include "platform/core/Exception.h"
#include "platform/core/Format.h"

core::Ref<CCArray> CCArray::array() {
    return core::makeInitialised(new CCArray, [](CCArray& a) { return a.init(); });
}

core::Ref<CCArray> CCArray::arrayWithCapacity(uint32_t capacity) {
    return core::makeInitialised(new CCArray, [=](CCArray& a) { return a.initWithCapacity(capacity); });
}

core::Ref<CCArray> CCArray::arrayWithArray(const CCArray* other) {
    return core::makeInitialised(new CCArray, [=](CCArray& a) { return a.initWithArray(other); });
}

core::Ref<CCArray> CCArray::arrayWithNSArray(const ObjectVector& objects) {
    return core::makeInitialised(new CCArray, [&](CCArray& a) { return a.initWithNSArray(objects); });
}

CCArray::~CCArray() {
    ccArrayFree(data_);
}

bool CCArray::init() {
    return initWithCapacity(2);
}

bool CCArray::initWithCapacity(uint32_t capacity) {
    // Overwriting a live data_ would lose the only pointer to the first record and to the retains
    // it holds.
    CORE_ASSERT(data_ == nullptr, "CCArray already initialised");
    data_ = ccArrayNew(capacity);
    return true;
}

bool CCArray::initWithArray(const CCArray* other) {
    // The record is sized to the source first, so the append that follows has room for all its
    // elements without growing.
    if (!initWithCapacity(other ? other->count() : 0)) return false;
    if (other) addObjectsFromArray(other);
    return true;
}

bool CCArray::initWithNSArray(const ObjectVector& objects) {
    if (!initWithCapacity(static_cast<uint32_t>(objects.size()))) return false;
    addObjectsFromNSArray(objects);
    return true;
}

// --- queries

uint32_t CCArray::indexOfObject(const core::Object* object) const {
    return ccArrayGetIndexOfObject(data_, object);
}

bool CCArray::containsObject(const core::Object* object) const {
    return ccArrayContainsObject(data_, object);
}

void CCArray::throwRange() const {
    // The number reported is the count, not the index asked for: reading index 7 of a 3-element
    // array gives objectAtIndex(3).
    throw core::Exception(
        core::kRange, core::format("index out of range in objectAtIndex(%d)", static_cast<int>(data_->num)));
}

core::Object* CCArray::lastObject() const {
    return data_->num > 0 ? data_->arr[data_->num - 1] : nullptr;
}

CCArray::ObjectVector CCArray::getNSArray() const {
    ObjectVector objects;
    objects.reserve(data_->num);
    // Each raw pointer becomes a Ref with its own retain, so the copied elements stay alive even
    // after this array drops them.
    for (core::Object* o : *this) objects.emplace_back(o);
    return objects;
}

// --- adding

void CCArray::addObject(core::Object* object) {
    CORE_ASSERT(object != nullptr, "Argument must be non-nil");
    ccArrayAppendObjectWithResize(data_, object);
}

void CCArray::addObjectsFromArray(const CCArray* other) {
    if (other) ccArrayAppendArrayWithResize(data_, other->data_);
}

void CCArray::addObjectsFromNSArray(const ObjectVector& objects) {
    // The whole input is checked before the first append, so a null in the middle is caught while
    // the array is still unchanged.
    for (const auto& o : objects) CORE_ASSERT(o != nullptr, "Argument must be non-nil");
    // Makes room for the batch once, since the loop below uses the append without the resize step.
    ccArrayEnsureExtraCapacity(data_, static_cast<uint32_t>(objects.size()));
    for (const auto& o : objects) ccArrayAppendObject(data_, o.get());
}

void CCArray::insertObject(core::Object* object, uint32_t index) {
    CORE_ASSERT(object != nullptr, "Argument must be non-nil");
    ccArrayInsertObjectAtIndex(data_, object, index);
}

// --- removing

void CCArray::removeObject(const core::Object* object) {
    ccArrayRemoveObject(data_, object);
}

void CCArray::removeObjectAtIndex(uint32_t index) {
    checkIndex(index);
    ccArrayRemoveObjectAtIndex(data_, index);
}

void CCArray::removeLastObject() {
    checkIndex(data_->num - 1);  // an empty array wraps to a huge index, which fails
    ccArrayRemoveObjectAtIndex(data_, data_->num - 1);
}

void CCArray::removeObjectsInArray(const CCArray* other) {
    if (other) ccArrayRemoveArray(data_, other->data_);
}

void CCArray::removeAllObjects() {
    ccArrayRemoveAllObjects(data_);
}

void CCArray::fastRemoveObject(const core::Object* object) {
    const uint32_t index = ccArrayGetIndexOfObject(data_, object);
    // Removing B from [A, B, C, D] leaves [A, D, C], so use this only where order does not matter.
    if (index != CC_INVALID_INDEX) ccArrayFastRemoveObjectAtIndex(data_, index);
}

void CCArray::fastRemoveObjectAtIndex(uint32_t index) {
    checkIndex(index);
    ccArrayFastRemoveObjectAtIndex(data_, index);
}
