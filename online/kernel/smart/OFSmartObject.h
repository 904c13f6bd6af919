#pragma once
// The online kernel's own intrusively reference-counted objects.
//
// OFSmartObject starts with a count of 0; OFPointer takes a reference when it
// is given the object and releases it when it lets go; the object destroys
// itself through its virtual destructor when the last reference is released.
// There is no public retain: only OFPointer raises the count.
//
// Counts are plain integers: an object and the pointers to it are used from
// one thread at a time (the main thread).
#include <cstdint>
#include <utility>

#include "online/kernel/smart/OFRTTI.h"

class OFSmartObject {
public:
    static const OFRTTI s_RTTI;

    OFSmartObject(const OFSmartObject&) = delete;
    OFSmartObject& operator=(const OFSmartObject&) = delete;

    // The class's own type record; subclasses override (OF_DECLARE_RTTI).
    virtual const OFRTTI* GetRTTI() const { return &s_RTTI; }
    bool IsKindOf(const OFRTTI* kind) const { return GetRTTI()->IsKindOf(kind); }

    // Drops one reference; destroys the object when it was the last.
    void Release() {
        if (--m_referenceCount == 0) delete this;
    }
    int32_t GetReferenceCount() const { return m_referenceCount; }

protected:
    OFSmartObject() = default;
    virtual ~OFSmartObject() = default;

private:
    template <class T>
    friend class OFPointer;
    void AddReference() { ++m_referenceCount; }

    int32_t m_referenceCount = 0;
};

template <class T>
class OFPointer {
public:
    OFPointer() = default;
    OFPointer(std::nullptr_t) {}
    OFPointer(T* object) : m_pObject(object) { take(); }
    OFPointer(const OFPointer& other) : m_pObject(other.m_pObject) { take(); }
    template <class U>
    OFPointer(const OFPointer<U>& other) : m_pObject(other.get()) {
        take();
    }
    OFPointer(OFPointer&& other) noexcept : m_pObject(std::exchange(other.m_pObject, nullptr)) {}
    ~OFPointer() {
        if (m_pObject) m_pObject->Release();
    }

    OFPointer& operator=(T* object) {
        // Holding the same object already changes no count.
        if (object == m_pObject) return *this;
        T* old = std::exchange(m_pObject, object);
        take();
        if (old) old->Release();
        return *this;
    }
    OFPointer& operator=(const OFPointer& other) { return *this = other.m_pObject; }
    OFPointer& operator=(OFPointer&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(m_pObject, std::exchange(other.m_pObject, nullptr));
            if (old) old->Release();
        }
        return *this;
    }

    T* get() const { return m_pObject; }
    T* operator->() const { return m_pObject; }
    T& operator*() const { return *m_pObject; }
    operator T*() const { return m_pObject; }
    explicit operator bool() const { return m_pObject != nullptr; }

private:
    void take() {
        if (m_pObject) static_cast<OFSmartObject*>(m_pObject)->AddReference();
    }
    T* m_pObject = nullptr;
};
