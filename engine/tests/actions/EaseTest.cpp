// Ease curves against their defining formulas at chosen times, their fixed
// points and reverses, and an ease driving a real move.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCIntervalActionMotion.h"
#include "engine/testing/EngineServicesTest.h"
#include "engine/tests/actions/ActionProbe.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"

using namespace acttest;

namespace {

using Make = std::function<core::Ref<CCEaseAction>(CCIntervalAction*)>;

// What the wrapped action receives when the ease is updated with t.
float eased(const Make& make, float t) {
    // Builds a fresh probe, ease and node on each call, so no sample depends on an earlier one.
    // The probe stays in a local because its record is read after the ease has run. The ease must
    // pass on at least one update, or back() would read an empty list.
    auto probe = Probe::make("p", 2);
    auto ease = make(probe);
    ease->startWithTarget(CCNode::node());
    ease->update(t);
    return probe->updates.back();
}

// The curves written out independently, in float as they are defined.
const float pi = 3.1415927f;
// Four parabolas that meet at height 1. 7.5625 is 2.75 squared, so at t = 1 / 2.75 the first piece
// gives 1 and the second gives 0.25 + 0.75, also 1. Rounding at a limit may pick either neighbour
// without changing the result noticeably, which matters because that limit is one of the sampled
// times.
float bounce(float t) {
    if (t < 1 / 2.75) return 7.5625f * t * t;
    if (t < 2 / 2.75) return 7.5625f * (t - 1.5f / 2.75f) * (t - 1.5f / 2.75f) + 0.75f;
    if (t < 2.5 / 2.75) return 7.5625f * (t - 2.25f / 2.75f) * (t - 2.25f / 2.75f) + 0.9375f;
    return 7.5625f * (t - 2.625f / 2.75f) * (t - 2.625f / 2.75f) + 0.984375f;
}
// Needs a non-zero p, which is a divisor. The ends are returned as they are because the formula
// misses 0: with p = 0.3 it gives about -0.0005 at t = 0.
float elasticIn(float t, float p) {
    if (t == 0 || t == 1) return t;
    float v = t - 1;
    return -powf(2, 10 * v) * sinf((v - p / 4) * pi * 2 / p);
}
// Equals 1 - elasticIn(1 - t, p), so the overshoot comes after the start instead of before the
// end.
float elasticOut(float t, float p) {
    if (t == 0 || t == 1) return t;
    return powf(2, -10 * t) * sinf((t - p / 4) * pi * 2 / p) + 1;
}
float elasticInOut(float t, float p) {
    if (t == 0 || t == 1) return t;
    float v = 2 * t - 1;
    // A quarter period of shift puts the sine at -1 when v is 0, so both halves give 0.5 at t =
    // 0.5 and the curve has no jump there.
    float s = p / 4;
    if (v < 0) return -0.5f * powf(2, 10 * v) * sinf((v - s) * pi * 2 / p);
    return powf(2, -10 * v) * sinf((v - s) * pi * 2 / p) * 0.5f + 1;
}

// Returns a factory instead of an ease, because each sample needs a new ease around its own probe.
// The spelled-out return type converts the concrete ease to the base reference that Make expects.
template <class T>
Make plain() {
    return [](CCIntervalAction* a) -> core::Ref<CCEaseAction> { return T::actionWithAction(a); };
}
// Same as plain(), for eases that take a rate or a period. The parameter is captured by value
// since the lambda outlives this call.
template <class T>
Make with(float parameter) {
    return [parameter](CCIntervalAction* a) -> core::Ref<CCEaseAction> {
        return T::actionWithAction(a, parameter);
    };
}

// Pairs the ease under test with the formula it must follow. The name is more than a label: the
// fixed-point test compares it to find the exponential curves, so renaming those rows changes
// which checks they get.
struct Curve {
    const char* name;
    Make make;
    std::function<float(float)> f;
};

// Rows built with plain() also pin default parameters: the elastic ones are compared with a period
// of 0.3.
std::vector<Curve> curves() {
    return {
        {"EaseIn 2", with<CCEaseIn>(2), [](float t) { return powf(t, 2); }},
        {"EaseIn 0.5", with<CCEaseIn>(0.5f), [](float t) { return powf(t, 0.5f); }},
        {"EaseOut 3", with<CCEaseOut>(3), [](float t) { return powf(t, 1 / 3.0f); }},
        {"EaseInOut 3", with<CCEaseInOut>(3),
         [](float t) { return t < 0.5f ? 0.5f * powf(2 * t, 3) : 0.5f * (powf(2 * t - 2, 3) + 2); }},
        {"EaseInOut 2", with<CCEaseInOut>(2),
         [](float t) { return t < 0.5f ? 0.5f * powf(2 * t, 2) : -0.5f * (powf(2 * t - 2, 2) - 2); }},
        {"EaseInOut 2.5", with<CCEaseInOut>(2.5f),
         [](float t) {
             // In the second half 2 * t - 2 is negative, and powf of a negative base with a
             // fractional exponent is NaN. At t = 0.75 the base is -0.5, so its absolute value is
             // raised instead.
             return t < 0.5f ? 0.5f * powf(2 * t, 2.5f) : 1 - 0.5f * powf(std::fabs(2 * t - 2), 2.5f);
         }},
        {"ExponentialIn", plain<CCEaseExponentialIn>(),
         [](float t) { return t == 0 ? 0 : powf(2, 10 * (t - 1)) - 0.001f; }},
        {"ExponentialOut", plain<CCEaseExponentialOut>(),
         [](float t) { return t == 1 ? 1 : 1 - powf(2, -10 * t); }},
        {"ExponentialInOut", plain<CCEaseExponentialInOut>(),
         [](float t) {
             float u = 2 * t;
             return u < 1 ? 0.5f * powf(2, 10 * (u - 1)) : 0.5f * (2 - powf(2, -10 * (u - 1)));
         }},
        {"SineIn", plain<CCEaseSineIn>(), [](float t) { return 1 - cosf(t * 1.5707964f); }},
        {"SineOut", plain<CCEaseSineOut>(), [](float t) { return sinf(t * 1.5707964f); }},
        {"SineInOut", plain<CCEaseSineInOut>(), [](float t) { return -0.5f * (cosf(pi * t) - 1); }},
        {"ElasticIn", plain<CCEaseElasticIn>(), [](float t) { return elasticIn(t, 0.3f); }},
        {"ElasticIn 0.5", with<CCEaseElasticIn>(0.5f), [](float t) { return elasticIn(t, 0.5f); }},
        {"ElasticOut", plain<CCEaseElasticOut>(), [](float t) { return elasticOut(t, 0.3f); }},
        {"ElasticInOut", plain<CCEaseElasticInOut>(), [](float t) { return elasticInOut(t, 0.3f); }},
        {"BounceIn", plain<CCEaseBounceIn>(), [](float t) { return 1 - bounce(1 - t); }},
        {"BounceOut", plain<CCEaseBounceOut>(), [](float t) { return bounce(t); }},
        {"BounceInOut", plain<CCEaseBounceInOut>(),
         [](float t) { return t < 0.5f ? (1 - bounce(1 - 2 * t)) * 0.5f : bounce(2 * t - 1) * 0.5f + 0.5f; }},
        {"BackIn", plain<CCEaseBackIn>(), [](float t) { return t * t * (2.70158f * t - 1.70158f); }},
        {"BackOut", plain<CCEaseBackOut>(),
         [](float t) {
             // This is BackIn mirrored, 1 - BackIn(1 - t), so the dip below 0 becomes an overshoot
             // above 1.
             float v = t - 1;
             return v * v * (2.70158f * v + 1.70158f) + 1;
         }},
        {"BackInOut", plain<CCEaseBackInOut>(),
         [](float t) {
             // The two coefficients differ by exactly 1, which makes both halves give 0.5 at t =
             // 0.5.
             float u = 2 * t;
             if (u < 1) return u * u * (3.5949094f * u - 2.5949094f) * 0.5f;
             float v = u - 2;
             return v * v * (3.5949094f * v + 2.5949094f) * 0.5f + 1;
         }},
        {"Ease (plain)", plain<CCEaseAction>(), [](float t) { return t; }},
        {"Bounce (plain)", plain<CCEaseBounce>(), [](float t) { return t; }},
    };
}

}  // namespace

