#pragma once
// An object that takes part in event handling: views and their controllers
// are responders. Touch methods the receiver does not handle go on to
// nextResponder() (a view's controller, else its superview; a controller's
// presenter, else its view's superview); the chain ends at the window.
//
// First responder: each window has at most one. becomeFirstResponder()
// succeeds when the receiver can become first responder, belongs to a
// window, and that window's current first responder (if another) agrees to
// resign. Subclasses that react (text input) override the did… hooks.
//
// Threads: main thread only.
#include "platform/core/Object.h"
#include "platform/gl/InputEvent.h"
#include "platform/ui/views/Touch.h"

namespace ui {

class Window;

// Motions of the device that reach responders (the accelerometer's shake).
enum class Motion : int { Shake = 1 };

class Responder : public core::Object {
public:
    // The next object of the chain, or null; the base has none.
    virtual Responder* nextResponder() const { return nullptr; }

    // The base forwards each to nextResponder().
    virtual void touchesBegan(const TouchSet& touches, Event* event);
    virtual void touchesMoved(const TouchSet& touches, Event* event);
    virtual void touchesEnded(const TouchSet& touches, Event* event);
    virtual void touchesCancelled(const TouchSet& touches, Event* event);
    // A turn of the wheel over the receiver (scroll views take it); the
    // base forwards it to nextResponder().
    virtual void scrollWheel(const gl::WheelEvent& event);
    // A motion of the device ended (Accelerometer.h sends a shake to the key
    // window's first responder, else to the key window); the base forwards
    // it to nextResponder().
    virtual void motionEnded(Motion motion);
    // The Escape key that nothing else took (Application::handleInput): a
    // receiver that closes what it shows does so and answers true; the base
    // forwards it to nextResponder() and answers false at the chain's end.
    virtual bool cancelOperation();

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // True when the receiver is (or already was) its window's first responder.
    virtual bool becomeFirstResponder();
    // True when the receiver is not first responder afterwards.
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    // The window whose first responder this could be (null: none).
    virtual Window* responderWindow() const { return nullptr; }

protected:
    Responder() = default;
    ~Responder() override = default;

    // Called after the receiver became, or stopped being, first responder.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
};

}  // namespace ui
