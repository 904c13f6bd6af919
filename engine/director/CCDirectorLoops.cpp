// The four things that call drawScene: a run-loop timer, a display link, a
// loop spinning the main run loop, and a thread asking the main thread.
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/director/CCDirector.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"

namespace {

// The paused loops' wait between frames: four frames a second.
constexpr std::chrono::milliseconds kPausedWait{250};

// Invalidates and forgets a loop's timer or link.
void invalidate(core::Ref<core::Timer>& timer) {
    if (!timer) return;
    timer->invalidate();
    timer = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// CCTimerDirector

CCTimerDirector::~CCTimerDirector() {
    stopAnimation();
}

void CCTimerDirector::startAnimation() {
    CORE_ASSERT(!animationTimer_, "animationTimer must be nil. Calling startAnimation twice?");
    markLastUpdate();
    // The director outlives its timer: stopAnimation() and the destructor invalidate it.
    animationTimer_ = core::Timer::scheduledTimer(
        animationInterval_, [this](core::Timer*) { drawScene(); }, true);
}

void CCTimerDirector::stopAnimation() {
    invalidate(animationTimer_);
}

void CCTimerDirector::setAnimationInterval(double interval) {
    storeInterval(interval);
    if (animationTimer_) restartAnimation();
}

// ---------------------------------------------------------------------------
// CCDisplayLinkDirector

CCDisplayLinkDirector::~CCDisplayLinkDirector() {
    stopAnimation();
}

void CCDisplayLinkDirector::startAnimation() {
    // Started again while running: the old link goes, so frames never double.
    stopAnimation();
    markLastUpdate();
    // Whole refreshes per frame; an interval shorter than one refresh still
    // draws every refresh.
    const double refreshes = std::floor(animationInterval_ * 60);
    frameInterval_ = refreshes < 1 ? 1 : refreshes > 1e6 ? 1000000 : static_cast<int32_t>(refreshes);
    displayLink_ = core::Timer::timerWithInterval(
        frameInterval_ * kRefreshPeriod, [this](core::Timer* link) { preMainLoop(link); }, true);
    core::RunLoop::current()->addTimer(displayLink_);
}

void CCDisplayLinkDirector::stopAnimation() {
    invalidate(displayLink_);
}

void CCDisplayLinkDirector::setAnimationInterval(double interval) {
    storeInterval(interval);
    if (displayLink_) restartAnimation();
}

void CCDisplayLinkDirector::preMainLoop(core::Object*) {
    drawScene();
}

// ---------------------------------------------------------------------------
// CCFastDirector

void CCFastDirector::startAnimation() {
    markLastUpdate();
    isRunning_ = true;
    // A loop that is running or about to run picks the flag up.
    if (loopPosted_ || inLoop_) return;
    loopPosted_ = true;
    core::Weak<CCFastDirector> self(this);
    core::RunLoop::main()->post([self] {
        if (core::Ref<CCFastDirector> director = self.lock()) director->preMainLoop();
    });
}

void CCFastDirector::stopAnimation() {
    isRunning_ = false;
}

void CCFastDirector::setAnimationInterval(double) {
    core::log("FastDirectory doesn't support setAnimationInterval, yet");
}

void CCFastDirector::preMainLoop() {
    loopPosted_ = false;
    if (inLoop_) return;
    inLoop_ = true;
    struct LoopExit {
        bool& inLoop;
        ~LoopExit() { inLoop = false; }
    } loopExit{inLoop_};

    core::RunLoop* loop = core::RunLoop::current();
    while (isRunning_) {
        core::AutoreleasePool pool;  // one per frame
        while (loop->runOnce(false)) {
        }
        if (isPaused()) std::this_thread::sleep_for(kPausedWait);
        if (!isRunning_) break;  // stopped by what the run loop ran
        drawScene();
        while (loop->runOnce(false)) {
        }
    }
}

// ---------------------------------------------------------------------------
// CCThreadedFastDirector

// Shared by the director, its thread and the frames the thread posts (which
// may reach the main thread after the thread is gone). Guarded by `mutex`.
struct CCThreadedFastDirector::LoopState {
    std::mutex mutex;
    std::condition_variable changed;
    bool running = false;
    bool cancelled = false;
    bool framePending = false;                  // posted to the main thread and not yet done
    const std::atomic<bool>* paused = nullptr;  // the director's; it joins the thread before it dies
};

CCThreadedFastDirector::~CCThreadedFastDirector() {
    stopLoopThread();
}

void CCThreadedFastDirector::startAnimation() {
    core::RunLoop::main();  // asserts that there is a main thread to draw on
    markLastUpdate();
    if (!loop_) {
        loop_ = std::make_shared<LoopState>();
        loop_->paused = &isPaused_;
    }
    {
        std::lock_guard<std::mutex> lock(loop_->mutex);
        loop_->running = true;
    }
    loop_->changed.notify_all();
    if (!thread_) {
        thread_ = core::Thread::threadWithBody([state = loop_, director = core::Weak<CCThreadedFastDirector>(
                                                                   this)] { preMainLoop(state, director); });
        thread_->setName("director loop");
        thread_->start();
    }
}

void CCThreadedFastDirector::stopAnimation() {
    if (!loop_) return;
    {
        std::lock_guard<std::mutex> lock(loop_->mutex);
        loop_->running = false;
    }
    loop_->changed.notify_all();
}

bool CCThreadedFastDirector::isRunning() const {
    if (!loop_) return false;
    std::lock_guard<std::mutex> lock(loop_->mutex);
    return loop_->running;
}

void CCThreadedFastDirector::setAnimationInterval(double) {
    core::log("FastDirector doesn't support setAnimationInterval, yet");
}

void CCThreadedFastDirector::end() {
    CCDirector::end();
    stopLoopThread();
}

void CCThreadedFastDirector::stopLoopThread() {
    if (!thread_) return;
    {
        std::lock_guard<std::mutex> lock(loop_->mutex);
        loop_->cancelled = true;
    }
    loop_->changed.notify_all();
    thread_->cancel();
    // The thread never waits for the main thread once cancelled, so this may
    // be called from inside a frame the thread asked for.
    thread_->join();
    thread_ = nullptr;
    loop_ = nullptr;
}

void CCThreadedFastDirector::preMainLoop(std::shared_ptr<LoopState> state,
                                         core::Weak<CCThreadedFastDirector> director) {
    core::RunLoop* main = core::RunLoop::main();
    LoopState& s = *state;
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        s.changed.wait(lock, [&] { return s.cancelled || s.running; });
        if (s.cancelled) return;
        s.framePending = true;
        lock.unlock();
        const bool posted = main->post([state, director] {
            // Done even when the frame throws, so the thread goes on.
            struct FrameDone {
                LoopState& s;
                ~FrameDone() {
                    {
                        std::lock_guard<std::mutex> lock(s.mutex);
                        s.framePending = false;
                    }
                    s.changed.notify_all();
                }
            } done{*state};
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                if (!state->running || state->cancelled) return;  // stopped since it was posted
            }
            if (core::Ref<CCThreadedFastDirector> d = director.lock()) d->drawScene();
        });
        lock.lock();
        if (!posted) return;  // the main loop has ended
        s.changed.wait(lock, [&] { return s.cancelled || !s.framePending; });
        if (s.cancelled) return;
        if (s.paused->load(std::memory_order_acquire))
            s.changed.wait_for(lock, kPausedWait, [&] { return s.cancelled || !s.running; });
    }
}
