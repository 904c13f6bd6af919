#pragma once
// The command line's taps and screenshots, played against the frames the
// screen presents (the UI compositor's target, which shows the engine's
// frame with the views above it): after frame n is presented (counted from 1), the taps of
// frame n go to the window's pointer entry (gl::Display::deliverPointerEvent:
// a press and a release at the point, screen points from the top left; a
// tap by text at the middle of the view showing it, TapTarget.h), then
// the screenshots of frame n are written. Screenshots without a frame are
// written by finish(), after the last frame. A wheel turn (Tap::wheel) goes
// to the window's input entry as a wheel event in the taps' order. Each tap
// and turn is logged as it is made ("Varnotrek: tap \"TEXT\" at X,Y …",
// "Varnotrek: tap at X,Y …", "Varnotrek: wheel STEPS at X,Y …"), so a log
// reader can tell which screen each led to.
//
// A tap by text waits for its text: while no view a tap would reach shows
// it, the script holds back one frame at a time, that tap and everything
// after it (taps, screenshots, the frame limit through delay()) moving
// later by as much, for at most `patience` frames; so a page that loads a
// little slower than the script thought still gets its taps in order. It
// waits the same way while `holdTapsByText` answers true (the launch's: a
// dashboard page still sliding in, ScreenLog.h), so a page is tapped once it
// has arrived, as the screen log names it, never while it slides.
//
// A screenshot with a frame waits in the same way while an activity
// indicator spins on screen (TapTarget.h: a page still loading or its loading
// screen still fading), and one frame more once it has gone (the frame
// presented was drawn before), holding back the taps of its frame too, so it
// shows the page a player reads; after the patience it is written as it is, and
// the wait is logged.
//
// Failures: a screenshot that cannot be written, or whose frame never came,
// and a tap by a text that still showed nowhere after the patience ran out
// (logged with the texts that did show), make finish() answer false. Main
// thread.
#include <cstdint>
#include <functional>
#include <vector>

#include "app/CommandLine.h"
#include "platform/gl/Drawable.h"

namespace app {

// How many frames a tap by text waits for its text by default (10 s of the
// stepped clock).
inline constexpr uint64_t kTextTapPatience = 600;

class FrameScript {
public:
    FrameScript(std::vector<Tap> taps, std::vector<Screenshot> screenshots,
                uint64_t patience = kTextTapPatience, std::function<bool()> holdTapsByText = nullptr);

    // Plays what is due for the frames `screen` presented since the last
    // call (nothing while it is null: no frame yet).
    void frameDone(gl::Drawable* screen);
    // Writes the last frame's screenshots; false when any screenshot or tap failed.
    bool finish(gl::Drawable* screen);
    // Frames the script has been held back so far by taps waiting for their text.
    uint64_t delay() const { return delay_; }
    // Whether a tap's text never came: the taps after it are dropped, and the
    // run can stop (finish() answers false).
    bool gaveUp() const { return gaveUp_; }

private:
    // False while a screenshot of `frame` waits for the screen to settle
    // (`spinning`: a spinner showed now or before the frame was drawn).
    bool screenSettledFor(uint64_t frame, bool spinning);
    // False while a tap of `frame` waits for its text.
    bool playTaps(uint64_t frame);
    // False while `tap` (by text) waits for its text.
    bool tap(const Tap& tap);
    bool write(gl::Drawable* screen, const Screenshot& shot);

    std::vector<Tap> taps_;
    std::vector<bool> tapped_;  // by index of taps_
    std::vector<Screenshot> screenshots_;
    uint64_t patience_;
    std::function<bool()> holdTapsByText_;
    uint64_t played_ = 0;    // frames presented and handled so far
    uint64_t delay_ = 0;     // frames the script was held back
    uint64_t waited_ = 0;    // frames the current tap has waited
    uint64_t settling_ = 0;  // frames this frame's screenshots waited for the spinners to stop
    bool spinning_ = false;  // a spinner showed when the last frame was handled
    bool ok_ = true;
    bool gaveUp_ = false;
};

}  // namespace app
