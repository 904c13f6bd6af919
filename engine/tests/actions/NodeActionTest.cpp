// The actions that change one property of a node (motion, scale, rotation,
// visibility, opacity, colour), the instant actions and the follow action,
// checked on real nodes at chosen times.
//
// Sections: helpers · motion · rotation and scale · visibility, opacity and colour · instant actions ·
//     follow
#include <gtest/gtest.h>

#include <cmath>

#include "engine/actions/CCInstantAction.h"
#include "engine/actions/CCIntervalActionMotion.h"
#include "engine/actions/CCIntervalActionTransform.h"
#include "engine/actions/CCIntervalActionVisual.h"
#include "engine/testing/EngineServicesTest.h"
#include "engine/tests/actions/ActionProbe.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"

using namespace acttest;

namespace {

// --- helpers -----------------------------------------------------------------

// Starts the action on the node, then updates it with each t, returning the
// node's position after each.
std::vector<gfx::Point> positions(CCAction* action, CCNode* node, std::initializer_list<float> ts) {
    // Starting takes the node's current position as the origin, so callers place the node before
    // calling. The action is started once, and all the times belong to that single run.
    action->startWithTarget(node);
    std::vector<gfx::Point> out;
    for (float t : ts) {
        action->update(t);
        out.push_back(node->position());
    }
    return out;
}

void expectPoint(gfx::Point p, float x, float y) {
    EXPECT_NEAR(p.x, x, 1e-4) << "x";
    EXPECT_NEAR(p.y, y, 1e-4) << "y";
}

}  // namespace

// --- motion ------------------------------------------------------------------

// The suites that run actions through the shared action manager, with no
// director, install the engine's services first.
class Motion : public enginetest::EngineServicesTest {};

// The same two action objects are started twice from different places. MoveTo must work out its
// path anew from each start, while MoveBy must keep its displacement unchanged.
TEST_F(Motion, MoveToAndMoveByFromEachStart) {
    core::Ref<CCNode> node = CCNode::node();
    node->setPosition({10, 10});
    auto to = CCMoveTo::actionWithDuration(1, {30, 50});
    auto by = CCMoveBy::actionWithDuration(1, {20, 40});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        node->setPosition({10 + 100.0f * static_cast<float>(run), 10});
        auto p = positions(to, node, {0.5f, 1});
        // The midpoint depends on the start: x is 20 in the first run, from 10, and 70 in the
        // second, from 110.
        expectPoint(p[0], (10 + 100.0f * static_cast<float>(run) + 30) / 2, 30);
        expectPoint(p[1], 30, 50);  // the same end point each time
        node->setPosition({10 + 100.0f * static_cast<float>(run), 10});
        p = positions(by, node, {0.5f, 1});
        expectPoint(p[1], 30 + 100.0f * static_cast<float>(run), 50);  // the same displacement each time
    }
    auto back = by->reverse();
    node->setPosition({0, 0});
    // The reverse is the opposite displacement and not a return to a remembered point, so from the
    // origin it ends at (-20, -40).
    expectPoint(positions(back, node, {1})[0], -20, -40);
}

TEST_F(Motion, JumpByArcsOverTheLine) {
    core::Ref<CCNode> node = CCNode::node();
    node->setPosition({100, 100});
    // Two jumps of height 30 over an offset of (40, 20). Each jump takes half the time, so the
    // peaks fall at t = 0.25 and 0.75, and the node is back on the straight line at 0.5.
    auto jump = CCJumpBy::actionWithDuration(2, {40, 20}, 30, 2);
    auto p = positions(jump, node, {0, 0.25f, 0.5f, 0.75f, 1});
    expectPoint(p[0], 100, 100);
    expectPoint(p[1], 110, 105 + 30);  // the top of the first jump
    expectPoint(p[2], 120, 110);       // on the line between the jumps
    expectPoint(p[3], 130, 115 + 30);
    expectPoint(p[4], 140, 120);
    // The node now stands at (140, 120), so the negated offset brings it back to the first start.
    auto r = jump->reverse();
    ASSERT_NE(dynamic_cast<CCJumpBy*>(r.get()), nullptr);
    expectPoint(positions(r, node, {1})[0], 100, 100);
}

