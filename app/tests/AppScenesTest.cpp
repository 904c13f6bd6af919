// Every scene the app registers: listed, playable by name, and drawing more
// than one flat colour on a headless stage (what CI checks of the app's own
// screenshots).
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppScenes.h"
#include "app/CommandLine.h"
#include "app/Launch.h"
#include "engine/testing/SceneStage.h"
#include "game/Menu.h"
#include "game/testing/RecordingOnline.h"
#include "game/testing/RecordingSound.h"
#include "game/testing/ScreenPictures.h"
#include "platform/core/testing/TempDir.h"

namespace {

app::SceneRegistry appScenes() {
    app::SceneRegistry scenes;
    app::registerAppScenes(scenes);
    return scenes;
}

TEST(AppScenes, TheDefaultIsRegisteredAndEveryNameIsListedOnce) {
    const app::SceneRegistry scenes = appScenes();
    ASSERT_NE(scenes.find(app::kDefaultScene), nullptr);
    EXPECT_EQ(std::string(app::kDefaultScene), "menu");
    for (const char* name : {"menu", "high-scores", "instructions", "test-pattern"})
        EXPECT_NE(scenes.find(name), nullptr) << name;
    const app::CommandLine list = app::readCommandLine({"--list-scenes"}, scenes, app::kDefaultScene);
    EXPECT_EQ(list.out, scenes.listing());
    // What CI reads of it (`cut -d' ' -f1`, empty fields dropped): every
    // name once, in the registry's order; the headings in between.
    std::vector<std::string> names, headings;
    std::istringstream lines(list.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        if (const std::string first = line.substr(0, line.find(' ')); !first.empty())
            names.push_back(first);
        else
            headings.push_back(line);
    }
    std::vector<std::string> registered;
    for (const app::SceneEntry& entry : scenes.entries()) registered.push_back(entry.name);
    EXPECT_EQ(names, registered);
    EXPECT_EQ(names.front(), "menu");
    EXPECT_EQ(headings, (std::vector<std::string>{std::string(" ") + app::kGameScreensGroup + ":",
                                                  std::string(" ") + app::kDemosGroup + ":",
                                                  std::string(" ") + app::kDashboardGroup + ":"}));
    // The web view's own demos; every other "web-" scene is a dashboard page.
    const std::set<std::string> webViewDemos = {"web-view", "web-select", "web-pictures"};
    for (const app::SceneEntry& entry : scenes.entries())
        EXPECT_EQ(entry.group == app::kDashboardGroup,
                  entry.name.rfind("dashboard-", 0) == 0 || entry.name.rfind("banner-", 0) == 0 ||
                      entry.name.rfind("fanbase-", 0) == 0 || entry.name.rfind("friend-", 0) == 0 ||
                      entry.name.rfind("first-run-", 0) == 0 || entry.name.rfind("account-", 0) == 0 ||
                      entry.name.rfind("send-challenge", 0) == 0 || entry.name == "challenge-completed" ||
                      entry.name == "share-achievement" || entry.name == "post-social" ||
                      entry.name.rfind("invite-", 0) == 0 || entry.name == "people-picker" ||
                      entry.name == "profile-picture" ||
                      (entry.name.rfind("web-", 0) == 0 && !webViewDemos.contains(entry.name)))
            << entry.name;
}

// The game's screens with stand-in pictures (the game's art is not in the
// bundle yet), a documents folder of their own and no sound.
TEST(AppScenes, EachDrawsMoreThanOneColour) {
    core::testing::TempDir documents;
    setenv("VARNOTREK_DOCUMENTS", documents.path().c_str(), 1);
    game::testing::ScreenPictures pictures;
    game::testing::RecordingSound sound;
    game::testing::RecordingOnline online;
    game::Menu::setSplashShown(false);
    const app::SceneRegistry scenes = appScenes();
    for (const app::SceneEntry& entry : scenes.entries()) {
        SCOPED_TRACE(entry.name);
        enginetest::SceneStage stage;
        core::Ref<CCScene> scene = entry.make();
        ASSERT_TRUE(scene);
        stage.director()->runWithScene(scene);
        stage.frames(10);
        std::set<uint32_t> colours;
        for (float y = 4; y < 480; y += 48)
            for (float x = 4; x < 320; x += 32) colours.insert(stage.pixel(x, y));
        EXPECT_GT(colours.size(), 1u);
    }
    game::Menu::setSplashShown(false);
    unsetenv("VARNOTREK_DOCUMENTS");
}

}  // namespace
