// Layers: registration with the dispatcher and the accelerometer only while
// in the running scene, colour layers (geometry and drawing, read back from
// GL) and multiplex layers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/nodes/CCScene.h"
#include "engine/testing/TouchTestSupport.h"
#include "engine/touch/CCLayer.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/gl/testing/OffscreenContext.h"

using core::Ref;
using touchtest::FakeDirector;
using touchtest::TouchScreen;
using Log = std::vector<std::string>;

namespace {

CCTouchDispatcher* dispatcher() {
    return CCTouchDispatcher::sharedDispatcher();
}

// A screen layer that logs the standard callbacks and readings it gets.
class ScreenLayer : public CCLayer {
public:
    static Ref<ScreenLayer> make(std::string name, Log* log) {
        Ref<ScreenLayer> layer(new ScreenLayer);
        layer->init();
        layer->name_ = std::move(name);
        layer->log_ = log;
        return layer;
    }
    void ccTouchesBegan(const ui::TouchSet&, ui::Event*) override { log_->push_back(name_ + ":began"); }
    void ccTouchesEnded(const ui::TouchSet&, ui::Event*) override { log_->push_back(name_ + ":ended"); }
    void accelerometer(ui::Accelerometer*, const ui::Acceleration& a) override {
        log_->push_back(core::format("%s:reading %g", name_.c_str(), a.x));
    }

private:
    std::string name_;
    Log* log_ = nullptr;
};

// A layer that registers as a targeted delegate without answering began.
class TargetedLayer : public CCLayer {
public:
    static Ref<TargetedLayer> make() {
        Ref<TargetedLayer> layer(new TargetedLayer);
        layer->init();
        return layer;
    }
    void registerWithTouchDispatcher() override { dispatcher()->addTargetedDelegate(this, 0, true); }
};

bool registered(const core::Object* o) {
    for (const auto& h : dispatcher()->standardHandlers())
        if (h->delegate() == o) return true;
    for (const auto& h : dispatcher()->targetedHandlers())
        if (h->delegate() == o) return true;
    return false;
}

}  // namespace

TEST(Layer, CoversTheWindowFromItsLowerLeftCorner) {
    FakeDirector director;
    Ref<CCLayer> layer = CCLayer::node();
    EXPECT_EQ(layer->contentSize(), (gfx::Size{320, 480}));
    EXPECT_EQ(layer->anchorPoint(), (gfx::Point{0.5f, 0.5f}));
    EXPECT_EQ(layer->anchorPointInPixels(), (gfx::Point{160, 240}));
    EXPECT_FALSE(layer->isRelativeAnchorPoint());
    EXPECT_EQ(layer->position(), gfx::kPointZero);
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_FALSE(layer->isAccelerometerEnabled());
    // Position is the lower-left corner: a point at the layer's origin is
    // the window's origin.
    EXPECT_EQ(layer->convertToWorldSpace({0, 0}), gfx::kPointZero);
}

// Touches reach a touch-enabled layer only while it is in the running scene;
// switching the flag while running registers or unregisters at once, and the
// same value twice changes nothing.
TEST(Layer, ReceivesTouchesOnlyInTheRunningScene) {
    FakeDirector director;
    TouchScreen screen;
    Log log;
    Ref<CCScene> scene = CCScene::node();
    Ref<ScreenLayer> layer = ScreenLayer::make("layer", &log);
    layer->setIsTouchEnabled(true);
    layer->setIsTouchEnabled(true);
    scene->addChild(layer);
    screen.tap(10, 10);
    EXPECT_FALSE(registered(layer.get()));

    scene->onEnter();  // the scene starts running
    EXPECT_TRUE(registered(layer.get()));
    screen.tap(10, 10);
    EXPECT_EQ(log, (Log{"layer:began", "layer:ended"}));
    EXPECT_EQ(dispatcher()->standardHandlers()[0]->priority(), 0);

    log.clear();
    layer->setIsTouchEnabled(false);
    screen.tap(10, 10);
    layer->setIsTouchEnabled(true);
    layer->setIsTouchEnabled(true);  // no second registration (it would raise)
    screen.tap(10, 10);
    EXPECT_EQ(log, (Log{"layer:began", "layer:ended"}));

    // Leaving the running scene unregisters it, which lets it go.
    uint32_t before = layer->retainCount();
    scene->onExit();
    EXPECT_FALSE(registered(layer.get()));
    EXPECT_EQ(layer->retainCount(), before - 1);
    log.clear();
    screen.tap(10, 10);
    EXPECT_TRUE(log.empty());

    // A layer added to a scene that runs registers on entering.
    scene->onEnter();
    Ref<ScreenLayer> late = ScreenLayer::make("late", &log);
    late->setIsTouchEnabled(true);
    scene->addChild(late);
    EXPECT_TRUE(registered(late.get()));
    scene->removeChild(late, true);
    EXPECT_FALSE(registered(late.get()));
    scene->onExit();
}