class Ease : public enginetest::EngineServicesTest {};

TEST_F(Ease, EveryCurveMatchesItsFormula) {
    for (const Curve& c : curves()) {
        SCOPED_TRACE(c.name);
        // The times cover both ends, the middle where in-out curves change halves, and 1 / 2.75
        // where the bounce changes pieces. 0.42 and 0.58 lie at the extremes of BackIn and
        // BackOut.
        for (float t :
             {0.0f, 0.1f, 0.2f, 0.25f, 1 / 2.75f, 0.42f, 0.5f, 0.58f, 0.75f, 0.8f, 0.9f, 0.97f, 1.0f}) {
            float got = eased(c.make, t);
            EXPECT_FALSE(std::isnan(got)) << "t = " << t;
            EXPECT_NEAR(got, c.f(t), 2e-6f) << "t = " << t;
        }
    }
}

TEST_F(Ease, FixedPointsAndTheValuesWorthKnowing) {
    // Every curve maps 0 to 0 and 1 to 1, except two exponential ends.
    for (const Curve& c : curves()) {
        SCOPED_TRACE(c.name);
        float at0 = eased(c.make, 0), at1 = eased(c.make, 1);
        std::string name = c.name;
        if (name == "ExponentialIn") {
            // The curve subtracts 0.001 throughout, so it stops short of 1. Its start is covered
            // by the formula test.
            EXPECT_FLOAT_EQ(at1, 0.999f);
        } else if (name == "ExponentialInOut") {
            // Half of 2 to the power -10. Powers of two are exact in float, so this can be
            // compared without a tolerance. The far end is short of 1 by the same amount.
            EXPECT_EQ(at0, 0.00048828125f);
            EXPECT_FLOAT_EQ(at1, 0.99951171875f);
        } else {
            EXPECT_NEAR(at0, 0, 1e-6);
            EXPECT_NEAR(at1, 1, 1e-6);
        }
    }
    // 0.5 * 0.5 cubed is 0.0625, and the second half mirrors it as 1 - 0.0625.
    EXPECT_FLOAT_EQ(eased(with<CCEaseInOut>(3), 0.25f), 0.0625f);
    EXPECT_FLOAT_EQ(eased(with<CCEaseInOut>(3), 0.75f), 0.9375f);
    EXPECT_NEAR(eased(plain<CCEaseBackIn>(), 0.2f), -0.0465f, 1e-4);
    // BackIn is lowest near t = 0.42, at about -0.1, and BackOut mirrors that with a peak of about
    // 1.1 at 0.58.
    EXPECT_LT(eased(plain<CCEaseBackIn>(), 0.42f), -0.099f);
    EXPECT_GT(eased(plain<CCEaseBackOut>(), 0.58f), 1.099f);
    EXPECT_FLOAT_EQ(eased(plain<CCEaseBounceOut>(), 1 / 2.75f), 1);
    EXPECT_FLOAT_EQ(CCEaseBounce::bounceTime(1), 1);
}

