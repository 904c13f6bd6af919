#pragma once
// The application delegate: the game's start-up, and the application's
// events handed on to the director.
//
// applicationDidFinishLaunching runs the start-up in this order: seed the
// random numbers (Random.h); prepare the score file (ScoreFile.h: the
// documents folder made, the bundle's copy or the default rows); the window
// over the main screen; the display-link director, or the timer director
// when the system refuses it; portrait, frames-per-second display off, 1/60 s
// between frames; the GL view (RGB565, no depth buffer, no retained back
// buffer) given to the director and the window, which is shown and receives
// the pointer's events; portrait again and the frames-per-second display on;
// multiple touches; 32-bit textures for images with alpha; the first scene
// (the menu unless the caller names another); last, the online client with
// the product's credentials (Online.h).
//
// The application's events (ui::Application's notifications, which the app
// posts for the window's focus, minimising and quitting) each become one call
// on the director: resign active pauses, become active resumes, the
// background stops the animation and the foreground starts it, a memory
// warning purges the cached data, a significant time change makes the next
// frame's delta time zero, and termination ends the director.
//
// Ownership: the delegate holds the window; it observes the notifications
// from launching until it is destroyed. Main thread. The director type is
// chosen once per process: launch once (setDirectorType asserts when a
// director exists).
#include <functional>

#include "engine/nodes/CCScene.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/ui/views/Window.h"

namespace game {

class VarnotrekAppDelegate : public core::Object {
public:
    using SceneMaker = std::function<core::Ref<CCScene>()>;

    VarnotrekAppDelegate() = default;
    ~VarnotrekAppDelegate() override;

    // The start-up above. `firstScene` null: the menu. False, with a logged
    // line, when the GL view or the first scene cannot be made.
    bool applicationDidFinishLaunching(const SceneMaker& firstScene = {});
    ui::Window* window() const { return window_.get(); }

    // Subscribes the calls below to the application's notifications
    // (launching does it; tests that bring their own director call it).
    void observeApplicationEvents();

    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidReceiveMemoryWarning();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();
    void applicationSignificantTimeChange();

private:
    core::Ref<ui::Window> window_;
    bool observing_ = false;
};

}  // namespace game
