/*
 * Passes touch, wheel, motion and cancel events up the responder chain by calling the same virtual
 * method on the next responder, so an override stops the climb unless it calls on. It also moves
 * first-responder status: both directions store the change in the window, then run the hook, then
 * update text input.
 */
#include "platform/ui/views/Responder.h"

#include "platform/core/Ref.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/Window.h"

namespace ui {

void Responder::touchesBegan(const TouchSet& touches, Event* event) {
    if (Responder* next = nextResponder()) next->touchesBegan(touches, event);
}
void Responder::touchesMoved(const TouchSet& touches, Event* event) {
    if (Responder* next = nextResponder()) next->touchesMoved(touches, event);
}
void Responder::touchesEnded(const TouchSet& touches, Event* event) {
    if (Responder* next = nextResponder()) next->touchesEnded(touches, event);
}
void Responder::touchesCancelled(const TouchSet& touches, Event* event) {
    if (Responder* next = nextResponder()) next->touchesCancelled(touches, event);
}

void Responder::scrollWheel(const gl::WheelEvent& event) {
    if (Responder* next = nextResponder()) next->scrollWheel(event);
}

void Responder::motionEnded(Motion motion) {
    if (Responder* next = nextResponder()) next->motionEnded(motion);
}

bool Responder::cancelOperation() {
    Responder* next = nextResponder();
    return next && next->cancelOperation();
}

bool Responder::becomeFirstResponder() {
    Window* window = responderWindow();
    if (!window) return false;
    core::Ref<Responder> current = window->firstResponder();
    // The present holder succeeds without being asked again whether it can become first responder,
    // and no hook runs.
    if (current.get() == this) return true;
    if (!canBecomeFirstResponder()) return false;
    // The old holder must agree before the window changes; a refusal leaves it in place.
    if (current && !current->resignFirstResponder()) return false;
    // Held to the end of the call, because the hook may drop the last other reference.
    const auto keep = core::keepAlive(this);
    window->setFirstResponder(this);
    didBecomeFirstResponder();
    TextInput::update();
    return true;
}

bool Responder::resignFirstResponder() {
    Window* window = responderWindow();
    if (!window || window->firstResponder().get() != this) return true;
    if (!canResignFirstResponder()) return false;
    const auto keep = core::keepAlive(this);
    window->setFirstResponder(nullptr);
    didResignFirstResponder();
    TextInput::update();
    return true;
}

bool Responder::isFirstResponder() const {
    Window* window = responderWindow();
    return window && window->firstResponder().get() == this;
}

}  // namespace ui
