#pragma once
// Test-only actions and targets for the action tests.
//
//   Probe       an interval action that logs its starts, updates and stops
//   StepProbe   a plain action that logs its steps and stops, runs a hook
//               from inside its step, and is done after a given number of steps
//   RGBANode    a node that can be faded and tinted
//   FlipNode    a node that can be flipped
//
// Events go to one log, emptied as each test starts ("name.start", "name.update(0.5)",
// "name.step", "name.stop", "name.dealloc").
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/CCActionManager.h"
#include "engine/actions/CCIntervalAction.h"
#include "engine/director/DirectorInterface.h"
#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCRGBAProtocol.h"
#include "engine/scheduler/CCScheduler.h"
#include "engine/sprites/CCFlipProtocol.h"
#include "engine/testing/FreshEngineState.h"
#include "platform/core/Format.h"

namespace acttest {

inline std::vector<std::string>& events() {
    static std::vector<std::string> log;
    return log;
}

// Each test starts with an empty log (the binary may run whole).
class ClearEventsEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { events().clear(); }
};
inline const bool kClearEventsInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ClearEventsEachTest);
    return true;
}();

inline void logEvent(std::string e) {
    events().push_back(std::move(e));
}

// The log as "a b c", then emptied.
inline std::string takeEvents() {
    std::string s;
    for (const std::string& e : events()) s += (s.empty() ? "" : " ") + e;
    events().clear();
    return s;
}

class Probe : public CCIntervalAction {
public:
    static core::Ref<Probe> make(std::string name, float duration) {
        core::Ref<Probe> p(new Probe);
        p->name_ = std::move(name);
        p->initWithDuration(duration);
        return p;
    }
    void startWithTarget(core::Object* target) override {
        logEvent(name_ + ".start");
        CCIntervalAction::startWithTarget(target);
    }
    void update(float t) override {
        updates.push_back(t);
        logEvent(core::format("%s.update(%g)", name_.c_str(), t));
    }
    void stop() override {
        logEvent(name_ + ".stop");
        CCIntervalAction::stop();
    }
    core::Ref<CCFiniteTimeAction> reverse() const override { return make(name_ + "'", duration()); }
    core::Ref<CCAction> copy() const override { return make(name_, duration()); }

    const std::string& name() const { return name_; }
    std::vector<float> updates;

protected:
    Probe() = default;
    CCAction* allocate() const override { return new Probe; }

private:
    std::string name_;
};

class StepProbe : public CCAction {
public:
    static core::Ref<StepProbe> make(std::string name, int doneAfter = INT_MAX) {
        core::Ref<StepProbe> p(new StepProbe);
        p->init();
        p->name_ = std::move(name);
        p->doneAfter_ = doneAfter;
        return p;
    }
    void step(float) override {
        ++steps;
        logEvent(name_ + ".step");
        if (onStep) onStep();
    }
    bool isDone() const override { return steps >= doneAfter_; }
    void stop() override {
        logEvent(name_ + ".stop");
        CCAction::stop();
        if (onStop) onStop();
    }

    int steps = 0;
    // Run from inside the step / the stop; capture plain pointers only.
    std::function<void()> onStep, onStop;

protected:
    StepProbe() = default;
    ~StepProbe() override { logEvent(name_ + ".dealloc"); }

private:
    std::string name_;
    int doneAfter_ = INT_MAX;
};

class RGBANode : public CCNode, public CCRGBAProtocol {
public:
    static core::Ref<RGBANode> make() {
        core::Ref<RGBANode> n(new RGBANode);
        n->init();
        return n;
    }
    ccColor3B color() const override { return color_; }
    void setColor(ccColor3B color) override { color_ = color; }
    uint8_t opacity() const override { return opacity_; }
    void setOpacity(uint8_t opacity) override { opacity_ = opacity; }

protected:
    RGBANode() = default;

private:
    ccColor3B color_{255, 255, 255};
    uint8_t opacity_ = 255;
};

class FlipNode : public CCNode, public CCFlipProtocol {
public:
    static core::Ref<FlipNode> make() {
        core::Ref<FlipNode> n(new FlipNode);
        n->init();
        return n;
    }
    void setFlipX(bool flip) override { flipX = flip; }
    void setFlipY(bool flip) override { flipY = flip; }
    bool flipX = false, flipY = false;

protected:
    FlipNode() = default;
};

// A node that is running (as if in the running scene), so its actions run.
inline core::Ref<CCNode> runningNode() {
    core::Ref<CCNode> node = CCNode::node();
    node->onEnter();
    return node;
}

// One frame of the scheduler, which runs the action manager.
inline void tick(float dt) {
    CCScheduler::sharedScheduler()->tick(dt);
}

// A director of a 320 × 480 window, for the actions that read the screen size.
class ScreenDirector final : public engine::DirectorInterface {
public:
    gfx::Size winSize() override { return {320, 480}; }
    gfx::Point convertToGL(gfx::Point p) override { return p; }
    gfx::Point convertToUI(gfx::Point p) override { return p; }
    static engine::DirectorInterface* instance() {
        static ScreenDirector director;
        return &director;
    }
};

}  // namespace acttest
