// The interval base (clock, duration 0, named exceptions), the compositions,
// the actions that are not finite (repeat forever, speed), and the copy, tag
// and reverse rules of all of them.
#include <gtest/gtest.h>

#include <cfloat>
#include <utility>

#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCInstantAction.h"
#include "engine/actions/CCIntervalAction.h"
#include "engine/actions/CCIntervalActionMotion.h"
#include "engine/actions/CCIntervalActionTransform.h"
#include "engine/testing/EngineServicesTest.h"
#include "engine/tests/actions/ActionProbe.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"

using namespace acttest;

namespace {

// Steps an action directly, as the manager would: start, then step(dt)
// for each delta, stopping once it is done.
void drive(CCAction* action, core::Object* target, std::initializer_list<float> deltas) {
    // isDone() is asked after each step, and the deltas left over once it is true are ignored. If
    // the deltas run out first, the action stays started and is not stopped, which lets a test
    // look at it halfway.
    action->startWithTarget(target);
    for (float dt : deltas) {
        action->step(dt);
        if (action->isDone()) {
            action->stop();
            return;
        }
    }
}

// The probes' update() does not touch the target, so a bare node that is not running is enough.
core::Ref<core::Object> plainTarget() {
    return core::Ref<core::Object>(CCNode::node());
}

}  // namespace

// The first step sets the elapsed time to 0 whatever its delta. Here the time runs 0, 0.4, 1.1,
// and the last value is capped, so update() receives exactly 1 and final values carry no rounding
// from the clock.
TEST(IntervalAction, FirstStepDeliversZeroAndTheEndDeliversExactlyOne) {
    auto probe = Probe::make("p", 1);
    probe->startWithTarget(plainTarget());
    probe->step(0.7f);  // not counted
    probe->step(0.4f);
    EXPECT_FALSE(probe->isDone());
    probe->step(0.7f);  // past the end: capped
    EXPECT_TRUE(probe->isDone());
    EXPECT_EQ(probe->updates, (std::vector<float>{0, 0.4f, 1}));

    // A restart runs from the beginning again.
    probe->updates.clear();
    // Starting again must reset the clock as well: the 0.3 of the next step is again not counted
    // and update() receives 0.
    probe->startWithTarget(plainTarget());
    probe->step(0.3f);
    EXPECT_EQ(probe->updates, (std::vector<float>{0}));
    EXPECT_FALSE(probe->isDone());
}

// Epsilon keeps the division of elapsed time by duration away from zero. The first step still
// delivers 0, and 0.016 s in the second is far past epsilon and is capped at 1.
TEST(IntervalAction, ZeroDurationIsStoredAsEpsilonAndTakesTwoSteps) {
    auto probe = Probe::make("p", 0);
    EXPECT_EQ(probe->duration(), FLT_EPSILON);
    probe->startWithTarget(plainTarget());
    probe->step(0.016f);
    EXPECT_FALSE(probe->isDone());
    probe->step(0.016f);
    EXPECT_TRUE(probe->isDone());
    EXPECT_EQ(probe->updates, (std::vector<float>{0, 1}));
}

TEST(IntervalAction, NamedExceptions) {
    auto probe = Probe::make("p", 1);
    // An interval needs a duration, so the plain init() is closed off and raises.
    core::testing::expectException([] { CCIntervalAction::actionWithDuration(1)->init(); },
                                   "IntervalActionInit", "Init not supported. Use InitWithDuration");
    // Uses the base class itself, since Probe overrides reverse() and would not raise.
    core::testing::expectException([] { CCIntervalAction::actionWithDuration(1)->reverse(); },
                                   "ReverseActionNotImplemented", "Reverse Action not implemented");
    // A plain interval has no amplitude. Getter and setter raise under the same name, so neither
    // fails silently.
    core::testing::expectException([&] { probe->getAmplitudeRate(); }, "IntervalAction (Amplitude)",
                                   "Abstract class needs implementation");
    core::testing::expectException([&] { probe->setAmplitudeRate(0.5f); }, "IntervalAction (Amplitude)",
                                   "Abstract class needs implementation");
    // The "To" actions have no reverse.
    const std::function<void()> reverses[] = {
        [] {
            CCMoveTo::actionWithDuration(1, {1, 1})->reverse();
        },
        [] { CCScaleTo::actionWithDuration(1, 2)->reverse(); },
        [] { CCRotateTo::actionWithDuration(1, 90)->reverse(); },
    };
    for (const auto& call : reverses)
        core::testing::expectException(call, "ReverseActionNotImplemented", "Reverse Action not implemented");
}

