// The stage every headless engine test starts on: touches arrive where the
// window would put them (top left, y down), frames are one animation interval
// apart, and what was drawn is read back from the presented frame, the same
// frame a screenshot saves. Without GL the stage refuses to start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/nodes/CCScene.h"
#include "engine/testing/MenuPresses.h"
#include "engine/testing/SceneStage.h"
#include "engine/touch/CCLayer.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/testing/ChildTest.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gfx/Image.h"

using core::Ref;
using enginetest::Presses;
using enginetest::SceneStage;

namespace {

// Within a few steps of 0 or 255 per channel, whatever the view's format.
bool isColour(uint32_t rgba, uint8_t r, uint8_t g, uint8_t b) {
    auto near = [](uint32_t actual, uint8_t expected) {
        return (actual > expected ? actual - expected : expected - actual) <= 8;
    };
    return near(rgba >> 24, r) && near((rgba >> 16) & 0xFF, g) && near((rgba >> 8) & 0xFF, b);
}

// A targeted delegate that claims every touch and logs its phases with the
// touch's place in GL coordinates (origin bottom left), as nodes see it.
class TouchLog : public core::Object, public CCTargetedTouchDelegate {
public:
    static Ref<TouchLog> make() { return Ref<TouchLog>(new TouchLog); }
    bool ccTouchBegan(ui::Touch* touch, ui::Event*) override {
        record("began", touch);
        return true;
    }
    void ccTouchMoved(ui::Touch* touch, ui::Event*) override { record("moved", touch); }
    void ccTouchEnded(ui::Touch* touch, ui::Event*) override { record("ended", touch); }
    void ccTouchCancelled(ui::Touch* touch, ui::Event*) override { record("cancelled", touch); }
    std::vector<std::string> lines;

private:
    void record(const char* phase, ui::Touch* touch) {
        const gfx::Point gl = CCDirector::sharedDirector()->convertToGL(touch->locationInView(touch->view()));
        lines.push_back(
            core::format("%s %g,%g", phase, static_cast<double>(gl.x), static_cast<double>(gl.y)));
    }
};

}  // namespace

// An 80 × 40 item centred at (60, 40) from the top left, that is at GL (60,
// 440): a tap there presses it; the same point mirrored (y up) and a point
// beside it do not.
TEST(SceneStage, TapPressesTheMenuItemUnderThePointFromTheTopLeft) {
    SceneStage stage;
    Ref<Presses> presses = Presses::make();
    stage.director()->runWithScene(enginetest::sceneWithOneMenuItem(presses.get(), {80, 40}, {60, 440}));
    stage.frames(1);  // the menu registers as it enters

    struct Tap {
        float x, y;
        int pressesAfter;
    };
    const Tap taps[] = {
        {60, 40, 1},   // the item's centre
        {60, 440, 1},  // the mirror point: y must grow downwards
        {200, 40, 1},  // beside the item
        {25, 25, 2},   // inside, near the item's top-left corner
        {25, 15, 2},   // just above it
    };
    for (const Tap& t : taps) {
        stage.tap(t.x, t.y);
        EXPECT_EQ(presses->count, t.pressesAfter) << "after the tap at " << t.x << "," << t.y;
    }
    EXPECT_EQ(stage.view()->liveTouchCount(), 0u);
}

TEST(SceneStage, DragSendsABeganMovesAlongTheLineAndAnEnded) {
    SceneStage stage;
    stage.director()->runWithScene(CCScene::node());
    stage.frames(1);
    Ref<TouchLog> log = TouchLog::make();
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(log.get(), 0, true);

    stage.drag({10, 20}, {110, 220}, 4);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"began 10,460", "moved 35,410", "moved 60,360",
                                                    "moved 85,310", "moved 110,260", "ended 110,260"}));
    log->lines.clear();
    stage.tap(300, 470);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"began 300,10", "ended 300,10"}));
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(log.get());
}

