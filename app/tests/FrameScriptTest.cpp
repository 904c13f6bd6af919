// The command line's taps and screenshots played against presented frames,
// on the game's menu; and the window's events posted as the application's.
#include "app/FrameScript.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <variant>

#include "app/WindowLifecycle.h"
#include "engine/testing/SceneStage.h"
#include "game/Menu.h"
#include "game/testing/RecordingOnline.h"
#include "game/testing/RecordingSound.h"
#include "game/testing/ScreenPictures.h"
#include "platform/core/ApplicationNotifications.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ReadFile.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gl/Display.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/Window.h"

namespace {

std::string bytesOf(const std::string& path) {
    return core::readFile(path).value_or("");
}

TEST(FrameScript, TapsAndScreenshotsLandOnTheirFrames) {
    core::testing::expectLog("frame 9 was never presented");
    core::testing::expectLog("tap at 160,240 after frame 2");
    core::testing::expectLog("wrote ");
    core::testing::TempDir dir;
    game::testing::ScreenPictures pictures;
    game::testing::RecordingSound sound;
    game::testing::RecordingOnline online;
    game::Menu::setSplashShown(false);
    enginetest::SceneStage stage;
    stage.director()->runWithScene(game::Menu::scene());

    // The splash at frames 1 and 2, the tap after frame 2, the menu from frame 3 on.
    app::FrameScript script({{160, 240, 2, ""}}, {{dir.file("one.png"), 1},
                                                  {dir.file("two.png"), 2},
                                                  {dir.file("four.png"), 4},
                                                  {dir.file("last.png"), 0},
                                                  {dir.file("never.png"), 9}});
    for (int i = 0; i < 5; ++i) {
        stage.frames(1);
        script.frameDone(stage.view()->layer());
        if (i == 0) {
            EXPECT_FALSE(sound.firstTime(game::testing::SoundRequest::Kind::Effect, "Flyby2.mp3"));
        }
    }
    EXPECT_TRUE(sound.firstTime(game::testing::SoundRequest::Kind::Effect, "Flyby2.mp3"));
    EXPECT_FALSE(script.finish(stage.view()->layer()));  // frame 9 never came
    EXPECT_EQ(bytesOf(dir.file("one.png")), bytesOf(dir.file("two.png")));
    EXPECT_NE(bytesOf(dir.file("two.png")), bytesOf(dir.file("four.png")));
    EXPECT_EQ(bytesOf(dir.file("four.png")), bytesOf(dir.file("last.png")));
    EXPECT_FALSE(std::ifstream(dir.file("never.png")).good());
    // The menu's delayed calls never came due (the stage does not run the loop).
    CCScene* scene = stage.director()->runningScene();
    for (uint32_t i = 0; scene && i < scene->children()->count(); ++i)
        core::RunLoop::main()->cancelPerforms(scene->children()->objectAtIndex(i));
    game::Menu::setSplashShown(false);
}

// The pointer events the script hands the window, as "x,y" per press.
struct Presses {
    Presses() {
        gl::Display::setPointerHandler([this](const gl::PointerEvent& e) {
            if (e.phase == gl::PointerEvent::Phase::Began)
                at.push_back(std::to_string(int(e.x)) + "," + std::to_string(int(e.y)));
        });
    }
    ~Presses() { gl::Display::setPointerHandler(nullptr); }
    std::vector<std::string> at;
};

// An empty scene under a window showing one label, `text`, at 100,200
// (40 × 20 points: a tap by its text lands at 120,210).
struct LabelStage {
    explicit LabelStage(const char* text) {
        stage.director()->runWithScene(CCScene::node().get());
        window->setHidden(false);
        label->setText(text);
        window->addSubview(label.get());
    }
    enginetest::SceneStage stage;
    core::Ref<ui::Window> window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
    core::Ref<ui::Label> label = ui::Label::labelWithFrame(gfx::makeRect(100, 200, 40, 20));
};

TEST(FrameScript, ATapByTextWaitsForItsTextAndHoldsBackWhatFollows) {
    core::testing::expectLog("tap \"Later\" at 120,210 after frame 2 (2 frames waited)");
    core::testing::expectLog("tap at 5,6 after frame 3");
    core::testing::expectLog("wrote ");
    core::testing::TempDir dir;
    LabelStage s("Later");
    s.label->setHidden(true);
    Presses presses;

    // "Later" is due after frame 2 but shows only from frame 4 on: it is
    // tapped then, and the point tap and screenshot of frame 3 come two frames late.
    app::FrameScript script({{0, 0, 2, "Later"}, {5, 6, 3, ""}}, {{dir.file("three.png"), 3}}, 10);
    const std::vector<std::vector<std::string>> afterFrame = {
        {}, {}, {}, {"120,210"}, {"120,210", "5,6"}, {"120,210", "5,6"}};
    for (size_t frame = 1; frame <= afterFrame.size(); ++frame) {
        if (frame == 4) s.label->setHidden(false);
        s.stage.frames(1);
        script.frameDone(s.stage.view()->layer());
        EXPECT_EQ(presses.at, afterFrame[frame - 1]) << "after frame " << frame;
        EXPECT_EQ(std::ifstream(dir.file("three.png")).good(), frame >= 5) << "after frame " << frame;
    }
    EXPECT_EQ(script.delay(), 2u);
    EXPECT_TRUE(script.finish(s.stage.view()->layer()));
}

// A tap by text also waits while the script is held (the launch holds it
// while a dashboard page slides in), though its text shows: a page is
// tapped once it has arrived, never mid-slide.
TEST(FrameScript, ATapByTextWaitsWhileHeldThoughItsTextShows) {
    core::testing::expectLog("tap \"Continue\" at 120,210 after frame 1 (2 frames waited)");
    LabelStage s("Continue");
    Presses presses;

    bool sliding = true;  // frames 1 and 2
    app::FrameScript script({{0, 0, 1, "Continue"}}, {}, 10, [&] { return sliding; });
    for (int frame = 1; frame <= 4; ++frame) {
        if (frame == 3) sliding = false;
        s.stage.frames(1);
        script.frameDone(s.stage.view()->layer());
        EXPECT_EQ(presses.at.size(), frame >= 3 ? 1u : 0u) << "after frame " << frame;
    }
    EXPECT_EQ(script.delay(), 2u);
    EXPECT_TRUE(script.finish(s.stage.view()->layer()));
}

// A wheel turn reaches the window's input entry over its point, in order
// with the taps of its frame.
TEST(FrameScript, AWheelTurnGoesToTheWindowInOrderWithTheTaps) {
    core::testing::expectLog("tap at 5,6 after frame 1");
    core::testing::expectLog("tap at 9,10 after frame 2");
    core::testing::expectLog("wheel -2 at 7,8 after frame 1");
    enginetest::SceneStage stage;
    stage.director()->runWithScene(CCScene::node().get());
    Presses presses;
    gl::Display::setInputHandler([&](const gl::InputEvent& event) {
        if (const auto* wheel = std::get_if<gl::WheelEvent>(&event))
            presses.at.push_back("wheel " + std::to_string(int(wheel->dy)) + " at " +
                                 std::to_string(int(wheel->x)) + "," + std::to_string(int(wheel->y)));
    });
    app::FrameScript script({{5, 6, 1, ""}, {7, 8, 1, "", -2}, {9, 10, 2, ""}}, {});
    for (int frame = 1; frame <= 2; ++frame) {
        stage.frames(1);
        script.frameDone(stage.view()->layer());
    }
    gl::Display::setInputHandler(nullptr);
    EXPECT_EQ(presses.at, (std::vector<std::string>{"5,6", "wheel -2 at 7,8", "9,10"}));
    EXPECT_TRUE(script.finish(stage.view()->layer()));
}

// A page still loading (a spinner on screen) holds back the screenshot of
// its frame and that frame's taps, which the picture must not show yet, until
// a frame drawn after the spinner went; a spinner that never stops only
// delays the picture by the patience.
TEST(FrameScript, AScreenshotWaitsWhileASpinnerSpinsAndHoldsBackItsFramesTaps) {
    core::testing::expectLog("a spinner still showed 3 frames after frame 2");
    core::testing::expectLog("tap at 5,6 after frame 2");
    core::testing::expectLog("wrote ");
    struct Case {
        const char* name;
        size_t stopsAfterFrame;  // 0: never
        uint64_t delay;
        size_t shotAfterFrame;
    };
    for (const Case& c : {Case{"stops", 2, 2, 4}, Case{"spins on", 0, 3, 5}}) {
        SCOPED_TRACE(c.name);
        core::testing::TempDir dir;
        enginetest::SceneStage stage;
        stage.director()->runWithScene(CCScene::node().get());
        core::Ref<ui::Window> window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->setHidden(false);
        core::Ref<ui::ActivityIndicator> spinner =
            ui::ActivityIndicator::indicatorWithStyle(ui::ActivityIndicatorStyle::Gray);
        spinner->startAnimating();
        window->addSubview(spinner.get());
        Presses presses;

        app::FrameScript script({{5, 6, 2, ""}}, {{dir.file("two.png"), 2}}, 3);
        for (size_t frame = 1; frame <= 7; ++frame) {
            stage.frames(1);
            script.frameDone(stage.view()->layer());
            EXPECT_EQ(std::ifstream(dir.file("two.png")).good(), frame >= c.shotAfterFrame) << frame;
            EXPECT_EQ(presses.at.size(), frame >= c.shotAfterFrame ? 1u : 0u) << frame;
            if (frame == c.stopsAfterFrame) spinner->stopAnimating();
        }
        EXPECT_EQ(script.delay(), c.delay);
        EXPECT_TRUE(script.finish(stage.view()->layer()));
    }
}

TEST(FrameScript, ATextThatNeverShowsFailsTheScriptAfterItsPatienceAndDropsTheTapsAfterIt) {
    core::testing::expectLog("nothing showed \"Nowhere\" to tap");
    enginetest::SceneStage stage;
    stage.director()->runWithScene(CCScene::node().get());
    Presses presses;
    app::FrameScript script({{0, 0, 1, "Nowhere"}, {5, 6, 2, ""}, {0, 0, 3, "Nowhere either"}}, {}, 3);
    for (int frame = 1; frame <= 8; ++frame) {
        stage.frames(1);
        script.frameDone(stage.view()->layer());
    }
    EXPECT_EQ(script.delay(), 3u);  // waited three frames, then gave up
    EXPECT_TRUE(script.gaveUp());
    EXPECT_TRUE(presses.at.empty());
    EXPECT_FALSE(script.finish(stage.view()->layer()));
}

TEST(WindowLifecycle, TheWindowsEventsArePostedAsTheApplications) {
    const std::pair<gl::WindowEvent, const char*> cases[] = {
        {gl::WindowEvent::FocusLost, core::kApplicationWillResignActiveNotification},
        {gl::WindowEvent::FocusGained, core::kApplicationDidBecomeActiveNotification},
        {gl::WindowEvent::Minimized, core::kApplicationDidEnterBackgroundNotification},
        {gl::WindowEvent::Restored, core::kApplicationWillEnterForegroundNotification},
    };
    app::postWindowEventsAsLifecycle();
    for (const auto& [event, name] : cases) {
        int heard = 0;
        core::Ref<core::Object> token = core::NotificationCenter::defaultCenter().addObserverForName(
            name, nullptr, [&](core::Notification*) { ++heard; });
        gl::Display::deliverWindowEvent(event);
        EXPECT_EQ(heard, 1) << name;
        core::NotificationCenter::defaultCenter().removeObserver(token.get());
    }
    gl::Display::setWindowEventHandler(nullptr);
}

}  // namespace
