#pragma once
// CCDirector: the engine's singleton that owns the GL view, the stack of
// scenes and the running scene, and drives the frame loop.
//
// Sections: the singleton and the loop variants; the scene stack; the loop;
// the view; geometry; the four variants (after the class).
//
// One frame (drawScene): measure the delta time; tick the shared scheduler
// unless paused; clear; switch to a pending scene; push the matrix and apply
// the orientation; visit the running scene with the vertex, colour and
// texture-coordinate arrays and 2-D texturing on; pop; present.
//
// What calls drawScene is the variant's business (docs/director.md):
//   CCTimerDirector        a repeating run-loop timer at the animation interval
//   CCDisplayLinkDirector  a display link: a run-loop timer at the refresh
//                          period (1/60 s) times the frame interval
//   CCFastDirector         a loop on the main thread that spins the run loop
//                          between frames
//   CCThreadedFastDirector a thread that asks the main thread for each frame
//
// Time: the delta time is measured on the installed clock's wall time
// (core::Clock), so tests step it with a manual clock.
//
// Ownership: the director retains its GL view, the running scene and every
// scene of the stack; the pending scene is held by the stack. The singleton
// lives until the process ends; end() leaves it with no scene and no view.
// Threads: main thread only (the threaded variant's own thread touches only
// its running and paused flags).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/director/DirectorInterface.h"
#include "engine/nodes/CCScene.h"
#include "engine/support/EAGLView.h"
#include "platform/core/Exception.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/Thread.h"
#include "platform/core/Timer.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

// The loop variants, for setDirectorType().
enum class CCDirectorType : int32_t { Timer = 0, Fast = 1, ThreadedFast = 2, DisplayLink = 3 };

// Projections (setProjection); any other value leaves the matrices to the caller.
inline constexpr int32_t kCCProjection2D = 0;
inline constexpr int32_t kCCProjection3D = 1;

// Colour formats of the view the director makes (setPixelFormat).
inline constexpr int32_t kCCPixelFormatRGB565 = 0;
inline constexpr int32_t kCCPixelFormatRGBA8 = 1;
// Depth buffers of the view the director makes (setDepthBufferFormat).
inline constexpr int32_t kCCDepthBufferNone = 0;
inline constexpr int32_t kCCDepthBuffer16 = 1;
inline constexpr int32_t kCCDepthBuffer24 = 2;

class CCDirector : public core::Object, public engine::DirectorInterface, public EAGLViewDirector {
public:
    // --- the singleton and the loop variants

    // The director, made on first use: a CCTimerDirector when none exists.
    static CCDirector* sharedDirector();
    // Chooses the loop variant; must come before any director exists
    // (asserts otherwise). 0 timer, 1 fast, 2 threaded fast, 3 display link.
    // The display link needs system version 3.1 or later: on an older system
    // it makes nothing and returns false (the caller picks another type).
    // Any other type asserts.
    static bool setDirectorType(int32_t type);
    static bool setDirectorType(CCDirectorType type) { return setDirectorType(static_cast<int32_t>(type)); }

    // Asserts "Attempted to allocate a second instance of a singleton." when
    // a director exists already.
    virtual bool init();
    std::string description() const override;

    // --- the scene stack (each switch happens at the start of the next frame)

    // Pushes the first scene and starts the loop. Asserts a non-null scene
    // and that no scene is running.
    void runWithScene(CCScene* scene);
    // Suspends the running scene (it exits without cleanup) for `scene`.
    void pushScene(CCScene* scene);
    // Replaces the top of the stack; the scene it replaces exits with
    // cleanup. Asserts when nothing was run or pushed before.
    void replaceScene(CCScene* scene);
    // Drops the top of the stack and returns to the scene below; with none
    // left, ends the director. Asserts that a scene is running.
    void popScene();
    CCScene* runningScene() const { return runningScene_.get(); }
    bool sendCleanupToScene() const { return sendCleanupToScene_; }
    // Exits and cleans up the running scene, empties the stack, removes the
    // touch delegates, stops the loop, purges the engine's caches (bitmap
    // fonts, sprite frames, scheduler, action manager, textures: in that
    // order) and releases the GL view. The view stays in its superview.
    virtual void end();

    // --- the loop

