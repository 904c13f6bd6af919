#pragma once
// SceneStage: the one start-up path for headless engine tests, benchmarks
// and tools. It starts the platform (the main run loop and the display), the
// director of a chosen variant and its GL view in a window of the stage's
// size, as the app does, but headless and on a stepped clock: frames are
// drawn only when asked, touches come through the window's pointer entry,
// and what was drawn is read from the presented frame.
//
//   enginetest::SceneStage stage;                 // 320 × 480 points, timer director
//   stage.director()->runWithScene(scene);
//   stage.frames(1);                              // the scene enters and is drawn
//   stage.tap(160, 240);                          // as a mouse click in the window
//   EXPECT_EQ(stage.pixel(160, 240), 0xFF0000FFu);
//
// Coordinates: screen points with the origin at the top left and y going
// down, as the window's pointer events give them (pixels are points times the
// view's content scale).
//
// Frames: frames(n) advances the clock by the director's animation interval
// and calls drawScene(), n times; frameAfter(seconds) draws one frame after
// any time. Neither runs the run loop (the director's own loop never fires
// unless a test runs the loop) nor lays out the window: call
// window()->layoutIfNeeded() to apply a change of frame as the app's loop
// would.
//
// Touches: tap and drag hand gl::PointerEvents (the mouse, pointer 0) to
// gl::Display::deliverPointerEvent, the entry the window's events take; the
// stage routes them to its view (EAGLView::setPointerReceiver), which makes
// touches for its touch delegate (the shared touch dispatcher). Events are
// stamped with the clock's time; no frame is drawn between them.
//
// Display: headless unless a display is already open (a test that opened an
// SDL window first gets the stage in that window).
//
// Failures: the constructor throws core::Exception("GLUnavailable", reason)
// when no display, GL view or OpenGL ES 1.1 context can be had, so GL tests
// fail and never skip; core::Exception("DirectorUnavailable", ...) when the
// chosen variant is refused (the display link before system version 3.1). A
// variant can only be chosen while no director exists (setDirectorType
// asserts otherwise): leave `directorType` unset for the shared director as
// it is, a timer director when none was made. A director left turned by an
// earlier stage of the process is put back in portrait orientation.
//
// Ownership: the stage holds the window and the view (kept past end(), which
// releases the director's) and, unless a clock is given, its own manual clock,
// installed for the stage's lifetime. The director is the process's
// singleton: the destructor stops routing pointer events and ends the
// director when it still shows the stage's view. Declare a clock given in
// the options before the stage, so it outlives the director's loop.
//
// Threads: main thread only. No GoogleTest here: gtest helpers stay in the
// suites' headers.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/director/CCDirector.h"
#include "engine/support/EAGLView.h"
#include "platform/core/Clock.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"
#include "platform/gl/Display.h"
#include "platform/gl/Drawable.h"
#include "platform/ui/views/Window.h"

namespace enginetest {

struct SceneStageOptions {
    // The window and the view, in points.
    gfx::Size size{320, 480};
    // The loop variant to make; unset: the shared director as it is.
    std::optional<CCDirectorType> directorType;
    // The view's formats, set on the director before it attaches.
    int32_t pixelFormat = kCCPixelFormatRGB565;
    int32_t depthBufferFormat = kCCDepthBufferNone;
    // A manual clock the caller installed and owns; null: the stage makes one.
    core::ManualClock* clock = nullptr;
};

class SceneStage {
public:
    explicit SceneStage(SceneStageOptions options = {});
    ~SceneStage();
    SceneStage(const SceneStage&) = delete;
    SceneStage& operator=(const SceneStage&) = delete;

    CCDirector* director() const { return director_; }
    EAGLView* view() const { return view_.get(); }
    ui::Window* window() const { return window_.get(); }
    core::ManualClock& clock() const { return *clock_; }
    gfx::Size size() const { return size_; }

    // --- frames

    // n frames, each one animation interval after the last.
    void frames(int n = 1);
    // One frame, `seconds` after the last.
    void frameAfter(double seconds);
    // Frames the view has presented so far.
    uint64_t presentedFrames() const;

    // --- touches (screen points, top left, y down)

    // A press and a release at one point.
    void tap(float x, float y);
    // A press at `from`, `steps` moves along the straight line ending at
    // `to` (at least one), and a release at `to`.
    void drag(gfx::Point from, gfx::Point to, int steps = 8);

    // --- the presented frame

    // 0xRRGGBBAA of the pixel under the point (x, y) in the last presented
    // frame; 0 outside the view.
    uint32_t pixel(float x, float y) const;
    // The last presented frame as a PNG file. False, with the reason in
    // `error`, when it cannot be written.
    bool screenshot(const std::string& path, std::string* error = nullptr) const;

private:
    void point(gl::PointerEvent::Phase phase, gfx::Point at);

    std::unique_ptr<core::ManualClock> ownClock_;  // destroyed last
    core::ManualClock* clock_ = nullptr;
    gfx::Size size_;
    CCDirector* director_ = nullptr;
    core::Ref<ui::Window> window_;
    core::Ref<EAGLView> view_;
};

}  // namespace enginetest