TEST_F(Ease, FractionalInOutRateIsContinuousAndMonotonic) {
    for (float rate : {2.5f, 1.7f, 0.5f}) {
        SCOPED_TRACE(rate);
        // Below every value of the curve, so the first comparison passes.
        float previous = -1;
        for (int i = 0; i <= 100; ++i) {
            float v = eased(with<CCEaseInOut>(rate), static_cast<float>(i) / 100.0f);
            ASSERT_FALSE(std::isnan(v)) << i;
            EXPECT_GE(v, previous) << i;
            previous = v;
        }
        // The middle is where the two halves join; a mismatch there would be a jump in the motion.
        EXPECT_NEAR(eased(with<CCEaseInOut>(rate), 0.5f), 0.5f, 1e-6);
        EXPECT_NEAR(eased(with<CCEaseInOut>(rate), 1), 1, 1e-6);
    }
}

TEST_F(Ease, ElasticInOutReplacesAPeriodOfZero) {
    auto ease = CCEaseElasticInOut::actionWithAction(Probe::make("p", 1), 0.0f);
    ease->startWithTarget(CCNode::node());
    // An update at 0 leaves the period at 0. The update at 0.3 then stores the replacement in the
    // ease, where period() can read it.
    ease->update(0);
    EXPECT_EQ(ease->period(), 0);
    ease->update(0.3f);
    EXPECT_EQ(ease->period(), 0.3f * 1.5f);
    EXPECT_FLOAT_EQ(ease->period(), 0.45000002f);
}

