#pragma once
// Ref<T>: the owning smart pointer for core::Object subclasses.
// Weak<T>: a zeroing weak reference; lock() gives a Ref<T> or null.
//
//   Ref<CCNode> node(new CCNode);   // adopts the creation's count (1)
//   Ref<CCNode> other = node;       // retains (2)
//   CCNode* raw = node.get();       // a plain pointer never owns
//   Ref<CCNode> again(raw);         // not fresh any more: retains (3)
//
// Thread safety: as for shared_ptr, one Ref object must not be written by one
// thread while another reads it; distinct Refs to one object are independent.
#include <cstddef>
#include <mutex>
#include <utility>

#include "platform/core/Object.h"

namespace core {

template <class T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    // Adopts a fresh object's creation count, otherwise retains.
    explicit Ref(T* p) noexcept : p_(p) {
        if (p_ && !p_->takeCreationCount()) p_->retain();
    }
    Ref(const Ref& o) noexcept : p_(o.p_) {
        if (p_) p_->retain();
    }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    Ref(const Ref<U>& o) noexcept : p_(o.get()) {
        if (p_) p_->retain();
    }
    template <class U>
    Ref(Ref<U>&& o) noexcept : p_(o.detach()) {}
    ~Ref() {
        if (p_) p_->release();
    }

    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset(T* p = nullptr) { *this = Ref(p); }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    operator T*() const noexcept { return p_; }

    // Gives up ownership without releasing; the caller now owns one count.
    T* detach() noexcept { return std::exchange(p_, nullptr); }
    // Takes over one count the caller already owns; never retains.
    static Ref adopt(T* p) noexcept {
        Ref r;
        r.p_ = p;
        return r;
    }

private:
    T* p_ = nullptr;
};

// Wraps a plain pointer in a Ref with the usual rule (adopt when fresh).
template <class T>
Ref<T> ref(T* p) {
    return Ref<T>(p);
}

// The one "create, initialise, else null" of every convenience constructor:
// adopts `fresh` (pass `new T` from inside T, whose constructors are
// protected), runs `init(*fresh)` and gives the object back when init returned
// true. When init fails, or throws, the half-made object is released and the
// result is null (or the exception goes on).
//
//   return core::makeInitialised(new CCSprite, [&](CCSprite& s) { return s.initWithFile(file); });
template <class T, class Init>
[[nodiscard]] Ref<T> makeInitialised(T* fresh, Init&& init) {
    Ref<T> object(fresh);
    if (!object || !static_cast<bool>(init(*object))) return nullptr;
    return object;
}

// The one keep-alive idiom: an owner for the rest of a scope, taken by code
// that calls out (a call-back, a removal, a delegate) while the call may drop
// the object's last other reference.
//
//   const auto self = core::keepAlive(this);  // the call-back may release us
//
// Always retains, even an object whose creation count nobody has adopted yet,
// so it never takes over its creator's ownership. Null gives null.
template <class T>
[[nodiscard]] Ref<T> keepAlive(T* object) noexcept {
    if (object) object->retain();
    return Ref<T>::adopt(object);
}

// The control block shared by an object and its weak references. The object
// clears it before it is deleted; lock() retains under the same mutex.
class WeakLink {
public:
    explicit WeakLink(const Object* o) : object_(o) {}
    void addRef() noexcept { links_.fetch_add(1, std::memory_order_relaxed); }
    void dropRef() noexcept {
        if (links_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    // Retains and returns the object, or null when it is being destroyed.
    const Object* lock() {
        std::lock_guard<std::mutex> g(mutex_);
        return object_ && object_->tryRetain() ? object_ : nullptr;
    }
    // Called once by the object's release() when its count reached zero.
    void clear() {
        std::lock_guard<std::mutex> g(mutex_);
        object_ = nullptr;
    }
    static WeakLink* of(const Object* o) { return o ? o->weakLink() : nullptr; }

private:
    std::mutex mutex_;
    const Object* object_;
    std::atomic<uint32_t> links_{1};  // the object's own reference
};

template <class T>
class Weak {
public:
    Weak() noexcept = default;
    Weak(T* p) : link_(WeakLink::of(p)), raw_(p) {
        if (link_) link_->addRef();
    }
    Weak(const Ref<T>& r) : Weak(r.get()) {}
    Weak(const Weak& o) : link_(o.link_), raw_(o.raw_) {
        if (link_) link_->addRef();
    }
    Weak& operator=(Weak o) noexcept {
        std::swap(link_, o.link_);
        std::swap(raw_, o.raw_);
        return *this;
    }
    ~Weak() {
        if (link_) link_->dropRef();
    }

    // A Ref to the object while it lives, else null.
    Ref<T> lock() const {
        if (!link_ || !link_->lock()) return nullptr;
        return Ref<T>::adopt(raw_);  // the lock's retain
    }
    bool expired() const { return !lock(); }
    // Identity, valid even after expiry (never dereference it).
    const T* address() const noexcept { return raw_; }

private:
    WeakLink* link_ = nullptr;
    T* raw_ = nullptr;
};

}  // namespace core
