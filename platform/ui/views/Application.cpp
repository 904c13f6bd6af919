/*
 * Holds the application-wide state of the UI: the ordered window list, the key window with its
 * history, and the recorded settings. Input events enter at one point and go on to touches, the
 * modal sheet, text input, a view or a lifecycle notification, depending on their kind. Windows
 * register and unregister themselves, and the sorted list they form drives hit testing. The key
 * window is the starting point for an Escape that nothing else took.
 */
#include "platform/ui/views/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <thread>

#include "platform/core/ApplicationNotifications.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gl/Display.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/render/Compositor.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/MainThread.h"
#include "platform/ui/views/Window.h"

extern char** environ;

namespace ui {

Application& Application::sharedApplication() {
    // Never destroyed: windows held elsewhere may die during exit and unregister.
    static Application* application = new Application;
    return *application;
}

void Application::setStatusBarOrientation(Orientation orientation, bool) {
    statusBarOrientation_ = orientation;
}

gfx::Rect Application::statusBarFrame() const {
    if (statusBarHidden_) return gfx::kRectZero;
    gfx::Rect screen = Screen::mainScreen().bounds();
    bool landscape = statusBarOrientation_ == Orientation::LandscapeLeft ||
                     statusBarOrientation_ == Orientation::LandscapeRight;
    // The bar's long side follows the screen: its height in landscape, its width in portrait.
    return landscape ? gfx::makeRect(0, 0, kStatusBarThickness, screen.height())
                     : gfx::makeRect(0, 0, screen.width(), kStatusBarThickness);
}

const char* Application::notificationName(LifecycleEvent event) {
    // Indexed by the enum's value, so a new LifecycleEvent needs its name at the same position
    // here. A value past the end yields an empty name instead of reading beyond the table.
    static constexpr const char* kNames[] = {
        // in LifecycleEvent order
        core::kApplicationWillResignActiveNotification,
        core::kApplicationDidBecomeActiveNotification,
        core::kApplicationWillTerminateNotification,
        core::kApplicationDidEnterBackgroundNotification,
        core::kApplicationWillEnterForegroundNotification,
        core::kApplicationDidReceiveMemoryWarningNotification,
        core::kApplicationSignificantTimeChangeNotification,
    };
    auto index = static_cast<size_t>(event);
    return index < std::size(kNames) ? kNames[index] : "";
}

void Application::post(LifecycleEvent event) {
    core::NotificationCenter::defaultCenter().postNotificationName(notificationName(event));
}

void Application::watchDesktopEvents() {
    assertMainThread("Watching the desktop's events");
    if (desktopEvents_) return;
    // The handlers go by position: low memory first, then resuming from sleep. Capturing `this` is
    // fine because the application is never destroyed.
    desktopEvents_ = std::make_unique<desktop::EventWatch>(
        desktop::EventWatch::Handlers{[this] { post(LifecycleEvent::DidReceiveMemoryWarning); },
                                      [this] { post(LifecycleEvent::SignificantTimeChange); }});
}

Window* Application::keyWindow() const {
    return keyWindow_.get();
}

void Application::setKeyWindow(Window* window) {
    assertMainThread("Making a window key");
    if (window == keyWindow_.get()) return;
    // The history holds weak references, so a former key window can still be destroyed. A window
    // that was key several times appears several times.
    if (keyWindow_) previousKeyWindows_.emplace_back(keyWindow_.get());
    keyWindow_ = core::Ref<Window>(window);
    TextInput::update();
}

void Application::resignKeyWindow(Window* window) {
    if (!window || window != keyWindow_.get()) return;
    core::Ref<Window> previous;
    // Entries are popped from the latest back until one is alive, visible and not the resigning
    // window. If A, B and C became key in turn and B is hidden when C resigns, B is dropped and A
    // becomes key. Dropped entries are gone for good: showing B again later does not bring the key
    // back to it. An empty history leaves no key window.
    while (!previous && !previousKeyWindows_.empty()) {
        previous = previousKeyWindows_.back().lock();
        previousKeyWindows_.pop_back();
        if (previous && (previous.get() == window || previous->isHidden())) previous = nullptr;
    }
    keyWindow_ = previous;
    TextInput::update();
}

View* Application::hitTest(gfx::Point point) const {
    const std::vector<Window*> sorted = windows_;  // a hit test may create or drop windows
    // The list is in drawing order with the topmost window last, so the search runs backwards.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        Window* window = *it;
        if (window->isHidden()) continue;
        if (View* hit = window->hitTest(point, nullptr)) return hit;
    }
    return nullptr;
}

