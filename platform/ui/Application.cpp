#include "platform/ui/Application.h"

#include "platform/ui/Device.h"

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
    return landscape ? gfx::makeRect(0, 0, kStatusBarThickness, screen.height())
                     : gfx::makeRect(0, 0, screen.width(), kStatusBarThickness);
}

}  // namespace ui
