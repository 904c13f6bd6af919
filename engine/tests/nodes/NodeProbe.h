#pragma once
// Test doubles for the node suite: a node that logs its life cycle and draws,
// a director, an action manager and a grid that stand in for the real ones
// through their interfaces (installed per test), and matrix helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionManagerInterface.h"
#include "engine/director/DirectorInterface.h"
#include "engine/effects/GridInterface.h"
#include "engine/nodes/CCNode.h"
#include "engine/testing/EventLog.h"
#include "platform/core/Format.h"

namespace nodetest {

using testlog::events;
using testlog::joined;
using testlog::logEvent;

// Logs "name.method" before passing each life-cycle call to the base, and
// "name.draw" when drawn. Hooks run after the base call.
class Recorder : public CCNode {
public:
    static core::Ref<Recorder> make(std::string name) {
        core::Ref<Recorder> node(new Recorder);
        node->init();
        node->name_ = std::move(name);
        return node;
    }

    void onEnter() override {
        call(
            "onEnter", [this] { CCNode::onEnter(); }, onEnterHook);
    }
    void onEnterTransitionDidFinish() override {
        call("didFinish", [this] { CCNode::onEnterTransitionDidFinish(); }, {});
    }
    void onExit() override {
        call(
            "onExit", [this] { CCNode::onExit(); }, onExitHook);
    }
    void cleanup() override {
        call("cleanup", [this] { CCNode::cleanup(); }, {});
    }
    void draw() override {
        logEvent(name_ + ".draw");
        if (onDraw) onDraw();
    }
    void update(float dt) override { logEvent(core::format("%s.update(%.2f)", name_.c_str(), dt)); }
    void tick(float dt) {
        logEvent(core::format("%s.tick(%.2f)", name_.c_str(), dt));
        if (onTick) onTick();
    }

    const std::string& name() const { return name_; }
    bool transformDirty() const { return isTransformDirty_; }
    bool inverseDirty() const { return isInverseDirty_; }
    bool transformGLDirty() const { return isTransformGLDirty_; }
    void markClean() { isTransformDirty_ = isInverseDirty_ = isTransformGLDirty_ = false; }

    // Hooks capture plain pointers only (a Ref would keep its node alive).
    std::function<void()> onEnterHook, onExitHook, onDraw, onTick;

private:
    Recorder() = default;
    void call(const char* what, const std::function<void()>& base, const std::function<void()>& hook) {
        logEvent(name_ + "." + what);
        base();
        if (hook) hook();
    }
    std::string name_;
};

inline const core::SchedulerSelector kTick = CORE_SELECTOR(Recorder, tick);

// Portrait 320 × 480: GL y = 480 − view y, and back.
class TestDirector final : public engine::DirectorInterface {
public:
    gfx::Size winSize() override { return {320, 480}; }
    gfx::Point convertToGL(gfx::Point p) override { return {p.x, 480 - p.y}; }
    gfx::Point convertToUI(gfx::Point p) override { return {p.x, 480 - p.y}; }

    static engine::DirectorInterface* provide() {
        static TestDirector director;
        return &director;
    }
};

// Records what the nodes ask for; answers from `running`.
class TestActionManager final : public engine::ActionManagerInterface {
public:
    void addAction(CCAction* action, core::Object* target, bool paused) override {
        logEvent(core::format("addAction(%s%s)", name(target).c_str(), paused ? ", paused" : ""));
        running.push_back(action);
    }
    void removeAllActionsFromTarget(core::Object* target) override {
        logEvent("removeAllActionsFromTarget(" + name(target) + ")");
        running.clear();
    }
    void removeAction(CCAction*) override { logEvent("removeAction"); }
    void removeActionByTag(int32_t tag, core::Object* target) override {
        logEvent(core::format("removeActionByTag(%d, %s)", tag, name(target).c_str()));
    }
    CCAction* getActionByTag(int32_t, core::Object*) override {
        return running.empty() ? nullptr : running[0];
    }
    int32_t numberOfRunningActionsInTarget(core::Object*) override {
        return static_cast<int32_t>(running.size());
    }
    void pauseTarget(core::Object* target) override { logEvent("pauseTarget(" + name(target) + ")"); }
    void resumeTarget(core::Object* target) override { logEvent("resumeTarget(" + name(target) + ")"); }

    static TestActionManager& instance() {
        static TestActionManager manager;
        return manager;
    }
    static engine::ActionManagerInterface* provide() { return &instance(); }

    std::vector<CCAction*> running;

private:
    static std::string name(core::Object* target) {
        auto* recorder = dynamic_cast<Recorder*>(target);
        return recorder ? recorder->name() : target->className();
    }
};

// The node only passes actions through; these stand for distinct actions.
inline CCAction* actionToken(int i) {
    static char storage[8];
    return reinterpret_cast<CCAction*>(&storage[i]);
}

// Logs the hooks; beforeDraw resets the model-view matrix, as a grid's 2-D
// projection does, so the node must re-apply its ancestors.
class TestGrid : public engine::GridInterface {
public:
    static core::Ref<TestGrid> make(bool active) {
        core::Ref<TestGrid> grid(new TestGrid);
        grid->active_ = active;
        return grid;
    }
    bool active() const override { return active_; }
    void beforeDraw() override;
    void afterDraw(CCNode* target) override {
        auto* recorder = dynamic_cast<Recorder*>(target);
        logEvent("grid.afterDraw(" + (recorder ? recorder->name() : std::string("?")) + ")");
    }

private:
    TestGrid() = default;
    bool active_ = false;
};

inline bool near(float a, float b) {
    return std::fabs(a - b) < 1e-4f;
}

inline ::testing::AssertionResult pointNear(gfx::Point actual, gfx::Point expected) {
    if (near(actual.x, expected.x) && near(actual.y, expected.y)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") instead of ("
                                         << expected.x << ", " << expected.y << ")";
}

}  // namespace nodetest
