#pragma once
// The command line's taps and screenshots, played against the frames the
// screen presents (the UI compositor's target, which shows the engine's
// frame with the views above it): after frame n is presented (counted from 1), the taps of
// frame n go to the window's pointer entry (gl::Display::deliverPointerEvent:
// a press and a release at the point, screen points from the top left), then
// the screenshots of frame n are written. Screenshots without a frame are
// written by finish(), after the last frame.
//
// Failures: a screenshot that cannot be written, or whose frame never came,
// is logged and makes finish() answer false. Main thread.
#include <cstdint>
#include <vector>

#include "app/CommandLine.h"
#include "platform/gl/Drawable.h"

namespace app {

class FrameScript {
public:
    FrameScript(std::vector<Tap> taps, std::vector<Screenshot> screenshots);

    // Plays what is due for the frames `screen` presented since the last
    // call (nothing while it is null: no frame yet).
    void frameDone(gl::Drawable* screen);
    // Writes the last frame's screenshots; false when any screenshot failed.
    bool finish(gl::Drawable* screen);

private:
    bool write(gl::Drawable* screen, const Screenshot& shot);

    std::vector<Tap> taps_;
    std::vector<Screenshot> screenshots_;
    uint64_t played_ = 0;  // frames handled so far
    bool ok_ = true;
};

}  // namespace app
