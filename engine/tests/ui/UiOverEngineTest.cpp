// The UI drawn over the engine's frame: the frame comes through unchanged,
// the right way up and without its alpha; the engine's context is current
// after a compose; taps still reach the engine's menus with the UI present.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/nodes/CCScene.h"
#include "engine/testing/MenuPresses.h"
#include "engine/testing/UiStage.h"
#include "engine/touch/CCLayer.h"
#include "engine/ttfont/TTFontLabel.h"
#include "platform/gl/Context.h"
#include "platform/gl/GL.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

using core::Ref;
using enginetest::Presses;
using enginetest::UiStage;

namespace {

int channel(uint32_t rgba, int i) {
    return int(rgba >> (24 - 8 * i)) & 0xFF;
}

// Colour blocks in every corner and a ramp across the middle, so a flip, a
// shift or filtering would show.
Ref<CCScene> patternScene() {
    Ref<CCScene> scene = CCScene::node();
    const struct {
        ccColor4B colour;
        float x, y, w, h;  // GL points, origin bottom left
    } blocks[] = {
        {{255, 0, 0, 255}, 0, 440, 40, 40},    // top left
        {{0, 255, 0, 255}, 280, 440, 40, 40},  // top right
        {{0, 0, 255, 255}, 0, 0, 40, 40},      // bottom left
        {{255, 255, 0, 255}, 280, 0, 40, 40},  // bottom right
    };
    for (const auto& b : blocks) {
        Ref<CCColorLayer> layer = CCColorLayer::layerWithColor(b.colour, b.w, b.h);
        layer->setPosition({b.x, b.y});
        scene->addChild(layer.get());
    }
    for (int i = 0; i < 32; ++i) {
        Ref<CCColorLayer> step = CCColorLayer::layerWithColor(
            ccColor4B{uint8_t(i * 8), uint8_t(255 - i * 8), uint8_t(i * 3), 255}, 10, 100);
        step->setPosition({float(i * 10), 190});
        scene->addChild(step.get());
    }
    return scene;
}

}  // namespace

TEST(UiOverEngine, EngineFrameComesThroughPixelIdenticalAndUpright) {
    UiStage stage;
    stage.director()->runWithScene(patternScene());
    stage.frame();
    const gl::Pixels engine = stage.view()->layer()->readPixels();  // the frame as the engine drew it
    const gl::Pixels& screen = stage.ui().image();
    ASSERT_EQ(screen.width, engine.width);
    ASSERT_EQ(screen.height, engine.height);
    int differing = 0;
    for (int y = 0; y < engine.height; ++y)
        for (int x = 0; x < engine.width; ++x)
            if ((screen.at(x, y) | 0xFF) != (engine.at(x, y) | 0xFF)) ++differing;  // alpha aside
    EXPECT_EQ(differing, 0);
    // The engine's top left is the screen's top left.
    const uint32_t topLeft = stage.ui().pixel(5, 5);
    EXPECT_GT(channel(topLeft, 0), 240);
    EXPECT_LT(channel(topLeft, 1), 16);
    const uint32_t bottomRight = stage.ui().pixel(315, 475);
    EXPECT_GT(channel(bottomRight, 0), 240);
    EXPECT_GT(channel(bottomRight, 1), 240);
    EXPECT_LT(channel(bottomRight, 2), 16);
}

TEST(UiOverEngine, AfterAComposeTheEnginesContextIsCurrentAndItsFrameUnchanged) {
    UiStage stage;
    stage.director()->runWithScene(patternScene());
    stage.frame();
    EXPECT_EQ(gl::Context::currentContext(), stage.view()->context());
    const gl::Pixels before = stage.view()->layer()->readPixels();
    // A UI view over part of the screen changes the composed frame only.
    Ref<ui::View> panel = ui::View::viewWithFrame(gfx::makeRect(100, 100, 50, 50));
    panel->setBackgroundColor(ui::Color::whiteColor());
    stage.window()->addSubview(panel.get());
    ASSERT_TRUE(stage.ui().compositor().compose());
    EXPECT_EQ(gl::Context::currentContext(), stage.view()->context());
    EXPECT_EQ(stage.view()->layer()->readPixels().rgba, before.rgba);
    EXPECT_EQ(stage.ui().pixel(125, 125), 0xFFFFFFFFu);
}

// The GL view is opaque: its frame replaces what is behind it, whatever its
// alpha channel holds (here 0 everywhere).
TEST(UiOverEngine, OpaqueGlViewShowsContentWhoseAlphaIsZero) {
    enginetest::UiStageOptions options;
    options.stage.pixelFormat = kCCPixelFormatRGBA8;
    UiStage stage(options);
    stage.window()->setBackgroundColor(ui::Color::whiteColor());
    Ref<CCScene> scene = CCScene::node();
    Ref<CCColorLayer> clear = CCColorLayer::layerWithColor(ccColor4B{0, 0, 0, 0}, 320, 480);
    scene->addChild(clear.get());
    Ref<CCColorLayer> green = CCColorLayer::layerWithColor(ccColor4B{0, 255, 0, 0}, 100, 100);
    scene->addChild(green.get());
    stage.director()->runWithScene(scene);
    stage.frame();
    const uint32_t p = stage.ui().pixel(50, 430);
    EXPECT_LT(channel(p, 0), 8) << std::hex << p;  // not washed out by the white window behind
    EXPECT_LT(channel(p, 2), 8) << std::hex << p;
    const uint32_t q = stage.ui().pixel(200, 100);
    EXPECT_LT(channel(q, 0), 8) << std::hex << q;  // black, not white
}

