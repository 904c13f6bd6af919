#include "app/GameScenes.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "game/HelloWorld.h"
#include "game/Highscore.h"
#include "game/Instructions.h"
#include "game/Menu.h"
#include "game/RunAlerts.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ModalSheet.h"

namespace app {

namespace {

// A node beside a run's layer that sets the run up on its first frame (the
// layer has entered and drawn once by then) and takes down the alerts that
// showed while it staged when the scene ends, unanswered.
class RunStaging : public CCNode {
public:
    using Stage = std::function<void(game::HelloWorld& run)>;
    static core::Ref<RunStaging> make(Stage stage) {
        core::Ref<RunStaging> node =
            core::makeInitialised(new RunStaging, [&](RunStaging& made) { return made.init(); });
        if (!node) return nullptr;
        node->stage_ = std::move(stage);
        return node;
    }
    void onEnter() override {
        CCNode::onEnter();
        schedule(CORE_SELECTOR(RunStaging, firstFrame));
    }
    void onExit() override {
        for (ui::ModalSheet* sheet : ui::ModalSheet::sheets())
            if (auto* alert = dynamic_cast<ui::AlertView*>(sheet); alert && shows(alert))
                alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        shown_.clear();
        CCNode::onExit();
    }
    void firstFrame(float) {
        unschedule(CORE_SELECTOR(RunStaging, firstFrame));
        game::HelloWorld* run =
            parent() ? game::HelloWorld::layerOf(static_cast<CCScene*>(parent())) : nullptr;
        if (!run || !run->playable()) return;
        const std::vector<ui::ModalSheet*> before = ui::ModalSheet::sheets();
        stage_(*run);
        for (ui::ModalSheet* sheet : ui::ModalSheet::sheets())
            if (std::find(before.begin(), before.end(), sheet) == before.end()) shown_.emplace_back(sheet);
    }

protected:
    RunStaging() = default;

private:
    bool shows(const ui::ModalSheet* sheet) const {
        for (const auto& s : shown_)
            if (s.lock().get() == sheet) return true;
        return false;
    }
    Stage stage_;
    std::vector<core::Weak<ui::ModalSheet>> shown_;
};

template <class Layer>
bool showsLayer(CCScene* scene) {
    if (!scene || !scene->children()) return false;
    for (uint32_t i = 0; i < scene->children()->count(); ++i)
        if (dynamic_cast<Layer*>(scene->children()->objectAtIndex(i))) return true;
    return false;
}

core::Ref<CCScene> stagedRun(RunStaging::Stage stage) {
    core::Ref<CCScene> scene = game::HelloWorld::scene();
    scene->addChild(RunStaging::make(std::move(stage)).get());
    return scene;
}

// The run at 12 km (the first road look), paused through its pause button's action.
void pausedRun(game::HelloWorld& run) {
    run.startAt(12);
    run.pauseGame();
}

// A run that ended at 2 km and entered the list: the overlay and the name
// alert. The score file is left alone: OK only opens the high-score screen.
void nameEntry(game::HelloWorld& run) {
    constexpr int32_t km = 2;
    run.startAt(km);
    game::RunState& s = run.mutableState();
    s.gameOver = 1;
    s.check = 1;
    run.addBlackImage();
    game::runAlerts().showNameEntry(game::kNewHighScoreTitle, game::nameEntryMessage(km),
                                    [layer = core::Ref<game::HelloWorld>(&run)](
                                        int, std::optional<std::string>) { layer->displayScore(); });
}

// A challenge's run at 2 km: the 3 km it must beat under the distance.
void challengeRun(game::HelloWorld& run) {
    run.setChallengeGoal({3, nullptr});
    run.startAt(2);
}

}  // namespace

std::string gameScreenOf(CCScene* scene) {
    if (showsLayer<game::Menu>(scene)) return "menu";
    if (showsLayer<game::Highscore>(scene)) return "high-scores";
    if (showsLayer<game::HelloWorld>(scene)) return "run";
    if (showsLayer<game::Instructions>(scene)) return "instructions";
    return "";
}

void registerGameScenes(SceneRegistry& registry) {
    registry.startGroup(kGameScreensGroup);
    registry.add("menu", "the game's menu: the splash first, a tap shows the buttons",
                 [] { return game::Menu::scene(); });
    registry.add(
        "menu-buttons",
        "the game's menu after the splash: the menu picture, its three buttons and the NO BRAKES! stamp", [] {
            game::Menu::setSplashShown(true);
            return game::Menu::scene();
        });
    registry.add("high-scores", "the ten best runs from the score file",
                 [] { return game::Highscore::scene(); });
    registry.add("run", "a run of the game: the road, the traffic, the power-ups, steering by the two halves",
                 [] { return game::HelloWorld::scene(); });
    registry.add("run-paused", "a run at 12 km with the pause alert: Resume, Restart, Main Menu",
                 [] { return stagedRun(pausedRun); });
    registry.add("run-challenge", "a received challenge's run at 2 km, BEAT 3 Kms under the distance",
                 [] { return stagedRun(challengeRun); });
    registry.add("run-name-entry",
                 "a run ended at 2 km under the overlay, with the new-high-score alert and its name field",
                 [] { return stagedRun(nameEntry); });
    registry.add("instructions", "the help picture with a way back to the menu",
                 [] { return game::Instructions::scene(); });
}

}  // namespace app
