// The game's screens against the bundle the build draws: every picture and
// sound a screen asks for is there, and nothing is logged as missing. The
// same walk over an empty bundle shows the check can fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/testing/SceneStage.h"
#include "game/HelloWorld.h"
#include "game/Highscore.h"
#include "game/Instructions.h"
#include "game/Menu.h"
#include "game/ScoreFile.h"
#include "game/testing/RecordingOnline.h"
#include "game/testing/RecordingSound.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/testing/ChildTest.h"
#include "platform/core/testing/TempDir.h"

namespace {

// Walks the menu (splash, tap, stamp), the high scores, the instructions and
// the first second of a run;
// returns the lines logged but the first launch's own and the sound files
// asked for.
struct Walk {
    std::vector<std::string> log;
    std::vector<std::string> sounds;
    int firstLaunchLines = 0;  // the score file made from the default rows
};

Walk walkTheScreens(const std::string& bundle) {
    core::testing::TempDir documents;
    setenv("VARNOTREK_DOCUMENTS", documents.path().c_str(), 1);
    setenv("VARNOTREK_BUNDLE", bundle.c_str(), 1);
    game::testing::RecordingSound sound;
    game::testing::RecordingOnline online;
    game::Menu::setSplashShown(false);
    Walk walk;
    {
        core::LogCapture capture(core::LogCapture::everyLine);  // each line judged by the tests below
        enginetest::SceneStage stage;
        stage.director()->runWithScene(game::Menu::scene());
        stage.frames(5);
        stage.tap(160, 240);
        stage.frames(300);
        stage.director()->replaceScene(game::Highscore::scene());
        stage.frames(10);
        stage.director()->replaceScene(game::Instructions::scene());
        stage.frames(10);
        // A second of the run: no car can have crashed yet, so no alert is logged.
        stage.director()->replaceScene(game::HelloWorld::scene());
        stage.frames(60);
        // A first launch makes the score file from the default rows, and says so.
        const std::string firstLaunch =
            "Varnotrek: score file " + game::scoreFilePath() + ": it is missing; the default rows replace it";
        for (const std::string& line : capture.lines()) {
            if (line == firstLaunch)
                ++walk.firstLaunchLines;
            else
                walk.log.push_back(line);
        }
    }
    for (const auto& request : sound.requests())
        if (!request.file.empty()) walk.sounds.push_back(request.file);
    game::Menu::setSplashShown(false);
    unsetenv("VARNOTREK_BUNDLE");
    unsetenv("VARNOTREK_DOCUMENTS");
    return walk;
}

// Each walk needs a fresh process: the main bundle and the texture cache are
// made once per process.
TEST(GameBundle, EveryPictureAndSoundTheScreensNameIsThere) {
    VT_RUN_ALONE();
    const std::string bundle = core::Bundle::buildAssetsPath();
    const Walk walk = walkTheScreens(bundle);
    EXPECT_EQ(walk.firstLaunchLines, 1);
    for (const std::string& line : walk.log) ADD_FAILURE() << "logged: " << line;
    ASSERT_FALSE(walk.sounds.empty());
    for (const std::string& name : walk.sounds)
        EXPECT_TRUE(std::filesystem::is_regular_file(bundle + "/" + name)) << name;
}

TEST(GameBundle, AnEmptyBundleIsReportedPictureByPicture) {
    VT_RUN_ALONE();
    core::testing::TempDir empty;
    const Walk walk = walkTheScreens(empty.path());
    for (const char* picture : {"mainscreen2.png", "high score.jpg", "instruction.png", "Road1.png"}) {
        bool named = false;
        for (const std::string& line : walk.log) named = named || line.find(picture) != std::string::npos;
        EXPECT_TRUE(named) << picture;
    }
}

}  // namespace
