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
#include "platform/gfx/Geometry.h"

namespace ui {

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

private:
    Application() = default;
    bool statusBarHidden_ = false;
    Orientation statusBarOrientation_ = Orientation::Portrait;
};

}  // namespace ui
