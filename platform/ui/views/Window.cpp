/*
 * Connects a window to the shared Application, which hands out its creation order, tracks the key
 * window and hears of level changes, and passes touches on to views.
 */
#include "platform/ui/views/Window.h"

#include "platform/ui/views/Application.h"

namespace ui {

core::Ref<Window> Window::windowWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new Window, [&](Window& window) { return window.initWithFrame(frame); });
}

bool Window::initWithFrame(const gfx::Rect& frame) {
    if (!View::initWithFrame(frame)) return false;
    setHidden(true);
    creationOrder_ = Application::sharedApplication().windowCreated(this);
    return true;
}

Window::~Window() {
    // Also runs when initWithFrame failed before windowCreated, so windowDestroyed must accept a
    // window it was never told of.
    Application::sharedApplication().windowDestroyed(this);
}

void Window::makeKeyAndVisible() {
    setHidden(false);
    makeKeyWindow();
}

void Window::makeKeyWindow() {
    Application::sharedApplication().setKeyWindow(this);
}

bool Window::isKeyWindow() const {
    return Application::sharedApplication().keyWindow() == this;
}

Window* Window::keyWindow() {
    return Application::sharedApplication().keyWindow();
}

void Window::setWindowLevel(WindowLevel level) {
    if (level == level_) return;
    // Stored before the application is told, so windowLevel() already answers the new level during
    // that call.
    level_ = level;
    Application::sharedApplication().windowLevelChanged(this);
    markDirty();
}

void Window::sendEvent(const TouchSet& touches, Event* event) {
    for (Touch* touch : touches) {
        View* view = touch->view();
        if (!view || view->window() != this) continue;
        // One call per touch: two fingers on the same view arrive as two sets of one.
        sendTouchesToView(view, touch->phase(), TouchSet(touch), event);
    }
}

}  // namespace ui
