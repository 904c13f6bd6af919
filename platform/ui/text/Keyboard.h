#pragma once
// The on-screen keyboard stand-in: a panel of keys in the keyboard window
// (the topmost level) that slides up from the interface's bottom edge while
// the key window's first responder takes typed text
// (TextInput::takesTypedText), and back down when none does.
//
// Keys: letters (shift makes the next one upper case), "123" for digits and
// punctuation (and "ABC" back), space, Backspace, hide (resigns the first
// responder) and a return key labelled by the input's returnKeyType. Keys
// feed TextInput::active(), as the physical keyboard's events do; typing on
// a physical keyboard is unchanged.
//
// Size: 216 points high across the screen in portrait, 162 in landscape
// (the status bar's orientation), turned so its bottom lies on the
// interface's bottom edge.
//
// Notifications (Notifications.h) on the default centre: will-show and
// will-hide when a slide starts, did-show and did-hide when it ends
// (kSlideDuration on core::clockNow()). Whether the keyboard should show is
// decided once at the end of a run-loop turn (setNeedsUpdate() posts the
// check), so moving the focus from one field to another posts nothing. A
// transition that starts while a slide runs first posts the slide's did.
// User info: the frame at the start and end in screen coordinates (arrays
// [x, y, w, h]), the keyboard's bounds in its own orientation
// ([0, 0, w, h]), the centres at start and end ([x, y]), the duration
// (seconds) and the curve (AnimationCurve's number).
//
// The panel shows only where typing needs it: where the display says a
// screen keyboard is needed (a touch device; gl::Display::needsScreenKeyboard).
// On a desktop with a physical keyboard, and headless, no panel is shown:
// the focused input takes the keys directly and the notifications still
// come, with the keyboard's real height of zero, so layouts stay as they
// are. VARNOTREK_KEYBOARD=screen shows the panel anyway (tests, scenes and
// scripts that picture or tap it); VARNOTREK_KEYBOARD=none never shows it.
//
// Ownership: the shared keyboard and its window live until reset() (the
// test driver's end). Threads: main thread only.
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Value.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/View.h"

namespace core {
class Timer;
}

namespace ui {

class Window;

// A rectangle or size out of a keyboard notification's user info; zero
// when the key is missing or malformed.
gfx::Rect keyboardRectFromUserInfo(const core::Value& userInfo, const char* key);
// The keyboard's size in its own orientation (the bounds key): width along
// the interface's bottom edge, height = how much of the interface it covers.
gfx::Size keyboardSizeFromUserInfo(const core::Value& userInfo);

// The return key's title for `type` ("return" for the default).
const char* returnKeyTitle(ReturnKeyType type);

class Keyboard : public View {
public:
    static constexpr float kPortraitHeight = 216;
    static constexpr float kLandscapeHeight = 162;
    static constexpr double kSlideDuration = 0.25;

    // The shared keyboard (made on first use; its window is made hidden).
    static Keyboard& shared();
    // Asks for the end-of-turn check (TextInput::update calls it).
    static void setNeedsUpdate();
    // Drops the shared keyboard and its window without notifications.
    static void reset();

    // Shown or showing (the last decision), not hidden or hiding.
    bool isUp() const { return up_; }
    // A slide is running.
    bool isSliding() const { return slideTimer_ != nullptr; }
    // The frame in screen coordinates when up or down, for the current
    // orientation and mode (zero height without a panel).
    gfx::Rect screenFrame(bool up) const;
    // The screen frame the keyboard covers now (up or sliding up), else
    // an empty rectangle; never makes the shared keyboard.
    static gfx::Rect coveredFrame();
    // Whether panels are shown at all (see above).
    static bool panelsEnabled();

    // The keys in their current labels ("q", "Q", "1", "space", "return",
    // "shift", "123", "ABC", "delete", "hide").
    Button* keyTitled(const std::string& title) const;
    bool isShifted() const { return shifted_; }
    bool showsNumbers() const { return numbers_; }

    void layoutSubviews() override;

    // The key's action (a Button's touch-up-inside).
    void keyPressed(core::Object* sender);
    // The slide's end.
    void slideDidEnd(core::Object* timer);

protected:
    Keyboard() = default;
    bool initWithFrame(const gfx::Rect& frame) override;

private:
    void check();
    void transition(bool up);
    void finishSlide();
    core::Value userInfo(const gfx::Rect& begin, const gfx::Rect& end) const;
    void placePanel(const gfx::Rect& screenFrame);
    void buildKeys();
    void relabel();
    // The panel's size in its own orientation.
    gfx::Size panelSize() const;

    core::Ref<Window> window_;
    core::Ref<core::Timer> slideTimer_;
    const char* pendingDid_ = nullptr;
    core::Value pendingInfo_;
    bool up_ = false;
    bool checkPosted_ = false;
    bool shifted_ = false;
    bool numbers_ = false;
};

}  // namespace ui
