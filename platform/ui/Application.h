#pragma once
// The application's settings that the engine and the game touch: the status
// bar's visibility and orientation. There is no status bar on Linux; the
// settings are recorded and the frame reported in screen coordinates as the
// device would: 20 points high across the screen in portrait, 20 wide along
// it in landscape, and an empty frame when hidden (where along the screen it
// sits is not modelled). Threads: main thread only.
//
// Lifecycle: the phone's system tells the application when it resigns or
// becomes active, goes to the background and back, runs low on memory, is
// about to end, or the clock jumps. Here the program's main loop and tests
// raise those events through post(); each is posted on the default
// notification centre, without a sender, under its name
// (platform/core/ApplicationNotifications.h).
#include <cstdint>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"

namespace ui {

class Window;

// The device orientations, numbered as the engine numbers them.
enum class Orientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4 };

enum class LifecycleEvent {
    WillResignActive,
    DidBecomeActive,
    WillTerminate,
    DidEnterBackground,
    WillEnterForeground,
    DidReceiveMemoryWarning,
    SignificantTimeChange,
};

class Application {
public:
    static Application& sharedApplication();

    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    Orientation statusBarOrientation() const { return statusBarOrientation_; }
    // `animated` is accepted and has no effect.
    void setStatusBarOrientation(Orientation orientation, bool animated = false);
    gfx::Rect statusBarFrame() const;

    static constexpr float kStatusBarThickness = 20.0f;

    static const char* notificationName(LifecycleEvent event);
    // Posts the event's notification; observers run on the calling thread
    // before it returns.
    void post(LifecycleEvent event);

    // ---- windows ----
    // The live windows, by level, then by creation order (topmost last).
    std::vector<Window*> windows() const;
    // The window made key last, or null (callers that need a window fall
    // back to windows().front() themselves).
    Window* keyWindow() const;
    // Makes `window` key and retains it (null: none). The previous key
    // window's first responder stays; it gets text again when it is key again.
    void setKeyWindow(Window* window);
    // Used by Window: registration at creation (answers its creation order)
    // and removal at destruction.
    uint64_t windowCreated(Window* window);
    void windowDestroyed(Window* window);

private:
    Application() = default;
    std::vector<Window*> windows_;  // not owned: a window removes itself as it dies
    core::Ref<Window> keyWindow_;
    uint64_t nextWindowOrder_ = 1;
    bool statusBarHidden_ = false;
    Orientation statusBarOrientation_ = Orientation::Portrait;
};

}  // namespace ui
