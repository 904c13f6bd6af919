// Camera orbits and property tweens by key.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/actions/CCCameraAction.h"
#include "engine/actions/CCPropertyAction.h"
#include "engine/nodes/CCCamera.h"
#include "engine/testing/EngineServicesTest.h"
#include "engine/tests/actions/ActionProbe.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"

using namespace acttest;

namespace {

// The camera's eye in units of the default eye distance.
gfx::Point eyeXZ(CCNode* node, float* y = nullptr) {
    float x, ey, z;
    node->camera()->eyeX(&x, &ey, &z);
    if (y) *y = ey / CCCamera::getZEye();
    // The point's y carries the eye's z; the eye's own y goes out through the optional pointer.
    // Callers therefore compare xz.y with depth.
    return {x / CCCamera::getZEye(), z / CCCamera::getZEye()};
}

}  // namespace

TEST(OrbitCamera, SwingsTheEyeOverTheSphere) {
    core::Ref<CCNode> node = CCNode::node();
    // After the duration come three pairs of start and change: radius 1 and 0, zenith 0° and 180°,
    // azimuth 0° and 0°. At t = 0.5 the zenith is 90°, so x = sin 90° = 1 and z = cos 90° = 0.
    auto orbit = CCOrbitCamera::actionWithDuration(1, 1, 0, 0, 180, 0, 0);
    orbit->startWithTarget(node);
    struct Sample {
        float t, x, z;
    };
    // From straight above the centre, over the +x side, to straight below.
    for (Sample s : {Sample{0, 0, 1}, Sample{0.5f, 1, 0}, Sample{1, 0, -1}}) {
        orbit->update(s.t);
        float y;
        gfx::Point xz = eyeXZ(node, &y);
        EXPECT_NEAR(xz.x, s.x, 1e-5) << s.t;
        EXPECT_NEAR(y, 0, 1e-5) << s.t;
        EXPECT_NEAR(xz.y, s.z, 1e-5) << s.t;
    }
    float cx, cy, cz;
    node->camera()->centerX(&cx, &cy, &cz);
    EXPECT_EQ(cx + cy + cz, 0);  // the centre stays
}

TEST(OrbitCamera, NaNStartValuesContinueFromTheCamera) {
    const float e = CCCamera::getZEye();
    core::Ref<CCNode> node = CCNode::node();
    // The eye must be moved before the action starts, since the start is where the NaN values are
    // replaced by the camera's own.
    node->camera()->setEyeX(-2 * e, 0, 0);  // radius 2, zenith 90°, azimuth 180° (x < 0)
    auto orbit = CCOrbitCamera::actionWithDuration(1, NAN, 1, NAN, 0, NAN, 90);
    orbit->startWithTarget(node);
    // Read before any update: the three getters already give numbers once startWithTarget() has
    // returned.
    EXPECT_NEAR(orbit->radius(), 2, 1e-5);
    EXPECT_NEAR(orbit->angleZ(), 90, 1e-4);
    EXPECT_NEAR(orbit->angleX(), 180, 1e-4);
    // The radius goes from 2 to 3 and the azimuth from 180° to 270° while the zenith stays at 90°.
    // That gives x = 3 · cos 270° = 0, y = 3 · sin 270° = −3 and z = 3 · cos 90° = 0.
    orbit->update(1);  // radius 3, azimuth 270°
    float y;
    gfx::Point xz = eyeXZ(node, &y);
    EXPECT_NEAR(xz.x, 0, 1e-4);
    EXPECT_NEAR(y, -3, 1e-4);
    EXPECT_NEAR(xz.y, 0, 1e-4);
    // Resolved once: a copy carries the camera's values.
    auto copy = copyOf(orbit.get());
    EXPECT_NEAR(copy->radius(), 2, 1e-5);
    EXPECT_NEAR(copy->angleX(), 180, 1e-4);

    // An eye on the z axis: the plane distance counts as epsilon, azimuth 0.
    core::Ref<CCNode> above = CCNode::node();
    // All changes are 0, so the action only has to read the camera. With x and y both 0, a plain
    // division by their distance would be 0 / 0 and the angles would become NaN.
    auto still = CCOrbitCamera::actionWithDuration(1, NAN, 0, NAN, 0, NAN, 0);
    still->startWithTarget(above);
    float r, zenith, azimuth;
    // Reads the camera back as spherical values; the default eye lies one eye distance up the z
    // axis, hence radius 1 and zenith 0.
    still->sphericalRadius(&r, &zenith, &azimuth);
    EXPECT_EQ(azimuth, 0);
    EXPECT_EQ(zenith, 0);
    EXPECT_FLOAT_EQ(r, 1);
    EXPECT_FALSE(std::isnan(still->angleX()));
}

// The reverse is a time wrapper around the orbit, not an orbit with negated changes.
TEST(OrbitCamera, ReverseRunsTheSameActionBackwards) {
    core::Ref<CCNode> node = CCNode::node();
    auto orbit = CCOrbitCamera::actionWithDuration(1, 1, 0, 0, 180, 0, 0);
    auto reversed = orbit->reverse();
    auto* back = dynamic_cast<CCReverseTime*>(reversed.get());
    ASSERT_NE(back, nullptr);
    // The wrapper holds the very same orbit object, so starting the reverse also starts the
    // original; the two cannot run independently.
    EXPECT_EQ(back->innerAction(), orbit.get());
    back->startWithTarget(node);
    // Progress 0 reaches the orbit as 1, its end: zenith 180°, with the eye at z = −1.
    back->update(0);
    EXPECT_NEAR(eyeXZ(node).y, -1, 1e-5);
}

