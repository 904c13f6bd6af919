// The action manager: ownership, the order of the walk, and removal, adding
// and purging from inside an action's own step.
#include <gtest/gtest.h>

#include "engine/actions/CCActionManager.h"
#include "engine/actions/CCInstantAction.h"
#include "engine/testing/EngineServicesTest.h"
#include "engine/tests/actions/ActionProbe.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/core/testing/LogExpectations.h"

using namespace acttest;

namespace {

// Drives the shared action manager, mostly through nodes and sometimes directly, and compares the
// log of steps, stops and deallocations that the probes leave. A test puts probes on a node,
// tick() runs an update, and takeEvents() hands over the log and empties it, so each comparison
// covers only what happened since the last one. Hooks on a probe's step change the manager while
// it is walking its records. Deallocation events show who owns what, so a test that expects one
// must first give up its own references to that probe.
CCActionManager* manager() {
    return CCActionManager::sharedManager();
}

}  // namespace

class ActionManager : public enginetest::EngineServicesTest {};

TEST_F(ActionManager, RunsThroughTheNodeAndRetainsActionAndTarget) {
    core::Weak<CCNode> weakNode;
    core::Weak<StepProbe> weakAction;
    {
        core::Ref<CCNode> node = runningNode();
        // The 2 makes the probe finish on its second step, so the first tick must leave action and
        // node alive and the second must free both.
        core::Ref<StepProbe> action = StepProbe::make("a", 2);
        weakNode = node;
        weakAction = action;
        node->runAction(action);
        EXPECT_EQ(node->numberOfRunningActions(), 1);
        EXPECT_EQ(action->target(), node.get());
    }
    // Only the manager holds them now.
    ASSERT_FALSE(weakNode.expired());
    ASSERT_FALSE(weakAction.expired());
    tick(0.1f);
    EXPECT_FALSE(weakNode.expired());
    tick(0.1f);  // second step: done, stopped, removed; the node's record goes too
    EXPECT_TRUE(weakAction.expired());
    EXPECT_TRUE(weakNode.expired());
    EXPECT_EQ(takeEvents(), "a.step a.step a.stop a.dealloc");
}

TEST_F(ActionManager, DoneOnFirstStepIsSteppedOnceStoppedAndReleasedInOneUpdate) {
    core::Ref<CCNode> node = runningNode();
    core::Weak<StepProbe> weak;
    {
        // The reference ends with this block, which leaves the manager as the only owner;
        // otherwise a.dealloc could not appear within the tick.
        core::Ref<StepProbe> action = StepProbe::make("a", 1);
        weak = action;
        node->runAction(action);
    }
    tick(0.016f);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(node->numberOfRunningActions(), 0);
    EXPECT_EQ(takeEvents(), "a.step a.stop a.dealloc");
}

TEST_F(ActionManager, TargetsAreSteppedInTheOrderTheirRecordsWereMade) {
    core::Ref<CCNode> n1 = runningNode(), n2 = runningNode(), n3 = runningNode();
    auto a = StepProbe::make("a"), b = StepProbe::make("b"), c = StepProbe::make("c"),
         d = StepProbe::make("d");
    n2->runAction(a);
    n1->runAction(b);
    n3->runAction(c);
    n2->runAction(d);  // joins n2's record, which stays first
    tick(0.1f);
    // d was added last but is stepped second, because the walk finishes one record's actions
    // before it goes to the next. The order of creation of the nodes plays no part.
    EXPECT_EQ(takeEvents(), "a.step d.step b.step c.step");
}

TEST_F(ActionManager, ActionsAndRecordsAddedDuringAnUpdateRunInTheSamePass) {
    core::Ref<CCNode> n1 = runningNode(), n2 = runningNode();
    auto a = StepProbe::make("a"), b = StepProbe::make("b"), c = StepProbe::make("c");
    CCNode* p1 = n1.get();
    CCNode* p2 = n2.get();
    StepProbe* pb = b.get();
    StepProbe* pc = c.get();
    a->onStep = [&] {
        // The count already includes the current step when the hook runs, so 1 means the first
        // step. Without this condition a further step would add b again while it is running, which
        // asserts.
        if (a->steps == 1) {
            p1->runAction(pb);  // same record: stepped after a in this update
            p2->runAction(pc);  // new record: visited later in this pass
        }
    };
    n1->runAction(a);
    tick(0.1f);
    EXPECT_EQ(takeEvents(), "a.step b.step c.step");
}