    // What calls drawScene: started and stopped by each variant. The base
    // class does nothing.
    virtual void startAnimation() {}
    virtual void stopAnimation() {}
    double animationInterval() const { return animationInterval_; }
    virtual void setAnimationInterval(double interval) { (void)interval; }
    // One frame (see the top of this file).
    void drawScene() override;
    // The delta time from the clock's wall time (0 when the clock went back
    // or could not be read, or when the next delta time was set to be 0).
    void calculateDeltaTime();
    // The delta time of the current frame, in seconds.
    float deltaTime() const { return dt_; }
    // Drops the loop to four frames a second and stops ticking the scheduler.
    void pause();
    // Restores the interval saved by the first pause; the next frame measures
    // from now.
    void resume();
    bool isPaused() const { return isPaused_.load(std::memory_order_acquire); }
    bool nextDeltaTimeZero() const { return nextDeltaTimeZero_; }
    void setNextDeltaTimeZero(bool zero) { nextDeltaTimeZero_ = zero; }
    // The frames-per-second counter. It counts and computes the rate every
    // 0.1 s; there is no label to show it.
    bool displayFPS() const { return displayFPS_; }
    void setDisplayFPS(bool display) { displayFPS_ = display; }
    void showFPS();
    float frameRate() const { return frameRate_; }
    // Purges the bitmap-font cache, then the texture cache (memory warnings).
    void purgeCachedData();

    // --- the view

    EAGLView* openGLView() const { return openGLView_.get(); }
    // Uses `view` (asserted non-null) as the GL view: sizes from its bounds,
    // touches to the dispatcher, dispatching on, the GL defaults.
    void setOpenGLView(EAGLView* view);
    // Each calls initOpenGLViewWithView with the parent's bounds, or `frame`.
    bool attachInWindow(ui::Window* window);
    bool attachInView(ui::View* view);
    bool attachInView(ui::View* view, const gfx::Rect& frame);
    // Makes the GL view (when there is none yet) with the pixel and depth
    // formats set before, or moves the existing one to `frame`, and adds it to
    // `view`. Asserts that the view is not attached yet and that it could be
    // made and added.
    bool initOpenGLViewWithView(ui::View* view, const gfx::Rect& frame);
    // Removes the GL view from its superview; asserts that it was attached.
    bool detach();
    bool isOpenGLAttached() const;
    int32_t pixelFormat() const { return pixelFormat_; }
    // Both assert that the view is not attached yet.
    void setPixelFormat(int32_t format);
    int32_t depthBufferFormat() const { return depthBufferFormat_; }
    void setDepthBufferFormat(int32_t format);
    // Blending on, depth test on, the 3-D projection, clear colour opaque black.
    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);
    int32_t projection() const { return projection_; }
    void setProjection(int32_t projection);
    // The 3-D projection's eye distance: the surface height / 1.1566.
    float getZEye() const;
    // The view was laid out: sizes from its bounds, projection again.
    void recalculateProjectionAndEAGLViewSize() override;
    float contentScaleFactor() const { return contentScaleFactor_; }
    void setContentScaleFactor(float factor);
    void updateContentScaleFactor();
    bool isContentScaleSupported() const { return isContentScaleSupported_; }

    // --- geometry

    // The surface in pixels, width and height swapped in landscape.
    gfx::Size winSize() override;
    // The surface in pixels as it is.
    gfx::Size displaySize() const { return surfaceSize_; }
    // A point of the platform view (origin top left, points) to GL space.
    gfx::Point convertToGL(gfx::Point viewPoint) override;
    // A GL point to the platform view's coordinates.
    gfx::Point convertToUI(gfx::Point glPoint) override;
    // 1 portrait, 2 upside down, 3 landscape left, 4 landscape right.
    int32_t deviceOrientation() const { return deviceOrientation_; }
    // Also turns the status bar; an unknown value is kept with one log line.
    void setDeviceOrientation(int32_t orientation);
    void setDeviceOrientation(ui::Orientation orientation) {
        setDeviceOrientation(static_cast<int32_t>(orientation));
    }
    // Rotates the current matrix from portrait to the device orientation.
    void applyOrientation();

protected:
    CCDirector() = default;
    ~CCDirector() override;

    // The shared director, making a T when none exists.
    template <class T>
    static CCDirector* sharedDirectorOf() {
        return shared_.get([] {
            core::Ref<T> director = core::makeInitialised(new T, [](T& d) { return d.init(); });
            CORE_ASSERT(director, "the director could not be initialised");
            return director;
        });
    }

    // Wall-clock time as {seconds, microseconds}.
    struct TimeValue {
        int64_t seconds = 0;
        int32_t microseconds = 0;
    };
    // Now on the installed clock; false when it cannot be read.
    static bool readClock(TimeValue* out);
    // lastUpdate_ = now (startAnimation and resume).
    void markLastUpdate();
    // For the loops that take an interval: asserts a number of seconds, 0 or
    // more, and stores it.
    void storeInterval(double interval);
    void restartAnimation();

    double animationInterval_ = 0;
    double oldAnimationInterval_ = 0;
    // Also read by the threaded variant's thread.
    std::atomic<bool> isPaused_{false};

