// The director's base class: the singleton, the scene stack, the frame, the
// view and the geometry. The four loop variants are in CCDirectorLoops.cpp.
//
// Sections: the singleton and the loop variants · the scene stack · the loop · the view · geometry
#include "engine/director/CCDirector.h"

#include <cmath>
#include <utility>

#include "engine/director/EngineServices.h"
#include "engine/director/NodeDrawingState.h"
#include "engine/director/PurgeRegistry.h"
#include "engine/director/TouchDispatcherInterface.h"
#include "engine/scheduler/CCScheduler.h"
#include "engine/support/glu.h"
#include "engine/textures/CCTextureCache.h"
#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/gl/GL.h"
#include "platform/ui/views/Device.h"

// One slot serves every loop variant; setDirectorType and init both assert that it is still empty.
core::SharedInstance<CCDirector> CCDirector::shared_;

namespace {

gfx::Size scaled(gfx::Size size, float factor) {
    return {size.width * factor, size.height * factor};
}

// The view's bounds; zero for no view.
gfx::Size boundsSize(const ui::View* view) {
    return view ? view->bounds().standardized().size : gfx::kSizeZero;
}

// Takes the raw integer because setDeviceOrientation also stores values outside the enum; those
// count as not landscape.
bool isLandscape(int32_t orientation) {
    return orientation == static_cast<int32_t>(ui::Orientation::LandscapeLeft) ||
           orientation == static_cast<int32_t>(ui::Orientation::LandscapeRight);
}

}  // namespace

// ---------------------------------------------------------------------------
// The singleton and the loop variants

CCDirector* CCDirector::sharedDirector() {
    // Names the timer variant, so a program that wants another one has to call setDirectorType
    // before anything asks for the director.
    return sharedDirectorOf<CCTimerDirector>();
}

bool CCDirector::setDirectorType(int32_t type) {
    CORE_ASSERT(!shared_.peek(),
                "A Director was alloced. setDirectorType must be the first call to Director");
    switch (static_cast<CCDirectorType>(type)) {
        case CCDirectorType::Timer:
            CCTimerDirector::sharedDirector();
            return true;
        case CCDirectorType::Fast:
            CCFastDirector::sharedDirector();
            return true;
        case CCDirectorType::ThreadedFast:
            CCThreadedFastDirector::sharedDirector();
            return true;
        case CCDirectorType::DisplayLink:
            // The display link variant needs system version 3.1. On an older system no director is
            // made and the slot stays empty, so the caller can still choose another type.
            if (ui::compareVersions(ui::Device::currentDevice().systemVersion(), "3.1") < 0) return false;
            CCDisplayLinkDirector::sharedDirector();
            return true;
    }
    CORE_ASSERT(false, "Unknown director type");
    return false;
}

bool CCDirector::init() {
    CORE_ASSERT(!shared_.peek(), "Attempted to allocate a second instance of a singleton.");
    pixelFormat_ = kCCPixelFormatRGB565;
    depthBufferFormat_ = kCCDepthBufferNone;
    animationInterval_ = oldAnimationInterval_ = 1.0 / 60;
    deviceOrientation_ = static_cast<int32_t>(ui::Orientation::Portrait);
    scenesStack_.reserve(10);
    contentScaleFactor_ = 1.0f;
    // The engine's singletons behind their hooks, then the node tree's and
    // the GL view's way back to the director.
    engine::installEngineServices();
    // The provider looks in the slot at each call and does not capture this. It therefore gives
    // null while the slot is empty, even though init has already run.
    engine::DirectorInterface::setProvider([]() -> engine::DirectorInterface* { return shared_.peek(); });
    EAGLView::setDirector(this);
    return true;
}

CCDirector::~CCDirector() {
    // Only the shared instance may clear the slot and the provider; another instance being
    // destroyed must leave them alone.
    if (shared_.peek() == this) {
        shared_.forget(this);
        engine::DirectorInterface::setProvider(nullptr);
    }
    // Tested separately from the slot, because init hands this pointer to EAGLView while the slot
    // is still empty.
    if (EAGLView::director() == this) EAGLView::setDirector(nullptr);
}