namespace {

TouchPhase touchPhaseOf(gl::PointerEvent::Phase phase) {
    switch (phase) {
        case gl::PointerEvent::Phase::Began:
            return TouchPhase::Began;
        case gl::PointerEvent::Phase::Moved:
            return TouchPhase::Moved;
        case gl::PointerEvent::Phase::Ended:
            return TouchPhase::Ended;
        case gl::PointerEvent::Phase::Cancelled:
            break;
    }
    return TouchPhase::Cancelled;
}

// A URL the browser may be given: http or https, no blanks or control
// characters (they could be read as further arguments or headers).
bool isWebURL(const std::string& url) {
    std::string scheme;
    for (char c : url) {
        if (c == ':') break;
        scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    if (scheme != "http" && scheme != "https") return false;
    if (url.compare(scheme.size(), 3, "://") != 0 || url.size() <= scheme.size() + 3) return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

}  // namespace

LifecycleEvent lifecycleEventOf(gl::WindowEvent event) {
    switch (event) {
        case gl::WindowEvent::FocusLost:
            return LifecycleEvent::WillResignActive;
        case gl::WindowEvent::FocusGained:
            return LifecycleEvent::DidBecomeActive;
        case gl::WindowEvent::Minimized:
            return LifecycleEvent::DidEnterBackground;
        case gl::WindowEvent::Restored:
            break;
    }
    return LifecycleEvent::WillEnterForeground;
}

bool Application::handleInput(const gl::InputEvent& event) {
    assertMainThread("Input");
    if (const auto* pointer = std::get_if<gl::PointerEvent>(&event)) {
        // Through the letterbox: window points to screen points.
        gfx::Point at{pointer->x, pointer->y};
        // With no current compositor the window point is used unchanged.
        if (const Compositor* compositor = Compositor::current())
            at = compositor->screenPointForWindowPoint(at);
        touchInput_.handle(pointer->id, touchPhaseOf(pointer->phase), at, pointer->timestamp);
        return true;
    }
    if (const auto* key = std::get_if<gl::KeyEvent>(&event)) {
        // The order is the priority: an open sheet sees the key before text input does, and ||
        // stops at the first taker.
        if (ModalSheet::handleKey(*key) || TextInput::handleKey(*key)) return true;
        // Only the first press of Escape counts; repeats from holding the key down would otherwise
        // go on cancelling one thing after another.
        return key->pressed && !key->repeat && key->key == gl::Key::Escape && cancelOperation();
    }
    if (const auto* text = std::get_if<gl::TextEvent>(&event)) return TextInput::handleText(*text);
    if (const auto* editing = std::get_if<gl::EditingEvent>(&event))
        return TextInput::handleEditing(*editing);
    if (const auto* window = std::get_if<gl::WindowEvent>(&event)) {
        post(lifecycleEventOf(*window));
        return true;
    }
    if (std::holds_alternative<gl::QuitEvent>(event)) {
        // Observers run inside post(), so they have finished before the display is asked to quit.
        post(LifecycleEvent::WillTerminate);
        gl::Display::requestQuit();
        return true;
    }
    if (const auto* wheel = std::get_if<gl::WheelEvent>(&event)) {
        // Through the letterbox, as pointers: the view gets screen points.
        gl::WheelEvent onScreen = *wheel;
        if (const Compositor* compositor = Compositor::current()) {
            const gfx::Point at = compositor->screenPointForWindowPoint({wheel->x, wheel->y});
            onScreen.x = at.x;
            onScreen.y = at.y;
        }
        // The reference keeps the view alive if its own scroll handling removes it from the
        // window. The event counts as taken once a view is hit, whether or not anything scrolls.
        const core::Ref<View> view(hitTest({onScreen.x, onScreen.y}));
        if (!view) return false;
        view->scrollWheel(onScreen);
        return true;
    }
    // A resize goes to the screen target, which the compositor owns.
    return false;
}

bool Application::cancelOperation() {
    const core::Ref<Window> window(keyWindow());
    if (!window) return false;
    // The first responder is held by a reference because cancelling may make it go away. If it
    // declines, the subviews are asked from the front, skipping hidden ones.
    if (const core::Ref<Responder> first = window->firstResponder(); first && first->cancelOperation())
        return true;
    const std::vector<core::Ref<View>> front = window->subviews();  // a view taking it may change them
    for (auto it = front.rbegin(); it != front.rend(); ++it)
        if (!(*it)->isHidden() && (*it)->cancelOperation()) return true;
    return false;
}

bool Application::openURL(const std::string& url) {
    if (!isWebURL(url)) {
        core::log("ui: openURL refused a URL that is not http(s): \"%s\"", url.c_str());
        return false;
    }
    // Recorded before any attempt to start the opener, so a URL whose opener fails to start is
    // listed too.
    openedURLs_.push_back(url);
    if (urlOpener_.empty() && !gl::Display::isWindowed()) return true;
    // argv needs writable char pointers, hence the local copies. The URL travels as a single
    // argument with no shell to interpret it, and posix_spawnp looks the program up on PATH.
    std::string program = urlOpener_.empty() ? "xdg-open" : urlOpener_;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself rather than setting errno.
    if (error != 0) {
        core::log("ui: cannot start %s (error %d)", program.c_str(), error);
        return false;
    }
    // Reap the child when it ends, without holding the main thread.
    std::thread([pid] {
        int status = 0;
        // An ended child stays a zombie until it is waited for. The thread captures only the pid
        // by value, so it can outlast this call. The result true means the opener was started, not
        // that it showed the page.
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

void Application::setNetworkActivityIndicatorVisible(bool visible) {
    // Two trues and one false leave 1, so the indicator still shows; a surplus false stays at 0
    // and cannot swallow a later true.
    networkActivity_ = visible ? networkActivity_ + 1 : std::max(0, networkActivity_ - 1);
}

void Application::registerForRemoteNotificationTypes(uint32_t types) {
    remoteNotificationTypes_ = types;
    core::log("ui: remote notifications are not available");
}

uint64_t Application::windowCreated(Window* window) {
    // The newest window goes after every window of its level or below.
    const auto at =
        std::upper_bound(windows_.begin(), windows_.end(), window->windowLevel(),
                         [](WindowLevel level, const Window* w) { return level < w->windowLevel(); });
    windows_.insert(at, window);
    return nextWindowOrder_++;
}

void Application::windowLevelChanged(Window* window) {
    // The window must come out first: with its new level in the old place the list may be
    // unsorted, and the binary search below needs it sorted.
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    const auto drawnBefore = [](const Window* a, const Window* b) {
        if (a->windowLevel() != b->windowLevel()) return a->windowLevel() < b->windowLevel();
        // Ties go by creation order, not by arrival. If the first of three windows on one level is
        // raised and then lowered again, it returns to the bottom of the three instead of landing
        // on top.
        return a->creationOrder() < b->creationOrder();
    };
    windows_.insert(std::upper_bound(windows_.begin(), windows_.end(), window, drawnBefore), window);
}

void Application::windowDestroyed(Window* window) {
    // The list holds bare pointers, so a dying window must be taken out here or later hit tests
    // would use it. Removing a window that is not listed does nothing.
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

void Application::viewLeavesWindow(const View* view) {
    // No input event lies behind this cancellation, so it is stamped with the clock's current
    // time.
    touchInput_.cancelTouchesOfView(view, core::clockNow());
}

}  // namespace ui