TEST(Layer, TargetedLayerMustAnswerBegan) {
    FakeDirector director;
    TouchScreen screen;
    Ref<TargetedLayer> layer = TargetedLayer::make();
    layer->setIsTouchEnabled(true);
    layer->onEnter();
    EXPECT_EQ(dispatcher()->targetedHandlers().size(), 1u);
    core::testing::expectAssertion([&] { screen.began(10, 10); }, "Layer#ccTouchBegan override me");
    EXPECT_FALSE(dispatcher()->isLocked());
    screen.cancelAll();
    layer->onExit();
}

// The layer is the accelerometer's delegate while it runs with the
// accelerometer enabled.
TEST(Layer, AccelerometerFollowsTheRunningScene) {
    FakeDirector director;
    Log log;
    auto* meter = ui::Accelerometer::sharedAccelerometer();
    Ref<ScreenLayer> layer = ScreenLayer::make("layer", &log);
    layer->setIsAccelerometerEnabled(true);
    EXPECT_EQ(meter->delegate(), nullptr);
    layer->onEnter();
    EXPECT_EQ(meter->delegate(), static_cast<ui::AccelerometerDelegate*>(layer.get()));
    meter->deliverReading(0.25, 0, 0);
    layer->setIsAccelerometerEnabled(false);
    EXPECT_EQ(meter->delegate(), nullptr);
    meter->deliverReading(0.5, 0, 0);
    layer->setIsAccelerometerEnabled(true);
    EXPECT_NE(meter->delegate(), nullptr);
    layer->onExit();
    EXPECT_EQ(meter->delegate(), nullptr);
    meter->deliverReading(0.75, 0, 0);
    EXPECT_EQ(log, (Log{"layer:reading 0.25"}));
}

// --- colour layers

TEST(ColorLayer, CornersAndColoursFollowSizeColourAndOpacity) {
    FakeDirector director;
    Ref<CCColorLayer> full = CCColorLayer::layerWithColor(ccc4(10, 20, 30, 40));
    EXPECT_EQ(full->contentSize(), (gfx::Size{320, 480}));
    EXPECT_EQ(full->blendFunc(), (ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));

    Ref<CCColorLayer> layer = CCColorLayer::layerWithColor(ccc4(255, 0, 0, 128), 100, 50);
    auto corners = [&] { return std::vector<float>(layer->squareVertices(), layer->squareVertices() + 8); };
    EXPECT_EQ(corners(), (std::vector<float>{0, 0, 100, 0, 0, 50, 100, 50}));
    EXPECT_EQ(layer->color(), ccc3(255, 0, 0));
    EXPECT_EQ(layer->opacity(), 128);
    for (int corner = 0; corner < 4; ++corner) {
        const uint8_t* c = layer->squareColors() + corner * 4;
        EXPECT_EQ(std::vector<int>(c, c + 4), (std::vector<int>{255, 0, 0, 128}));
    }

    layer->changeWidth(70);
    EXPECT_EQ(corners(), (std::vector<float>{0, 0, 70, 0, 0, 50, 70, 50}));
    layer->changeHeight(20);
    EXPECT_EQ(corners(), (std::vector<float>{0, 0, 70, 0, 0, 20, 70, 20}));
    layer->changeWidth(5, 6);
    EXPECT_EQ(layer->contentSize(), (gfx::Size{5, 6}));

    layer->setColor(ccc3(1, 2, 3));
    layer->setOpacity(4);
    const uint8_t* last = layer->squareColors() + 12;
    EXPECT_EQ(std::vector<int>(last, last + 4), (std::vector<int>{1, 2, 3, 4}));
}

