/*
 * Pairs each retain with one release across copying, moving, assignment and destruction.
 * Raw-pointer and copy assignment go through reset(), which swaps the pointer, retains the new
 * object and then releases the old one; moves hand the reference over without touching a count.
 */
#pragma once
// Keeps one platform object retained (core::Object's retain/release) for as
// long as the holder has it. Setting the object already held changes nothing.
// One thread at a time per holder.
#include <cstddef>
#include <utility>

#include "platform/core/Object.h"

template <class T>
class OFRetainedPtr {
public:
    OFRetainedPtr() = default;
    OFRetainedPtr(std::nullptr_t) {}
    OFRetainedPtr(T* object) : m_pObject(object) { retain(); }
    OFRetainedPtr(const OFRetainedPtr& other) : m_pObject(other.m_pObject) { retain(); }
    OFRetainedPtr(OFRetainedPtr&& other) noexcept : m_pObject(std::exchange(other.m_pObject, nullptr)) {}
    ~OFRetainedPtr() {
        if (m_pObject) m_pObject->release();
    }

    OFRetainedPtr& operator=(T* object) {
        reset(object);
        return *this;
    }
    OFRetainedPtr& operator=(const OFRetainedPtr& other) {
        reset(other.m_pObject);
        return *this;
    }
    OFRetainedPtr& operator=(OFRetainedPtr&& other) noexcept {
        if (this != &other) {
            // Emptying `other` means its destructor releases nothing; the moved reference is now
            // this holder's to release.
            T* old = std::exchange(m_pObject, std::exchange(other.m_pObject, nullptr));
            if (old) old->release();
        }
        return *this;
    }

    void reset(T* object = nullptr) {
        if (object == m_pObject) return;
        // The holder already points at the new object when the old one is released, so code run by
        // that release sees the new value here.
        T* old = std::exchange(m_pObject, object);
        retain();
        if (old) old->release();
    }

    T* get() const { return m_pObject; }
    T* operator->() const { return m_pObject; }
    operator T*() const { return m_pObject; }
    explicit operator bool() const { return m_pObject != nullptr; }

private:
    void retain() {
        if (m_pObject) m_pObject->retain();
    }
    T* m_pObject = nullptr;
};