TEST_F(ActionManager, RemovalInsideAStep) {
    // Three actions on one node; the second acts during its first step.
    struct Case {
        const char* name;
        // Called from inside the second action's step, with the node and all three actions, so
        // each row can remove something before, at or after the walk's position.
        std::function<void(CCNode*, StepProbe* first, StepProbe* second, StepProbe* third)> act;
        // The whole log of the one tick, in order, deallocations included.
        const char* events;
        int left;
    };
    // Removing an entry at or before the current position moves the later ones down, so a walk
    // that did not adjust would skip c in the first two rows. There the dealloc also comes after
    // c.step, although the removal happened during b's step. In the last row b goes after c and a,
    // because the action being stepped is held until its step returns.
    const Case cases[] = {
        {"removes the first: the third still runs once",
         [](CCNode* n, StepProbe* first, StepProbe*, StepProbe*) { n->stopAction(first); },
         "a.step b.step c.step a.dealloc", 2},
        {"removes itself: kept alive until its step returns",
         [](CCNode* n, StepProbe*, StepProbe* second, StepProbe*) { n->stopAction(second); },
         "a.step b.step c.step b.dealloc", 2},
        {"removes the third: not stepped",
         [](CCNode* n, StepProbe*, StepProbe*, StepProbe* third) { n->stopAction(third); },
         "a.step b.step c.dealloc", 2},
        {"removes all of its node's actions: the rest are not stepped",
         [](CCNode* n, StepProbe*, StepProbe*, StepProbe*) { n->stopAllActions(); },
         "a.step b.step c.dealloc a.dealloc b.dealloc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Ref<CCNode> node = runningNode();
        {
            auto a = StepProbe::make("a"), b = StepProbe::make("b"), cc = StepProbe::make("c");
            CCNode* n = node.get();
            // Raw pointers, because the hook below copies what it captures. A counted reference to
            // b stored in b's own hook would keep b alive for good, and its dealloc event would
            // never come.
            StepProbe *pa = a.get(), *pb = b.get(), *pc = cc.get();
            auto act = c.act;
            b->onStep = [=] {
                if (pb->steps == 1) act(n, pa, pb, pc);
            };
            node->runAction(a);
            node->runAction(b);
            node->runAction(cc);
        }
        // Empties the log, so that the comparison sees the tick alone.
        takeEvents();
        tick(0.1f);
        EXPECT_EQ(takeEvents(), c.events);
        EXPECT_EQ(node->numberOfRunningActions(), c.left);
        node->stopAllActions();
        // Discards what this row's clean-up logged, so that the surviving actions' deallocations
        // do not show up in the next row.
        takeEvents();
    }
}

TEST_F(ActionManager, EmptiedRecordSurvivesItsTurnOnlyWhenAnActionWasAddedMeanwhile) {
    for (bool addAgain : {false, true}) {
        SCOPED_TRACE(addAgain ? "an action added after the removal" : "nothing added");
        core::Weak<CCNode> weakNode;
        auto late = StepProbe::make("late");
        {
            core::Ref<CCNode> node = runningNode();
            weakNode = node;
            auto a = StepProbe::make("a");
            // The hook must not hold a counted reference to the node: the check on weakNode below
            // is meant to depend on the manager's record alone.
            CCNode* n = node.get();
            StepProbe* pl = late.get();
            a->onStep = [=] {
                n->stopAllActions();
                // Arrives while the node's record is empty but still having its turn. The record
                // must be judged at the end of that turn, not at the removal, or the late action
                // would be lost with it.
                if (addAgain) n->runAction(pl);
            };
            node->runAction(a);
        }
        tick(0.1f);
        // The record, and with it the node, stays only for the late action.
        EXPECT_EQ(weakNode.expired(), !addAgain);
        if (auto node = weakNode.lock()) {
            // The one action is the late one; a was removed in its own step.
            EXPECT_EQ(node->numberOfRunningActions(), 1);
            node->stopAllActions();
        }
        takeEvents();
    }
}

TEST_F(ActionManager, RemovingAnotherTargetsActionsDuringAStep) {
    core::Ref<CCNode> n1 = runningNode(), n2 = runningNode(), n3 = runningNode();
    auto a = StepProbe::make("a"), c = StepProbe::make("c");
    CCNode* p2 = n2.get();
    a->onStep = [=] { p2->stopAllActions(); };
    n1->runAction(a);
    n2->runAction(StepProbe::make("b"));  // the manager is its only owner
    n3->runAction(c);
    tick(0.1f);
    // n2's record disappears just before its turn, so b is never stepped, yet the walk must still
    // reach n3. b is freed only after c's step.
    EXPECT_EQ(takeEvents(), "a.step c.step b.dealloc");
}

TEST_F(ActionManager, PausedFlagBelongsToTheRecord) {
    core::Ref<CCNode> node = runningNode();
    auto a = StepProbe::make("a"), b = StepProbe::make("b");
    node->runAction(a);
    // The paused argument counts only when the call creates the target's record. This node already
    // has a running one, so true has no effect here.
    manager()->addAction(b, node, true);  // the record is not paused: b runs
    tick(0.1f);
    EXPECT_EQ(takeEvents(), "a.step b.step");

    core::Ref<CCNode> idle = CCNode::node();  // not running: its actions start paused
    auto c = StepProbe::make("c");
    idle->runAction(c);
    tick(0.1f);
    EXPECT_EQ(takeEvents(), "a.step b.step");
    // Entering the node resumes its record, so c, held back in the tick before, is now stepped.
    idle->onEnter();
    tick(0.1f);
    EXPECT_EQ(takeEvents(), "a.step b.step c.step");
}

TEST_F(ActionManager, PauseKeepsProgress) {
    core::Ref<CCNode> node = runningNode();
    // With a duration of 1 second, the progress values equal the seconds elapsed.
    auto probe = Probe::make("p", 1);
    node->runAction(probe);
    tick(0.1f);  // first step: t = 0
    tick(0.25f);
    node->pauseSchedulerAndActions();
    tick(5);
    tick(5);
    node->resumeSchedulerAndActions();
    tick(0.25f);
    ASSERT_EQ(probe->updates.size(), 3u);
    // The first tick's 0.1 is not counted, since the first step only starts the clock at 0: the
    // second update is 0.25, not 0.35.
    EXPECT_FLOAT_EQ(probe->updates[1], 0.25f);
    // 0.25 before the pause plus 0.25 after it. Had the 10 paused seconds counted, the action
    // would have reached its end instead.
    EXPECT_FLOAT_EQ(probe->updates[2], 0.5f);
}

// The manager's own calls, which no node makes: pausing one target's
// actions, and removing every action of every target, which stops none.
TEST_F(ActionManager, PauseAllForATargetAndRemoveAllEverywhere) {
    core::Ref<CCNode> one = runningNode(), two = runningNode();
    // Passing temporaries leaves the manager as the only owner, so removing the actions later
    // frees them and logs it.
    one->runAction(StepProbe::make("a"));
    two->runAction(StepProbe::make("b"));
    manager()->pauseAllActionsForTarget(one);
    tick(0.1f);
    EXPECT_EQ(takeEvents(), "b.step");
    manager()->resumeAllActionsForTarget(one);
    tick(0.1f);
    EXPECT_EQ(takeEvents(), "a.step b.step");

    manager()->removeAllActions();
    // There is no stop event in this log: the actions are released without being stopped.
    EXPECT_EQ(takeEvents(), "a.dealloc b.dealloc");
    EXPECT_EQ(one->numberOfRunningActions(), 0);
    EXPECT_EQ(two->numberOfRunningActions(), 0);
    tick(0.1f);
    EXPECT_EQ(takeEvents(), "");
}

TEST_F(ActionManager, TagsFindTheFirstAndRemoveOnlyIt) {
    core::Ref<CCNode> node = runningNode();
    auto a = StepProbe::make("a"), b = StepProbe::make("b");
    a->setTag(7);
    b->setTag(7);
    node->runAction(a);
    node->runAction(b);
    // Both actions carry tag 7, and the one added first is found.
    EXPECT_EQ(node->getActionByTag(7), a.get());
    EXPECT_EQ(node->getActionByTag(8), nullptr);
    node->stopActionByTag(7);
    EXPECT_EQ(node->numberOfRunningActions(), 1);
    EXPECT_EQ(node->getActionByTag(7), b.get());
    node->stopActionByTag(8);  // nothing has it: nothing happens
    EXPECT_EQ(node->numberOfRunningActions(), 1);
}

TEST_F(ActionManager, RemoveActionFindsAStoppedActionThroughItsOriginalTarget) {
    core::Ref<CCNode> node = runningNode();
    auto a = StepProbe::make("a");
    node->runAction(a);
    // Stopping clears the target but keeps the original target. The manager has to look up the
    // record by the latter, or a stopped action could not be removed.
    a->stop();
    EXPECT_EQ(a->target(), nullptr);
    EXPECT_EQ(a->originalTarget(), node.get());
    manager()->removeAction(a);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
}

// Null actions and targets are accepted by these calls, unlike in addAction. Most lines check
// nothing explicitly: the test passes as long as none of them asserts.
TEST_F(ActionManager, QueriesAndRemovalsOfWhatIsNotThereAreQuiet) {
    core::Ref<CCNode> node = CCNode::node();
    auto a = StepProbe::make("a");
    EXPECT_EQ(manager()->numberOfRunningActionsInTarget(node), 0);
    EXPECT_EQ(manager()->getActionByTag(3, node), nullptr);
    manager()->removeAction(nullptr);
    manager()->removeAction(a);  // never run
    manager()->removeAllActionsFromTarget(nullptr);
    manager()->removeAllActionsFromTarget(node);
    manager()->removeActionByTag(3, node);
    manager()->pauseTarget(nullptr);
    manager()->resumeTarget(node);
}

TEST_F(ActionManager, ArgumentErrorsAssertWithTheirMessages) {
    core::Ref<CCNode> node = runningNode();
    auto a = StepProbe::make("a");
    struct Case {
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {[&] { manager()->addAction(nullptr, node, false); }, "Argument action must be non-nil"},
        {[&] { manager()->addAction(a, nullptr, false); }, "Argument target must be non-nil"},
        {[&] {
             // The first call is accepted and only the second asserts, so a stays running for the
             // later rows and for the final count.
             node->runAction(a);
             node->runAction(a);
         },
         "runAction: Action already running"},
        {[&] { manager()->getActionByTag(-1, node); }, "Invalid tag"},
        {[&] { manager()->removeActionByTag(-1, node); }, "Invalid tag"},
        {[&] { manager()->removeActionByTag(2, nullptr); }, "Target should be ! nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        core::testing::expectAssertion([&] { c.call(); }, c.message);
    }
    // The duplicate was refused; the first run of `a` stands.
    EXPECT_EQ(node->numberOfRunningActions(), 1);
}

TEST_F(ActionManager, AStartThatThrowsLeavesNothingBehind) {
    core::testing::expectLog("CCFlipX: the target CCNode is not a sprite");
    core::Ref<CCNode> node = runningNode();  // not a sprite: a flip cannot start on it
    auto flip = CCFlipX::actionWithFlipX(true);
    EXPECT_THROW(node->runAction(flip), core::AssertionFailure);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
    // The one count is the test's own reference; a manager still holding the action would make it
    // 2.
    EXPECT_EQ(flip->retainCount(), 1u);
    // Must pass without throwing, since no half-started action is left to be stepped.
    tick(0.1f);
}

TEST_F(ActionManager, AStepThatThrowsLeavesTheManagerUsable) {
    core::Ref<CCNode> node = runningNode();
    auto a = StepProbe::make("a"), b = StepProbe::make("b");
    // The hook captures this raw pointer, since a counted one would make the probe own itself and
    // a.dealloc would never be logged.
    StepProbe* pa = a.get();
    CCNode* n = node.get();
    a->onStep = [=] {
        if (pa->steps == 1) {
            n->stopAction(pa);  // salvaged, then the exception leaves the step
            throw core::Exception("Test", "thrown from a step");
        }
    };
    node->runAction(a);
    node->runAction(b);
    EXPECT_THROW(tick(0.1f), core::Exception);
    EXPECT_EQ(node->numberOfRunningActions(), 1);
    takeEvents();
    a = nullptr;  // the manager gave its counts back
    EXPECT_EQ(takeEvents(), "a.dealloc");
    tick(0.1f);
    EXPECT_EQ(takeEvents(), "b.step");
    // The thrown step's salvage is over: the next steps keep b's count.
    b = nullptr;
    tick(0.1f);
    tick(0.1f);
    // The manager is b's only owner here. If it still treated b as an action to be released after
    // its step, b.dealloc would appear in this log.
    EXPECT_EQ(takeEvents(), "b.step b.step");
    EXPECT_EQ(node->numberOfRunningActions(), 1);
}

// Runs before every action in a frame when registered before the manager was
// first used, after them when registered later.
class Updater : public core::Object {
public:
    static core::Ref<Updater> make(const char* name) {
        core::Ref<Updater> u(new Updater);
        u->name_ = name;
        return u;
    }
    void update(float) { logEvent(std::string(name_) + ".update"); }

protected:
    Updater() = default;

private:
    // Only the pointer is kept, so the string passed to make() must outlive the object; the
    // callers pass literals.
    const char* name_ = "";
};

TEST_F(ActionManager, ItsPlaceAmongOtherUpdatesIsTheOrderOfFirstUse) {
    auto early = Updater::make("early");
    auto late = Updater::make("late");
    // Both updaters use the same priority, 0, and start unpaused, so only the order of
    // registration can decide their places.
    CCScheduler::sharedScheduler()->scheduleUpdateForTarget(early.get(), 0, false);
    core::Ref<CCNode> node = runningNode();  // first use of the manager
    node->runAction(StepProbe::make("a"));
    CCScheduler::sharedScheduler()->scheduleUpdateForTarget(late.get(), 0, false);
    tick(0.1f);
    EXPECT_EQ(takeEvents(), "early.update a.step late.update");
    // Takes the updaters off the shared scheduler, with everything else on it, before their
    // references go out of scope.
    CCScheduler::sharedScheduler()->unscheduleAllSelectors();
}

TEST_F(ActionManager, PurgeFromInsideAStepFreesTheManagerWhenTheUpdateReturns) {
    core::Ref<CCNode> n1 = runningNode(), n2 = runningNode();
    auto a = StepProbe::make("a"), b = StepProbe::make("b");
    CCActionManager* old = manager();
    // Watches the manager without owning it, so its end can be seen after the purge.
    core::Weak<CCActionManager> weakOld(old);
    a->onStep = [&] {
        CCActionManager::purgeSharedManager();
        EXPECT_FALSE(weakOld.expired());  // still inside its update
    };
    n1->runAction(a);
    n2->runAction(b);
    // With the test's references gone, the purge alone decides when the probes are freed. b goes
    // at once, while a is kept until its step returns.
    a = nullptr;
    b = nullptr;
    tick(0.1f);
    EXPECT_TRUE(weakOld.expired());
    // The purge removed every action without stopping them; b never ran.
    EXPECT_EQ(takeEvents(), "a.step b.dealloc a.dealloc");
    EXPECT_EQ(n1->numberOfRunningActions(), 0);
    EXPECT_NE(manager(), nullptr);
    // A probe that is done after one step shows that the new manager is hooked up to the updates
    // and completes actions normally.
    n1->runAction(StepProbe::make("c", 1));
    tick(0.1f);
    EXPECT_EQ(takeEvents(), "c.step c.stop c.dealloc");
}

TEST_F(ActionManager, SecondInstanceIsRefused) {
    // Makes sure that the first instance exists, so that the attempt below really is the second.
    manager();
    // Deriving gives the test another object of the manager's type without going through
    // sharedManager(), which would just return the existing one.
    class Second : public CCActionManager {
    public:
        static void attempt() {
            core::Ref<Second> second(new Second);
            second->init();
        }
    };
    core::testing::expectAssertion([&] { Second::attempt(); },
                                   "Attempted to allocate a second instance of a singleton.");
}