// A red 100 × 60 layer whose top-left corner is 20 points from the left and
// the top of the screen.
TEST(SceneStage, PixelAndScreenshotReadThePresentedFrameFromTheTopLeft) {
    SceneStage stage;
    Ref<CCScene> scene = CCScene::node();
    Ref<CCColorLayer> red = CCColorLayer::layerWithColor(ccColor4B{255, 0, 0, 255}, 100, 60);
    red->setPosition({20, 480 - 20 - 60});
    scene->addChild(red.get());
    stage.director()->runWithScene(scene);
    stage.frames(1);

    struct Probe {
        float x, y;
        bool red;
    };
    const Probe probes[] = {
        {21, 21, true},  {119, 79, true},  {70, 50, true},   // inside
        {19, 50, false}, {121, 50, false}, {70, 19, false},  // just outside
        {70, 81, false}, {70, 430, false},                   // below; the mirror point
    };
    for (const Probe& p : probes) {
        const uint32_t pixel = stage.pixel(p.x, p.y);
        EXPECT_TRUE(p.red ? isColour(pixel, 255, 0, 0) : isColour(pixel, 0, 0, 0))
            << p.x << "," << p.y << ": " << std::hex << pixel;
    }
    EXPECT_EQ(stage.pixel(-1, 10), 0u);
    EXPECT_EQ(stage.pixel(10, 480), 0u);

    const core::testing::TempDir dir;
    const std::filesystem::path file = dir.file("stage.png");
    std::string error;
    ASSERT_TRUE(stage.screenshot(file.string(), &error)) << error;
    Ref<gfx::Image> image = gfx::Image::imageWithContentsOfFile(file.string());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), 320);
    ASSERT_EQ(image->height(), 480);
    for (const Probe& p : probes) {
        const uint8_t* px = image->pixel(static_cast<int>(p.x), static_cast<int>(p.y));
        const uint32_t rgba = uint32_t(px[0]) << 24 | uint32_t(px[1]) << 16 | uint32_t(px[2]) << 8 | px[3];
        EXPECT_EQ(rgba, stage.pixel(p.x, p.y)) << p.x << "," << p.y;
    }
    EXPECT_FALSE(stage.screenshot("/nonexistent-folder/shot.png", &error));
    EXPECT_FALSE(error.empty());
}

// Each frame comes one animation interval after the last: the scheduler sees
// 1/60 s per frame, frameAfter any time, and every frame is presented.
TEST(SceneStage, FramesAreOneAnimationIntervalApart) {
    class Ticks : public CCNode {
    public:
        void update(float dt) override { seen.push_back(dt); }
        std::vector<float> seen;
    };
    SceneStage stage;
    Ref<CCScene> scene = CCScene::node();
    Ref<Ticks> ticks(new Ticks);
    ticks->init();
    ticks->scheduleUpdate();
    scene->addChild(ticks.get());
    stage.director()->runWithScene(scene);
    stage.frames(1);  // the scene enters after this frame's tick
    ticks->seen.clear();
    const uint64_t before = stage.presentedFrames();
    stage.frames(3);
    stage.frameAfter(0.5);
    EXPECT_EQ(stage.presentedFrames(), before + 4);
    ASSERT_EQ(ticks->seen.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(ticks->seen[i], 1.0 / 60, 1e-4) << "frame " << i;
    EXPECT_NEAR(ticks->seen[3], 0.5, 1e-4);
}

// Without a GL driver the stage throws GLUnavailable: a GL test fails, never
// passes without drawing.
TEST(SceneStage, WithoutGLItRefusesToStart) {
    if (!std::getenv("VT_TEST_WITHOUT_GL")) {
        EXPECT_EQ(core::testing::runTestInChild(
                      "SceneStage.WithoutGLItRefusesToStart",
                      {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/no-driver.json", "VT_TEST_WITHOUT_GL=1"}),
                  0);
        return;
    }
    core::testing::expectLog("no EGL display can be opened");
    core::testing::expectException([] { SceneStage stage; }, "GLUnavailable", "");
}

// The director outlives a stage; the next stage of the process starts it
// upright and on a view of its own size, whatever the last one left.
TEST(SceneStage, ALaterStageStartsTheDirectorAfresh) {
    {
        SceneStage first;
        first.director()->setDeviceOrientation(static_cast<int32_t>(ui::Orientation::LandscapeLeft));
        first.director()->runWithScene(CCScene::node());
        first.frames(1);
    }
    enginetest::SceneStageOptions options;
    options.size = {240, 160};
    SceneStage second(options);
    EXPECT_EQ(second.director()->deviceOrientation(), static_cast<int32_t>(ui::Orientation::Portrait));
    EXPECT_EQ(second.director()->winSize(), (gfx::Size{240, 160}));
    EXPECT_EQ(second.director()->runningScene(), nullptr);
    EXPECT_EQ(second.view()->superview(), second.window());
}
