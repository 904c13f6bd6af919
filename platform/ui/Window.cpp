/*
 * Creates windows and shares one function-local static slot between makeKeyAndVisible(), which
 * stores a reference there, and keyWindow(), which reads it and gives null before the first store.
 */
#include "platform/ui/Window.h"

namespace ui {
namespace {

core::Ref<Window>& keyWindowSlot() {
    static core::Ref<Window> key;
    return key;
}

}  // namespace

core::Ref<Window> Window::windowWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new Window, [&](Window& window) { return window.initWithFrame(frame); });
}

Window::~Window() = default;

void Window::makeKeyAndVisible() {
    keyWindowSlot() = core::Ref<Window>(this);
    setHidden(false);
}

Window* Window::keyWindow() {
    return keyWindowSlot().get();
}

}  // namespace ui
