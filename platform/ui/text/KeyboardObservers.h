#pragma once
// The keyboard's will-show and will-hide announcements (Keyboard.h)
// delivered to two member functions of one owner, for a page or control
// that moves its views out of the keyboard's way while it is on screen.
//
//   m_keyboard.start(this, &Page::keyboardWillShow, &Page::keyboardWillHide);
//   ...
//   m_keyboard.stop();
//
// Each member takes the announcement's user info (the keyboard's frames,
// duration and curve) or nothing. The owner is held weakly, so an
// announcement never keeps it alive. start() replaces an earlier pair;
// stop() and the holder's destruction remove both observers.
//
// Ownership: the owner keeps the holder as a member. Threads: main thread
// only, as the announcements are.
#include <functional>
#include <type_traits>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"

namespace ui {

class KeyboardObservers {
public:
    using Handler = std::function<void(const core::Value& userInfo)>;

    template <class Owner, class Show, class Hide>
    void start(Owner* owner, Show willShow, Hide willHide) {
        startWith(deliverTo(owner, willShow), deliverTo(owner, willHide));
    }
    // Both handlers run with the announcement's user info.
    void startWith(Handler willShow, Handler willHide);
    void stop();
    bool isObserving() const { return m_show != nullptr; }

private:
    // Calls `member` on the owner while it lives, with the user info when
    // the member takes it.
    template <class Owner, class Member>
    static Handler deliverTo(Owner* owner, Member member) {
        return [weak = core::Weak<Owner>(owner), member](const core::Value& userInfo) {
            core::Ref<Owner> alive = weak.lock();
            if (!alive) return;
            if constexpr (std::is_invocable_v<Member, Owner&, const core::Value&>)
                std::invoke(member, *alive, userInfo);
            else
                std::invoke(member, *alive);
        };
    }

    core::Ref<core::Object> m_show, m_hide;
};

}  // namespace ui
