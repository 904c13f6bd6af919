/*
 * Registers two handlers on the default notification centre and holds the returned observer
 * objects, so that letting go of them ends the delivery.
 */
#include "platform/ui/text/KeyboardObservers.h"

#include <utility>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/views/Notifications.h"

namespace ui {

void KeyboardObservers::startWith(Handler willShow, Handler willHide) {
    core::NotificationCenter& center = core::NotificationCenter::defaultCenter();
    // Moves the handler into the closure the centre keeps, so it outlives this call.
    auto forward = [](Handler handler) {
        return [handler = std::move(handler)](core::Notification* note) { handler(note->userInfo()); };
    };
    m_show = center.addObserverForName(kKeyboardWillShowNotification, nullptr, forward(std::move(willShow)));
    m_hide = center.addObserverForName(kKeyboardWillHideNotification, nullptr, forward(std::move(willHide)));
}

void KeyboardObservers::stop() {
    m_show = nullptr;
    m_hide = nullptr;
}

}  // namespace ui
