#pragma once
// The root of every reference-counted object of the engine, the sound engine,
// the online client and the UI.
//
// Ownership rules (docs/object-model.md):
//  - An object is born with a count of 1, owned by its creator. The first
//    Ref<T> made from the fresh object adopts that count; autorelease() or
//    release() also give it up.
//  - retain()/release() are thread-safe (atomic count). The object is deleted
//    on the thread that drops the last reference.
//  - Objects live on the heap only: constructors are protected, the
//    destructor is protected, and nothing but release() deletes.
//  - Weak<T> (Ref.h) is a zeroing weak link, for delegates and back links.
#include <atomic>
#include <cstdint>
#include <string>

namespace core {

class WeakLink;

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Adds one owner.
    void retain() const noexcept;
    // Drops one owner; deletes the object when none remain.
    void release() const;
    // Hands the caller's ownership to the innermost autorelease pool of this
    // thread, which releases it when drained. Returns this.
    Object* autorelease();
    // The number of owners (a pending autorelease still counts as one).
    uint32_t retainCount() const noexcept { return refs_.load(std::memory_order_acquire); }

    // The class name without namespaces ("CCNode").
    std::string className() const;
    // "<ClassName = 0A1B2C3D>"; classes override with their own fields
    // through core::describe().
    virtual std::string description() const;

    // Used by Ref<T>: true until the creation's count has been taken over.
    bool takeCreationCount() const noexcept { return fresh_.exchange(false, std::memory_order_acq_rel); }

protected:
    Object() = default;
    virtual ~Object();

private:
    friend class WeakLink;
    // Increments the count unless it already reached zero (for Weak<T>::lock).
    bool tryRetain() const noexcept;
    WeakLink* weakLink() const;

    mutable std::atomic<uint32_t> refs_{1};
    mutable std::atomic<bool> fresh_{true};
    mutable std::atomic<WeakLink*> weak_{nullptr};
};

}  // namespace core