// The split lies at 1 / (1 + 3) = 0.25 and each part gets its own progress: t = 0.375 gives b
// (0.375 − 0.25) / 0.75 = 0.1667. The second a.stop comes from the sequence's own stop, which
// stops both parts, so an action must stand being stopped twice.
TEST(Sequence, RunsEachHalfToOneAndStopsItBeforeTheNext) {
    auto a = Probe::make("a", 1), b = Probe::make("b", 3);
    auto seq = CCSequence::actionOne(a, b);
    EXPECT_FLOAT_EQ(seq->duration(), 4);
    takeEvents();
    drive(seq, plainTarget(), {0, 0.5f, 1.0f, 1.5f, 2.0f});
    // t: 0, 0.125, 0.375 (second half from 0.25), 0.75, 1
    EXPECT_EQ(takeEvents(),
              "a.start a.update(0) a.update(0.5) a.update(1) a.stop b.start b.update(0.166667) "
              "b.update(0.666667) b.update(1) a.stop b.stop");
}

// One long frame can jump over the whole first part. It still gets its start, a final update(1)
// and a stop, so its effect is complete before b starts; b then gets (0.75 − 0.5) / 0.5 = 0.5.
TEST(Sequence, FirstUpdateInTheSecondHalfStillRunsTheFirstAction) {
    auto a = Probe::make("a", 1), b = Probe::make("b", 1);
    auto seq = CCSequence::actionOne(a, b);
    seq->startWithTarget(plainTarget());
    takeEvents();
    seq->update(0.75f);
    EXPECT_EQ(takeEvents(), "a.start a.update(1) a.stop b.start b.update(0.5)");
}

TEST(Sequence, UpdatesMovingBackAndForthAcrossTheSplitEndOnePartBeforeStartingTheOther) {
    // A sequence under a reversal or an ease that overshoots gets t going
    // both ways: each change of part ends the old one with 1 and a stop;
    // updates within one part reach it alone.
    auto a = Probe::make("a", 1), b = Probe::make("b", 3);
    auto seq = CCSequence::actionOne(a, b);
    seq->startWithTarget(plainTarget());
    takeEvents();
    struct Update {
        float t;
        const char* events;
    };
    // With the split at 0.25, t = 0.625 gives b (0.625 − 0.25) / 0.75 = 0.5. A t exactly on the
    // split belongs to the second part, hence b.update(0) at 0.25. Going back also ends b with 1,
    // not 0.
    const Update updates[] = {
        {0.125f, "a.start a.update(0.5)"},
        {0.125f, "a.update(0.5)"},
        {0.625f, "a.update(1) a.stop b.start b.update(0.5)"},
        {0.25f, "b.update(0)"},
        {0.125f, "b.update(1) b.stop a.start a.update(0.5)"},
        {0, "a.update(0)"},
        {1, "a.update(1) a.stop b.start b.update(1)"},
    };
    for (const Update& u : updates) {
        SCOPED_TRACE(u.t);
        seq->update(u.t);
        EXPECT_EQ(takeEvents(), u.events);
    }
}

// The durations add up to 0, stored as epsilon, so the split lies at 0 and the first update is
// already in the second part. Both blocks run there, and only there.
TEST(Sequence, TwoZeroLengthActionsBothRunAtTheFirstUpdate) {
    auto a = CCCallBlock::actionWithBlock([] { logEvent("a"); });
    auto b = CCCallBlock::actionWithBlock([] { logEvent("b"); });
    auto seq = CCSequence::actionOne(a, b);
    EXPECT_EQ(seq->duration(), FLT_EPSILON);
    seq->startWithTarget(plainTarget());
    seq->step(0.016f);
    EXPECT_EQ(takeEvents(), "a b");
    // The first step delivers t = 0, so the sequence needs a second step to be done, though that
    // step runs no block again.
    EXPECT_FALSE(seq->isDone());
    seq->step(0.016f);
    EXPECT_TRUE(seq->isDone());
    EXPECT_EQ(takeEvents(), "");
}

