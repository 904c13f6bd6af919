#pragma once
// The root of a view tree, covering the screen. Windows draw and take
// touches by level (normal < alert < keyboard), then by creation order.
// A window is hidden until shown (makeKeyAndVisible, or setHidden(false)).
// The application keeps the list of windows and the key window; each
// window has at most one first responder (Responder.h).
//
// sendEvent hands a touch event to the views its touches belong to.
//
// Threads: main thread only.
#include <cstdint>

#include "platform/core/Ref.h"
#include "platform/ui/views/View.h"

namespace ui {

using WindowLevel = float;
inline constexpr WindowLevel kWindowLevelNormal = 0;
inline constexpr WindowLevel kWindowLevelAlert = 2000;
inline constexpr WindowLevel kWindowLevelKeyboard = 3000;

class Window : public View {
public:
    static core::Ref<Window> windowWithFrame(const gfx::Rect& frame);
    bool initWithFrame(const gfx::Rect& frame) override;

    // Shows the window and makes it the application's key window (retained
    // by the application until another becomes key).
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    // The application's key window (Application::keyWindow()).
    static Window* keyWindow();

    WindowLevel windowLevel() const { return level_; }
    void setWindowLevel(WindowLevel level);
    // The order the application sorts equal levels by.
    uint64_t creationOrder() const { return creationOrder_; }

    // The first responder, or null.
    core::Ref<Responder> firstResponder() const { return firstResponder_.lock(); }
    // Used by Responder: becoming and resigning go through it.
    void setFirstResponder(Responder* responder) { firstResponder_ = core::Weak<Responder>(responder); }

    // Delivers `event`'s touches in `touches` to their views by phase.
    void sendEvent(const TouchSet& touches, Event* event);

    // The chain ends at the window.
    Responder* nextResponder() const override { return nullptr; }
    Window* responderWindow() const override { return const_cast<Window*>(this); }

protected:
    Window() { isWindow_ = true; }
    ~Window() override;

private:
    WindowLevel level_ = kWindowLevelNormal;
    uint64_t creationOrder_ = 0;
    core::Weak<Responder> firstResponder_;
};

}  // namespace ui