private:
    void setNextScene();
    // Hands the view's touches to the shared dispatcher, when there is one.
    void connectTouches(bool dispatch);

    static core::SharedInstance<CCDirector> shared_;  // never purged: lives until the process ends

    core::Ref<EAGLView> openGLView_;
    int32_t pixelFormat_ = 0;
    int32_t depthBufferFormat_ = 0;
    int32_t deviceOrientation_ = 0;
    bool displayFPS_ = false;
    int32_t frames_ = 0;
    float accumDt_ = 0;
    float frameRate_ = 0;
    core::Ref<CCScene> runningScene_;
    CCScene* nextScene_ = nullptr;  // held by the stack
    bool sendCleanupToScene_ = false;
    std::vector<core::Ref<CCScene>> scenesStack_;
    TimeValue lastUpdate_;
    float dt_ = 0;
    bool nextDeltaTimeZero_ = false;
    int32_t projection_ = 0;
    gfx::Size screenSize_;
    gfx::Size surfaceSize_;
    float contentScaleFactor_ = 0;
    bool isContentScaleSupported_ = false;
};

// --- the variants ----------------------------------------------------------

// Frames from a repeating run-loop timer at the animation interval, on the
// run loop of the thread that starts it.
class CCTimerDirector : public CCDirector {
public:
    static CCDirector* sharedDirector() { return sharedDirectorOf<CCTimerDirector>(); }

    // Asserts "animationTimer must be nil. Calling startAnimation twice?"
    // when the timer exists.
    void startAnimation() override;
    void stopAnimation() override;
    // Restarts a running timer at the new interval.
    void setAnimationInterval(double interval) override;
    core::Timer* animationTimer() const { return animationTimer_.get(); }

protected:
    friend class CCDirector;
    CCTimerDirector() = default;
    ~CCTimerDirector() override;

private:
    core::Ref<core::Timer> animationTimer_;
};

// Frames from a display link: a repeating run-loop timer that fires every
// `frameInterval` refreshes of a 60 Hz display, frameInterval = the
// animation interval × 60, rounded down, at least 1. Starting it while it
// runs replaces the link.
class CCDisplayLinkDirector : public CCDirector {
public:
    static CCDirector* sharedDirector() { return sharedDirectorOf<CCDisplayLinkDirector>(); }
    static constexpr double kRefreshPeriod = 1.0 / 60;

    void startAnimation() override;
    void stopAnimation() override;
    // Restarts a running link at the new interval.
    void setAnimationInterval(double interval) override;
    // The display link's call-back: draws a frame.
    void preMainLoop(core::Object* sender);
    // The link (null while stopped) and its frame interval (0 while stopped).
    core::Timer* displayLink() const { return displayLink_.get(); }
    int32_t frameInterval() const { return displayLink_ ? frameInterval_ : 0; }

protected:
    friend class CCDirector;
    CCDisplayLinkDirector() = default;
    ~CCDisplayLinkDirector() override;

private:
    core::Ref<core::Timer> displayLink_;
    int32_t frameInterval_ = 0;
};

// Frames from a loop on the main thread: each pass, inside its own
// autorelease pool, runs whatever the run loop has ready, waits 0.25 s when
// paused, draws a frame and runs the run loop again. startAnimation posts the
// loop to the main run loop; it returns once the director is stopped. The
// animation interval cannot be changed.
class CCFastDirector : public CCDirector {
public:
    static CCDirector* sharedDirector() { return sharedDirectorOf<CCFastDirector>(); }

    void startAnimation() override;
    void stopAnimation() override;
    // Logs that the interval cannot be changed; the interval is not stored.
    void setAnimationInterval(double interval) override;
    // The loop; at most one runs at a time (a nested call returns at once).
    void preMainLoop();
    bool isRunning() const { return isRunning_; }

protected:
    friend class CCDirector;
    CCFastDirector() = default;

private:
    bool isRunning_ = false;
    bool loopPosted_ = false;
    bool inLoop_ = false;
};

// Frames asked for by a thread of its own: while running, the thread posts
// one frame at a time to the main run loop and waits until it is drawn
// (0.25 s more when paused). While stopped it waits on a condition; end() and
// the destructor stop it and wait for it to finish. A frame that reaches the
// main thread after a stop is not drawn. The animation interval cannot be
// changed.
class CCThreadedFastDirector : public CCDirector {
public:
    static CCDirector* sharedDirector() { return sharedDirectorOf<CCThreadedFastDirector>(); }

    // Starts the thread the first time; later starts wake it.
    void startAnimation() override;
    void stopAnimation() override;
    // Logs that the interval cannot be changed.
    void setAnimationInterval(double interval) override;
    void end() override;
    bool isRunning() const;
    // The loop's thread; null before the first start and after end().
    core::Thread* loopThread() const { return thread_.get(); }

protected:
    friend class CCDirector;
    CCThreadedFastDirector() = default;
    ~CCThreadedFastDirector() override;

private:
    struct LoopState;
    // The thread's body.
    static void preMainLoop(std::shared_ptr<LoopState> state, core::Weak<CCThreadedFastDirector> director);
    // Stops the thread and waits for it.
    void stopLoopThread();

    std::shared_ptr<LoopState> loop_;
    core::Ref<core::Thread> thread_;
};