// Opaque layers leave the blend state alone; translucent ones blend with
// source alpha; a custom function is used as it is; either way the default
// function and the texturing state are back afterwards.
TEST(ColorLayer, DrawsWithTheRightBlending) {
    FakeDirector director;
    gl::testing::OffscreenContext gl;
    struct Case {
        const char* name;
        uint8_t opacity;
        ccBlendFunc blend;
        GLenum srcBefore;  // what the blend source is set to before drawing
        GLenum srcAfter;
        uint32_t pixel;  // over opaque black
    };
    const Case cases[] = {
        {"opaque, state untouched", 255, kCCBlendFuncDefault, GL_SRC_ALPHA, GL_SRC_ALPHA, 0x00FF00FFu},
        {"translucent, source alpha", 128, kCCBlendFuncDefault, GL_ONE, GL_ONE, 0x008000BFu},
        {"custom, as given", 128, {GL_ONE, GL_ZERO}, GL_ONE, GL_ONE, 0x00FF0080u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gl.bind();
        gl.loadOrtho2D();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(c.srcBefore, GL_ONE_MINUS_SRC_ALPHA);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnable(GL_TEXTURE_2D);

        Ref<CCColorLayer> layer = CCColorLayer::layerWithColor(ccc4(0, 255, 0, c.opacity), 100, 50);
        layer->setBlendFunc(c.blend);
        glTranslatef(10, 20, 0);
        layer->draw();

        GLint src = 0, dst = 0;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        EXPECT_EQ(static_cast<GLenum>(src), c.srcAfter);
        EXPECT_EQ(static_cast<GLenum>(dst), static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));

        uint32_t inside = gl.pixel(60, 40);
        for (int shift : {24, 16, 8, 0})
            EXPECT_NEAR(double((inside >> shift) & 0xFF), double((c.pixel >> shift) & 0xFF), 2.0) << shift;
        EXPECT_EQ(gl.pixel(5, 40), 0x000000FFu);    // left of it
        EXPECT_EQ(gl.pixel(60, 75), 0x000000FFu);   // above it
        EXPECT_EQ(gl.pixel(115, 40), 0x000000FFu);  // right of it
    }
}

// --- multiplex layers

TEST(MultiplexLayer, ShowsExactlyOneLayer) {
    FakeDirector director;
    Log log;
    Ref<ScreenLayer> a = ScreenLayer::make("a", &log), b = ScreenLayer::make("b", &log),
                     c = ScreenLayer::make("c", &log);
    Ref<CCMultiplexLayer> multiplex = CCMultiplexLayer::layerWithLayers({a.get(), b.get(), c.get()});
    ASSERT_TRUE(multiplex);
    auto shown = [&] {
        std::vector<CCNode*> kids;
        for (CCNode* n : multiplex->children()->objectsAs<CCNode>()) kids.push_back(n);
        return kids;
    };
    EXPECT_EQ(shown(), (std::vector<CCNode*>{a.get()}));

    // While running, only the shown layer is registered for touches.
    for (auto* l : {a.get(), b.get(), c.get()}) l->setIsTouchEnabled(true);
    TouchScreen screen;
    multiplex->onEnter();
    multiplex->switchTo(2);
    EXPECT_EQ(shown(), (std::vector<CCNode*>{c.get()}));
    EXPECT_EQ(multiplex->enabledLayer(), 2u);
    EXPECT_FALSE(registered(a.get()));
    EXPECT_TRUE(registered(c.get()));
    screen.tap(1, 1);
    EXPECT_EQ(log, (Log{"c:began", "c:ended"}));

    // switchTo keeps the hidden layer; switchToAndReleaseMe drops it.
    multiplex->switchTo(0);
    EXPECT_EQ(shown(), (std::vector<CCNode*>{a.get()}));
    core::Weak<ScreenLayer> gone(a.get());
    a = nullptr;
    multiplex->switchToAndReleaseMe(1);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(multiplex->layerAt(0), nullptr);
    EXPECT_EQ(shown(), (std::vector<CCNode*>{b.get()}));
    multiplex->onExit();
}

// Only slots that still hold a layer can be shown.
TEST(MultiplexLayer, RefusesEmptiedAndMissingSlots) {
    FakeDirector director;
    Log log;
    Ref<ScreenLayer> a = ScreenLayer::make("a", &log), b = ScreenLayer::make("b", &log);
    Ref<CCMultiplexLayer> multiplex = CCMultiplexLayer::layerWithLayers({a.get(), b.get()});
    multiplex->switchToAndReleaseMe(1);  // slot 0 is empty now
    const char* message = "Invalid index in MultiplexLayer switchTo message";
    core::testing::expectAssertion([&] { multiplex->switchTo(0); }, message);
    core::testing::expectAssertion([&] { multiplex->switchToAndReleaseMe(0); }, message);
    core::testing::expectAssertion([&] { multiplex->switchTo(2); }, message);
    // Dropping the shown layer to show that same slot would leave nothing.
    core::testing::expectAssertion([&] { multiplex->switchToAndReleaseMe(1); }, message);
    EXPECT_EQ(multiplex->layerAt(1), b.get());
    EXPECT_EQ(multiplex->children()->count(), 1u);
    core::testing::expectAssertion([&] { CCMultiplexLayer::layerWithLayers({}); },
                                   "MultiplexLayer needs at least one layer");
}
