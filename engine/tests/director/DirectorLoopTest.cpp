// One table of frame-loop cases, each run through every loop variant's own
// loop: delta times, pausing, stopping and starting, the scene stack and its
// life-cycle messages, and end(). Every case is a script of steps; the log of
// what the scenes, the scheduler, the touch dispatcher and the purges saw is
// compared with what the case expects from that variant.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/scheduler/CCScheduler.h"
#include "engine/tests/director/DirectorHarness.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"

using namespace directortest;
using Lines = std::vector<std::string>;

namespace {

// --- what a case can do --------------------------------------------------------------

// The context the steps of a running case act on.
struct Context {
    CCDirector* director = nullptr;
    SteppedClock* clock = nullptr;
    Driver* driver = nullptr;
};
Context gContext;

CCDirector* director() {
    return gContext.director;
}

// Runs `action`; an assertion it raises is logged as "assert: MESSAGE".
Step act(std::function<void()> action) {
    Step step;
    step.action = [action = std::move(action)] {
        try {
            action();
        } catch (const core::AssertionFailure& e) {
            logEvent("assert: " + e.message());
        }
    };
    return step;
}

Step timed(Step::Kind kind, double dt) {
    Step step;
    step.kind = kind;
    step.dt = dt;
    return step;
}

Step frame(double dt = 0.125) {
    return timed(Step::Kind::Frame, dt);
}
Step idle(double dt = 0.125) {
    return timed(Step::Kind::Idle, dt);
}
Step lastFrame(double dt = 0.125) {
    return timed(Step::Kind::LastFrame, dt);
}

Step runScene(const std::string& name) {
    return act([name] { director()->runWithScene(ProbeScene::named(name)); });
}
Step pushScene(const std::string& name) {
    return act([name] { director()->pushScene(ProbeScene::named(name)); });
}
Step replaceScene(const std::string& name, bool transition = false) {
    return act([name, transition] { director()->replaceScene(ProbeScene::named(name, transition)); });
}
Step popScene() {
    return act([] { director()->popScene(); });
}
Step logRunning() {
    return act([] {
        auto* scene = static_cast<ProbeScene*>(director()->runningScene());
        logEvent("running " + (scene ? scene->name() : std::string("none")));
    });
}
Step logInterval() {
    return act([] { logEvent(core::format("interval %.4f", director()->animationInterval())); });
}
Step logLoop() {
    return act([] { logEvent(gContext.driver->loopState()); });
}

// --- what a case expects ---------------------------------------------------------------

enum class Loop { Running, Stopped, Ended };

std::string loopLine(Variant v, Loop loop) {
    switch (v) {
        case Variant::Timer:
        case Variant::DisplayLink:
            return loop == Loop::Running ? "loop running, 1 timer" : "loop stopped, 0 timers";
        case Variant::Fast:
            return loop == Loop::Running ? "loop running" : "loop stopped";
        case Variant::ThreadedFast:
            if (loop == Loop::Running) return "loop running, thread 1";
            return loop == Loop::Stopped ? "loop stopped, thread 1 waiting" : "loop stopped, no thread";
    }
    return "";
}

// What setAnimationInterval leaves behind: a clocked loop takes the interval,
// a fast one logs that it cannot.
Lines intervalLines(Variant v, const char* clockedInterval) {
    switch (v) {
        case Variant::Fast:
            return {"log: FastDirectory doesn't support setAnimationInterval, yet", "interval 0.0167"};
        case Variant::ThreadedFast:
            return {"log: FastDirector doesn't support setAnimationInterval, yet", "interval 0.0167"};
        case Variant::Timer:
        case Variant::DisplayLink:
            break;
    }
    return {std::string("interval ") + clockedInterval};
}

Lines enter(const std::string& name) {
    return {name + ".onEnter", name + ".onEnterTransitionDidFinish"};
}

// Joins pieces into one list.
Lines lines(std::initializer_list<Lines> pieces) {
    Lines out;
    for (const Lines& p : pieces) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The first frame of a case: its tick, A entering, A drawn.
Lines firstFrame(const char* tick = "tick 0.125") {
    return lines({{tick}, enter("A"), {"draw A"}});
}

// What end() sends after the running scene's exit, in order.
Lines endLines(const std::string& running) {
    return lines({{running + ".onExit", running + ".cleanup", running + ".gone", "touch removeAllDelegates"},
                  purgeLines()});
}

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::function<Lines(Variant)> expected;
};

// Schedules `what` to run inside the next scheduler tick, once.
Step duringNextTick(std::function<void()> what) {
    return act([what = std::move(what)] {
        core::Ref<TickProbe> once = TickProbe::make();
        TickProbe* raw = once.get();
        once->silent = true;
        once->onTick = [raw, what] {
            CCScheduler::sharedScheduler()->unscheduleUpdateForTarget(raw);
            what();
        };
        CCScheduler::sharedScheduler()->scheduleUpdateForTarget(raw, 1, false);
    });
}

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"DeltaTimesFollowTheClock",
         {runScene("A"), frame(0.125), frame(0.0625), frame(0.5)},
         [](Variant) {
             return lines({firstFrame(), {"tick 0.0625", "draw A", "tick 0.5", "draw A"}});
         }},

        {"NextDeltaTimeZeroZeroesOneFrame",
         {runScene("A"), frame(), act([] { director()->setNextDeltaTimeZero(true); }), frame(), frame()},
         [](Variant) {
             return lines({firstFrame(), {"tick 0", "draw A", "tick 0.125", "draw A"}});
         }},

        {"ClockGoingBackGivesZero",
         {runScene("A"), frame(), act([] { gContext.clock->shiftWall(-1); }), frame(), frame()},
         [](Variant) {
             return lines({firstFrame(), {"tick 0", "draw A", "tick 0.125", "draw A"}});
         }},

        // Paused: four frames a second on the clocked loops (nothing at
        // 0.125 s, a frame at 0.25 s), frames without ticks on every loop;
        // the second pause changes nothing, resume measures from itself.
        {"PauseDropsToFourFramesASecondAndResume",
         {runScene("A"), frame(), act([] { director()->pause(); }), act([] { director()->pause(); }),
          logInterval(), idle(), frame(), act([] { director()->resume(); }), logInterval(), frame()},
         [](Variant v) {
             return lines({firstFrame(),
                           intervalLines(v, "0.2500"),
                           {"draw A"},
                           intervalLines(v, "0.0167"),
                           {"tick 0.125", "draw A"}});
         }},

        {"ResumeWithoutPauseChangesNothing",
         {runScene("A"), frame(), act([] { gContext.clock->advance(0.0625); }),
          act([] { director()->resume(); }), logInterval(), frame()},
         [](Variant) {
             return lines({firstFrame(), {"interval 0.0167", "tick 0.1875", "draw A"}});
         }},

        // Each start measures from itself.
        {"StopAndStartTwice",
         {runScene("A"), frame(), act([] { director()->stopAnimation(); }), logLoop(), idle(),
          act([] { director()->startAnimation(); }), logLoop(), frame(),
          act([] { director()->stopAnimation(); }), idle(), act([] { director()->startAnimation(); }),
          frame(0.0625), logLoop()},
         [](Variant v) {
             return lines({firstFrame(),
                           {loopLine(v, Loop::Stopped), loopLine(v, Loop::Running), "tick 0.125", "draw A",
                            "tick 0.0625", "draw A", loopLine(v, Loop::Running)}});
         }},

        // The timer refuses a second start; every other loop keeps one
        // source of frames: one frame per step, one timer or thread.
        {"StartTwice",
         {runScene("A"), frame(), act([] { director()->startAnimation(); }), logLoop(), frame(), frame()},
         [](Variant v) {
             Lines second = v == Variant::Timer
                                ? Lines{"assert: animationTimer must be nil. Calling startAnimation twice?"}
                                : Lines{};
             return lines({firstFrame(),
                           second,
                           {loopLine(v, Loop::Running), "tick 0.125", "draw A", "tick 0.125", "draw A"}});
         }},

        {"EndStopsTheLoopAndPurgesInOrder",
         {runScene("A"), frame(), act([] { director()->end(); }), logLoop(), idle(), logRunning()},
         [](Variant v) {
             return lines({firstFrame(), endLines("A"), {loopLine(v, Loop::Ended), "running none"}});
         }},

        // end() from inside a frame: the threaded loop's thread is stopped
        // and joined while the main thread draws the frame it asked for.
        {"PopOfTheLastSceneInsideAFrameEnds",
         {runScene("A"), frame(), duringNextTick([] { director()->popScene(); }), lastFrame(), logLoop()},
         [](Variant v) {
             return lines({firstFrame(), {"tick 0.125"}, endLines("A"), {loopLine(v, Loop::Ended)}});
         }},

        // Push suspends A (no cleanup), pop brings it back, replace cleans up,
        // the last pop ends; every switch waits for the next frame.
        {"PushPopReplaceSwitchAtTheNextFrame",
         {runScene("A"), logRunning(), frame(), pushScene("B"), logRunning(), frame(), popScene(),
          logRunning(), frame(), replaceScene("C"), frame(), popScene(), logLoop()},
         [](Variant v) {
             return lines({{"running none"},
                           firstFrame(),
                           {"running A", "tick 0.125", "A.onExit"},
                           enter("B"),
                           {"draw B", "running B", "tick 0.125", "B.onExit", "B.gone"},
                           enter("A"),
                           {"draw A", "tick 0.125", "A.onExit", "A.cleanup", "A.gone"},
                           enter("C"),
                           {"draw C"},
                           endLines("C"),
                           {loopLine(v, Loop::Ended)}});
         }},

        // A transition takes over without the running scene leaving; the
        // scene that replaces the transition is not entered again.
        {"TransitionTakesOverAndIsReplacedWithoutEnter",
         {runScene("A"), frame(), replaceScene("T", true), frame(), replaceScene("B"), frame()},
         [](Variant) {
             return lines({firstFrame(),
                           {"tick 0.125", "A.gone"},
                           enter("T"),
                           {"draw T", "tick 0.125", "T.onExit", "T.cleanup", "T.gone", "draw B"}});
         }},

        {"TwoReplacesBeforeAFrameSwitchToTheSecond",
         {runScene("A"), frame(), replaceScene("B"), replaceScene("C"), frame()},
         [](Variant) {
             return lines({firstFrame(),
                           {"B.gone", "tick 0.125", "A.onExit", "A.cleanup", "A.gone"},
                           enter("C"),
                           {"draw C"}});
         }},
    };
    return table;
}