std::string CCDirector::description() const {
    return core::describe(this, "Interval = %g, Paused = %s, Scenes = %zu", animationInterval_,
                          isPaused() ? "YES" : "NO", scenesStack_.size());
}

// ---------------------------------------------------------------------------
// The scene stack

void CCDirector::runWithScene(CCScene* scene) {
    CORE_ASSERT(scene != nullptr, "Argument must be non-nil");
    CORE_ASSERT(!runningScene_,
                "You can't run an scene if another Scene is running. Use replaceScene or pushScene instead");
    // The push only queues the scene. It becomes the running scene, and gets onEnter, when
    // drawScene next calls setNextScene.
    pushScene(scene);
    startAnimation();
}

void CCDirector::pushScene(CCScene* scene) {
    CORE_ASSERT(scene != nullptr, "Argument must be non-nil");
    // The scene underneath stays on the stack and can come back, so it gets onExit without
    // cleanup.
    sendCleanupToScene_ = false;
    scenesStack_.emplace_back(scene);
    nextScene_ = scene;
}

void CCDirector::replaceScene(CCScene* scene) {
    CORE_ASSERT(scene != nullptr, "Argument must be non-nil");
    // An empty stack has no top to replace: the first scene is run or pushed.
    CORE_ASSERT(!scenesStack_.empty(), "A scene must be run or pushed before replaceScene can replace it");
    // The replaced scene leaves the stack for good, so it is cleaned up after its onExit. Until
    // the next frame runningScene_ still holds it, and it goes on running.
    sendCleanupToScene_ = true;
    scenesStack_.back() = core::Ref<CCScene>(scene);
    nextScene_ = scene;
}

void CCDirector::popScene() {
    CORE_ASSERT(runningScene_, "A running Scene is needed");
    if (!scenesStack_.empty()) scenesStack_.pop_back();
    // Popping the last scene shuts the director down through end(); otherwise the scene below is
    // queued for the next frame.
    if (scenesStack_.empty()) {
        end();
    } else {
        nextScene_ = scenesStack_.back().get();
    }
}

void CCDirector::setNextScene() {
    // Both answers are taken before runningScene_ is reassigned, as the assignment may release the
    // old scene.
    const bool runningIsTransition = runningScene_ && runningScene_->isTransition();
    const bool newIsTransition = nextScene_->isTransition();

    // A transition takes over the running scene without it leaving.
    if (!newIsTransition && runningScene_) {
        runningScene_->onExit();
        if (sendCleanupToScene_) runningScene_->cleanup();
    }
    runningScene_ = core::Ref<CCScene>(nextScene_);
    // Cleared before onEnter runs, so a scene that replaces or pushes another from its onEnter
    // queues it for the next frame and the request is not wiped out.
    nextScene_ = nullptr;
    // The scene a transition installs was entered by the transition.
    if (!runningIsTransition && runningScene_) {
        runningScene_->onEnter();
        runningScene_->onEnterTransitionDidFinish();
    }
}

void CCDirector::end() {
    if (runningScene_) {
        // The local reference keeps the scene alive through both callbacks, whatever they do to
        // the director's own reference.
        core::Ref<CCScene> scene = runningScene_;
        scene->onExit();
        scene->cleanup();
    }
    runningScene_ = nullptr;
    nextScene_ = nullptr;
    scenesStack_.clear();
    if (engine::TouchDispatcherInterface* dispatcher = engine::TouchDispatcherInterface::shared())
        dispatcher->removeAllDelegates();
    // The loop is stopped before the purge, since a frame relies on shared services such as the
    // scheduler. The view is let go last.
    stopAnimation();
    engine::PurgeRegistry::purgeAll();
    openGLView_ = nullptr;
}

// ---------------------------------------------------------------------------
// The loop

void CCDirector::drawScene() {
    // The order matters: the time step is measured first, timers run with it, and only then is a
    // queued scene installed. A scene requested during the tick is thus entered and drawn in the
    // same frame. While paused only the tick is skipped; drawing goes on.
    calculateDeltaTime();
    if (!isPaused()) CCScheduler::sharedScheduler()->tick(dt_);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (nextScene_) setNextScene();
    {
        // The matrix pushed for the orientation is popped after the nodes'
        // state is undone, even when a node throws.
        glPushMatrix();
        struct PopMatrix {
            ~PopMatrix() { glPopMatrix(); }
        } popMatrix;
        applyOrientation();
        const NodeDrawingState state;
        if (runningScene_) runningScene_->visit();
        if (displayFPS_) showFPS();
    }
    // A timer that pops the last scene runs end() in the middle of this frame, which releases the
    // view and the running scene. Hence the null tests here and before visit.
    if (openGLView_) openGLView_->swapBuffers();
}

