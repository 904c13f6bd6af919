#pragma once
// The window's events as the application's lifecycle: until the UI toolkit
// hands them on itself, the app posts one ui::Application event for each
// (the game's delegate turns them into calls on the director). Losing the
// focus resigns active, getting it back becomes active, minimising enters
// the background and restoring comes back to the foreground; quitting is
// posted by the app as it ends (WillTerminate). Main thread.
#include "platform/gl/Display.h"
#include "platform/ui/views/Application.h"

namespace app {

ui::LifecycleEvent lifecycleEventOf(gl::WindowEvent event);
// Routes the display's window events to ui::Application::post (once, at start-up).
void postWindowEventsAsLifecycle();

}  // namespace app
