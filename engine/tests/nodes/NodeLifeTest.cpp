// Nodes in time: entering and leaving the running tree, removal from inside
// onExit and from scheduled call-backs, what stays alive while scheduled, and
// the scheduling and action helpers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/nodes/CCNode.h"
#include "engine/scheduler/CCScheduler.h"
#include "engine/tests/nodes/NodeProbe.h"

using core::Ref;
using nodetest::events;
using nodetest::joined;
using nodetest::kTick;
using nodetest::Recorder;

namespace {

class NodeLife : public ::testing::Test {
protected:
    void SetUp() override { events().clear(); }
    // The action provider and the scheduler are shared by the whole process, so both are reset
    // here; otherwise a timer or a test manager from one test would reach the next.
    void TearDown() override {
        engine::ActionManagerInterface::setProvider(nullptr);
        CCScheduler::purgeSharedScheduler();
    }
    std::string tick(float dt = 0.1f) {
        // The log is cleared first, so the returned text covers this tick alone and whatever was
        // logged earlier is lost.
        events().clear();
        CCScheduler::sharedScheduler()->tick(dt);
        return joined();
    }
};

// A running root R with a child C that has a child C1, and a detached D.
struct LifeCase {
    // googletest finds this by argument-dependent lookup; without it a failing case would be
    // printed as raw bytes.
    friend void PrintTo(const LifeCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    // The pointers are borrowed: the test body holds a Ref to each node for as long as the action
    // runs.
    std::function<void(Recorder* root, Recorder* c, Recorder* d)> act;
    std::string expected;
};

class NodeLifeCycle : public NodeLife, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(NodeLifeCycle, SendsWhatItShould) {
    Ref<Recorder> root = Recorder::make("R"), c = Recorder::make("C"), c1 = Recorder::make("C1"),
                  d = Recorder::make("D");
    c->addChild(c1);
    root->addChild(c);
    root->onEnter();
    ASSERT_TRUE(c1->isRunning());
    // Drops the onEnter events of the setup, so that the expected text holds only what the action
    // causes.
    events().clear();
    GetParam().act(root, c, d);
    EXPECT_EQ(joined(), GetParam().expected);
}

// A parent is logged before its children because Recorder logs first and then calls the base,
// which passes the call down. Removing several children finishes one subtree, exit and cleanup,
// before starting the next.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeLifeCycle,
    ::testing::Values(
        LifeCase{"AddToARunningParentEntersOnly", [](Recorder* r, Recorder*, Recorder* d) { r->addChild(d); },
                 "D.onEnter"},
        LifeCase{"AddToAStoppedParentSendsNothing",
                 [](Recorder*, Recorder*, Recorder* d) { Recorder::make("P")->addChild(d); }, ""},
        LifeCase{"RemoveWithCleanup", [](Recorder* r, Recorder* c, Recorder*) { r->removeChild(c, true); },
                 "C.onExit C1.onExit C.cleanup C1.cleanup"},
        LifeCase{"RemoveWithoutCleanup",
                 [](Recorder* r, Recorder* c, Recorder*) { r->removeChild(c, false); }, "C.onExit C1.onExit"},
        LifeCase{"RemoveAllWithCleanup",
                 [](Recorder* r, Recorder*, Recorder* d) {
                     r->addChild(d);
                     // Adding D to the running root logged D.onEnter, which is not part of this
                     // case.
                     events().clear();
                     r->removeAllChildrenWithCleanup(true);
                 },
                 "C.onExit C1.onExit C.cleanup C1.cleanup D.onExit D.cleanup"},
        LifeCase{"ExitingTheRootExitsEveryone", [](Recorder* r, Recorder*, Recorder*) { r->onExit(); },
                 "R.onExit C.onExit C1.onExit"},
        LifeCase{"TransitionFinishedReachesEveryone",
                 [](Recorder* r, Recorder*, Recorder*) { r->onEnterTransitionDidFinish(); },
                 "R.didFinish C.didFinish C1.didFinish"},
        LifeCase{"ReorderSendsNothing", [](Recorder* r, Recorder* c, Recorder*) { r->reorderChild(c, 4); },
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeLife, RunningFollowsEnterAndExit) {
    Ref<Recorder> root = Recorder::make("R"), c = Recorder::make("C");
    root->addChild(c);
    EXPECT_FALSE(c->isRunning());
    root->onEnter();
    EXPECT_TRUE(root->isRunning());
    EXPECT_TRUE(c->isRunning());
    // Removal without cleanup still stops the child; the flag decides about cleanup, not about
    // onExit.
    root->removeChild(c, false);
    EXPECT_FALSE(c->isRunning());
    root->onExit();
    EXPECT_FALSE(root->isRunning());
}

// While the parent removes all of its children, one child's onExit removes a
// sibling: each child still leaves exactly once, in order.
struct SiblingCase {
    friend void PrintTo(const SiblingCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    int remover, removed;  // indexes into A, B, C
    const char* expected;
};

class NodeRemoveAllWhileASiblingIsRemoved : public NodeLife,
                                            public ::testing::WithParamInterface<SiblingCase> {};

TEST_P(NodeRemoveAllWhileASiblingIsRemoved, EveryChildLeavesOnce) {
    Ref<Recorder> root = Recorder::make("R");
    Ref<Recorder> kids[] = {Recorder::make("A"), Recorder::make("B"), Recorder::make("C")};
    for (Recorder* n : kids) root->addChild(n);
    Recorder *pr = root.get(), *removed = kids[GetParam().removed].get();
    // The hook runs after the base onExit and before the cleanup of the same node, so the
    // sibling's events land between the two. It holds plain pointers, which keeps the retain
    // counts checked below unaffected.
    kids[GetParam().remover]->onExitHook = [pr, removed] { pr->removeChild(removed, true); };
    root->onEnter();
    events().clear();
    root->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(joined(), GetParam().expected);
    EXPECT_EQ(root->children()->count(), 0u);
    for (Recorder* n : kids) {
        EXPECT_EQ(n->parent(), nullptr) << n->name();
        // One count is left, the one in kids: the root has released each child once, even a child
        // that was removed twice over.
        EXPECT_EQ(n->retainCount(), 1u) << n->name();
    }
}

// In TheLastOne, A's hook takes C out between A.onExit and A.cleanup. The outer removal then goes
// on to B and sends C nothing more. In AnEarlierOne, A has already left when B asks for its
// removal, so that request logs nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeRemoveAllWhileASiblingIsRemoved,
    ::testing::Values(
        SiblingCase{"ALaterOne", 0, 1, "A.onExit B.onExit B.cleanup A.cleanup C.onExit C.cleanup"},
        SiblingCase{"AnEarlierOne", 1, 0, "A.onExit A.cleanup B.onExit B.cleanup C.onExit C.cleanup"},
        SiblingCase{"TheLastOne", 0, 2, "A.onExit C.onExit C.cleanup A.cleanup B.onExit B.cleanup"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeLife, OnExitThatEmptiesItsOwnChildrenOrAddsOne) {
    Ref<Recorder> root = Recorder::make("R"), a = Recorder::make("A"), a1 = Recorder::make("A1"),
                  late = Recorder::make("L");
    a->addChild(a1);
    root->addChild(a);
    Recorder *pa = a.get(), *pr = root.get(), *pl = late.get();
    pa->onExitHook = [pa, pr, pl] {
        // A1 has already exited through A's base onExit, so this sends it cleanup but no second
        // onExit.
        pa->removeAllChildrenWithCleanup(true);
        pr->addChild(pl);  // the parent is still running here: L enters
    };
    root->onEnter();
    events().clear();
    // No cleanup is asked for here, so A logs none; the A1.cleanup in the expected text comes from
    // the hook.
    root->removeAllChildrenWithCleanup(false);
    EXPECT_EQ(joined(), "A.onExit A1.onExit A1.cleanup L.onEnter");
    EXPECT_EQ(a1->parent(), nullptr);
    EXPECT_EQ(a->parent(), nullptr);
    ASSERT_EQ(root->children()->count(), 1u) << "the child added meanwhile stays, with its parent";
    EXPECT_EQ(late->parent(), root.get());
}

// A node removes itself from its parent in its own timer: the parent held
// the only other count, so only the scheduler keeps it alive until the tick
// returns.
TEST_F(NodeLife, RemovalFromItsOwnScheduledCallBack) {
    Ref<Recorder> root = Recorder::make("R"), other = Recorder::make("O");
    core::Weak<Recorder> weak;
    bool aliveAfterRemoval = false;
    {
        Ref<Recorder> n = Recorder::make("N");
        weak = n;
        root->addChild(n);
        root->addChild(other);
        Recorder* raw = n.get();
        raw->onTick = [raw, &weak, &aliveAfterRemoval] {
            raw->removeFromParentAndCleanup(true);
            // The order matters: parent() is read only once the weak reference has shown that the
            // node still exists.
            aliveAfterRemoval = !weak.expired() && raw->parent() == nullptr;
        };
        // The timer adds the scheduler's count, so when the local Ref ends with this block, the
        // root and the scheduler are the two owners left.
        n->schedule(kTick);
    }
    other->schedule(kTick);
    root->onEnter();
    // A new timer starts counting at its first tick, hence 0.00. O is still served although N left
    // the scheduler during the same tick.
    EXPECT_EQ(tick(), "N.tick(0.00) N.onExit N.cleanup O.tick(0.00)");
    EXPECT_TRUE(aliveAfterRemoval);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(root->children()->count(), 1u);
    EXPECT_EQ(tick(), "O.tick(0.10)");
}

TEST_F(NodeLife, AScheduledNodeStaysAliveUntilUnscheduled) {
    Ref<CCNode> root = CCNode::node();
    core::Weak<Recorder> weak;
    {
        Ref<Recorder> n = Recorder::make("N");
        weak = n;
        root->addChild(n);
        // One count for the local Ref and one for the parent.
        EXPECT_EQ(n->retainCount(), 2u);
        n->schedule(kTick, 1.0f);
        n->scheduleUpdate();
        EXPECT_EQ(n->retainCount(), 4u) << "once for the timers, once for the update";
    }
    // A plain pointer adds no count. At this point three remain: parent, timers and update. The
    // calls below release them one by one, so raw must not be used after the last.
    Recorder* raw = const_cast<Recorder*>(weak.address());
    root->removeChild(raw, false);
    EXPECT_FALSE(weak.expired()) << "removed without cleanup: still scheduled";
    raw->unscheduleUpdate();
    EXPECT_FALSE(weak.expired());
    raw->unscheduleAllSelectors();
    EXPECT_TRUE(weak.expired());
}

TEST_F(NodeLife, CleanupDropsTheSchedulersCounts) {
    Ref<CCNode> root = CCNode::node();
    Ref<Recorder> n = Recorder::make("N");
    root->addChild(n);
    n->schedule(kTick);
    n->scheduleUpdateWithPriority(-3);
    root->removeChild(n, true);
    // Of four counts, cleanup gave back the two for timers and update, and the parent its own. The
    // node never ran, so cleanup does not depend on onExit.
    EXPECT_EQ(n->retainCount(), 1u);
    EXPECT_EQ(tick(), "");
}

TEST_F(NodeLife, SchedulingIsPausedWhileTheNodeIsNotRunning) {
    Ref<Recorder> n = Recorder::make("N");
    n->schedule(kTick);
    n->scheduleUpdate();
    EXPECT_EQ(tick(), "") << "scheduled while not running";
    n->onEnter();
    // The update comes before the timer and gets the full step from its first call, while the
    // timer begins at 0.00.
    EXPECT_EQ(tick(), "N.update(0.10) N.tick(0.00)");
    n->onExit();
    EXPECT_EQ(tick(), "");
    n->onEnter();
    n->unscheduleUpdate();
    // An empty selector is accepted and leaves the tick timer in place, as the next line shows.
    n->unschedule(core::SchedulerSelector());  // nothing
    // The time spent paused is not counted: the timer reports 0.10, not 0.20.
    EXPECT_EQ(tick(), "N.tick(0.10)");
    n->unschedule(kTick);
    EXPECT_EQ(tick(), "");
    n->onExit();
}

TEST_F(NodeLife, ScheduleAgainChangesTheInterval) {
    Ref<Recorder> n = Recorder::make("N");
    n->onEnter();
    n->schedule(kTick);
    // Scheduling the same selector again replaces the interval of 0 and adds no second timer.
    n->schedule(kTick, 0.25f);
    tick();
    EXPECT_EQ(tick(), "");
    EXPECT_EQ(tick(), "");
    // The first tick sets the elapsed time to 0, then it grows to 0.1, 0.2 and 0.3. Only 0.3
    // reaches 0.25, and the call-back receives the elapsed time, not the interval.
    EXPECT_EQ(tick(), "N.tick(0.30)");
    n->onExit();
    n->cleanup();
}

TEST_F(NodeLife, ActionsGoThroughTheActionManager) {
    engine::ActionManagerInterface::setProvider(&nodetest::TestActionManager::provide);
    // The manager is a static object, so its list would outlive a test that used it before.
    nodetest::TestActionManager::instance().running.clear();
    Ref<Recorder> n = Recorder::make("N");
    CCAction* action = nodetest::actionToken(0);
    EXPECT_EQ(n->runAction(action), action);
    EXPECT_EQ(n->numberOfRunningActions(), 1);
    EXPECT_EQ(n->getActionByTag(3), action);
    n->onEnter();
    n->runAction(nodetest::actionToken(1));
    n->stopActionByTag(3);
    n->stopAction(action);
    n->onExit();
    n->cleanup();
    // The first action is added paused because the node is not running yet, the second is not.
    // N.onEnter precedes resumeTarget because the base call that resumes comes after the logging.
    EXPECT_EQ(
        joined(),
        "addAction(N, paused) N.onEnter resumeTarget(N) addAction(N) removeActionByTag(3, N) removeAction "
        "N.onExit pauseTarget(N) N.cleanup removeAllActionsFromTarget(N)");
    EXPECT_EQ(n->numberOfRunningActions(), 0);
}

// Relies on no provider being installed, which the fixture's TearDown ensures after a test that
// set one. runAction still hands the action back, and the life-cycle calls at the end must also
// cope without a manager.
TEST_F(NodeLife, WithoutAnActionManagerActionsAreNotKept) {
    Ref<Recorder> n = Recorder::make("N");
    CCAction* action = nodetest::actionToken(2);
    EXPECT_EQ(n->runAction(action), action);
    EXPECT_EQ(n->numberOfRunningActions(), 0);
    EXPECT_EQ(n->getActionByTag(1), nullptr);
    EXPECT_NO_THROW(n->stopAllActions());
    EXPECT_NO_THROW(n->stopActionByTag(1));
    n->onEnter();
    n->onExit();
    n->cleanup();
}

}  // namespace
