/*
 * Plays scripted taps, wheel turns and screenshots in step with the frames a drawable presents.
 * frameDone() turns each presented frame into a script frame by subtracting the delay so far, then
 * lets the screen settle, plays that frame's taps and writes its screenshots. When either of the
 * first two steps must wait, the delay grows by one and the same script frame comes round again.
 * finish() catches up, writes the screenshots without a frame and reports whether everything
 * succeeded.
 */
#include "app/FrameScript.h"

#include <algorithm>
#include <utility>

#include "app/TapTarget.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/gl/Display.h"
#include "platform/ui/views/Application.h"

namespace app {
namespace {

void turnWheelAt(gfx::Point point, float steps) {
    gl::WheelEvent event;
    event.x = point.x;
    event.y = point.y;
    event.dy = steps;
    event.timestamp = core::Clock::current().now();
    gl::Display::deliverInputEvent(event);
}

}  // namespace

// The size is read from taps_, not from the moved-from parameter, which works because taps_ is
// declared before tapped_.
FrameScript::FrameScript(std::vector<Tap> taps, std::vector<Screenshot> screenshots, uint64_t patience,
                         std::function<bool()> holdTapsByText)
    : taps_(std::move(taps)),
      tapped_(taps_.size()),
      screenshots_(std::move(screenshots)),
      patience_(patience),
      holdTapsByText_(std::move(holdTapsByText)) {}

void FrameScript::frameDone(gl::Drawable* screen) {
    if (!screen) return;
    const uint64_t presented = screen->presentedFrames();
    while (played_ < presented) {
        // With frame 10 held once, delay_ becomes 1 and presented frame 11 gives 11 - 1 = 10
        // again. delay_ never exceeds played_, so the result is at least 1 and screenshots with
        // frame 0 can't match here.
        const uint64_t frame = ++played_ - delay_;
        // The frame just presented was drawn before the views changed since:
        // a spinner gone now may still be in its picture.
        const bool spunBefore =
            std::exchange(spinning_, screenShowsSpinner(ui::Application::sharedApplication()));
        // Settling is tested first, and the short circuit keeps this frame's taps from changing
        // the screen before its picture is ready.
        if (!screenSettledFor(frame, spunBefore || spinning_) || !playTaps(frame)) {
            ++delay_;
            continue;
        }
        // write() stands before ok_ so that an earlier failure doesn't skip later screenshots.
        for (const Screenshot& shot : screenshots_)
            if (shot.frame == frame) ok_ = write(screen, shot) && ok_;
        settling_ = 0;
    }
}

bool FrameScript::finish(gl::Drawable* screen) {
    frameDone(screen);
    for (const Screenshot& shot : screenshots_) {
        // played_ - delay_ is the last script frame completed: 50 presented with 5 held back gives
        // 45, so a screenshot for 48 counts as missed, as does one still waiting.
        if (shot.frame == 0) {
            ok_ = write(screen, shot) && ok_;
        } else if (shot.frame > played_ - delay_) {
            core::log("Varnotrek: no screenshot %s: frame %llu was never presented (%llu were)",
                      shot.file.c_str(), static_cast<unsigned long long>(shot.frame),
                      static_cast<unsigned long long>(played_ - delay_));
            ok_ = false;
        }
    }
    return ok_;
}

bool FrameScript::screenSettledFor(uint64_t frame, bool spinning) {
    const bool due = std::any_of(screenshots_.begin(), screenshots_.end(),
                                 [frame](const Screenshot& shot) { return shot.frame == frame; });
    // With a patience of 600, counts 0 to 599 hold the frame and count 600 logs and moves on to
    // 601. Being above the patience then lets the frame through without a second log line if a tap
    // still holds it.
    if (!due || settling_ > patience_ || !spinning) return true;
    if (settling_++ < patience_) return false;
    core::log(
        "Varnotrek: a spinner still showed %llu frames after frame %llu; its screenshot is taken as it is",
        static_cast<unsigned long long>(patience_), static_cast<unsigned long long>(frame));
    return true;
}

bool FrameScript::playTaps(uint64_t frame) {
    for (size_t i = 0; i < taps_.size(); ++i) {
        // A held frame is replayed, so taps already made are skipped: if the second of two taps
        // waits for its text, the first isn't repeated.
        if (taps_[i].frame != frame || tapped_[i]) continue;
        if (!tap(taps_[i])) return false;
        tapped_[i] = true;
    }
    return true;
}

bool FrameScript::tap(const Tap& tap) {
    if (tap.wheel != 0) {
        core::log("Varnotrek: wheel %g at %.0f,%.0f after frame %llu", double(tap.wheel), double(tap.x),
                  double(tap.y), static_cast<unsigned long long>(tap.frame));
        turnWheelAt({tap.x, tap.y}, tap.wheel);
        return true;
    }
    if (tap.text.empty()) {
        core::log("Varnotrek: tap at %.0f,%.0f after frame %llu", double(tap.x), double(tap.y),
                  static_cast<unsigned long long>(tap.frame));
        tapAt({tap.x, tap.y});
        return true;
    }
    // An empty std::function throws when called, hence the test first.
    const bool held = holdTapsByText_ && holdTapsByText_();
    const TapTarget target = findTapTarget(ui::Application::sharedApplication(), tap.text);
    // Once the patience is spent the hold no longer counts: text that is found gets tapped even
    // while held. The counter is then reset, giving the next tap by text its full wait.
    if ((held || !target.point) && waited_ < patience_) {
        ++waited_;
        return false;
    }
    const uint64_t waited = std::exchange(waited_, 0);
    if (!target.point) {
        std::string shown;
        for (const std::string& text : target.shown) shown += (shown.empty() ? "\"" : ", \"") + text + "\"";
        core::log("Varnotrek: nothing showed \"%s\" to tap in the %llu frames after frame %llu; showing: %s",
                  tap.text.c_str(), static_cast<unsigned long long>(patience_),
                  static_cast<unsigned long long>(tap.frame), shown.empty() ? "no text" : shown.c_str());
        ok_ = false;
        gaveUp_ = true;
        // The taps after it were meant for screens that did not come.
        tapped_.assign(tapped_.size(), true);
        return true;
    }
    core::log("Varnotrek: tap \"%s\" at %.0f,%.0f after frame %llu (%llu frames waited)", tap.text.c_str(),
              double(target.point->x), double(target.point->y), static_cast<unsigned long long>(tap.frame),
              static_cast<unsigned long long>(waited));
    tapAt(*target.point);
    return true;
}

bool FrameScript::write(gl::Drawable* screen, const Screenshot& shot) {
    std::string error;
    // finish() can arrive here with no drawable; the null test below comes before the call through
    // it.
    if (!screen) error = "no frame was presented";
    if (!screen || !screen->writeScreenshot(shot.file, &error)) {
        core::log("Varnotrek: screenshot failed: %s", error.c_str());
        return false;
    }
    core::log("Varnotrek: wrote %s", shot.file.c_str());
    return true;
}

}  // namespace app