// Splits the clock into whole seconds and microseconds: 12.25 becomes 12 and 250000. A reading
// that is not finite returns false and leaves out untouched.
bool CCDirector::readClock(TimeValue* out) {
    const double now = core::Clock::current().wallTime();
    if (!std::isfinite(now)) return false;
    double seconds = std::floor(now);
    auto microseconds = static_cast<int32_t>(std::llround((now - seconds) * 1e6));
    // Rounding can reach a full second: a fraction of 0.9999997 rounds to 1000000 microseconds,
    // which is carried into the seconds so that microseconds stay below 1000000.
    if (microseconds >= 1000000) {
        seconds += 1;
        microseconds -= 1000000;
    }
    out->seconds = static_cast<int64_t>(seconds);
    out->microseconds = microseconds;
    return true;
}

void CCDirector::markLastUpdate() {
    TimeValue now;
    if (readClock(&now)) lastUpdate_ = now;
}

void CCDirector::calculateDeltaTime() {
    TimeValue now;
    // A failed reading leaves lastUpdate_ as it was, so the next good frame covers the whole gap.
    if (!readClock(&now)) {
        dt_ = 0;
        return;
    }
    if (nextDeltaTimeZero_) {
        dt_ = 0;
        nextDeltaTimeZero_ = false;
    } else {
        // Whole seconds are subtracted as integers before the conversion, because a float cannot
        // hold a present-day clock value to the second. From 10 s 900000 µs to 11 s 100000 µs this
        // gives 1 - 0.8 = 0.2.
        dt_ = static_cast<float>(now.seconds - lastUpdate_.seconds) +
              static_cast<float>(now.microseconds - lastUpdate_.microseconds) / 1000000.0f;
        if (dt_ < 0) dt_ = 0;  // the clock went back
    }
    lastUpdate_ = now;
}

void CCDirector::storeInterval(double interval) {
    CORE_ASSERT(std::isfinite(interval) && interval >= 0,
                "The animation interval must be a number of seconds, 0 or more");
    animationInterval_ = interval;
}

void CCDirector::restartAnimation() {
    stopAnimation();
    startAnimation();
}

void CCDirector::pause() {
    // A second pause must not get past this line: it would save the slow paused interval as the
    // one to restore. For the same reason the interval is saved before it is changed.
    if (isPaused()) return;
    oldAnimationInterval_ = animationInterval_;
    // Paused frames come at four a second; drawScene still draws them.
    setAnimationInterval(1 / 4.0);
    isPaused_.store(true, std::memory_order_release);
}

void CCDirector::resume() {
    if (!isPaused()) return;
    setAnimationInterval(oldAnimationInterval_);
    // The mark is renewed before the pause is lifted, so the first tick afterwards does not count
    // time spent paused.
    markLastUpdate();
    isPaused_.store(false, std::memory_order_release);
    dt_ = 0;
}

void CCDirector::showFPS() {
    ++frames_;
    accumDt_ += dt_;
    // The rate is an average over a little more than 0.1 s. With frames of 0.03 s the fourth
    // brings the sum to 0.12, giving 4 / 0.12, about 33.
    if (accumDt_ > 0.1f) {
        frameRate_ = static_cast<float>(frames_) / accumDt_;
        frames_ = 0;
        accumDt_ = 0;
        // No label is made to show the rate: nothing is drawn.
    }
}

void CCDirector::purgeCachedData() {
    engine::PurgeRegistry::purgeCachedData();
}

// ---------------------------------------------------------------------------
// The view

void CCDirector::connectTouches(bool dispatch) {
    engine::TouchDispatcherInterface* dispatcher = engine::TouchDispatcherInterface::shared();
    if (!dispatcher) return;
    openGLView_->setTouchDelegate(dispatcher->touchDelegate());
    dispatcher->setDispatchEvents(dispatch);
}