TEST(UiOverEngine, TapReachesTheEnginesMenuWithTheUiPresent) {
    UiStage stage;
    Ref<Presses> presses = Presses::make();
    stage.director()->runWithScene(enginetest::sceneWithOneMenuItem(presses.get(), {80, 40}, {160, 240}));
    Ref<ui::View> banner = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 40));
    banner->setBackgroundColor(ui::Color::blueColor());
    stage.window()->addSubview(banner.get());
    stage.frame();
    const uint64_t composed = stage.ui().composedFrames();
    stage.ui().tap({160, 240});
    EXPECT_EQ(presses->count, 1);
    stage.advance(0.1);
    EXPECT_GT(stage.ui().composedFrames(), composed);  // frames keep coming
}

namespace {

class AlertClicks : public core::Object, public ui::AlertViewDelegate {
public:
    static Ref<AlertClicks> make() { return Ref<AlertClicks>(new AlertClicks); }
    void alertViewClickedButtonAtIndex(ui::AlertView*, int32_t index) override { clicked.push_back(index); }
    std::vector<int32_t> clicked;
};

}  // namespace

// The pause alert over a running scene: the menu item under it gets nothing,
// the alert's button is clicked, and the director's frames keep coming.
TEST(UiOverEngine, UnderAnAlertClicksReachOnlyTheAlertWhileFramesContinue) {
    UiStage stage;
    Ref<Presses> presses = Presses::make();
    stage.director()->runWithScene(enginetest::sceneWithOneMenuItem(presses.get(), {320, 480}, {160, 240}));
    stage.frame();

    Ref<AlertClicks> clicks = AlertClicks::make();
    Ref<ui::AlertView> alert =
        ui::AlertView::alertWithTitle("GAME PAUSED", "", clicks.get(), "Resume", {"Restart", "Main Menu"});
    alert->show();
    const uint64_t frames = stage.stage().presentedFrames();
    stage.advance(0.5);
    EXPECT_GE(stage.stage().presentedFrames(), frames + 29);  // the director draws on

    stage.ui().tap({160, 40});                             // on the dim, above the panel
    stage.ui().tap(alert->buttonAtIndex(2)->superview());  // the panel itself
    EXPECT_EQ(presses->count, 0);
    stage.ui().tap(alert->buttonAtIndex(2));  // Main Menu
    EXPECT_EQ(clicks->clicked, (std::vector<int32_t>{2}));
    EXPECT_EQ(presses->count, 0);
    stage.advance(0.3);  // the alert fades out; then the game takes taps again
    stage.ui().tap({160, 40});
    EXPECT_EQ(presses->count, 1);
}

// A banner over the game takes the touches on its area only.
TEST(UiOverEngine, BannerTakesTouchesOnlyOverItsArea) {
    UiStage stage;
    Ref<Presses> presses = Presses::make();
    stage.director()->runWithScene(enginetest::sceneWithOneMenuItem(presses.get(), {320, 480}, {160, 240}));
    Ref<ui::Button> banner = ui::Button::buttonWithType(ui::ButtonType::Custom);
    banner->setFrame(gfx::makeRect(10, 10, 300, 50));
    banner->setBackgroundColor(ui::Color::blueColor());
    Ref<Presses> bannerTaps = Presses::make();
    banner->addTarget(bannerTaps.get(), CORE_SELECTOR(Presses, press), ui::ControlEvent::TouchUpInside);
    stage.window()->addSubview(banner.get());
    stage.frame();

    struct Tap {
        gfx::Point at;
        int game, banner;
    };
    const Tap taps[] = {
        {{160, 35}, 0, 1}, {{160, 240}, 1, 1}, {{5, 35}, 2, 1}, {{300, 55}, 2, 2}, {{300, 61}, 3, 2}};
    for (const Tap& t : taps) {
        stage.ui().tap(t.at);
        EXPECT_EQ(presses->count, t.game) << t.at.x << "," << t.at.y;
        EXPECT_EQ(bannerTaps->count, t.banner) << t.at.x << "," << t.at.y;
    }
}

// The engine's TrueType label shows through the label's backing store.
TEST(UiOverEngine, TrueTypeLabelShowsThroughItsBackingStore) {
    UiStage stage;
    stage.director()->runWithScene(CCScene::node());
    Ref<TTFontLabel> label = TTFontLabel::labelWithFrame(
        gfx::makeRect(20, 100, 280, 40), gfx::SystemFont::fontForName("DejaVu Sans").get(), 24);
    ASSERT_TRUE(label);
    label->setText("Varnotrek");
    label->setTextColor(gfx::Color::white());
    stage.window()->addSubview(label.get());
    stage.frame();
    int inked = 0;
    for (float y = 100; y < 140; y += 1)
        for (float x = 20; x < 300; x += 1) inked += channel(stage.ui().pixel(x + 0.5f, y + 0.5f), 0) > 128;
    EXPECT_GT(inked, 50);
    EXPECT_EQ(channel(stage.ui().pixel(10, 120), 0), 0);  // nothing beside it
}
