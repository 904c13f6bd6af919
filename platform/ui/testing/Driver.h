#pragma once
// The headless UI driver for tests: a manual clock, the main run loop, the
// headless display, the application and the compositor at a chosen target
// size; steps frames, plays input and reads the composed screen.
//
//   ui::testing::Driver ui;                       // 320 × 480, scale 1
//   core::Ref<ui::Window> w = ui::Window::windowWithFrame(...);
//   w->makeKeyAndVisible();
//   ui.frame();                                   // one composed frame
//   EXPECT_EQ(ui.pixel(10, 10), 0xFF0000FFu);     // points, top left
//   ui.tap({160, 240});
//
// Frames: advance(s) steps 1/60-s frames through the real run loop (timers,
// the UI's frame timer, animations); frame() steps one and composes it even
// when nothing asked for a frame. A driver with the engine's director
// (engine/testing/UiStage.h) draws a director frame in each step instead.
//
// Coordinates: screen points, origin at the top left. Input goes in as the
// window's events through Application::handleInput (window points, mapped
// back through the letterbox), so a letterboxed target is driven in screen
// points as well.
//
// Pixels: pixel() and image() read the compositor's screen target (the last
// composed frame); save() writes it as a PNG (for a failing test's
// evidence). Compare with a tolerance of ±2 per channel.
//
// Ownership: the driver owns its clock (unless given one). Its constructor
// and destructor take every modal sheet, popover and the keyboard down (a
// test without a driver may leave one up), the constructor re-arms a frame
// timer left armed on an earlier clock, and the destructor ends the shared
// compositor. One driver at a time; main thread.
// The constructor throws core::Exception("GLUnavailable", reason) when no
// OpenGL ES 1.1 display can be opened, so tests fail and never skip.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Clock.h"
#include "platform/gfx/Geometry.h"
#include "platform/gl/Display.h"
#include "platform/gl/Drawable.h"
#include "platform/gl/InputEvent.h"
#include "platform/ui/render/Compositor.h"

namespace ui {
class View;
}

namespace ui::testing {

struct DriverOptions {
    // The screen in points and its scale (ui::Screen).
    gfx::Size screen{320, 480};
    float scale = 1;
    // The target in pixels; 0 × 0: the screen × scale.
    int targetWidth = 0;
    int targetHeight = 0;
    // A manual clock the caller installed and owns; null: the driver makes one.
    core::ManualClock* clock = nullptr;
};

class Driver {
public:
    explicit Driver(DriverOptions options = {});
    virtual ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    core::ManualClock& clock() const { return *clock_; }
    Compositor& compositor() const { return Compositor::shared(); }

    // ---- frames
    // Frames of 1/60 s covering `seconds`.
    void advance(double seconds);
    // One frame, composed.
    void frame();
    uint64_t composedFrames() const { return compositor().composedFrames(); }

    // ---- input (screen points)
    void press(gfx::Point p, int64_t pointer = 0);
    void move(gfx::Point p, int64_t pointer = 0);
    void release(gfx::Point p, int64_t pointer = 0);
    void tap(gfx::Point p);
    // The centre of the view's bounds, in screen points (model geometry).
    void tap(const View* view);
    void drag(gfx::Point from, gfx::Point to, int steps = 8);
    // Committed text, in events of at most gl::TextEvent::kMaxBytes bytes
    // (never splitting a character), as SDL sends a long commit.
    void type(const std::string& utf8);
    // A key pressed and released; `character` for gl::Key::Character (a
    // Ctrl+letter shortcut).
    void key(gl::Key key, uint16_t mods = gl::KeyMod::None, char32_t character = 0);
    // The IME's composition in progress.
    void compose(const std::string& utf8, int start = 0, int length = 0);

    // ---- the composed screen
    // 0xRRGGBBAA under the screen point; 0 outside the target.
    uint32_t pixel(float x, float y);
    // The target's pixels (bottom-up rows, as GL reads them), read once per composed frame.
    const gl::Pixels& image();
    // The pixels of the composed screen unlike `root`'s tree drawn whole
    // now into a target of its own (a snapshot: every view drawn directly,
    // no scroll layer); none when the frame caught every change. The tree
    // must fill the screen with opaque pixels from its top left.
    size_t pixelsUnlikeAWholeRedraw(View& root);
    bool save(const std::string& path, std::string* error = nullptr);

protected:
    // One step: the clock moves 1/60 s, then the run loop turns once. The
    // engine driver draws a director frame here too.
    virtual void step();

private:
    void pointer(gl::PointerEvent::Phase phase, gfx::Point screenPoint, int64_t id);
    // Takes down the action sheets, popovers and keyboard (process-wide).
    static void removeProcessWideOverlays();

    std::unique_ptr<core::ManualClock> ownClock_;
    core::ManualClock* clock_ = nullptr;
    gl::Pixels cache_;
    uint64_t cachedFrame_ = ~uint64_t(0);
};

}  // namespace ui::testing
