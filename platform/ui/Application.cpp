/*
 * Keeps one shared record of the status bar settings, the live windows and the key window, and
 * turns lifecycle events into notifications. Windows join the list through windowCreated() and
 * leave it through windowDestroyed(); the list holds plain pointers, while the key window is
 * retained. The status bar frame is worked out on each call, so it follows later changes to the
 * settings or the screen.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <iterator>

#include "platform/core/ApplicationNotifications.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"

namespace ui {

Application& Application::sharedApplication() {
    static Application application;
    return application;
}

void Application::setStatusBarOrientation(Orientation orientation, bool) {
    statusBarOrientation_ = orientation;
}

gfx::Rect Application::statusBarFrame() const {
    if (statusBarHidden_) return gfx::kRectZero;
    gfx::Rect screen = Screen::mainScreen().bounds();
    bool landscape = statusBarOrientation_ == Orientation::LandscapeLeft ||
                     statusBarOrientation_ == Orientation::LandscapeRight;
    // On the default 320 by 480 screen: 20 by 480 in landscape, 320 by 20 in portrait.
    return landscape ? gfx::makeRect(0, 0, kStatusBarThickness, screen.height())
                     : gfx::makeRect(0, 0, screen.width(), kStatusBarThickness);
}

const char* Application::notificationName(LifecycleEvent event) {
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
    // The event's value is the index, so a new event needs its name at the same position; a value
    // past the table gives an empty string.
    return index < std::size(kNames) ? kNames[index] : "";
}

void Application::post(LifecycleEvent event) {
    core::NotificationCenter::defaultCenter().postNotificationName(notificationName(event));
}

std::vector<Window*> Application::windows() const {
    std::vector<Window*> sorted = windows_;
    // windows_ is in creation order and a stable sort keeps it within a level: levels 0, 5, 0 come
    // out as first, third, second.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Window* a, const Window* b) { return a->windowLevel() < b->windowLevel(); });
    return sorted;
}

Window* Application::keyWindow() const {
    return keyWindow_.get();
}

void Application::setKeyWindow(Window* window) {
    keyWindow_ = core::Ref<Window>(window);
}

uint64_t Application::windowCreated(Window* window) {
    windows_.push_back(window);
    // Counts up from 1; a number is not reused after its window goes.
    return nextWindowOrder_++;
}

void Application::windowDestroyed(Window* window) {
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

}  // namespace ui