void CCDirector::setOpenGLView(EAGLView* view) {
    CORE_ASSERT(view != nullptr, "EAGView must be non-nil");
    if (view == openGLView_.get()) return;
    openGLView_ = core::Ref<EAGLView>(view);
    // The context has to be current before setGLDefaultValues issues GL calls, and the sizes must
    // be known by then too, since the projection is computed from surfaceSize_.
    gl::Context::setCurrentContext(view->context());
    screenSize_ = boundsSize(view);
    surfaceSize_ = scaled(screenSize_, contentScaleFactor_);
    if (contentScaleFactor_ != 1) updateContentScaleFactor();
    connectTouches(true);
    CCTextureCache::setMainContext(view->context());
    setGLDefaultValues();
}

bool CCDirector::attachInWindow(ui::Window* window) {
    CORE_ASSERT(window != nullptr, "Argument must be non-nil");
    return initOpenGLViewWithView(window, window->bounds());
}

bool CCDirector::attachInView(ui::View* view) {
    CORE_ASSERT(view != nullptr, "Argument must be non-nil");
    return initOpenGLViewWithView(view, view->bounds());
}

bool CCDirector::attachInView(ui::View* view, const gfx::Rect& frame) {
    return initOpenGLViewWithView(view, frame);
}

bool CCDirector::initOpenGLViewWithView(ui::View* view, const gfx::Rect& frame) {
    CORE_ASSERT(view != nullptr, "Argument must be non-nil");
    CORE_ASSERT(!isOpenGLAttached(),
                "FATAL: Can't re-attach the OpenGL View, because it is already attached. Detach it first");
    // The view is made only once. After detach() it is kept and attached again with a new frame,
    // so it retains the pixel and depth formats it was created with.
    if (!openGLView_) {
        // Formats other than RGBA8 fall back to RGB565; depth formats other than 16 and 24 bits
        // leave depth at 0.
        const gl::ColorFormat color =
            pixelFormat_ == kCCPixelFormatRGBA8 ? gl::ColorFormat::RGBA8 : gl::ColorFormat::RGB565;
        GLenum depth = 0;
        if (depthBufferFormat_ == kCCDepthBuffer16) depth = GL_DEPTH_COMPONENT16_OES;
        if (depthBufferFormat_ == kCCDepthBuffer24) depth = GL_DEPTH_COMPONENT24_OES;
        openGLView_ = EAGLView::viewWithFrame(frame, color, depth, false);
        CORE_ASSERT(openGLView_, "FATAL: Could not alloc and init the OpenGL view. ");
        openGLView_->setOpaque(true);
    } else {
        openGLView_->setFrame(frame);
        gl::Context::setCurrentContext(openGLView_->context());
    }
    screenSize_ = frame.standardized().size;
    surfaceSize_ = scaled(screenSize_, contentScaleFactor_);

    // The GL view takes over the host view's touch settings, so a host that ignores touches also
    // turns off dispatching in the engine.
    const bool interactive = view->isUserInteractionEnabled();
    connectTouches(interactive);
    openGLView_->setUserInteractionEnabled(interactive);
    openGLView_->setMultipleTouchEnabled(view->isMultipleTouchEnabled());
    view->addSubview(openGLView_);
    CORE_ASSERT(isOpenGLAttached(), "FATAL: Director: Could not attach OpenGL view");

    CCTextureCache::setMainContext(openGLView_->context());
    setGLDefaultValues();
    return true;
}

bool CCDirector::detach() {
    CORE_ASSERT(
        isOpenGLAttached(),
        "FATAL: Director: Can't detach the OpenGL View, because it is not attached. Attach it first.");
    // Only the superview link is cut. openGLView_ stays set, ready for the next attach.
    openGLView_->removeFromSuperview();
    CORE_ASSERT(!isOpenGLAttached(),
                "FATAL: Director: Can't detach the OpenGL View, it is still attached to the superview.");
    return true;
}

bool CCDirector::isOpenGLAttached() const {
    // Asks the view itself and keeps no flag, so a view removed without detach() is noticed as
    // well.
    return openGLView_ && openGLView_->superview() != nullptr;
}

