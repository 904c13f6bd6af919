// The command line's taps and screenshots played against presented frames,
// on the game's menu; and the window's events posted as the application's.
#include "app/FrameScript.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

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
#include "platform/core/testing/TempDir.h"

namespace {

std::string bytesOf(const std::string& path) {
    return core::readFile(path).value_or("");
}

TEST(FrameScript, TapsAndScreenshotsLandOnTheirFrames) {
    core::testing::TempDir dir;
    game::testing::ScreenPictures pictures;
    game::testing::RecordingSound sound;
    game::testing::RecordingOnline online;
    game::Menu::setSplashShown(false);
    enginetest::SceneStage stage;
    stage.director()->runWithScene(game::Menu::scene());

    // The splash at frames 1 and 2, the tap after frame 2, the menu from frame 3 on.
    app::FrameScript script({{160, 240, 2}}, {{dir.file("one.png"), 1},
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
