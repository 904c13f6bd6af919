// The run's alerts as the player meets them: a seeded run on the engine's
// stage with the UI over it, the alert views the game shows by default, and
// input through the window's entry (taps on the alert's buttons, typed text,
// keys). The end of a run: the name alert 0.84 s after the crash, the typed
// name cut and stored, shown on the high-score screen; the shortfall
// message. Pause: the three choices, a tap reaching only the alert while the
// director keeps drawing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/testing/UiStage.h"
#include "game/HelloWorld.h"
#include "game/Highscore.h"
#include "game/Menu.h"
#include "game/Random.h"
#include "game/RunAlertViews.h"
#include "game/RunAlerts.h"
#include "game/ScoreFile.h"
#include "game/testing/RecordingOnline.h"
#include "game/testing/RecordingSound.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/text/TextField.h"

namespace {

using game::HelloWorld;

constexpr double kFrame = 1.0 / 60;

class RunAlertViews : public ::testing::Test {
protected:
    RunAlertViews() {
        setenv("VARNOTREK_DOCUMENTS", documents_.path().c_str(), 1);
        game::setFixedSeed(7);
        game::Menu::setSplashShown(true);
    }
    ~RunAlertViews() override {
        game::Menu::setSplashShown(false);
        game::setFixedSeed(std::nullopt);
        unsetenv("VARNOTREK_DOCUMENTS");
    }

    // A run that has entered and drawn once; at `km` by the test-only replay,
    // and safe from the traffic.
    HelloWorld& start(std::optional<int32_t> km = std::nullopt) {
        stage_.director()->runWithScene(HelloWorld::scene());
        stage_.frame();
        run_ = HelloWorld::layerOf(stage_.director()->runningScene());
        if (!run_) throw std::runtime_error("no gameplay layer: is the game's art in the bundle?");
        if (km) run_->startAt(*km);
        game::RunState& s = run_->mutableState();
        s.invisibilityFlag = 1;
        s.iLimit = 1e9f;
        s.iFlag = 0;
        return *run_;
    }
    bool framesUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) stage_.frame();
        return done();
    }
    double now() { return stage_.stage().clock().now(); }
    // The alert on top, or null.
    static ui::AlertView* alert() {
        const std::vector<ui::ModalSheet*> sheets = ui::ModalSheet::sheets();
        return sheets.empty() ? nullptr : dynamic_cast<ui::AlertView*>(sheets.back());
    }
    static ui::TextField* nameField(ui::AlertView* a) {
        for (const auto& v : a->subviews())
            if (auto* field = dynamic_cast<ui::TextField*>(v.get())) return field;
        return nullptr;
    }
    // Taps the alert's button through the window and lets the alert fade.
    void press(int index) {
        ui::AlertView* a = alert();
        ASSERT_NE(a, nullptr);
        stage_.ui().tap(a->buttonAtIndex(index));
        stage_.advance(0.3);
    }
    // The alerts gone, the score file's last row and the high-score screen's.
    void expectLastRow(const game::ScoreRow& row) {
        EXPECT_EQ(alert(), nullptr);
        EXPECT_EQ(game::readScores()[9], row);
        game::Highscore* screen = runningLayer<game::Highscore>();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->shownRows()[9].name, row.name);
    }
    template <class T>
    T* runningLayer() {
        CCScene* scene = stage_.director()->runningScene();
        for (uint32_t i = 0; scene && scene->children() && i < scene->children()->count(); ++i)
            if (T* layer = dynamic_cast<T*>(scene->children()->objectAtIndex(i))) return layer;
        return nullptr;
    }

    core::testing::TempDir documents_;
    game::testing::RecordingSound sound_;
    game::testing::RecordingOnline online_;
    enginetest::UiStage stage_;
    HelloWorld* run_ = nullptr;
};

// --- the end of a run

struct Typed {
    const char* name;
    std::string typed;
    int backspaces;
    std::string stored;
};

void PrintTo(const Typed& c, std::ostream* out) {
    *out << c.name;
}

class Names : public RunAlertViews, public ::testing::WithParamInterface<Typed> {};

