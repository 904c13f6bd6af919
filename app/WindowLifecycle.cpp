/*
 * Posts each window event to the shared application as a lifecycle event, using the UI toolkit's
 * own mapping.
 */
#include "app/WindowLifecycle.h"

namespace app {

ui::LifecycleEvent lifecycleEventOf(gl::WindowEvent event) {
    return ui::lifecycleEventOf(event);
}

void postWindowEventsAsLifecycle() {
    gl::Display::setWindowEventHandler(
        [](gl::WindowEvent event) { ui::Application::sharedApplication().post(lifecycleEventOf(event)); });
}

}  // namespace app
