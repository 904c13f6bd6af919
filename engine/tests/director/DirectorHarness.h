#pragma once
// What the director suites share: a stepped clock, an event log, scenes and
// a scheduler target that log what happens to them, stand-ins for the touch
// dispatcher and the purges, a director of any variant on a 320 × 480 stage,
// and drivers that run a script of steps through each variant's loop.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/director/CCDirector.h"
#include "engine/director/EngineServices.h"
#include "engine/director/PurgeRegistry.h"
#include "engine/director/TouchDispatcherInterface.h"
#include "engine/nodes/CCScene.h"
#include "engine/testing/SceneStage.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/ui/views/Window.h"

namespace directortest {

// --- time --------------------------------------------------------------------

// A manual clock whose wall time can also be moved back.
class SteppedClock : public core::ManualClock {
public:
    explicit SteppedClock(double start = 1000.0) : ManualClock(start) {}
    double wallTime() const override { return ManualClock::wallTime() + wallShift_; }
    void shiftWall(double seconds) { wallShift_ += seconds; }

private:
    double wallShift_ = 0;
};

// --- the event log -------------------------------------------------------------

std::vector<std::string>& events();
void logEvent(std::string event);
std::string joined(const std::vector<std::string>& lines);

// A scene that logs "NAME.onEnter", "NAME.onEnterTransitionDidFinish",
// "NAME.onExit", "NAME.cleanup", "draw NAME" when visited and "NAME.gone"
// when destroyed.
class ProbeScene : public CCScene {
public:
    static core::Ref<ProbeScene> named(const std::string& name, bool transition = false);
    bool isTransition() const override { return transition_; }
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void cleanup() override;
    void visit() override;
    const std::string& name() const { return name_; }
    // Called after each visit.
    std::function<void()> onVisit;

protected:
    ProbeScene() = default;
    ~ProbeScene() override;

private:
    std::string name_;
    bool transition_ = false;
};

// Logs "tick DT" on every scheduler tick (unless silent); then runs `onTick`.
class TickProbe : public core::Object {
public:
    static core::Ref<TickProbe> make() { return core::Ref<TickProbe>(new TickProbe); }
    void update(float dt);
    std::function<void()> onTick;
    bool silent = false;

protected:
    TickProbe() = default;
};

// The touch dispatcher as the director sees it: logs every call.
class FakeTouchDispatcher final : public engine::TouchDispatcherInterface, public EAGLTouchDelegate {
public:
    EAGLTouchDelegate* touchDelegate() override { return this; }
    void setDispatchEvents(bool dispatch) override;
    void removeAllDelegates() override;
    void touchesBegan(const ui::TouchSet&, ui::Event*) override {}
    void touchesMoved(const ui::TouchSet&, ui::Event*) override {}
    void touchesEnded(const ui::TouchSet&, ui::Event*) override {}
    void touchesCancelled(const ui::TouchSet&, ui::Event*) override {}
    bool dispatching = false;

    // Installs `dispatcher` as the shared one for the scope.
    class Installed {
    public:
        explicit Installed(FakeTouchDispatcher* dispatcher);
        ~Installed();

    private:
        engine::TouchDispatcherInterface::Provider previous_;
    };
};

// Every purge slot logs "purge <what>" and then runs the purge it replaced;
// restored at the end of the scope.
class RecordedPurges {
public:
    RecordedPurges();
    ~RecordedPurges();

private:
    std::vector<engine::PurgeRegistry::Hook> previous_;
};

// The purge lines end() logs, in order.
std::vector<std::string> purgeLines();

// Forwards the platform log into the event log ("log: LINE") for the scope,
// except the lines assertions log.
class LogToEvents {
public:
    LogToEvents();
    ~LogToEvents();

private:
    core::LogSink previous_;
};

// --- the director on a stage ------------------------------------------------------

enum class Variant { Timer, Fast, ThreadedFast, DisplayLink };
const char* variantName(Variant variant);

// The director of `variant` (on system version 3.1.3, so the display link is
// allowed) on a 320 × 480 stage stepped by `clock`, which must outlive it.
// Throws as SceneStage does when GL is missing, so GL tests fail rather than
// skip.
class VariantStage : public enginetest::SceneStage {
public:
    VariantStage(Variant variant, SteppedClock& clock);
};

// --- scripts -----------------------------------------------------------------------

struct Step {
    enum class Kind {
        Do,         // runs the action on the main thread, between frames
        Frame,      // advances the clock by dt; the loop draws exactly one frame
        Idle,       // advances the clock by dt; the loop draws nothing (a
                    // running fast loop is simply not asked for a frame)
        LastFrame,  // advances the clock by dt; the loop runs the frame that
                    // ends the director (nothing is presented) and stops
    };
    Kind kind = Kind::Do;
    double dt = 0;
    std::function<void()> action;
};

// Runs scripts through the variant's own loop, on the main run loop.
class Driver {
public:
    virtual ~Driver() = default;
    virtual void run(const std::vector<Step>& steps) = 0;
    // "loop running" or "loop stopped", with the variant's details: the
    // timers of the main run loop, or the loop thread's state.
    virtual std::string loopState() = 0;

    static std::unique_ptr<Driver> make(Variant variant, enginetest::SceneStage& env, SteppedClock& clock);
};

}  // namespace directortest
