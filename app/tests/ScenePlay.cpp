#include "app/tests/ScenePlay.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include "app/AppScenes.h"
#include "app/ScreenLog.h"
#include "game/Menu.h"
#include "game/OnlineClient.h"
#include "game/Random.h"
#include "game/ReplayClock.h"
#include "game/VarnotrekAppDelegate.h"
#include "online/kernel/keyring/OFSecretStore.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/BuildAssets.h"
#include "platform/core/testing/ChildTest.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gl/Display.h"
#include "platform/ui/testing/KeyboardMode.h"

namespace scenechecks {
namespace {

// A fresh home for one scene, as scripts/ci/scenes.sh gives each: the
// player's settings and data (XDG folders, the user defaults, the game's
// documents) in a folder of its own, so no scene sees what another saved.
class SceneHome {
public:
    SceneHome() {
        for (const char* name : kVariables)
            if (const char* value = std::getenv(name)) saved_[name] = value;
        setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
        setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
        setenv("VARNOTREK_DOCUMENTS", dir_.file("documents").c_str(), 1);
        core::UserDefaults::resetStandard();
    }
    ~SceneHome() {
        for (const char* name : kVariables) {
            if (auto it = saved_.find(name); it != saved_.end())
                setenv(name, it->second.c_str(), 1);
            else
                unsetenv(name);
        }
        core::UserDefaults::resetStandard();
    }
    SceneHome(const SceneHome&) = delete;
    SceneHome& operator=(const SceneHome&) = delete;

    std::string file(const std::string& name) const { return dir_.file(name); }

private:
    static constexpr const char* kVariables[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "VARNOTREK_DOCUMENTS"};
    core::testing::TempDir dir_;
    std::map<std::string, std::string> saved_;
};

// The game's online client for one scene, which the game's start-up starts
// (VarnotrekAppDelegate): it installs the dashboard over the game and
// registers the pages the dashboard's loader makes by name. Its tokens stay
// in the scene's home.
class RunningGameClient {
public:
    explicit RunningGameClient(const SceneHome& home)
        : client_(std::make_shared<OFFileSecretStore>(home.file("oauth-tokens"))) {
        game::setOnline(&client_);
    }
    ~RunningGameClient() {
        client_.shutdown();
        game::setOnline(nullptr);
    }
    RunningGameClient(const RunningGameClient&) = delete;
    RunningGameClient& operator=(const RunningGameClient&) = delete;

private:
    game::OnlineClient client_;
};

// `--seed 1`, as CI plays the scenes: the random numbers from that seed
// (the start-up seeds them) and a replay's clock (no time of day leaks into
// the frames).
class SeededLaunch {
public:
    SeededLaunch() { game::setFixedSeed(1); }
    ~SeededLaunch() { game::setFixedSeed(std::nullopt); }
    SeededLaunch(const SeededLaunch&) = delete;
    SeededLaunch& operator=(const SeededLaunch&) = delete;

    game::ReplayClock clock;
};

// The scene's stage as the game's host: the start-up shows the game in the
// stage's window, on its director and GL view (attached already).
class StageHost : public game::GameHost {
public:
    explicit StageHost(enginetest::UiStage& stage) : stage_(stage) {}

    core::Ref<ui::Window> window(const gfx::Rect&) override { return core::Ref<ui::Window>(stage_.window()); }
    CCDirector* director() override { return stage_.director(); }
    core::Ref<EAGLView> view(ui::Window&, CCDirector&) override { return core::Ref<EAGLView>(stage_.view()); }

private:
    enginetest::UiStage& stage_;
};

}  // namespace

const app::SceneRegistry& appScenes() {
    static const app::SceneRegistry* const scenes = [] {
        auto* registry = new app::SceneRegistry;
        app::registerAppScenes(*registry);
        return registry;
    }();
    return *scenes;
}

std::vector<std::string> registeredScenes() {
    std::vector<std::string> names;
    for (const app::SceneEntry& entry : appScenes().entries()) names.push_back(entry.name);
    return names;
}

std::string sceneTestName(const ::testing::TestParamInfo<std::string>& scene) {
    std::string name = scene.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

bool reranApart() {
    ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    const ::testing::TestSuite* own = unit->current_test_suite();
    for (int s = 0; s < unit->total_test_suite_count(); ++s) {
        const ::testing::TestSuite* suite = unit->GetTestSuite(s);
        if (suite == own || suite->test_to_run_count() == 0) continue;
        const std::string name = core::testing::fullName(*unit->current_test_info());
        EXPECT_EQ(core::testing::runTestInChild(name, {}), 0) << name << " failed in a process of its own";
        return true;
    }
    return false;
}

// Started by the game's own start-up on the stage (VarnotrekAppDelegate,
// the stage its host), as the binary's launch starts it in its window.
ScenePlay playAsTheBinary(const app::SceneEntry& entry,
                          const std::function<void(enginetest::UiStage&)>& look) {
    ScenePlay played;
    core::testing::useBuildAssetsAsMainBundle();
    const ui::testing::KeyboardMode keyboard("screen");  // a focused field pictures the keyboard, as in CI
    SceneHome home;
    SeededLaunch launch;
    core::LogCapture logged(core::LogCapture::everyLine);  // to the scene's end, whose lines count too
    {
        game::Menu::setSplashShown(false);  // a fresh process shows the splash first
        enginetest::UiStageOptions options;
        options.stage.size = entry.screen;
        options.ui.clock = &launch.clock;
        enginetest::UiStage stage(options);
        RunningGameClient client(home);
        StageHost host(stage);
        core::Ref<game::VarnotrekAppDelegate> delegate(new game::VarnotrekAppDelegate);
        const auto makeScene = [&] {
            core::Ref<CCScene> scene = entry.make();
            played.made = scene != nullptr;
            return scene;
        };
        if (delegate->applicationDidFinishLaunching(makeScene, &host)) {
            app::ScreenLog screenLog;
            for (int i = 0; i < kSceneFrames; ++i) {
                stage.frame();
                core::LogCapture said(core::LogCapture::everyLine);  // the screen log's own lines, kept apart
                screenLog.check(stage.director());
                for (const std::string& line : said.lines())
                    played.screenLog.push_back(line.rfind("Varnotrek: ", 0) == 0 ? line.substr(11) : line);
            }
            look(stage);
        }
        gl::Display::setPointerHandler(nullptr);  // the start-up's, to the application
    }
    game::Menu::setSplashShown(false);
    played.logged = logged.lines();
    return played;
}

}  // namespace scenechecks
