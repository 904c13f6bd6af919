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
// (platform/core/ApplicationNotifications.h). The desktop's own events come
// from watchDesktopEvents(): its low-memory warnings post the memory
// warning, and the machine resuming from sleep (the wall clock has jumped)
// the significant time change.
#include <cstdint>
#include <memory>
#include <vector>

#include <string>

#include "platform/core/Ref.h"
#include "platform/desktop/EventWatch.h"
#include "platform/gfx/Geometry.h"
#include "platform/gl/InputEvent.h"
#include "platform/ui/views/Touch.h"

namespace ui {

class View;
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

// The lifecycle event a window change stands for.
LifecycleEvent lifecycleEventOf(gl::WindowEvent event);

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
    // Listens from now on to the desktop's low-memory warnings (posted as
    // DidReceiveMemoryWarning) and to the machine resuming from sleep
    // (SignificantTimeChange), each posted on the main run loop
    // (desktop::EventWatch, kept for the program's life). A second call
    // does nothing. Main thread.
    void watchDesktopEvents();
    bool isWatchingDesktopEvents() const { return desktopEvents_ != nullptr; }

    // ---- windows ----
    // The live windows, by level, then by creation order (topmost last).
    // Kept in that order as windows come, go and change level, so reading it
    // costs nothing per frame.
    const std::vector<Window*>& windows() const { return windows_; }
    // The window made key last, or null (callers that need a window fall
    // back to windows().front() themselves).
    Window* keyWindow() const;
    // Makes `window` key and retains it (null: none). The previous key
    // window's first responder stays; it gets text again when it is key again.
    void setKeyWindow(Window* window);
    // When `window` is key, the key goes back to the window that was key
    // before it (the latest still alive and visible), or to none.
    void resignKeyWindow(Window* window);
    // The deepest view under `point` (screen points) in the visible windows,
    // topmost level first; null when none is hit.
    View* hitTest(gfx::Point point) const;

    // ---- input ----
    // One input event of the window: pointers become touches (TouchInput,
    // hit-tested), the wheel to the view under the pointer (scrollWheel, up
    // the responder chain; its position, like a pointer's, mapped through the
    // letterbox to screen points). Keys: Return and Escape to the modal sheet up,
    // if any (ModalSheet::handleKey); then keys, text and composition to the
    // key window's first responder when it takes text (TextInput.h); an
    // Escape still left is cancelOperation() of the key window's first
    // responder, else of the key window's visible subviews from the front
    // until one takes it (the dashboard over the game closes so). Focus and
    // minimising post
    // the lifecycle events (focus lost: will resign active; gained: did
    // become active; minimised: did enter background; restored: will enter
    // foreground), quit posts will-terminate and asks the display to quit.
    // Answers whether something took the event (a key no text input used
    // is left to the caller).
    bool handleInput(const gl::InputEvent& event);
    // The touch router.
    TouchInput& touchInput() { return touchInput_; }

    // ---- services ----
    // Opens an http or https URL in the desktop's browser (the opener,
    // xdg-open, started with an argument vector, never a shell; the child is
    // reaped when it ends). Any other scheme, or a URL with blanks or control
    // characters, is refused (false, logged). Every accepted URL is
    // recorded; headless nothing is started unless an opener was set.
    bool openURL(const std::string& url);
    // The program openURL starts with the URL as its one argument (tests
    // give a stand-in); empty restores the default.
    void setURLOpener(std::string program) { urlOpener_ = std::move(program); }
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    // The icon badge (recorded; there is no icon to show it on).
    int applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int number) { badge_ = number; }
    // The network-activity indicator counts: each true adds one showing,
    // each false takes one away (never below none); it shows while any do.
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_ > 0; }
    void setNetworkActivityIndicatorVisible(bool visible);
    // Remote notifications do not exist here: the types are recorded and
    // "not available" is logged for each request.
    void registerForRemoteNotificationTypes(uint32_t types);
    uint32_t enabledRemoteNotificationTypes() const { return remoteNotificationTypes_; }
    // The status bar's rotation time, seconds.
    double statusBarOrientationAnimationDuration() const { return 0.3; }

    // Used by Window: registration at creation (answers its creation order)
    // and removal at destruction.
    uint64_t windowCreated(Window* window);
    void windowDestroyed(Window* window);
    // Used by Window: `window`'s level changed; it moves to its new place.
    void windowLevelChanged(Window* window);
    // Used by View: `view` is leaving its window; its touches are cancelled.
    void viewLeavesWindow(const View* view);

private:
    Application() = default;
    // An Escape nothing took: see handleInput.
    bool cancelOperation();
    std::vector<Window*> windows_;  // drawing order; not owned: a window removes itself as it dies
    core::Ref<Window> keyWindow_;
    std::vector<core::Weak<Window>> previousKeyWindows_;
    uint64_t nextWindowOrder_ = 1;
    TouchInput touchInput_;
    std::unique_ptr<desktop::EventWatch> desktopEvents_;
    std::vector<std::string> openedURLs_;
    std::string urlOpener_;  // empty: xdg-open, only when windowed
    int badge_ = 0;
    int networkActivity_ = 0;
    uint32_t remoteNotificationTypes_ = 0;
    bool statusBarHidden_ = false;
    Orientation statusBarOrientation_ = Orientation::Portrait;
};

}  // namespace ui
