#pragma once
// The application delegate: the game's start-up, and the application's
// events handed on to the director.
//
// applicationDidFinishLaunching runs the start-up in this order: seed the
// random numbers (Random.h); prepare the score file (ScoreFile.h: the
// documents folder made, the bundle's copy or the default rows); the window
// over the main screen and the director, from the host; portrait,
// frames-per-second display off, 1/60 s between frames; the host's GL view
// given to the director and the window, which is shown and receives the
// pointer's events; portrait again and the frames-per-second display on;
// multiple touches; 32-bit textures for images with alpha; the first scene
// (the menu unless the caller names another); last, the online client with
// the product's credentials (Online.h). The game's host is a window on the
// display (WindowHost: the display-link director, or the timer director when
// the system refuses it; the GL view RGB565, no depth buffer, no retained
// back buffer); the scene suites start the game the same way on their
// test stage, the host handing in the stage's window, director and view.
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

class CCDirector;
class EAGLView;

namespace game {

// Where the game shows, asked in the start-up's order.
class GameHost {
public:
    virtual ~GameHost() = default;
    // The window over `screen`.
    virtual core::Ref<ui::Window> window(const gfx::Rect& screen) = 0;
    // The director the game runs on.
    virtual CCDirector* director() = 0;
    // The director's GL view, given to `director` and added to `window`;
    // null when none can be made.
    virtual core::Ref<EAGLView> view(ui::Window& window, CCDirector& director) = 0;
};

// The game's own host: a new window, the display-link director (the timer
// director when the system refuses it) and a new GL view.
class WindowHost : public GameHost {
public:
    core::Ref<ui::Window> window(const gfx::Rect& screen) override;
    CCDirector* director() override;
    core::Ref<EAGLView> view(ui::Window& window, CCDirector& director) override;
};

class VarnotrekAppDelegate : public core::Object {
public:
    using SceneMaker = std::function<core::Ref<CCScene>()>;

    VarnotrekAppDelegate() = default;
    ~VarnotrekAppDelegate() override;

    // The start-up above on `host` (a WindowHost when null). `firstScene`
    // null: the menu. False, with a logged line, when the GL view or the
    // first scene cannot be made.
    bool applicationDidFinishLaunching(const SceneMaker& firstScene = {}, GameHost* host = nullptr);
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