class PropertyAction : public enginetest::EngineServicesTest {};

TEST_F(PropertyAction, TweensANamedPropertyAndReverses) {
    core::Ref<CCNode> node = CCNode::node();
    auto tween = CCPropertyAction::actionWithDuration(1, "rotation", 10, 20);
    tween->startWithTarget(node);
    EXPECT_EQ(node->rotation(), 0);  // nothing read or written at start
    // update() takes progress, not seconds: the value is 10 + t · (20 − 10).
    for (auto [t, v] : {std::pair{0.0f, 10.0f}, {0.5f, 15.0f}, {1.0f, 20.0f}}) {
        tween->update(t);
        EXPECT_FLOAT_EQ(node->rotation(), v);
    }
    auto back = tween->reverse();
    back->startWithTarget(node);
    // The reverse runs from 20 to 10, so a quarter of the way is 20 − 2.5 = 17.5.
    back->update(0.25f);
    EXPECT_FLOAT_EQ(node->rotation(), 17.5f);
    auto copy = copyOf(tween.get());
    EXPECT_EQ(copy->key(), "rotation");
}

TEST_F(PropertyAction, EveryBuiltInKeyAndTheRGBAOpacity) {
    struct Case {
        const char* key;
        // Reads back through the node's own getter, so the check does not depend on the registry
        // that did the write. The opacity case casts to RGBANode, which holds because the loop
        // below makes nothing else.
        std::function<float(CCNode*)> read;
    };
    const Case cases[] = {
        {"rotation", [](CCNode* n) { return n->rotation(); }},
        {"scale", [](CCNode* n) { return n->scale(); }},
        {"scaleX", [](CCNode* n) { return n->scaleX(); }},
        {"scaleY", [](CCNode* n) { return n->scaleY(); }},
        {"vertexZ", [](CCNode* n) { return n->vertexZ(); }},
        {"opacity", [](CCNode* n) { return float(static_cast<RGBANode*>(n)->opacity()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        core::Ref<RGBANode> node = RGBANode::make();
        auto tween = CCPropertyAction::actionWithDuration(2, c.key, 0, 100);
        tween->startWithTarget(node);
        // Half of 0 to 100 is 50 whatever the duration of 2 s, as progress is passed in directly.
        tween->update(0.5f);
        EXPECT_FLOAT_EQ(c.read(node), 50);
    }
    core::Ref<RGBANode> node = RGBANode::make();
    auto over = CCPropertyAction::actionWithDuration(1, "opacity", 0, 400);
    over->startWithTarget(node);
    over->update(1);
    // 400 does not fit in a uint8_t; wrapped modulo 256 it would show as 144.
    EXPECT_EQ(node->opacity(), 255);  // clamped, not wrapped
}

TEST_F(PropertyAction, UnknownKeyRaisesUndefinedKeyAndRunsNothing) {
    core::Ref<CCNode> node = runningNode();  // a plain node has no opacity
    for (const char* key : {"opacity", "width", ""}) {
        SCOPED_TRACE(key);
        // The key is checked as the action is run on the node, so a bad key is reported before the
        // first frame. The message must contain the key in quotes.
        core::testing::expectException(
            [&] { node->runAction(CCPropertyAction::actionWithDuration(1, key, 0, 1)); }, core::kUndefinedKey,
            std::string("\"") + key + "\"");
        // The failed start must not leave a half-started action in the manager, where the next
        // tick would step it.
        EXPECT_EQ(node->numberOfRunningActions(), 0);
    }
}

// A class of the game adds its own property.
class Gauge : public CCNode {
public:
    static core::Ref<Gauge> make() {
        core::Ref<Gauge> g(new Gauge);
        g->init();
        return g;
    }
    void setLevel(float level) { level_ = level; }
    float level() const { return level_; }

protected:
    Gauge() = default;

private:
    float level_ = 0;
};

TEST_F(PropertyAction, ClassesRegisterTheirOwnKeys) {
    // Must come before the action is run, because runAction() raises for a key that the node's
    // class does not know.
    CCPropertyRegistry::registerFloatProperty<Gauge>("level", &Gauge::setLevel);
    core::Ref<Gauge> gauge = Gauge::make();
    // Marks the node as running, so that the ticks below reach its actions.
    gauge->onEnter();
    gauge->runAction(CCPropertyAction::actionWithDuration(1, "level", 0, 8));
    // The first step only starts the clock at t = 0. The next one gives t = 0.25 and a level of
    // 0.25 · 8 = 2.
    tick(0);
    tick(0.25f);
    EXPECT_FLOAT_EQ(gauge->level(), 2);
    gauge->runAction(CCPropertyAction::actionWithDuration(1, "rotation", 0, 8));  // inherited keys stay
    // The key belongs to Gauge and its setter takes a Gauge, so a plain CCNode must still refuse
    // it.
    EXPECT_THROW(CCNode::node()->runAction(CCPropertyAction::actionWithDuration(1, "level", 0, 1)),
                 core::Exception);
}
