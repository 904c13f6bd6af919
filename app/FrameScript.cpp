#include "app/FrameScript.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/gl/Display.h"

namespace app {

FrameScript::FrameScript(std::vector<Tap> taps, std::vector<Screenshot> screenshots)
    : taps_(std::move(taps)), screenshots_(std::move(screenshots)) {}

void FrameScript::frameDone(gl::Drawable* screen) {
    if (!screen) return;
    const uint64_t presented = screen->presentedFrames();
    while (played_ < presented) {
        const uint64_t frame = ++played_;
        for (const Tap& tap : taps_) {
            if (tap.frame != frame) continue;
            gl::PointerEvent event;
            event.x = tap.x;
            event.y = tap.y;
            event.timestamp = core::Clock::current().now();
            event.phase = gl::PointerEvent::Phase::Began;
            gl::Display::deliverPointerEvent(event);
            event.phase = gl::PointerEvent::Phase::Ended;
            gl::Display::deliverPointerEvent(event);
        }
        for (const Screenshot& shot : screenshots_)
            if (shot.frame == frame) ok_ = write(screen, shot) && ok_;
    }
}

bool FrameScript::finish(gl::Drawable* screen) {
    frameDone(screen);
    for (const Screenshot& shot : screenshots_) {
        if (shot.frame == 0) {
            ok_ = write(screen, shot) && ok_;
        } else if (shot.frame > played_) {
            core::log("Varnotrek: no screenshot %s: frame %llu was never presented (%llu were)",
                      shot.file.c_str(), static_cast<unsigned long long>(shot.frame),
                      static_cast<unsigned long long>(played_));
            ok_ = false;
        }
    }
    return ok_;
}

bool FrameScript::write(gl::Drawable* screen, const Screenshot& shot) {
    std::string error;
    if (!screen) error = "no frame was presented";
    if (!screen || !screen->writeScreenshot(shot.file, &error)) {
        core::log("Varnotrek: screenshot failed: %s", error.c_str());
        return false;
    }
    core::log("Varnotrek: wrote %s", shot.file.c_str());
    return true;
}

}  // namespace app