TEST_F(Motion, BezierByFollowsTheCurveAndReversesAlongIt) {
    core::Ref<CCNode> node = CCNode::node();
    node->setPosition({10, 10});
    // The end point comes first, followed by the two control points, all relative to where the
    // node starts.
    ccBezierConfig c{{100, 0}, {0, 100}, {100, 100}};
    auto bezier = CCBezierBy::actionWithDuration(1, c);
    auto p = positions(bezier, node, {0, 0.5f, 1});
    expectPoint(p[0], 10, 10);
    // Checked through bezierat first and then with plain numbers, so an error inside bezierat
    // cannot hide. At the middle the weights are 1, 3, 3 and 1 eighths: x is (300 + 100) / 8 = 50
    // and y is (300 + 300) / 8 = 75, each added to the start of 10.
    expectPoint(p[1], 10 + bezierat(0, 0, 100, 100, 0.5f), 10 + bezierat(0, 100, 100, 0, 0.5f));
    expectPoint(p[1], 60, 85);
    expectPoint(p[2], 110, 10);
    // The reverse runs the same curve backwards.
    auto r = bezier->reverse();
    p = positions(r, node, {0.5f, 1});
    expectPoint(p[0], 60, 85);
    expectPoint(p[1], 10, 10);
}

// JumpTo and BezierTo keep their absolute points: restarted by a repeat or
// copied after a run, they still aim at the same place.
TEST_F(Motion, AbsoluteJumpAndBezierSurviveRestartsAndCopies) {
    // The end point equals the jump's target, so both cases can share the same expectations.
    ccBezierConfig c{{200, 100}, {120, 200}, {200, 150}};
    struct Case {
        const char* name;
        core::Ref<CCIntervalAction> action;
    };
    const Case cases[] = {
        {"jump to", CCJumpTo::actionWithDuration(1, {200, 100}, 40, 3)},
        {"bezier to", CCBezierTo::actionWithDuration(1, c)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        core::Ref<CCNode> node = CCNode::node();
        for (int run = 0; run < 3; ++run) {
            // A different start for each run exposes an action that overwrites its absolute target
            // with an offset: the first run would still land correctly, but later ones would not.
            node->setPosition({10.0f * static_cast<float>(run), 0});
            expectPoint(positions(k.action, node, {1})[0], 200, 100);
        }
        node->setPosition({-50, 7});
        // Copied only after three runs, so the copy would inherit any target spoilt by running.
        auto copy = copyOf(k.action.get());
        expectPoint(positions(copy, node, {1})[0], 200, 100);

        // Inside a repeat the action restarts from where the last run ended.
        node->setPosition({0, 0});
        // Enters the node so that its actions are stepped by the ticks below.
        node->onEnter();
        node->runAction(CCRepeat::actionWithAction(copyOf(k.action.get()), 3));
        // Three one-second runs need about 90 ticks. The cap of 300 ends the loop if the repeat
        // never finishes.
        for (int i = 0; i < 300 && node->numberOfRunningActions() > 0; ++i) tick(1.0f / 30);
        expectPoint(node->position(), 200, 100);
    }
}

// --- rotation and scale ------------------------------------------------------

TEST(Transform, RotateToTurnsTheShortestWay) {
    struct Case {
        float from, to;
        float turn;  // rotation at t = 1 minus the start angle after reduction
        float end;
    };
    // 350 to 10 goes forward by 20 and ends at 370, not at 10. A difference of 270, from -90 to
    // 180, becomes -90. Exactly 180 keeps its positive direction. A start of 720 is first reduced
    // to 0, so the turn to 90 is a plain quarter.
    const Case cases[] = {
        {350, 10, 20, 370}, {10, 350, -20, -10}, {0, 180, 180, 180}, {-90, 180, -90, -180}, {720, 90, 90, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        core::Ref<CCNode> node = CCNode::node();
        node->setRotation(c.from);
        auto rotate = CCRotateTo::actionWithDuration(1, c.to);
        rotate->startWithTarget(node);
        rotate->update(0);
        // Read after the update at 0, when the node already holds the reduced start. Taken before
        // it, the 720 case would show a turn of -630.
        float start = node->rotation();
        rotate->update(1);
        EXPECT_FLOAT_EQ(node->rotation() - start, c.turn);
        EXPECT_FLOAT_EQ(node->rotation(), c.end);
    }
}

// The parts run in sequence on one node, each starting from the scale or rotation that the
// previous part left, so their order matters.
TEST(Transform, ScaleAndRotateByAndTheirReverses) {
    core::Ref<CCNode> node = CCNode::node();
    node->setScale(1.5f);
    auto scale = CCScaleBy::actionWithDuration(1, 2);
    scale->startWithTarget(node);
    scale->update(0.5f);
    // The target is 1.5 * 2 = 3 and the change is linear, so halfway is 1.5 + 0.75.
    EXPECT_FLOAT_EQ(node->scaleX(), 2.25f);
    scale->update(1);
    EXPECT_FLOAT_EQ(node->scale(), 3);
    auto back = scale->reverse();
    back->startWithTarget(node);
    back->update(1);
    EXPECT_FLOAT_EQ(node->scale(), 1.5f);

    auto to = CCScaleTo::actionWithDuration(1, 4, 2);
    to->startWithTarget(node);
    to->update(0.5f);
    // Both axes start from 1.5 and move separately: halfway to 4 is 2.75, and halfway to 2 is
    // 1.75.
    EXPECT_FLOAT_EQ(node->scaleX(), 2.75f);
    EXPECT_FLOAT_EQ(node->scaleY(), 1.75f);

    node->setRotation(10);
    auto rotate = CCRotateBy::actionWithDuration(1, 400);
    rotate->startWithTarget(node);
    rotate->update(1);
    // A relative turn is not reduced: 400 degrees is a full turn and 40 more, and the reverse
    // undoes all of it.
    EXPECT_FLOAT_EQ(node->rotation(), 410);
    auto unrotate = rotate->reverse();
    unrotate->startWithTarget(node);
    unrotate->update(1);
    EXPECT_FLOAT_EQ(node->rotation(), 10);
}

// --- visibility, opacity and colour ------------------------------------------

TEST(Visual, BlinkHidesThenShowsEachSlice) {
    struct Sample {
        float t;
        bool visible;
    };
    struct Case {
        int32_t blinks;
        std::vector<Sample> samples;
    };
    // Each blink takes 1 / blinks of the time, hidden in the first half and visible in the second.
    // With 2 blinks, t = 0.6 is 0.1 into the second slice and so hidden, and t = 1 is the start of
    // a new slice, hidden again. With 3, the float slice is slightly more than a third, so t = 1
    // still falls just inside the last slice.
    const Case cases[] = {
        {2, {{0.1f, false}, {0.4f, true}, {0.6f, false}, {0.9f, true}, {1, false}}},
        {3, {{0.1f, false}, {0.3f, true}, {1, true}}},  // the float slice ends the node visible
        {0, {{0.3f, true}, {1, true}}},                 // no blinks: the visibility stays
        {-2, {{0.3f, true}, {1, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blinks);
        core::Ref<CCNode> node = CCNode::node();
        auto blink = CCBlink::actionWithDuration(2, c.blinks);
        blink->startWithTarget(node);
        for (const Sample& s : c.samples) {
            blink->update(s.t);
            EXPECT_EQ(node->visible(), s.visible) << "t = " << s.t;
        }
    }
}

TEST(Visual, FadesAndTints) {
    core::Ref<RGBANode> node = RGBANode::make();
    struct Case {
        const char* name;
        core::Ref<CCIntervalAction> action;
        uint8_t startOpacity;
        ccColor3B startColor;
        float t;
        uint8_t opacity;
        ccColor3B color;
    };
    // Fractions are cut off, not rounded: half of 255 is 127.5 and gives 127, and the tint from
    // 100 to 255 reaches 177.5 and gives 177. The rows past 1 compute 382.5 and -127.5 before
    // clamping.
    const Case cases[] = {
        {"fade in", CCFadeIn::actionWithDuration(1), 0, {}, 1, 255, {}},
        {"fade in halfway", CCFadeIn::actionWithDuration(1), 0, {}, 0.5f, 127, {}},
        {"fade out", CCFadeOut::actionWithDuration(1), 255, {}, 1, 0, {}},
        {"fade to, down", CCFadeTo::actionWithDuration(1, 100), 200, {}, 0.5f, 150, {}},
        {"fade to, up", CCFadeTo::actionWithDuration(1, 250), 50, {}, 0.5f, 150, {}},
        {"tint to",
         CCTintTo::actionWithDuration(1, 0, 128, 255),
         255,
         {255, 0, 100},
         0.5f,
         255,
         {127, 64, 177}},
        {"tint by",
         CCTintBy::actionWithDuration(1, -100, 50, 10),
         255,
         {200, 100, 0},
         1,
         255,
         {100, 150, 10}},
        // Past the byte range: clamped, never wrapped.
        {"tint by, over",
         CCTintBy::actionWithDuration(1, 100, -100, 0),
         255,
         {200, 50, 7},
         1,
         255,
         {255, 0, 7}},
        {"fade in past 1", CCFadeIn::actionWithDuration(1), 0, {}, 1.5f, 255, {}},
        {"fade out past 1", CCFadeOut::actionWithDuration(1), 255, {}, 1.5f, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one node, so its opacity and colour are set before each start, which is
        // when the action picks up its starting values.
        node->setOpacity(c.startOpacity);
        node->setColor(c.startColor);
        c.action->startWithTarget(node);
        c.action->update(c.t);
        EXPECT_EQ(node->opacity(), c.opacity);
        EXPECT_EQ(node->color(), c.color);
    }
    auto tintBy = CCTintBy::actionWithDuration(1, -100, 50, 10);
    node->setColor({100, 150, 10});
    // The reverse negates each channel's change: (100, 150, 10) plus (100, -50, -10) gives (200,
    // 100, 0).
    auto untint = tintBy->reverse();
    untint->startWithTarget(node);
    untint->update(1);
    EXPECT_EQ(node->color(), (ccColor3B{200, 100, 0}));
    EXPECT_NE(dynamic_cast<CCFadeOut*>(CCFadeIn::actionWithDuration(1)->reverse().get()), nullptr);
}

TEST(Visual, ARepeatedFadeHandedAFractionAboveOneStaysInRange) {
    // A long frame makes the repeat hand its fade a fraction above 1.
    core::Ref<RGBANode> node = RGBANode::make();
    auto repeat = CCRepeat::actionWithAction(CCFadeIn::actionWithDuration(1), 4);
    repeat->startWithTarget(node);
    repeat->update(0);
    repeat->update(0.9f);  // x = 3.6: one repetition completes, the next gets 2.6
    // A fraction of 2.6 asks for an opacity of 663. Converting such a float straight to a byte is
    // undefined in C++, so it has to be clamped first.
    EXPECT_EQ(node->opacity(), 255);
    EXPECT_EQ(ccClampToByte(-3), 0);
    EXPECT_EQ(ccClampToByte(1e9f), 255);
    // NaN fails every ordered comparison, so range checks alone do not settle its result; it must
    // come out as 0.
    EXPECT_EQ(ccClampToByte(std::nanf("")), 0);
    EXPECT_EQ(ccClampToByte(127.9f), 127);
}

TEST(Visual, WrongTargetsAssertWithBothClassNames) {
    core::Ref<CCNode> plain = CCNode::node();
    // Each call both builds and starts its action, because these three reject the target at the
    // start. The fade below accepts it there and asserts only when updated.
    const std::function<void()> calls[] = {
        [&] { CCTintTo::actionWithDuration(1, 1, 2, 3)->startWithTarget(plain); },
        [&] { CCFlipX::actionWithFlipX(true)->startWithTarget(plain); },
        [&] { CCFlipY::actionWithFlipY(true)->startWithTarget(plain); },
    };
    auto fade = CCFadeIn::actionWithDuration(1);
    fade->startWithTarget(plain);
    core::testing::expectAssertion([&] { fade->update(1); },
                                   "CCFadeIn: the target CCNode is not an RGBA node (CCRGBAProtocol)");
    // Only the wording common to the three messages is given, as the action class at the front
    // differs.
    for (const auto& call : calls) core::testing::expectAssertion(call, "the target CCNode is not");
}

// --- instant actions ---------------------------------------------------------

class Instant : public enginetest::EngineServicesTest {};

TEST_F(Instant, VisibilityPlacementAndFlipAtStartWithTheirReverses) {
    core::Ref<FlipNode> node = FlipNode::make();
    node->onEnter();
    node->runAction(CCHide::action());
    EXPECT_FALSE(node->visible());  // inside runAction itself
    // The effect is immediate, but the action stays registered until the next tick removes it.
    EXPECT_EQ(node->numberOfRunningActions(), 1);
    tick(0.1f);
    EXPECT_EQ(node->numberOfRunningActions(), 0);

    // No ticks are needed between these calls, since each action has done its work by the time
    // runAction returns.
    node->runAction(CCShow::action());
    EXPECT_TRUE(node->visible());
    node->runAction(CCToggleVisibility::action());
    EXPECT_FALSE(node->visible());
    node->runAction(CCPlace::actionWithPosition({3, 4}));
    expectPoint(node->position(), 3, 4);
    node->runAction(CCFlipX::actionWithFlipX(true));
    node->runAction(CCFlipY::actionWithFlipY(true));
    EXPECT_TRUE(node->flipX);
    EXPECT_TRUE(node->flipY);
    tick(0.1f);

    struct Case {
        const char* name;
        core::Ref<CCFiniteTimeAction> action;
        const char* reverseClass;
    };
    const Case cases[] = {
        {"show", CCShow::action(), "CCHide"},
        {"hide", CCHide::action(), "CCShow"},
        {"toggle", CCToggleVisibility::action(), "CCToggleVisibility"},
        {"place", CCPlace::actionWithPosition({1, 2}), "CCPlace"},
        {"flip x", CCFlipX::actionWithFlipX(true), "CCFlipX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tag of 9 makes the checks for -1 meaningful: neither a reverse nor a copy takes it
        // over.
        c.action->setTag(9);
        auto r = c.action->reverse();
        EXPECT_EQ(r->className(), c.reverseClass);
        EXPECT_EQ(r->tag(), -1);
        EXPECT_EQ(r->duration(), 0);
        EXPECT_EQ(c.action->copy()->tag(), -1);
    }
    // The class name alone does not show which way the flip goes, so the flag is read as well. The
    // local reference keeps the action alive while the raw pointer is in use.
    auto flipBack = CCFlipX::actionWithFlipX(true)->reverse();
    auto* flip = dynamic_cast<CCFlipX*>(flipBack.get());
    ASSERT_NE(flip, nullptr);
    EXPECT_FALSE(flip->flipX());
    auto placeBack = CCPlace::actionWithPosition({1, 2})->reverse();
    auto* place = dynamic_cast<CCPlace*>(placeBack.get());
    ASSERT_NE(place, nullptr);
    // A placement does not remember where the node was, so its reverse places the node at the same
    // point.
    EXPECT_EQ(place->position(), (gfx::Point{1, 2}));
}

// The object a call-back action calls.
class Listener : public core::Object {
public:
    // The constructor is protected, so code outside the class gets a Listener only through make(),
    // already held by a reference.
    static core::Ref<Listener> make() { return core::Ref<Listener>(new Listener); }
    void plain() { logEvent("plain"); }
    // Accepts null and logs it as such, unlike withData, which needs a real node.
    void withNode(core::Object* node) { logEvent(node ? node->className() : "null"); }
    void withData(core::Object* node, void* data) {
        logEvent(node->className());
        lastData = data;
    }
    // The pointer as it was passed in, kept only for comparison and never freed here.
    void* lastData = nullptr;

protected:
    Listener() = default;
};

TEST_F(Instant, CallBacksRunOncePerStartAndRetainTheirTarget) {
    core::Ref<CCNode> node = runningNode();
    core::Weak<Listener> weak;
    int data = 42;
    Listener* raw;
    {
        // This scope ends the test's own reference. After it, only the actions can keep the
        // listener alive, which the weak reference then shows.
        core::Ref<Listener> listener = Listener::make();
        weak = listener;
        raw = listener.get();
        node->runAction(CCCallFunc::actionWithTarget(listener, CORE_SELECTOR(Listener, plain)));
        EXPECT_EQ(takeEvents(), "plain");  // synchronously, inside runAction
        node->runAction(CCCallFuncN::actionWithTarget(listener, CORE_SELECTOR(Listener, withNode)));
        node->runAction(CCCallFuncND::actionWithTarget(listener, CORE_SELECTOR(Listener, withData), &data));
        // Taking the events also empties the log, so the earlier "plain" does not appear again.
        EXPECT_EQ(takeEvents(), "CCNode CCNode");
        EXPECT_EQ(raw->lastData, &data);
    }
    EXPECT_FALSE(weak.expired());  // the actions hold it
    tick(0.1f);                    // stepped once, removed, released
    EXPECT_EQ(takeEvents(), "");
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(data, 42);  // never owned

    CCNode* seen = nullptr;
    int calls = 0;
    // The block captures the counter by reference, so the counter has to outlive every action and
    // copy that holds the block.
    auto block = CCCallBlock::actionWithBlock([&] { ++calls; });
    auto blockN = CCCallBlockN::actionWithBlock([&](CCNode* n) { seen = n; });
    auto seq =
        CCRepeat::actionWithAction(CCSequence::actionOne(CCDelayTime::actionWithDuration(0.1f), block), 3);
    node->runAction(seq);
    node->runAction(blockN);
    // Three repetitions of 0.1 seconds fit easily into these 1.5 seconds, so a fourth call would
    // have time to show.
    for (int i = 0; i < 30; ++i) tick(0.05f);
    EXPECT_EQ(calls, 3);  // once per repetition
    EXPECT_EQ(seen, node.get());
    auto copy = copyOf(block.get());
    copy->execute();
    // The copy runs the same block on the same captured counter, so the count goes on from 3.
    EXPECT_EQ(calls, 4);
}

// --- follow ------------------------------------------------------------------

class Follow : public enginetest::EngineServicesTest {};

TEST_F(Follow, BoundariesFromTheWorldRectangle) {
    // The provider is shared by the whole process, so the previous one is kept and put back at the
    // end for later tests.
    auto previous = engine::DirectorInterface::setProvider(&ScreenDirector::instance);
    core::Ref<CCNode> followed = CCNode::node();
    struct Case {
        gfx::Rect world;
        float left, right, bottom, top;
        bool fullyCovered;
    };
    // The numbers follow from a 320 by 480 screen. A world 1000 wide lets the layer move down to
    // 320 - 1000 = -680. A world 200 wide is narrower than the screen, so both limits become (320
    // - 200) / 2 = 60, which centres it. Only when both axes fit is the world fully covered.
    const Case cases[] = {
        {{{0, 0}, {1000, 800}}, -680, 0, -320, 0, false},
        {{{0, 0}, {200, 800}}, 60, 60, -320, 0, false},
        {{{0, 0}, {200, 200}}, 60, 60, 140, 140, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world.size.width);
        auto follow = CCFollow::actionWithTarget(followed, c.world);
        EXPECT_FLOAT_EQ(follow->leftBoundary(), c.left);
        EXPECT_FLOAT_EQ(follow->rightBoundary(), c.right);
        EXPECT_FLOAT_EQ(follow->bottomBoundary(), c.bottom);
        EXPECT_FLOAT_EQ(follow->topBoundary(), c.top);
        EXPECT_EQ(follow->boundaryFullyCovered(), c.fullyCovered);

        core::Ref<CCNode> layer = CCNode::node();
        layer->setPosition({5, 5});
        follow->startWithTarget(layer);
        followed->setPosition({5000, -5000});  // far right and below: clamped
        // Centring would put the layer at (160 - 5000, 240 + 5000), which is held to the left and
        // top limits.
        follow->step(0);
        if (c.fullyCovered) {
            // With the whole world on screen there is nothing to scroll, so the layer keeps its
            // position.
            expectPoint(layer->position(), 5, 5);
        } else {
            expectPoint(layer->position(), c.left, c.top);
        }
    }
    auto free = CCFollow::actionWithTarget(followed);
    core::Ref<CCNode> layer = CCNode::node();
    free->startWithTarget(layer);
    followed->setPosition({200, 100});
    free->step(0);
    // Without a world rectangle there is no clamping: the screen centre (160, 240) minus (200,
    // 100) is (-40, 140).
    expectPoint(layer->position(), -40, 140);
    engine::DirectorInterface::setProvider(previous);
}

TEST_F(Follow, EndsWhenTheFollowedNodeLeavesAndACopyStillFollows) {
    auto previous = engine::DirectorInterface::setProvider(&ScreenDirector::instance);
    // The followed node has to be running as well, since the follow action ends once it is not.
    core::Ref<CCNode> followed = runningNode();
    core::Ref<CCNode> layer = runningNode();
    auto follow = CCFollow::actionWithTarget(followed, {{0, 0}, {1000, 800}});
    follow->setTag(3);
    auto copy = copyOf(follow.get());
    // Unlike the instant actions and the eases, a follow action's copy keeps the tag.
    EXPECT_EQ(copy->tag(), 3);
    EXPECT_EQ(copy->followedNode(), followed.get());
    EXPECT_EQ(copy->leftBoundary(), -680);

    layer->runAction(copy);
    followed->setPosition({260, 300});
    tick(0.1f);
    // (160 - 260, 240 - 300) lies within the limits of -680 to 0 and -320 to 0, so the layer moves
    // freely here.
    expectPoint(layer->position(), -100, -60);
    // Only the followed node leaves; the layer is still running, so the action must notice this by
    // itself on the next tick.
    followed->onExit();
    tick(0.1f);
    EXPECT_EQ(layer->numberOfRunningActions(), 0);
    engine::DirectorInterface::setProvider(previous);
}
