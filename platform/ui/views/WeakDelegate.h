#pragma once
// The one way the UI holds a delegate: weakly. A delegate is an object that
// is both a core::Object (so it can be watched) and the delegate interface
// I. The holder never keeps it alive; a call made through call() holds it
// for the duration of the call, so the delegate may drop its last other
// reference from inside. A hold() takes one lock for a stretch of calls
// (one per row of a table): each of its calls reaches the delegate only
// while it is still the holder's, and the hold keeps it alive to its end.
//
//   WeakDelegate<TextFieldDelegate> delegate_;
//   delegate_.set(controller);              // controller: Object + TextFieldDelegate
//   bool ok = delegate_.ask(true, [&](TextFieldDelegate& d) { return d.textFieldShouldReturn(this); });
//
// Threads: as the owning object (main thread for the UI).
#include <type_traits>

#include "platform/core/Ref.h"

namespace ui {

template <class I>
class WeakDelegate {
public:
    // Null clears it.
    template <class T>
    void set(T* delegate) {
        static_assert(std::is_base_of_v<core::Object, T> && std::is_base_of_v<I, T>,
                      "a delegate is an Object implementing the interface");
        object_ = core::Weak<core::Object>(delegate);
        interface_ = delegate;
    }
    void reset() {
        object_ = core::Weak<core::Object>();
        interface_ = nullptr;
    }

    // The delegate while it lives, else null. The pointer is only valid
    // while the caller holds the delegate another way; prefer call()/ask().
    I* get() const { return object_.expired() ? nullptr : interface_; }

    // Calls `f(delegate)` while the delegate lives; false when there is none.
    template <class F>
    bool call(F&& f) const {
        core::Ref<core::Object> keep = object_.lock();
        if (!keep) return false;
        f(*interface_);
        return true;
    }
    // Answers `f(delegate)`, or `fallback` when there is no delegate.
    template <class R, class F>
    R ask(R fallback, F&& f) const {
        core::Ref<core::Object> keep = object_.lock();
        if (!keep) return fallback;
        return f(*interface_);
    }

    // The delegate held from the first call until the hold ends.
    class Hold {
    public:
        explicit Hold(const WeakDelegate& owner) : owner_(owner) {}
        // As WeakDelegate::call; a delegate set since the last call is
        // locked (and held) anew.
        template <class F>
        bool call(F&& f) {
            if (!locked_ || owner_.interface_ != interface_) {
                keep_ = owner_.object_.lock();
                interface_ = keep_ ? owner_.interface_ : nullptr;
                locked_ = true;
            }
            if (!interface_) return false;
            f(*interface_);
            return true;
        }

    private:
        const WeakDelegate& owner_;  // outlives the hold (a local of the owner's method)
        core::Ref<core::Object> keep_;
        I* interface_ = nullptr;
        bool locked_ = false;
    };
    Hold hold() const { return Hold(*this); }

private:
    core::Weak<core::Object> object_;
    I* interface_ = nullptr;
};

}  // namespace ui