void CCDirector::setPixelFormat(int32_t format) {
    CORE_ASSERT(!isOpenGLAttached(), "Can't change the pixel format after the director was initialized");
    pixelFormat_ = format;
}

void CCDirector::setDepthBufferFormat(int32_t format) {
    CORE_ASSERT(!isOpenGLAttached(),
                "Can't change the depth buffer format after the director was initialized");
    depthBufferFormat_ = format;
}

void CCDirector::setGLDefaultValues() {
    CORE_ASSERT(openGLView_, "openGLView_ must be initialized");
    setAlphaBlending(true);
    setDepthTest(true);
    // Each attach returns to the 3D projection, so a caller that wants another one sets it after
    // attaching.
    setProjection(kCCProjection3D);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void CCDirector::setAlphaBlending(bool on) {
    if (on) {
        glEnable(GL_BLEND);
        // Expects colours already multiplied by their alpha. White at half alpha arrives as 0.5;
        // over a background of 0.2 the result is 0.5 + 0.2 × 0.5 = 0.6.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

void CCDirector::setDepthTest(bool on) {
    if (on) {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        // With LEQUAL a fragment at the same depth as the one before it still passes, so nodes at
        // equal depth cover each other in drawing order.
        glDepthFunc(GL_LEQUAL);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

// Viewport and matrices are derived from surfaceSize_, so this must run again whenever that size
// changes.
void CCDirector::setProjection(int32_t projection) {
    const float w = surfaceSize_.width;
    const float h = surfaceSize_.height;
    switch (projection) {
        case kCCProjection2D:
            glViewport(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            // One unit is one surface pixel, with the origin at the bottom left.
            glOrthof(0, w, 0, h, -1024, 1024);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            break;
        case kCCProjection3D:
            glViewport(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            gluPerspective(60, w / h, 0.5f, 1500.0f);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            // The eye sits straight in front of the surface's centre with y pointing up, so the
            // plane z = 0 fills the view.
            gluLookAt(w / 2, h / 2, getZEye(), w / 2, h / 2, 0, 0.0f, 1.0f, 0.0f);
            break;
        default:
            break;  // the caller sets its own matrices
    }
    // Custom values are recorded too, so a later recalculation falls into the default case and
    // leaves the caller's matrices alone.
    projection_ = projection;
}

float CCDirector::getZEye() const {
    // With a 60 degree field of view the visible height at distance d is 2 × tan(30°) × d, about
    // 1.1547 d. A surface 480 high puts the eye at about 415, where some 479 units are visible, so
    // z = 0 maps almost one to one onto pixels.
    return surfaceSize_.height / 1.1566f;
}

void CCDirector::recalculateProjectionAndEAGLViewSize() {
    // Each step feeds the next: view bounds, then the scaled surface, then the projection made
    // from it.
    screenSize_ = boundsSize(openGLView_.get());
    surfaceSize_ = scaled(screenSize_, contentScaleFactor_);
    setProjection(projection_);
}

void CCDirector::setContentScaleFactor(float factor) {
    if (factor == contentScaleFactor_) return;
    contentScaleFactor_ = factor;
    // screenSize_ stays in view units and surfaceSize_ in pixels: 320 × 480 at factor 2 gives 640
    // × 960. The surface has to be updated before setProjection reads it.
    surfaceSize_ = scaled(screenSize_, factor);
    if (openGLView_) updateContentScaleFactor();
    setProjection(projection_);
}

void CCDirector::updateContentScaleFactor() {
    // Every view here takes the content scale itself.
    openGLView_->setContentScaleFactor(contentScaleFactor_);
    // convertToGL multiplies by the factor only once this flag is set.
    isContentScaleSupported_ = true;
}

// ---------------------------------------------------------------------------
// Geometry

gfx::Size CCDirector::winSize() {
    // surfaceSize_ is kept in portrait terms, so landscape swaps the sides: 320 × 480 is reported
    // as 480 × 320.
    if (isLandscape(deviceOrientation_)) return {surfaceSize_.height, surfaceSize_.width};
    return surfaceSize_;
}

// Takes a point in the portrait view, with y pointing down, and returns it in the turned scene
// with y pointing up. On a 320 × 480 screen (10, 20) becomes (10, 460) in portrait and (460, 310)
// in landscape right.
gfx::Point CCDirector::convertToGL(gfx::Point p) {
    const float w = screenSize_.width;
    const float h = screenSize_.height;
    gfx::Point gl;
    switch (static_cast<ui::Orientation>(deviceOrientation_)) {
        case ui::Orientation::Portrait:
            gl = {p.x, h - p.y};
            break;
        case ui::Orientation::PortraitUpsideDown:
            gl = {w - p.x, p.y};
            break;
        case ui::Orientation::LandscapeLeft:
            gl = {p.y, p.x};
            break;
        case ui::Orientation::LandscapeRight:
            gl = {h - p.y, w - p.x};
            break;
    }
    // The cases above work in view units; this brings the result to pixels. At factor 2, (10, 460)
    // becomes (20, 920).
    if (contentScaleFactor_ != 1 && isContentScaleSupported_)
        gl = {gl.x * contentScaleFactor_, gl.y * contentScaleFactor_};
    return gl;
}

// The way back from convertToGL. It works in pixels from surfaceSize_ and divides by the scale at
// the end. In landscape right on 320 × 480 at factor 1, (460, 310) returns to (10, 20).
gfx::Point CCDirector::convertToUI(gfx::Point p) {
    const float w = surfaceSize_.width;
    const float h = surfaceSize_.height;
    gfx::Point ui;
    switch (static_cast<ui::Orientation>(deviceOrientation_)) {
        case ui::Orientation::Portrait:
            // Only the subtracted coordinate loses its fraction: with h = 480, a y of 460.7 gives
            // 20, while x keeps its fraction.
            ui = {p.x, h - std::trunc(p.y)};
            break;
        case ui::Orientation::PortraitUpsideDown:
            ui = {w - std::trunc(p.x), p.y};
            break;
        case ui::Orientation::LandscapeLeft:
            ui = {p.y, p.x};
            break;
        case ui::Orientation::LandscapeRight:
            ui = {w - p.y, h - p.x};
            break;
    }
    const float inverse = 1 / contentScaleFactor_;
    return {ui.x * inverse, ui.y * inverse};
}

void CCDirector::setDeviceOrientation(int32_t orientation) {
    if (orientation == deviceOrientation_) return;
    // Stored before the range check, so an unknown value is kept as well: it is logged, winSize
    // does not swap the sides for it and applyOrientation turns nothing.
    deviceOrientation_ = orientation;
    if (orientation >= 1 && orientation <= 4) {
        ui::Application::sharedApplication().setStatusBarOrientation(
            static_cast<ui::Orientation>(orientation), false);
    } else {
        core::log("Director: Unknown device orientation");
    }
}

void CCDirector::applyOrientation() {
    // Half sizes, so that (w, h) is the centre of the surface about which the scene is turned.
    const float w = surfaceSize_.width / 2;
    const float h = surfaceSize_.height / 2;
    switch (static_cast<ui::Orientation>(deviceOrientation_)) {
        case ui::Orientation::Portrait:
            break;
        case ui::Orientation::PortraitUpsideDown:
            // GL applies the latest call to a point first, so each group reads from the bottom up:
            // move the centre to the origin, turn, move it to the surface's centre.
            glTranslatef(w, h, 0);
            glRotatef(180, 0, 0, 1);
            glTranslatef(-w, -h, 0);
            break;
        case ui::Orientation::LandscapeLeft:
            glTranslatef(w, h, 0);
            glRotatef(-90, 0, 0, 1);
            // The halves are swapped because the scene is laid out in landscape. On 320 × 480 the
            // scene's origin goes to (-240, -160), turns to (-160, 240) and ends at (0, 480), the
            // portrait surface's top left corner, which agrees with convertToGL.
            glTranslatef(-h, -w, 0);
            break;
        case ui::Orientation::LandscapeRight:
            glTranslatef(w, h, 0);
            // The opposite turn takes the scene's origin to (320, 0) on the same surface, the
            // bottom right corner.
            glRotatef(90, 0, 0, 1);
            glTranslatef(-h, -w, 0);
            break;
    }
}