TEST_F(Ease, ReversesAndCopies) {
    // One move is shared by every case below. Each reverse wraps the move's reverse, so the shared
    // move itself is never started here.
    auto move = CCMoveBy::actionWithDuration(2, {10, 0});
    struct Case {
        core::Ref<CCEaseAction> ease;
        const char* reverseClass;
    };
    const Case cases[] = {
        {CCEaseAction::actionWithAction(move), "CCEaseAction"},
        {CCEaseIn::actionWithAction(move, 2.0f), "CCEaseIn"},
        {CCEaseOut::actionWithAction(move, 2.0f), "CCEaseOut"},
        {CCEaseInOut::actionWithAction(move, 2.0f), "CCEaseInOut"},
        {CCEaseExponentialIn::actionWithAction(move), "CCEaseExponentialOut"},
        {CCEaseExponentialOut::actionWithAction(move), "CCEaseExponentialIn"},
        {CCEaseExponentialInOut::actionWithAction(move), "CCEaseExponentialInOut"},
        {CCEaseSineIn::actionWithAction(move), "CCEaseSineOut"},
        {CCEaseSineOut::actionWithAction(move), "CCEaseSineIn"},
        {CCEaseSineInOut::actionWithAction(move), "CCEaseSineInOut"},
        {CCEaseElasticIn::actionWithAction(move, 0.4f), "CCEaseElasticOut"},
        {CCEaseElasticOut::actionWithAction(move, 0.4f), "CCEaseElasticIn"},
        {CCEaseElasticInOut::actionWithAction(move, 0.4f), "CCEaseElasticInOut"},
        {CCEaseBounce::actionWithAction(move), "CCEaseBounce"},
        {CCEaseBounceIn::actionWithAction(move), "CCEaseBounceOut"},
        {CCEaseBounceOut::actionWithAction(move), "CCEaseBounceIn"},
        {CCEaseBounceInOut::actionWithAction(move), "CCEaseBounceInOut"},
        {CCEaseBackIn::actionWithAction(move), "CCEaseBackOut"},
        {CCEaseBackOut::actionWithAction(move), "CCEaseBackIn"},
        {CCEaseBackInOut::actionWithAction(move), "CCEaseBackInOut"},
    };
    core::Ref<CCNode> node = CCNode::node();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ease->className());
        // A tag other than -1 is needed for the copy check below to show that tags are not carried
        // over.
        c.ease->setTag(4);
        auto r = c.ease->reverse();
        EXPECT_EQ(r->className(), c.reverseClass);
        EXPECT_FLOAT_EQ(r->duration(), 2);
        // Around the move's reverse: it ends 10 to the left.
        node->setPosition({0, 0});
        r->startWithTarget(node);
        r->update(1);
        // The reverse's own class decides where it stops: the reverse of ExponentialOut is an
        // ExponentialIn, which ends at 0.999, so the node reaches -9.99 and not -10.
        float end = r->className() == "CCEaseExponentialIn"      ? 0.999f
                    : r->className() == "CCEaseExponentialInOut" ? 0.99951171875f
                                                                 : 1;
        EXPECT_NEAR(node->position().x, -10 * end, 1e-4);

        auto copy = copyOf(c.ease.get());
        EXPECT_EQ(copy->className(), c.ease->className());
        EXPECT_EQ(copy->tag(), -1);
        // The copy must have its own inner action, as two eases driving one move would overwrite
        // its running state.
        EXPECT_NE(copy->innerAction(), move.get());
        // The period of 0.4 differs from the default of 0.3, so a copy or reverse that dropped it
        // would show up.
        if (auto* elastic = dynamic_cast<CCEaseElastic*>(copy.get())) {
            EXPECT_FLOAT_EQ(elastic->period(), 0.4f);
            EXPECT_FLOAT_EQ(dynamic_cast<CCEaseElastic*>(r.get())->period(), 0.4f);
        }
    }
    // Rate curves reverse with 1 / rate, except in-out which keeps its rate.
    auto in = CCEaseIn::actionWithAction(move, 2.0f);
    // The temporary reverse lives until the end of this statement, so the raw pointer from the
    // cast must be used within it and not stored.
    EXPECT_FLOAT_EQ(dynamic_cast<CCEaseRateAction*>(in->reverse().get())->rate(), 0.5f);
    EXPECT_FLOAT_EQ(dynamic_cast<CCEaseRateAction*>(in->copy().get())->rate(), 2);
    auto inOut = CCEaseInOut::actionWithAction(move, 3.0f);
    EXPECT_FLOAT_EQ(dynamic_cast<CCEaseRateAction*>(inOut->reverse().get())->rate(), 3);
}

TEST_F(Ease, ErrorsAssert) {
    struct Case {
        // Held as a callable so that the assertion fires inside expectAssertion and not while the
        // table is being built.
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {[] { CCEaseSineIn::actionWithAction(nullptr); }, "Ease: arguments must be non-nil"},
        {[] {
             CCEaseElastic::actionWithAction(CCMoveBy::actionWithDuration(1, {1, 1}))->reverse();
         },
         "Override me"},
    };
    for (const Case& c : cases) {
        core::testing::expectAssertion([&] { c.call(); }, c.message);
    }
}

TEST_F(Ease, AnEasedMoveLastsAsLongAndEndsWhereTheMoveWould) {
    core::Ref<CCNode> node = runningNode();
    node->runAction(CCEaseInOut::actionWithAction(CCMoveBy::actionWithDuration(2, {100, 50}), 2.0f));
    tick(0);
    float elapsed = 0;
    // The limit of 5 seconds ends the loop if the action never finishes.
    while (node->numberOfRunningActions() > 0 && elapsed < 5) {
        tick(0.1f);
        elapsed += 0.1f;
        // Repeated additions of 0.1f drift, so a window finds the tick near one second. That is
        // half the duration, where the in-out curve gives 0.5 and x is 50.
        if (elapsed > 0.95f && elapsed < 1.05f) {
            EXPECT_NEAR(node->position().x, 50, 1e-3);
        }
    }
    // The end is only noticed on a tick, so the measured time may be off by one whole step of 0.1.
    EXPECT_NEAR(elapsed, 2, 0.11);
    EXPECT_FLOAT_EQ(node->position().x, 100);
    EXPECT_FLOAT_EQ(node->position().y, 50);
}