// --- the fixture -------------------------------------------------------------------

class DirectorLoop : public ::testing::TestWithParam<std::tuple<Variant, size_t>> {
protected:
    void SetUp() override {
        events().clear();
        env_ = std::make_unique<VariantStage>(std::get<0>(GetParam()), clock_);
        driver_ = Driver::make(std::get<0>(GetParam()), *env_, clock_);
        gContext = {env_->director(), &clock_, driver_.get()};
        CCScheduler::sharedScheduler()->scheduleUpdateForTarget(ticks_.get(), 0, false);
        events().clear();  // what attaching logged
    }

    void TearDown() override {
        // Leaves no loop (and no loop thread) behind the clock.
        env_->director()->end();
        gContext = {};
    }

    SteppedClock clock_;
    FakeTouchDispatcher dispatcher_;
    FakeTouchDispatcher::Installed installed_{&dispatcher_};
    RecordedPurges purges_;
    LogToEvents logs_;
    core::Ref<TickProbe> ticks_ = TickProbe::make();
    std::unique_ptr<VariantStage> env_;
    std::unique_ptr<Driver> driver_;
};

TEST_P(DirectorLoop, RunsTheCase) {
    const auto [variant, index] = GetParam();
    const Case& c = cases()[index];
    driver_->run(c.steps);
    EXPECT_EQ(joined(events()), joined(c.expected(variant)));
}

std::string caseName(const ::testing::TestParamInfo<DirectorLoop::ParamType>& info) {
    return std::string(variantName(std::get<0>(info.param))) + "_" + cases()[std::get<1>(info.param)].name;
}

std::vector<size_t> caseIndexes() {
    std::vector<size_t> indexes;
    for (size_t i = 0; i < cases().size(); ++i) indexes.push_back(i);
    return indexes;
}

INSTANTIATE_TEST_SUITE_P(Variants, DirectorLoop,
                         ::testing::Combine(::testing::Values(Variant::Timer, Variant::Fast,
                                                              Variant::ThreadedFast, Variant::DisplayLink),
                                            ::testing::ValuesIn(caseIndexes())),
                         caseName);

}  // namespace
