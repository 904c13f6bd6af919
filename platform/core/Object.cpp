/*
 * Counts the owners of an object and deletes it when the last one lets go. The count and the weak
 * block work together: release() clears the block once the count is zero, and tryRetain() never
 * raises a zero count, so a weak lock cannot revive a dying object. The block is made on first
 * demand, and the fresh flag records whether the creation's count is still there to adopt.
 */
#include "platform/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/core/AutoreleasePool.h"
#include "platform/core/Format.h"
#include "platform/core/Ref.h"

namespace core {

Object::~Object() {
    if (WeakLink* link = weak_.load(std::memory_order_acquire)) link->dropRef();
}

void Object::retain() const noexcept {
    refs_.fetch_add(1, std::memory_order_relaxed);
}

void Object::release() const {
    // Loading first keeps the common path (not fresh) free of a store.
    if (fresh_.load(std::memory_order_relaxed)) fresh_.store(false, std::memory_order_relaxed);
    // The acquire-release order lets the deleting thread see what the other owners wrote before
    // they let go.
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // Cleared before the delete, so the weak link is already cut when derived destructors run.
    if (WeakLink* link = weak_.load(std::memory_order_acquire)) link->clear();
    delete this;
}

bool Object::tryRetain() const noexcept {
    uint32_t n = refs_.load(std::memory_order_relaxed);
    // A failed exchange reloads n, so the loop ends either with a nonzero count raised by one or
    // with zero seen.
    while (n != 0) {
        if (refs_.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) return true;
    }
    return false;
}

WeakLink* Object::weakLink() const {
    WeakLink* link = weak_.load(std::memory_order_acquire);
    if (link) return link;
    auto* fresh = new WeakLink(this);
    if (weak_.compare_exchange_strong(link, fresh, std::memory_order_acq_rel)) return fresh;
    fresh->dropRef();  // another thread won; `link` now holds its block
    return link;
}

Object* Object::autorelease() {
    // The creation's count now belongs to the pool; a Ref made later must add its own instead of
    // adopting this one.
    if (fresh_.load(std::memory_order_relaxed)) fresh_.store(false, std::memory_order_relaxed);
    AutoreleasePool::add(this);
    return this;
}

std::string Object::className() const {
    // typeid gives the most derived class, except during destruction, when it gives the class
    // whose destructor is running.
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Drop namespaces but keep template arguments intact.
    size_t cut = std::string::npos, depth = 0;
    // For "a::B<c::D>" the last colon outside angle brackets is at index 2, which leaves
    // "B<c::D>".
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>') --depth;
        if (depth == 0 && name[i] == ':') cut = i;
    }
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::string Object::description() const {
    return describe(this, nullptr);
}

}  // namespace core
