// Sections: the event log · probes · the touch dispatcher stand-in · recorded purges · log lines as
//     events · the director in a window · drivers

#include "engine/tests/director/DirectorHarness.h"

#include <utility>

#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/views/Device.h"

namespace directortest {

// --- the event log -------------------------------------------------------------

std::vector<std::string>& events() {
    static auto* log = new std::vector<std::string>;  // scenes may log while the process ends
    return *log;
}

void logEvent(std::string event) {
    events().push_back(std::move(event));
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// --- probes ------------------------------------------------------------------

core::Ref<ProbeScene> ProbeScene::named(const std::string& name, bool transition) {
    core::Ref<ProbeScene> scene(new ProbeScene);
    if (!scene->init()) return nullptr;
    scene->name_ = name;
    scene->transition_ = transition;
    return scene;
}

ProbeScene::~ProbeScene() {
    logEvent(name_ + ".gone");
}

void ProbeScene::onEnter() {
    logEvent(name_ + ".onEnter");
    CCScene::onEnter();
}

void ProbeScene::onEnterTransitionDidFinish() {
    logEvent(name_ + ".onEnterTransitionDidFinish");
    CCScene::onEnterTransitionDidFinish();
}

void ProbeScene::onExit() {
    logEvent(name_ + ".onExit");
    CCScene::onExit();
}

void ProbeScene::cleanup() {
    logEvent(name_ + ".cleanup");
    CCScene::cleanup();
}

void ProbeScene::visit() {
    logEvent("draw " + name_);
    CCScene::visit();
    if (onVisit) onVisit();
}

void TickProbe::update(float dt) {
    if (!silent) logEvent(core::format("tick %g", static_cast<double>(dt)));
    if (onTick) onTick();
}

// --- the touch dispatcher stand-in -------------------------------------------

void FakeTouchDispatcher::setDispatchEvents(bool dispatch) {
    dispatching = dispatch;
    logEvent(dispatch ? "touch dispatch on" : "touch dispatch off");
}

void FakeTouchDispatcher::removeAllDelegates() {
    logEvent("touch removeAllDelegates");
}

namespace {
FakeTouchDispatcher* gDispatcher = nullptr;
}

FakeTouchDispatcher::Installed::Installed(FakeTouchDispatcher* dispatcher) {
    engine::installEngineServices();  // first, so that making the director keeps the stand-in
    gDispatcher = dispatcher;
    previous_ = engine::TouchDispatcherInterface::setProvider(
        []() -> engine::TouchDispatcherInterface* { return gDispatcher; });
}

FakeTouchDispatcher::Installed::~Installed() {
    engine::TouchDispatcherInterface::setProvider(previous_);
    gDispatcher = nullptr;
}

// --- recorded purges ---------------------------------------------------------

namespace {

struct Slot {
    engine::Purge slot;
    const char* line;
};
const Slot kSlots[] = {{engine::Purge::BitmapFontCache, "purge bitmap-font cache"},
                       {engine::Purge::SpriteFrameCache, "purge sprite-frame cache"},
                       {engine::Purge::Scheduler, "purge scheduler"},
                       {engine::Purge::ActionManager, "purge action manager"},
                       {engine::Purge::TextureCache, "purge texture cache"}};

}  // namespace

RecordedPurges::RecordedPurges() {
    engine::installEngineServices();  // the engine's purges, which each slot runs after logging
    for (const Slot& s : kSlots) {
        // The registry's purge, found by taking it out for a moment.
        engine::PurgeRegistry::Hook original = engine::PurgeRegistry::setHook(s.slot, nullptr);
        previous_.push_back(original);
        engine::PurgeRegistry::setHook(s.slot, [line = s.line, original] {
            logEvent(line);
            if (original) original();
        });
    }
}

RecordedPurges::~RecordedPurges() {
    for (size_t i = 0; i < previous_.size(); ++i)
        engine::PurgeRegistry::setHook(kSlots[i].slot, previous_[i]);
}

std::vector<std::string> purgeLines() {
    std::vector<std::string> lines;
    for (const Slot& s : kSlots) lines.emplace_back(s.line);
    return lines;
}

// --- log lines as events -----------------------------------------------------

LogToEvents::LogToEvents() {
    previous_ = core::setLogSink([](std::string_view line) {
        // Assertions log themselves as they throw; the steps log what they caught.
        if (line.rfind("*** Assertion failure", 0) == 0) return;
        logEvent("log: " + std::string(line));
    });
}

LogToEvents::~LogToEvents() {
    core::setLogSink(previous_);
}

// --- the director on a stage ------------------------------------------------------

const char* variantName(Variant variant) {
    switch (variant) {
        case Variant::Timer:
            return "Timer";
        case Variant::Fast:
            return "Fast";
        case Variant::ThreadedFast:
            return "ThreadedFast";
        case Variant::DisplayLink:
            return "DisplayLink";
    }
    return "?";
}

namespace {

enginetest::SceneStageOptions stageOptions(Variant variant, SteppedClock& clock) {
    ui::Device::currentDevice().setSystemVersion("3.1.3");
    enginetest::SceneStageOptions options;
    options.directorType = static_cast<CCDirectorType>(variant);
    options.clock = &clock;
    return options;
}

}  // namespace

VariantStage::VariantStage(Variant variant, SteppedClock& clock) : SceneStage(stageOptions(variant, clock)) {}

// --- drivers -------------------------------------------------------------------------

namespace {

const char* kindName(Step::Kind kind) {
    switch (kind) {
        case Step::Kind::Do:
            return "do";
        case Step::Kind::Frame:
            return "frame";
        case Step::Kind::Idle:
            return "idle";
        case Step::Kind::LastFrame:
            return "last frame";
    }
    return "?";
}

// The timer and the display link: run-loop timers on the clock. Each step
// advances the clock and runs one iteration of the main loop.
class ClockedDriver : public Driver {
public:
    ClockedDriver(Variant variant, enginetest::SceneStage& env, SteppedClock& clock)
        : variant_(variant), env_(env), clock_(clock) {}

    void run(const std::vector<Step>& steps) override {
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            if (step.kind == Step::Kind::Do) {
                step.action();
                continue;
            }
            const uint64_t before = env_.presentedFrames();
            clock_.advance(step.dt);
            core::RunLoop::main()->runOnce(false);
            const uint64_t expected = before + (step.kind == Step::Kind::Frame ? 1 : 0);
            EXPECT_EQ(env_.presentedFrames(), expected) << "step " << i << " (" << kindName(step.kind) << ")";
            if (step.kind == Step::Kind::LastFrame) {
                EXPECT_FALSE(running()) << "step " << i;
            }
        }
    }

    std::string loopState() override {
        const size_t timers = core::RunLoop::main()->timerCount();
        return core::format("loop %s, %zu timer%s", running() ? "running" : "stopped", timers,
                            timers == 1 ? "" : "s");
    }

private:
    bool running() const {
        if (variant_ == Variant::Timer)
            return static_cast<CCTimerDirector*>(env_.director())->animationTimer();
        return static_cast<CCDisplayLinkDirector*>(env_.director())->displayLink();
    }

    Variant variant_;
    enginetest::SceneStage& env_;
    SteppedClock& clock_;
};

// The fast loop runs inside the main loop and only returns once stopped, so
// the script runs from a run-loop observer: the loop's drains call it between
// frames. It stops the loop when the script is done.
class FastDriver : public Driver {
public:
    FastDriver(enginetest::SceneStage& env, SteppedClock& clock)
        : env_(env), clock_(clock), director_(static_cast<CCFastDirector*>(env.director())) {}

    void run(const std::vector<Step>& steps) override {
        steps_ = &steps;
        next_ = 0;
        done_ = false;
        wait_ = Wait::None;
        expectedFrames_ = env_.presentedFrames();
        core::RunLoop* loop = core::RunLoop::main();
        const auto observer = loop->addObserver([this] { advance(); });
        for (int i = 0; i < 10000 && !done_; ++i) loop->runOnce(false);
        loop->removeObserver(observer);
        EXPECT_TRUE(done_) << "the script stopped at step " << next_;
        EXPECT_EQ(env_.presentedFrames(), expectedFrames_);
    }

    std::string loopState() override { return director_->isRunning() ? "loop running" : "loop stopped"; }

private:
    enum class Wait { None, Frame, Idle, Stop };

    // Runs the script until it has to wait for the loop.
    void advance() {
        if (done_) return;
        if (env_.presentedFrames() > expectedFrames_) {
            ADD_FAILURE() << "a frame nobody asked for, before step " << next_;
            return finish();
        }
        switch (wait_) {
            case Wait::Frame:
                if (env_.presentedFrames() < expectedFrames_) return;
                break;
            case Wait::Idle:
                if (--idleIterations_ > 0) return;
                break;
            case Wait::Stop:
                if (director_->isRunning()) return;
                break;
            case Wait::None:
                break;
        }
        wait_ = Wait::None;
        while (next_ < steps_->size()) {
            const Step& step = (*steps_)[next_++];
            if (step.kind == Step::Kind::Do) {
                step.action();
                continue;
            }
            clock_.advance(step.dt);
            if (step.kind == Step::Kind::Frame) {
                ++expectedFrames_;
                wait_ = Wait::Frame;
                return;
            }
            if (step.kind == Step::Kind::LastFrame) {
                wait_ = Wait::Stop;
                return;
            }
            // Idle: a stopped loop must stay quiet for a few iterations; a
            // running one is not asked for a frame.
            if (!director_->isRunning()) {
                wait_ = Wait::Idle;
                idleIterations_ = 3;
                return;
            }
        }
        finish();
    }

    void finish() {
        done_ = true;
        director_->stopAnimation();
    }

    enginetest::SceneStage& env_;
    SteppedClock& clock_;
    CCFastDirector* director_;
    const std::vector<Step>* steps_ = nullptr;
    size_t next_ = 0;
    bool done_ = false;
    Wait wait_ = Wait::None;
    int idleIterations_ = 0;
    uint64_t expectedFrames_ = 0;
};

// The threaded loop posts one frame at a time to the main loop: the script
// runs on the main thread and runs the main loop until the frame came.
class ThreadedDriver : public Driver {
public:
    ThreadedDriver(enginetest::SceneStage& env, SteppedClock& clock)
        : env_(env), clock_(clock), director_(static_cast<CCThreadedFastDirector*>(env.director())) {}

    void run(const std::vector<Step>& steps) override {
        core::RunLoop* loop = core::RunLoop::main();
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            if (step.kind == Step::Kind::Do) {
                step.action();
                noteThread();
                continue;
            }
            const uint64_t before = env_.presentedFrames();
            clock_.advance(step.dt);
            switch (step.kind) {
                case Step::Kind::Frame:
                    EXPECT_TRUE(loop->runUntil([&] { return env_.presentedFrames() > before; }, 10))
                        << "step " << i;
                    EXPECT_EQ(env_.presentedFrames(), before + 1) << "step " << i;
                    break;
                case Step::Kind::Idle:
                    if (!director_->isRunning()) {
                        // What the stepped clock made due runs; a frame would be among it.
                        while (loop->runOnce(false)) {
                        }
                        EXPECT_EQ(env_.presentedFrames(), before) << "step " << i;
                    }
                    break;
                case Step::Kind::LastFrame:
                    EXPECT_TRUE(loop->runUntil([&] { return !director_->loopThread(); }, 10)) << "step " << i;
                    EXPECT_EQ(env_.presentedFrames(), before) << "step " << i;
                    break;
                case Step::Kind::Do:
                    break;
            }
        }
    }

    // "loop running, thread 1" (the first thread seen; a second start that
    // made another would show "thread 2"), "loop stopped, thread 1 waiting",
    // or "loop stopped, no thread" once every thread seen has finished.
    std::string loopState() override {
        noteThread();
        std::string state = director_->isRunning() ? "loop running" : "loop stopped";
        core::Thread* current = director_->loopThread();
        if (!current) {
            for (auto& t : seen_)
                if (!t->isFinished()) return state + ", a thread still runs";
            return state + ", no thread";
        }
        for (size_t i = 0; i < seen_.size(); ++i) {
            if (seen_[i].get() != current) continue;
            return core::format("%s, thread %zu%s", state.c_str(), i + 1,
                                director_->isRunning() ? "" : " waiting");
        }
        return state + ", unknown thread";
    }

private:
    void noteThread() {
        core::Thread* current = director_->loopThread();
        if (!current) return;
        for (auto& t : seen_)
            if (t.get() == current) return;
        seen_.emplace_back(current);
    }

    enginetest::SceneStage& env_;
    SteppedClock& clock_;
    CCThreadedFastDirector* director_;
    std::vector<core::Ref<core::Thread>> seen_;
};

}  // namespace

std::unique_ptr<Driver> Driver::make(Variant variant, enginetest::SceneStage& env, SteppedClock& clock) {
    switch (variant) {
        case Variant::Fast:
            return std::make_unique<FastDriver>(env, clock);
        case Variant::ThreadedFast:
            return std::make_unique<ThreadedDriver>(env, clock);
        case Variant::Timer:
        case Variant::DisplayLink:
            break;
    }
    return std::make_unique<ClockedDriver>(variant, env, clock);
}

}  // namespace directortest
