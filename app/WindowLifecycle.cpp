#include "app/WindowLifecycle.h"

namespace app {

ui::LifecycleEvent lifecycleEventOf(gl::WindowEvent event) {
    switch (event) {
        case gl::WindowEvent::FocusLost:
            return ui::LifecycleEvent::WillResignActive;
        case gl::WindowEvent::FocusGained:
            return ui::LifecycleEvent::DidBecomeActive;
        case gl::WindowEvent::Minimized:
            return ui::LifecycleEvent::DidEnterBackground;
        case gl::WindowEvent::Restored:
            break;
    }
    return ui::LifecycleEvent::WillEnterForeground;
}

void postWindowEventsAsLifecycle() {
    gl::Display::setWindowEventHandler(
        [](gl::WindowEvent event) { ui::Application::sharedApplication().post(lifecycleEventOf(event)); });
}

}  // namespace app
