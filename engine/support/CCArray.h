#pragma once
// CCArray: the object wrapper around one ccArray, what nodes use for their
// children. Each element holds one retain; removal may therefore destroy the
// element (retain it first when you still need it). Searches compare
// identity, never equality.
//
//   auto children = CCArray::arrayWithCapacity(4);
//   children->addObject(node);
//   for (core::Object* o : *children) ...            // re-reads the count; the
//                                                    // array must outlive the loop
//   for (CCNode* n : children->objectsAs<CCNode>()) ...
//
// Iteration reads `count` again before every step and indexes the live
// buffer, as the engine's loops do: removing the current element from inside
// the loop skips the one that moves into its place, and appended elements
// are visited. Such changes are not detected.
//
// The platform array of the original design is a std::vector of Refs here
// (ObjectVector): getNSArray copies the elements out, the NSArray forms take
// them in order.
//
// Not thread-safe: one thread at a time.
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/support/ccCArray.h"
#include "platform/core/Ref.h"
#include "platform/core/Selector.h"

class CCArray : public core::Object {
public:
    using ObjectVector = std::vector<core::Ref<core::Object>>;

    static core::Ref<CCArray> array();
    static core::Ref<CCArray> arrayWithCapacity(uint32_t capacity);
    static core::Ref<CCArray> arrayWithArray(const CCArray* other);
    static core::Ref<CCArray> arrayWithNSArray(const ObjectVector& objects);

    // Capacity 2.
    bool init();
    // A capacity of 0 is taken as 1.
    bool initWithCapacity(uint32_t capacity);
    // Capacity = the other's count (at least 1), then its objects. A null
    // array counts as empty.
    bool initWithArray(const CCArray* other);
    bool initWithNSArray(const ObjectVector& objects);

    // --- queries
    uint32_t count() const { return data_->num; }
    uint32_t capacity() const { return data_->max; }
    // The first index of this very object, else CC_INVALID_INDEX.
    uint32_t indexOfObject(const core::Object* object) const;
    bool containsObject(const core::Object* object) const;
    // Throws core::Exception(core::kRange, "index out of range in
    // objectAtIndex(<count>)") for any index at or past the count.
    core::Object* objectAtIndex(uint32_t index) const {
        if (index >= data_->num) throwRange();
        return data_->arr[index];
    }
    // Null when empty.
    core::Object* lastObject() const;
    // A new vector with the same objects in the same order.
    ObjectVector getNSArray() const;
    // The record itself, for hot loops that index `arr` directly.
    ccArray* data() const { return data_; }

    // --- adding (objects must be non-null: "Argument must be non-nil")
    void addObject(core::Object* object);
    void addObjectsFromArray(const CCArray* other);
    void addObjectsFromNSArray(const ObjectVector& objects);
    // Asserts index <= count ("Invalid index. Out of bounds").
    void insertObject(core::Object* object, uint32_t index);

    // --- removing. The index forms (and removeLastObject on an empty
    // array) throw the same range exception as objectAtIndex.
    // First occurrence only, order kept; nothing when absent.
    void removeObject(const core::Object* object);
    void removeObjectAtIndex(uint32_t index);
    void removeLastObject();
    // One occurrence per element of `other`, in its order.
    void removeObjectsInArray(const CCArray* other);
    // Releases from the last element to the first; the capacity stays.
    void removeAllObjects();
    // First occurrence; the last element moves into the hole; nothing when absent.
    void fastRemoveObject(const core::Object* object);
    void fastRemoveObjectAtIndex(uint32_t index);

    // Sends the selector to every element in index order (count re-read at
    // each step); every element must be of the selector's class.
    template <class... Args>
    void makeObjectsPerformSelector(const core::Selector<void(Args...)>& selector,
                                    std::type_identity_t<Args>... args) {
        ccArrayMakeObjectsPerformSelector<Args...>(data_, selector, args...);
    }

    // --- iteration (see the header comment)
    template <class T>
    class Iterator {
    public:
        struct Sentinel {};
        Iterator(const ccArray* data, uint32_t i) : data_(data), i_(i) {}
        T* operator*() const { return static_cast<T*>(data_->arr[i_]); }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator!=(Sentinel) const { return i_ < data_->num; }
        bool operator==(Sentinel s) const { return !(*this != s); }

    private:
        const ccArray* data_;
        uint32_t i_;
    };
    // Iterates with every element cast to T (which the caller guarantees).
    // Holds a retain on the array for the loop's duration, so it is safe on a
    // temporary: `for (CCNode* n : makeArray()->objectsAs<CCNode>())`.
    template <class T>
    class Range {
    public:
        explicit Range(const CCArray* array) : array_(array) {}
        Iterator<T> begin() const { return Iterator<T>(array_->data_, 0); }
        typename Iterator<T>::Sentinel end() const { return {}; }

    private:
        core::Ref<const CCArray> array_;
    };

    Iterator<core::Object> begin() const { return Iterator<core::Object>(data_, 0); }
    Iterator<core::Object>::Sentinel end() const { return {}; }
    template <class T>
    Range<T> objectsAs() const {
        return Range<T>(this);
    }

protected:
    CCArray() = default;
    ~CCArray() override;

private:
    // Range-checks an index for the removal forms.
    void checkIndex(uint32_t index) const {
        if (index >= data_->num) throwRange();
    }
    // The range exception, filled with the count.
    [[noreturn]] void throwRange() const;

    ccArray* data_ = nullptr;
};