TEST_P(Names, ATwoKilometreRunAsksForTheNameAndShowsItOnTheHighScoreScreen) {
    core::testing::expectLog("it is missing; the default rows replace it");
    const Typed t = GetParam();
    start(2);
    run_->mutableState().invisibilityFlag = 0;
    run_->setCrashAtKm(2);
    ASSERT_TRUE(framesUntil([&] { return run_->state().gameOver != 0; }));
    const double crashedAt = now();
    ASSERT_TRUE(framesUntil([&] { return alert() != nullptr; }, 120));
    EXPECT_NEAR(now() - crashedAt, 0.84, 2.5 * kFrame);

    ui::AlertView* a = alert();
    EXPECT_EQ(a->title(), "NEW HIGHSCORE");
    EXPECT_EQ(a->message(), "Your Score is 2 Kms.\n\nPlease Enter Your Name\n\n");
    ASSERT_EQ(a->numberOfButtons(), 1);
    EXPECT_EQ(a->buttonTitleAtIndex(0), "OK");
    ui::TextField* field = nameField(a);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->frame(), game::RunAlertViews::nameFieldFrame());
    EXPECT_EQ(field->frame(), gfx::makeRect(40, 115, 200, 20));
    EXPECT_TRUE(field->isFirstResponder()) << "the field takes the keyboard as the alert shows";

    // The director keeps drawing behind the alert; the run itself is over.
    const uint64_t presented = stage_.stage().presentedFrames();
    stage_.ui().type(t.typed);
    for (int i = 0; i < t.backspaces; ++i) stage_.ui().key(gl::Key::Backspace);
    stage_.frame();
    // What the field shows is what is kept: it refuses letters past the name's ten.
    EXPECT_EQ(field->text(), t.stored == "player" ? "" : t.stored);
    EXPECT_GT(stage_.stage().presentedFrames(), presented);
    // Until OK, the row holds the distance under its old name.
    EXPECT_EQ(game::readScores()[9], (game::ScoreRow{"Player10", "2 Kms"}));

    press(0);
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(game::readScores()[9], (game::ScoreRow{t.stored, "2 Kms"}));
    game::Highscore* screen = runningLayer<game::Highscore>();
    ASSERT_NE(screen, nullptr) << "the high-score screen replaces the run";
    EXPECT_EQ(screen->shownRows()[9].name, t.stored);
}

