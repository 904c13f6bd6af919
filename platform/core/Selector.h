#pragma once
// Selectors: a member function of an Object subclass, captured with its name.
//
//   auto sel = CORE_SELECTOR(Player, tick);      // Selector<void(float)>
//   sel(player, 0.016f);                         // calls player->tick(0.016f)
//   sel.name();                                  // "tick"
//
// Two selectors are equal when they have the same call form and the same
// name: as on the original platform a selector is a method name, so the same
// selector sent to one target always reaches the same (possibly overridden)
// method. Selectors are not bound to a target: targets travel beside them.
//
// The four call forms used by the system:
//   SchedulerSelector  void(float dt)             scheduled selectors
//   CallSelector       void()                     call-backs without argument
//   SenderSelector     void(Object* sender)       call-backs and menu items
//   DataSelector       void(Object* node, void* data)
#include <cstring>
#include <type_traits>

#include "platform/core/Object.h"

namespace core {

template <class Signature>
class Selector;

template <class... Args>
class Selector<void(Args...)> {
public:
    Selector() noexcept = default;

    template <class T>
    Selector(void (T::*method)(Args...), const char* name) noexcept : name_(name) {
        static_assert(std::is_base_of_v<Object, T>, "selectors name members of Object subclasses");
        static_assert(sizeof method <= sizeof storage_);
        std::memcpy(storage_, &method, sizeof method);
        thunk_ = [](const unsigned char* storage, Object* target, Args... args) {
            void (T::*m)(Args...);
            std::memcpy(&m, storage, sizeof m);
            (static_cast<T*>(target)->*m)(args...);
        };
    }

    // The same selector with the member fixed at compile time, so that a
    // call goes straight to it (CORE_SELECTOR makes these).
    template <class T, void (T::*Method)(Args...)>
    static Selector direct(const char* name) noexcept {
        static_assert(std::is_base_of_v<Object, T>, "selectors name members of Object subclasses");
        Selector selector;
        selector.name_ = name;
        selector.thunk_ = [](const unsigned char*, Object* target, Args... args) {
            (static_cast<T*>(target)->*Method)(args...);
        };
        return selector;
    }

    // Sends the selector to `target`, which must be of the member's class.
    // The selector is read whole before the member runs, so the member may
    // change or free the selector it was called through.
    void operator()(Object* target, Args... args) const { thunk_(storage_, target, args...); }

    const char* name() const noexcept { return name_ ? name_ : ""; }
    explicit operator bool() const noexcept { return thunk_ != nullptr; }

    friend bool operator==(const Selector& a, const Selector& b) noexcept {
        if (!a.name_ || !b.name_) return a.name_ == b.name_;
        return a.name_ == b.name_ || std::strcmp(a.name_, b.name_) == 0;
    }

private:
    using Thunk = void (*)(const unsigned char*, Object*, Args...);
    alignas(void*) unsigned char storage_[2 * sizeof(void*)] = {};
    Thunk thunk_ = nullptr;
    const char* name_ = nullptr;
};

using SchedulerSelector = Selector<void(float)>;
using CallSelector = Selector<void()>;
using SenderSelector = Selector<void(Object*)>;
using DataSelector = Selector<void(Object*, void*)>;

// Deduces the call form from the member's type.
template <class T, class... Args>
Selector<void(Args...)> makeSelector(void (T::*method)(Args...), const char* name) noexcept {
    return Selector<void(Args...)>(method, name);
}

// The selector of the member `Method`, called without going through a
// member pointer at run time. The first argument only deduces the call form.
template <auto Method, class T, class... Args>
Selector<void(Args...)> makeDirectSelector(void (T::*)(Args...), const char* name) noexcept {
    return Selector<void(Args...)>::template direct<T, Method>(name);
}

}  // namespace core

// CORE_SELECTOR(Class, method): the selector of Class::method, named "method".
#define CORE_SELECTOR(Class, method) ::core::makeDirectSelector<&Class::method>(&Class::method, #method)