TEST(Sequence, BuiltFromAList) {
    auto a = Probe::make("a", 1), b = Probe::make("b", 1), c = Probe::make("c", 1);
    // A list that begins with null gives null, and a list of one gives that action itself with no
    // sequence around it.
    EXPECT_EQ(CCSequence::actions({nullptr, a}), nullptr);
    EXPECT_EQ(CCSequence::actions({a}).get(), a.get());
    EXPECT_EQ(CCSequence::actions({a, b, nullptr, c})->duration(), 2);  // stops at the first null
    // Longer lists nest to the left, as ((a, b), c): the outer sequence holds the pair a, b first
    // and c second.
    auto abc = CCSequence::actions({a, b, c});
    auto* outer = dynamic_cast<CCSequence*>(abc.get());
    ASSERT_NE(outer, nullptr);
    auto* inner = dynamic_cast<CCSequence*>(outer->actionAt(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->actionAt(0), a.get());
    EXPECT_EQ(inner->actionAt(1), b.get());
    EXPECT_EQ(outer->actionAt(1), c.get());
    // A spawn lasts as long as its longest part, not the sum of them.
    EXPECT_EQ(CCSpawn::actions({a, b, c})->duration(), 1);
}

// The reverse is made of −(0, 20) first and then −(10, 0). One second of two gives t = 0.5,
// exactly the split: the first part is finished and the second has only begun.
TEST(Sequence, ReversePlaysTheSecondActionsReverseFirst) {
    core::Ref<CCNode> node = CCNode::node();
    auto seq = CCSequence::actionOne(CCMoveBy::actionWithDuration(1, {10, 0}),
                                     CCMoveBy::actionWithDuration(1, {0, 20}));
    auto reversed = seq->reverse();
    auto* r = dynamic_cast<CCSequence*>(reversed.get());
    ASSERT_NE(r, nullptr);
    drive(r, node, {0, 1});
    // Halfway the node has come back down (−20 in y) and not yet moved in x.
    EXPECT_FLOAT_EQ(node->position().x, 0);
    EXPECT_FLOAT_EQ(node->position().y, -20);
    // Each move starts from where the node is at that moment, so the forward run goes from (0,
    // −20) by (10, 20) to (10, 0).
    drive(seq, node, {0, 2});
    EXPECT_FLOAT_EQ(node->position().x, 10);
    EXPECT_FLOAT_EQ(node->position().y, 0);
}

// The shorter action is followed by a delay of 2 s to fill the spawn. The elapsed times 0, 0.5, 1,
// 2, 3 give the long probe five updates, but the short one only three: after its 1 the delay takes
// over.
TEST(Spawn, TheShorterActionFinishesAtItsOwnEndAndWaits) {
    auto one = Probe::make("one", 1), three = Probe::make("three", 3);
    auto spawn = CCSpawn::actionOne(one, three);
    EXPECT_FLOAT_EQ(spawn->duration(), 3);
    drive(spawn, plainTarget(), {0, 0.5f, 0.5f, 1.0f, 1.0f});
    // At one third of the spawn the short action is done; then its delay runs.
    EXPECT_EQ(one->updates, (std::vector<float>{0, 0.5f, 1}));
    ASSERT_EQ(three->updates.size(), 5u);
    EXPECT_FLOAT_EQ(three->updates[2], 1.0f / 3);
    EXPECT_FLOAT_EQ(three->updates.back(), 1);
    EXPECT_TRUE(spawn->isDone());
}

// Suites that run actions through the shared action manager, with no director.
class Repeat : public enginetest::EngineServicesTest {};
class RepeatForever : public enginetest::EngineServicesTest {};
class Composition : public enginetest::EngineServicesTest {};

// An update at 0.5 of three repetitions means 1.5 of them: one is completed and the next is at
// 0.5. A jump to 1 then completes only the second and carries the third to 1, and one more update
// counts it. The last repetition is not followed by a stop and a restart.
TEST_F(Repeat, CompletesOneRepetitionPerUpdateAndIsDoneOnlyAfterTheLast) {
    auto inner = Probe::make("p", 1);
    auto repeat = CCRepeat::actionWithAction(inner, 3);
    EXPECT_FLOAT_EQ(repeat->duration(), 3);
    repeat->startWithTarget(plainTarget());
    // Starting the repeat also started the probe; this drops its "p.start" so that the first row
    // holds only what the update does.
    takeEvents();
    struct Step {
        float t;
        uint32_t total;
        bool done;
        const char* events;
    };
    const Step steps[] = {
        {0.5f, 1, false, "p.update(1) p.stop p.start p.update(0.5)"},
        {1.0f, 2, false, "p.update(1) p.stop p.start p.update(1)"},
        {1.0f, 3, true, "p.update(1)"},
    };
    for (const Step& s : steps) {
        repeat->update(s.t);
        EXPECT_EQ(repeat->total(), s.total);
        EXPECT_EQ(repeat->isDone(), s.done);
        EXPECT_EQ(takeEvents(), s.events);
    }
}

// No repetitions are wanted, so the count is met at once. An interval going by time alone could
// not be done here, as its first step only sets the clock to 0.
TEST_F(Repeat, ZeroTimesIsDoneAfterItsFirstStep) {
    auto repeat = CCRepeat::actionWithAction(Probe::make("p", 1), 0);
    repeat->startWithTarget(plainTarget());
    repeat->step(0.1f);
    EXPECT_TRUE(repeat->isDone());
}

TEST_F(Repeat, CountsAreExactAtTheEndThroughTheManager) {
    core::Ref<CCNode> node = runningNode();
    node->runAction(CCRepeat::actionWithAction(CCRotateBy::actionWithDuration(0.5f, 30), 4));
    // Four turns of 0.5 s take 2 s, about 120 frames. The limit of 200 makes a repeat that never
    // ends fail the test rather than hang it.
    for (int i = 0; i < 200 && node->numberOfRunningActions() > 0; ++i) tick(1.0f / 60);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
    // 4 · 30° = 120°: no repetition may be lost or run twice, although the frames do not fall
    // exactly on the ends of the turns.
    EXPECT_FLOAT_EQ(node->rotation(), 120);
}

TEST_F(RepeatForever, RestartsTheInnerActionAtItsStartInTheFrameItEnds) {
    core::Ref<CCNode> node = runningNode();
    auto move = CCMoveBy::actionWithDuration(1, {100, 0});
    auto forever = CCRepeatForever::actionWithAction(move);
    node->runAction(forever);
    tick(0.1f);  // t = 0
    tick(0.5f);
    EXPECT_FLOAT_EQ(node->position().x, 50);
    // The restart reads the position again, so the next 100 are added to where the node now
    // stands.
    tick(0.5f);  // the move completes and restarts from where it ended
    EXPECT_FLOAT_EQ(node->position().x, 100);
    EXPECT_FALSE(forever->isDone());
    // The restarted move took its uncounted first step within the previous tick, so this quarter
    // second counts in full: 100 + 25.
    tick(0.25f);
    EXPECT_FLOAT_EQ(node->position().x, 125);
    EXPECT_EQ(node->numberOfRunningActions(), 1);
}

TEST_F(RepeatForever, RestartsARepeatOfNoneInTheStepItIsDoneIn) {
    // A repeat of no repetitions is done at its first step, long before its
    // time is up, and is restarted in that step; its count then runs past
    // zero and it is never done again.
    auto inner = Probe::make("p", 1);
    auto none = CCRepeat::actionWithAction(inner, 0);
    auto forever = CCRepeatForever::actionWithAction(none);
    forever->startWithTarget(plainTarget());
    EXPECT_EQ(takeEvents(), "p.start");
    // The first p.update(0) is the step in which the repeat is done. The p.start and the second
    // p.update(0) are the restart and its own first step, all within this one call.
    forever->step(0.25f);
    EXPECT_EQ(takeEvents(), "p.update(0) p.start p.update(0)");
    // A length of 0 · 1 s is stored as epsilon, so 0.25 s is past the end and the probe gets 1. No
    // p.start follows, because the repeat no longer says it is done.
    forever->step(0.25f);
    EXPECT_EQ(takeEvents(), "p.update(1)");
}

TEST_F(Repeat, IsNeverDoneWhileItSaysItCannotBe) {
    // mayBeDone() false must mean isDone() false, step after step, for the
    // time rule and for the repeats' count, or a forever-repeat would miss
    // the end of its inner action.
    const std::pair<const char*, core::Ref<CCIntervalAction>> actions[] = {
        {"timed", Probe::make("p", 1)},
        {"repeat 3", CCRepeat::actionWithAction(Probe::make("p", 0.5f), 3)},
        {"repeat 0", CCRepeat::actionWithAction(Probe::make("p", 0.5f), 0)},
        {"sequence", CCSequence::actionOne(Probe::make("a", 0.5f), Probe::make("b", 0.5f))},
    };
    for (const auto& [name, action] : actions) {
        SCOPED_TRACE(name);
        action->startWithTarget(plainTarget());
        bool done = false;
        // The longest action here lasts 1.5 s, about 16 steps of 0.1 s. The limit only ends a run
        // that would never be done, and the check after the loop then fails.
        for (int i = 0; i < 200 && !done; ++i) {
            action->step(0.1f);
            done = action->isDone();
            if (done) {
                // The rule goes one way only: done while mayBeDone() is false is forbidden,
                // whereas mayBeDone() may be true some steps early.
                EXPECT_TRUE(action->mayBeDone()) << "step " << i;
            }
        }
        EXPECT_TRUE(done);
    }
}

// The speed multiplies each delta before the inner action sees it. At 2, two steps of 0.25 s make
// the full second; at 0 the inner clock stands still.
TEST(Speed, ScalesTimeAndFollowsTheInnerAction) {
    for (float speed : {2.0f, 0.0f}) {
        SCOPED_TRACE(speed);
        auto probe = Probe::make("p", 1);
        auto s = CCSpeed::actionWithAction(probe, speed);
        s->startWithTarget(plainTarget());
        s->step(0.1f);  // starts the inner clock
        s->step(0.25f);
        EXPECT_FALSE(s->isDone());
        s->step(0.25f);
        EXPECT_EQ(s->isDone(), speed == 2);
        // Sets the speed it already has, which must change nothing: after 100 s more the action at
        // 2 is still done and the one at 0 is still not.
        s->setSpeed(speed == 2 ? 2 : 0);
        for (int i = 0; i < 100; ++i) s->step(1);
        EXPECT_EQ(s->isDone(), speed == 2);
    }
}

TEST_F(Composition, SequenceInsideRepeatInsideSpawn) {
    core::Ref<CCNode> node = runningNode();
    auto seq = CCSequence::actionOne(CCMoveBy::actionWithDuration(0.5f, {10, 0}),
                                     CCMoveBy::actionWithDuration(0.5f, {0, 10}));
    auto spawn =
        CCSpawn::actionOne(CCRepeat::actionWithAction(seq, 2), CCRotateBy::actionWithDuration(1, 90));
    node->runAction(spawn);
    // The uncounted first step is spent here with a delta of 0, so the sample deltas below add up
    // to real elapsed time: 0.3, 0.7, 1.2 and 1.6 s.
    tick(0);  // t = 0
    // The spawn lasts 2 s (the repeat); the 1 s rotation waits at its end.
    struct Sample {
        float dt;
        float x, y, rotation;
    };
    // At 1.2 s the second repetition is 0.2 s into its first move of 0.5 s: x = 10 + 0.4 · 10 =
    // 14, while y keeps the 10 of the first repetition. The rotation reached 90 at 1 s and stays
    // there.
    const Sample samples[] = {
        {0.3f, 6, 0, 27},    // first move 60 % done
        {0.4f, 10, 4, 63},   // second move 40 % done
        {0.5f, 14, 10, 90},  // second repetition: its first move 40 % done
        {0.4f, 20, 12, 90},
    };
    for (const Sample& s : samples) {
        tick(s.dt);
        EXPECT_NEAR(node->position().x, s.x, 1e-4);
        EXPECT_NEAR(node->position().y, s.y, 1e-4);
        EXPECT_NEAR(node->rotation(), s.rotation, 1e-4);
    }
    // Goes from 1.6 s to about 2.1 s, past the end at 2 s, so the manager has removed the spawn
    // and both repetitions have added their full (10, 10).
    for (int i = 0; i < 5; ++i) tick(0.1f);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
    EXPECT_FLOAT_EQ(node->position().x, 20);
    EXPECT_FLOAT_EQ(node->position().y, 20);
}

TEST(ReverseTime, HandsTheInnerActionOneMinusT) {
    auto probe = Probe::make("p", 2);
    auto back = CCReverseTime::actionWithAction(probe);
    EXPECT_FLOAT_EQ(back->duration(), 2);
    drive(back, plainTarget(), {0, 0.5f, 1.5f});
    EXPECT_EQ(probe->updates, (std::vector<float>{1, 0.75f, 0}));
    // Reversing a reversal gives an action of the inner class again, not a second wrapper around
    // the first.
    auto r = back->reverse();
    EXPECT_NE(dynamic_cast<Probe*>(r.get()), nullptr);
}

// Of these classes only the plain CCAction carries its tag over to the copy. The others come back
// with −1, the tag of a new action, so looking up a tag does not find their copies.
TEST(Copies, KeepTheClassAndParametersAndFollowTheTagRules) {
    auto probe = Probe::make("p", 2);
    struct Case {
        const char* name;
        core::Ref<CCAction> action;
        int32_t copyTag;  // the copy's tag when the original has tag 5
    };
    // One probe can sit in several compositions here because nothing in this test starts any of
    // them.
    const Case cases[] = {
        {"action", CCAction::action(), 5},
        {"repeat forever", CCRepeatForever::actionWithAction(CCMoveBy::actionWithDuration(1, {1, 0})), -1},
        {"speed", CCSpeed::actionWithAction(CCMoveBy::actionWithDuration(1, {1, 0}), 2), -1},
        {"interval", CCMoveBy::actionWithDuration(1, {1, 0}), -1},
        {"instant", CCHide::action(), -1},
        {"sequence", CCSequence::actionOne(probe, CCDelayTime::actionWithDuration(1)), -1},
        {"spawn", CCSpawn::actionOne(probe, CCDelayTime::actionWithDuration(3)), -1},
        {"repeat", CCRepeat::actionWithAction(probe, 3), -1},
        {"reverse time", CCReverseTime::actionWithAction(probe), -1},
        {"ease", CCEaseIn::actionWithAction(CCMoveBy::actionWithDuration(1, {1, 0}), 2.0f), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.action->setTag(5);
        core::Ref<CCAction> copy = c.action->copy();
        EXPECT_NE(copy.get(), c.action.get());
        EXPECT_EQ(copy->className(), c.action->className());
        EXPECT_EQ(copy->tag(), c.copyTag);
        EXPECT_EQ(copy->target(), nullptr);
        // The plain action, the endless repeat and the speed have no duration, so the cast gives
        // null and the check is skipped for them.
        if (auto* finite = dynamic_cast<CCFiniteTimeAction*>(c.action.get())) {
            EXPECT_FLOAT_EQ(dynamic_cast<CCFiniteTimeAction*>(copy.get())->duration(), finite->duration());
        }
    }
    // Compositions copy their inner actions rather than share them.
    auto repeat = CCRepeat::actionWithAction(probe, 3);
    auto copy = copyOf(repeat.get());
    EXPECT_NE(copy->innerAction(), probe.get());
    EXPECT_EQ(copy->times(), 3u);
}

// stop() clears target() but keeps originalTarget(), so the node an action was started on can
// still be asked for after it has ended.
TEST(Copies, StopLeavesTheOriginalTarget) {
    core::Ref<CCNode> node = CCNode::node();
    auto action = CCMoveBy::actionWithDuration(1, {1, 0});
    EXPECT_EQ(action->tag(), -1);
    action->startWithTarget(node);
    action->stop();
    EXPECT_EQ(action->target(), nullptr);
    EXPECT_EQ(action->originalTarget(), node.get());
    // Only the fixed beginning, 11 characters long, and the tag at the end are compared; the text
    // between them is left open.
    EXPECT_EQ(action->description().substr(0, 11), "<CCMoveBy =");
    EXPECT_NE(action->description().find("| Tag = -1>"), std::string::npos);
}