INSTANTIATE_TEST_SUITE_P(Texts, Names,
                         ::testing::Values(Typed{"TwelveLettersKeepTen", "Abcdefghijkl", 0, "Abcdefghij"},
                                           Typed{"LettersPastTenAreRefusedNotCutLater", "Abcdefghijkl", 1,
                                                 "Abcdefghi"},
                                           Typed{"BackspaceTakesTheWholeE", "Zo\u00eb", 1, "Zo"},
                                           Typed{"NothingTypedIsPlayer", "", 0, "player"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Escape on the name alert, a desktop's "not now", keeps the run: it is the
// alert's OK, so the name typed so far is stored with the distance, and
// the high-score screen shows it.
TEST_F(RunAlertViews, EscapeOnTheNameAlertKeepsTheScoreUnderTheTypedName) {
    core::testing::expectLog("it is missing; the default rows replace it");
    start(2);
    run_->mutableState().invisibilityFlag = 0;
    run_->setCrashAtKm(2);
    ASSERT_TRUE(framesUntil([&] { return alert() && alert()->title() == "NEW HIGHSCORE"; }, 400));
    stage_.ui().type("Zoe");
    stage_.ui().key(gl::Key::Escape);
    stage_.advance(0.3);
    expectLastRow({"Zoe", "2 Kms"});
}

TEST_F(RunAlertViews, AZeroKilometreRunIsToldItsShortfallAndOkShowsTheList) {
    core::testing::expectLog("it is missing; the default rows replace it");
    start();
    run_->mutableState().invisibilityFlag = 0;
    run_->setCrashAtKm(0);
    ASSERT_TRUE(framesUntil([&] { return alert() != nullptr; }, 200));
    ui::AlertView* a = alert();
    EXPECT_EQ(a->title(), "GAME OVER");
    EXPECT_EQ(a->message(),
              "Your Score Is  0 Kms,\n\nYou Were Just 2 Kilometers Away To Reach The Top Scorers' List");
    ASSERT_EQ(a->numberOfButtons(), 1);
    EXPECT_EQ(a->buttonTitleAtIndex(0), "OK");
    EXPECT_EQ(nameField(a), nullptr);
    press(0);
    EXPECT_NE(runningLayer<game::Highscore>(), nullptr);
    EXPECT_EQ(game::readScores(), game::defaultScoreRows());
}

// The pause button pressed in the blast's 0.84 s between the crash and the
// name alert: the run has ended, so no pause alert comes, and nothing
// afterwards (Escape, the usual answer to a pause) rewrites the saved name.
TEST_F(RunAlertViews, APauseBetweenTheCrashAndTheNameAlertKeepsTheTypedName) {
    core::testing::expectLog("it is missing; the default rows replace it");
    start(2);
    run_->mutableState().invisibilityFlag = 0;
    run_->setCrashAtKm(2);
    ASSERT_TRUE(framesUntil([&] { return run_->state().gameOver != 0; }));
    stage_.ui().tap({300, 480 - 465});  // the pause button
    stage_.frame();
    EXPECT_EQ(alert(), nullptr) << "a run that has crashed is not paused";
    ASSERT_TRUE(framesUntil([&] { return alert() && alert()->title() == "NEW HIGHSCORE"; }, 120));
    stage_.ui().type("Zoe");
    press(0);
    for (int i = 0; i < 3 && alert(); ++i) {
        stage_.ui().key(gl::Key::Escape);
        stage_.advance(0.3);
    }
    expectLastRow({"Zoe", "2 Kms"});
}

// --- pause

struct Choice {
    const char* name;
    int index;
};

void PrintTo(const Choice& c, std::ostream* out) {
    *out << c.name;
}

class PauseChoices : public RunAlertViews, public ::testing::WithParamInterface<Choice> {};

TEST_P(PauseChoices, ThePauseAlertTakesTheTapsAndItsButtonsResumeRestartOrLeave) {
    const Choice c = GetParam();
    start();
    stage_.advance(1.0);
    // Below the alert's panel, on the left steering half: without the alert
    // a press there steers.
    constexpr gfx::Point kBesideThePanel{40, 420};
    stage_.ui().press(kBesideThePanel, 9);
    stage_.frame();
    ASSERT_TRUE(run_->leftButton()->isSelected());
    stage_.ui().release(kBesideThePanel, 9);
    stage_.frame();
    // The pause button at the top right (300, 465 from the bottom left).
    stage_.ui().tap({300, 480 - 465});
    stage_.frame();
    ui::AlertView* a = alert();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->title(), "GAME PAUSED");
    EXPECT_EQ(a->message(), "");
    ASSERT_EQ(a->numberOfButtons(), 3);
    EXPECT_EQ(a->cancelButtonIndex(), game::kResumeButton);
    EXPECT_EQ(a->buttonTitleAtIndex(game::kResumeButton), "Resume");
    EXPECT_EQ(a->buttonTitleAtIndex(game::kRestartButton), "Restart");
    EXPECT_EQ(a->buttonTitleAtIndex(game::kMainMenuButton), "Main Menu");
    EXPECT_EQ(run_->state().pause, 1);

    // A press on a steering half and a tap on the pause button reach only the
    // alert, while the director's frames go on.
    const uint64_t presented = stage_.stage().presentedFrames();
    stage_.ui().press(kBesideThePanel, 9);
    stage_.frame();
    EXPECT_FALSE(run_->leftButton()->isSelected());
    stage_.ui().release(kBesideThePanel, 9);
    stage_.ui().tap({300, 480 - 465});
    stage_.advance(0.5);
    EXPECT_GT(stage_.stage().presentedFrames(), presented + 20);
    ASSERT_EQ(ui::ModalSheet::sheets().size(), 1u);
    ASSERT_EQ(alert(), a);
    EXPECT_EQ(run_->state().pause, 1);

    const float r1 = run_->r1()->position().y;
    HelloWorld* before = run_;
    press(c.index);
    EXPECT_EQ(alert(), nullptr);
    if (c.index == game::kResumeButton) {
        EXPECT_EQ(runningLayer<HelloWorld>(), before);
        EXPECT_EQ(run_->state().pause, 0);
        EXPECT_NE(run_->r1()->position().y, r1);  // the road scrolls again
    } else if (c.index == game::kRestartButton) {
        HelloWorld* fresh = runningLayer<HelloWorld>();
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, before);
    } else {
        EXPECT_NE(runningLayer<game::Menu>(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, PauseChoices,
                         ::testing::Values(Choice{"Resume", game::kResumeButton},
                                           Choice{"Restart", game::kRestartButton},
                                           Choice{"MainMenu", game::kMainMenuButton}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
