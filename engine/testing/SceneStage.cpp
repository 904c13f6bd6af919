/*
 * Builds a director and its view around a clock that moves only when told to, then drives them
 * from test code. The constructor's steps depend on each other: clock, run loop and display come
 * first, then the director and its settings, then the window it attaches to, and last the check of
 * the GL context that attaching made current. After that, frames go through frameAfter() and
 * touches through point(), both using the same clock, while pixel() and screenshot() read back
 * from the view's layer.
 */
#include "engine/testing/SceneStage.h"

#include <cmath>

#include "platform/core/Exception.h"
#include "platform/core/RunLoop.h"
#include "platform/gl/Display.h"
#include "platform/gl/GL.h"

namespace enginetest {

namespace {

constexpr double kClockStart = 1000.0;

[[noreturn]] void glUnavailable(const std::string& reason) {
    throw core::Exception("GLUnavailable", reason);
}

}  // namespace

SceneStage::SceneStage(SceneStageOptions options) : size_(options.size) {
    // The clock first: the director's loop sets its timers on it.
    if (options.clock) {
        clock_ = options.clock;
    } else {
        ownClock_ = std::make_unique<core::ManualClock>(kClockStart);
        clock_ = ownClock_.get();
    }
    core::RunLoop::initMain();
    gl::Display::keepFreedHeapForFrames();  // as the game's launch does
    if (!gl::Display::openHeadless()) glUnavailable("no OpenGL ES 1.1 display can be opened");

    // Has to come before sharedDirector(), which makes a director when there is none and so
    // settles the variant.
    if (options.directorType && !CCDirector::setDirectorType(*options.directorType))
        throw core::Exception("DirectorUnavailable", "setDirectorType refused the variant");
    director_ = CCDirector::sharedDirector();
    // A director an earlier stage of this process turned starts upright again.
    director_->setDeviceOrientation(static_cast<int32_t>(ui::Orientation::Portrait));
    director_->setPixelFormat(options.pixelFormat);
    director_->setDepthBufferFormat(options.depthBufferFormat);

    window_ = ui::Window::windowWithFrame(gfx::makeRect(0, 0, size_.width, size_.height));
    try {
        if (!director_->attachInWindow(window_)) glUnavailable("the director could not attach its GL view");
    } catch (const core::AssertionFailure& e) {
        // A failed assertion while attaching is rethrown as GLUnavailable, so callers meet one
        // exception name for either way of failing.
        glUnavailable(e.message());
    }
    view_ = core::Ref<EAGLView>(director_->openGLView());
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // rfind with position 0 is a prefix test: "OpenGL ES-CM 1.1 Mesa" passes, "OpenGL ES 3.2" does
    // not. A null version is caught first.
    if (!version || std::string(version).rfind("OpenGL ES-CM 1.1", 0) != 0)
        glUnavailable(std::string("not an OpenGL ES 1.1 context: ") + (version ? version : "none"));
    EAGLView::setPointerReceiver(view_.get());  // as the app routes the window's pointer events
}

SceneStage::~SceneStage() {
    EAGLView::setPointerReceiver(nullptr);
    if (director_ && view_ && director_->openGLView() == view_.get()) director_->end();
}

void SceneStage::frames(int n) {
    // The interval is read anew for each frame, so a change made while drawing one frame sets the
    // step to the next.
    for (int i = 0; i < n; ++i) frameAfter(director_->animationInterval());
}

void SceneStage::frameAfter(double seconds) {
    clock_->advance(seconds);
    director_->drawScene();
}

uint64_t SceneStage::presentedFrames() const {
    return view_->layer()->presentedFrames();
}

void SceneStage::point(gl::PointerEvent::Phase phase, gfx::Point at) {
    gl::PointerEvent event;
    event.phase = phase;
    event.id = 0;  // the mouse
    event.x = at.x;
    event.y = at.y;
    event.timestamp = clock_->now();
    gl::Display::deliverPointerEvent(event);
}

void SceneStage::tap(float x, float y) {
    point(gl::PointerEvent::Phase::Began, {x, y});
    point(gl::PointerEvent::Phase::Ended, {x, y});
}

void SceneStage::drag(gfx::Point from, gfx::Point to, int steps) {
    if (steps < 1) steps = 1;
    point(gl::PointerEvent::Phase::Began, from);
    // Starting at 1 avoids repeating the press position and makes the last move land on `to`: from
    // x 0 to 80 in 8 steps gives 10, 20, up to 80.
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        point(gl::PointerEvent::Phase::Moved, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    point(gl::PointerEvent::Phase::Ended, to);
}

uint32_t SceneStage::pixel(float x, float y) const {
    gl::Drawable* layer = view_->layer();
    const float scale = view_->contentScaleFactor();
    // floor, not a plain cast: -0.5 becomes -1 and is rejected below, where a cast would give
    // column 0. With a storage height of 480 and scale 1, y = 160 reads GL row 319.
    const int px = static_cast<int>(std::floor(x * scale));
    const int rowFromTop = static_cast<int>(std::floor(y * scale));
    if (px < 0 || rowFromTop < 0) return 0;
    // Only that pixel is read; GL rows count from the bottom.
    return layer->readPixels(px, layer->storageHeight() - 1 - rowFromTop, 1, 1).at(0, 0);
}

bool SceneStage::screenshot(const std::string& path, std::string* error) const {
    return view_->layer()->writeScreenshot(path, error);
}

}  // namespace enginetest
