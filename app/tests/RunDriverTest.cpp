// The app's driver of a run on a headless stage: the steering finger through
// the gameplay menu's halves, the autopilot steering a seeded run past a
// distance, and the outcomes that end the app.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "app/RunDriver.h"
#include "engine/testing/SceneStage.h"
#include "engine/testing/UiStage.h"
#include "game/HelloWorld.h"
#include "game/Random.h"
#include "game/RunAlertViews.h"
#include "game/testing/RecordingOnline.h"
#include "game/testing/RecordingSound.h"
#include "game/testing/ScriptedAlerts.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/text/TextField.h"

namespace {

using app::RunDriver;
using game::Steer;

// Sets a seeded run going on the headless stage before each test body. The run's documents lie in
// a temporary folder, and sound, online service and alerts are recorded or scripted.
class Driver : public ::testing::Test {
protected:
    // The documents path and the seed are set before the scene is made, so the run is built with
    // both in force. A frame passes before the running scene is asked for its layer; tests that
    // use run_ straight away assert that it is not null.
    Driver() {
        setenv("VARNOTREK_DOCUMENTS", documents_.path().c_str(), 1);
        game::setFixedSeed(7);
        stage_.director()->runWithScene(game::HelloWorld::scene());
        stage_.frames(1);
        run_ = game::HelloWorld::layerOf(stage_.director()->runningScene());
    }
    // Both settings outlast a test, so they are undone here: the next test must not inherit the
    // seed or a path to a folder that is gone. The members, the folder among them, are destroyed
    // only after this body.
    ~Driver() override {
        game::setFixedSeed(std::nullopt);
        unsetenv("VARNOTREK_DOCUMENTS");
    }
    // Frames with the driver as the app's loop runs it, until it decides.
    RunDriver::Outcome drive(RunDriver& driver, int limit) {
        // One turn is a frame, then the verdict, then the steering, so a hold chosen in one turn
        // meets the game in the next turn's frame. The turn that decides returns before it steers.
        for (int i = 0; i < limit; ++i) {
            stage_.frames(1);
            const RunDriver::Outcome outcome = driver.outcome(stage_.director());
            if (outcome != RunDriver::Outcome::Running) return outcome;
            driver.steer(stage_.director(), stage_.clock().now());
        }
        // Running here means that the limit ran out undecided; a limit of 0 gives it without a
        // single frame.
        return RunDriver::Outcome::Running;
    }

    // Members are destroyed in reverse order: the stage goes first, while the alerts, online and
    // sound objects still exist, and the folder goes last.
    core::testing::TempDir documents_;
    game::testing::RecordingSound sound_;
    game::testing::RecordingOnline online_;
    game::testing::ScriptedAlerts alerts_;
    enginetest::SceneStage stage_;
    // A borrowed pointer into the running scene. After replaceScene it has to be fetched again
    // before the new run can be reached through it.
    game::HelloWorld* run_ = nullptr;
};

TEST_F(Driver, TheFingerHoldsSwitchesAndLiftsThroughTheMenuItems) {
    ASSERT_NE(run_, nullptr);
    app::SteeringFinger finger;
    // What the finger is told to hold, and which menu items must be selected one frame later.
    struct Step {
        Steer hold;
        bool left, right;
    };
    // The order covers each change: a hold repeated, Left to Right with no lift between, a lift,
    // and a press from the lifted state. Ending on None leaves no touch held when the stage is
    // torn down.
    const Step steps[] = {{Steer::Left, true, false},  {Steer::Left, true, false},
                          {Steer::Right, false, true}, {Steer::None, false, false},
                          {Steer::Right, false, true}, {Steer::None, false, false}};
    for (const Step& s : steps) {
        finger.hold(s.hold, stage_.clock().now());
        stage_.frames(1);
        EXPECT_EQ(run_->leftButton()->isSelected(), s.left);
        EXPECT_EQ(run_->rightButton()->isSelected(), s.right);
        EXPECT_EQ(finger.held(), s.hold);
    }
}

TEST_F(Driver, TheAutopilotSteersASeededRunPastTheDistance) {
    app::PlayOptions options;
    options.autopilot = true;
    options.untilKm = 3;
    RunDriver driver(options);
    // Both marks start at 160 and only move apart. A car that ranged from 150 to 165 would give a
    // spread of 15 and pass the check for more than 10; one that stayed at 160 would give 0.
    float leftmost = 160, rightmost = 160;
    bool pressed = false;
    RunDriver::Outcome outcome = RunDriver::Outcome::Running;
    // The driver runs one frame per pass so that the buttons and the car can be sampled in
    // between. The bound of 3000 makes a run that decides nothing fail with Running and not hang.
    for (int i = 0; i < 3000 && outcome == RunDriver::Outcome::Running; ++i) {
        outcome = drive(driver, 1);
        // Latched, because the finger may be lifted again by the time the run ends.
        pressed = pressed || run_->leftButton()->isSelected() || run_->rightButton()->isSelected();
        leftmost = std::min(leftmost, run_->car()->position().x);
        rightmost = std::max(rightmost, run_->car()->position().x);
    }
    EXPECT_EQ(outcome, RunDriver::Outcome::Passed) << RunDriver::describe(outcome, stage_.director());
    // The distance has to be passed, not just reached: with untilKm at 3, the counter reads 4 when
    // the run ends.
    EXPECT_EQ(run_->state().distance, 4);
    EXPECT_TRUE(pressed);
    EXPECT_GT(rightmost - leftmost, 10);  // it did steer
}

// Two runs on one stage show that the options decide what a crash means: Crashed for an autopilot
// still on its way, Passed for a driver that was asked to crash.
TEST_F(Driver, ACrashBeforeTheDistanceFailsAndAnAskedCrashPassesAtTheGameOver) {
    core::testing::expectLog("it is missing; the default rows replace it");
    app::PlayOptions autopilot;
    autopilot.autopilot = true;
    RunDriver pilot(autopilot);
    // These frames run without the driver, which neither steers nor judges until the collision is
    // set up.
    stage_.frames(50);
    // The crash is staged, not waited for: the flag is cleared first, then a pooled car is laid
    // exactly on the player's, and five frames must be enough for the verdict.
    run_->mutableState().invisibilityFlag = 0;
    run_->poolCar(0)->setPosition(run_->car()->position());
    EXPECT_EQ(drive(pilot, 5), RunDriver::Outcome::Crashed);

    app::PlayOptions asked;
    asked.crashAtKm = 0;
    // run_ still refers to the first run's layer from here on, so the rest of the test goes
    // through the director and the alerts only.
    stage_.director()->replaceScene(game::HelloWorld::scene());
    stage_.frames(1);
    RunDriver crash(asked);
    EXPECT_EQ(drive(crash, 200), RunDriver::Outcome::Passed);
    // The count covers the whole test, so the two runs together may show just one alert.
    EXPECT_EQ(alerts_.shown().size(), 1u);
}

// A player's run ends where the game leads, and the app goes on: a crash
// answered with OK opens the high-score screen, a pause answered with "Main
// Menu" the menu; neither is an outcome that stops the app. The same end of
// a scripted run (--autopilot) stops it.
TEST_F(Driver, APlayersRunEndsOnTheGamesScreensAndTheAppGoesOn) {
    core::testing::expectLog("it is missing; the default rows replace it");
    // Both drivers judge the same run and differ only in their options. Neither steers in this
    // test, so what they see is the same.
    RunDriver player{app::PlayOptions{}};
    app::PlayOptions scripted;
    scripted.autopilot = true;
    RunDriver pilot(scripted);
    // The player's verdict is checked after each frame. The pilot is asked as often, but its
    // answer is dropped; the test asks it once more when the game's scene has gone.
    const auto bothDrive = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            stage_.frames(1);
            EXPECT_EQ(player.outcome(stage_.director()), RunDriver::Outcome::Running);
            pilot.outcome(stage_.director());
        }
    };
    EXPECT_FALSE(player.decidesTheEnd());
    run_->startAt(2);
    stage_.frames(10);
    run_->mutableState().invisibilityFlag = 0;
    run_->poolCar(0)->setPosition(run_->car()->position());
    // Stops at the first frame with an alert up, since the answer below needs one pending; after
    // 600 frames without one the assertion ends the test.
    for (int i = 0; i < 600 && !alerts_.pending(); ++i) bothDrive(1);
    ASSERT_TRUE(alerts_.pending()) << "the crash showed no alert";
    alerts_.answer(game::kResumeButton, "Zoe");  // OK
    // The answer leads to another scene, and these frames let the change happen before the running
    // scene is looked at. A null layer then means that the game is no longer on the screen.
    bothDrive(5);
    EXPECT_EQ(game::HelloWorld::layerOf(stage_.director()->runningScene()), nullptr)
        << "the high-score screen";
    EXPECT_EQ(pilot.outcome(stage_.director()), RunDriver::Outcome::Lost);

    stage_.director()->replaceScene(game::HelloWorld::scene());
    bothDrive(2);
    // The earlier pointer belonged to the replaced scene; pauseGame has to reach the new run.
    run_ = game::HelloWorld::layerOf(stage_.director()->runningScene());
    ASSERT_NE(run_, nullptr);
    // No frame passes between the pause and its answer, so the alert must be up as soon as
    // pauseGame returns.
    run_->pauseGame();
    alerts_.answer(game::kMainMenuButton);
    bothDrive(5);
    EXPECT_EQ(game::HelloWorld::layerOf(stage_.director()->runningScene()), nullptr) << "the menu";
}

// --- the arrow keys, as the window's key events reach the app

// What is on the screen when the keys are pressed.
enum class Over { Nothing, TextField, PauseAlert };

// One case: the events are delivered in order, then the focus is lost if asked. The two
// expectations are separate because an alert may keep the finger off while the keys are still
// counted as held: UnderAnAlert expects Right for the keys and None for the finger.
struct Keys {
    const char* name;
    Over over;
    std::vector<std::pair<gl::Key, bool>> events;  // key, pressed
    bool loseFocus;
    Steer keys;     // what the arrow keys hold
    Steer steered;  // the half the finger holds
};

// GoogleTest finds this by the type's namespace and prints the case's name in place of the
// struct's raw bytes, so it must stay beside Keys.
void PrintTo(const Keys& c, std::ostream* out) {
    *out << c.name;
}

// A seeded run on the UI stage, for the window's keys.
class KeyStage : public ::testing::Test {
protected:
    KeyStage() {
        setenv("VARNOTREK_DOCUMENTS", documents_.path().c_str(), 1);
        game::setFixedSeed(7);
        stage_.director()->runWithScene(game::HelloWorld::scene());
        stage_.frame();
        run_ = game::HelloWorld::layerOf(stage_.director()->runningScene());
    }
    ~KeyStage() override {
        game::setFixedSeed(std::nullopt);
        unsetenv("VARNOTREK_DOCUMENTS");
    }
    // A text field over the run taking the keyboard (null when it cannot).
    core::Ref<ui::TextField> editedField() {
        // The field stays in the window's tree until the caller calls removeFromSuperview;
        // dropping the returned reference does not take it off.
        core::Ref<ui::TextField> field = ui::TextField::textFieldWithFrame(gfx::makeRect(20, 20, 200, 30));
        stage_.window()->addSubview(field.get());
        return field->becomeFirstResponder() ? field : nullptr;
    }

    core::testing::TempDir documents_;
    game::testing::RecordingSound sound_;
    game::testing::RecordingOnline online_;
    game::testing::ScriptedAlerts alerts_;
    enginetest::UiStage stage_;
    game::HelloWorld* run_ = nullptr;
};

// The parameter is added here and not in KeyStage, so that suites with different parameter types
// can share that fixture.
class ArrowKeys : public KeyStage, public ::testing::WithParamInterface<Keys> {};

TEST_P(ArrowKeys, HoldAHalfUnlessATextFieldOrAnAlertTakesThem) {
    const Keys k = GetParam();
    ASSERT_NE(run_, nullptr);
    RunDriver driver(app::PlayOptions{});
    core::Ref<ui::TextField> field;
    if (k.over == Over::TextField) {
        field = editedField();
        ASSERT_TRUE(field.get());
    }
    // Filled only for the alert case; the others keep the fixture's scripted alerts. The game is
    // given a pointer to this local, so the scripted ones must be put back before the test
    // returns.
    std::optional<game::RunAlertViews> realAlerts;
    if (k.over == Over::PauseAlert) {
        realAlerts.emplace();
        game::setRunAlerts(&*realAlerts);
        run_->pauseGame();
        ASSERT_EQ(ui::ModalSheet::sheets().size(), 1u);
    }
    // Steering and a frame follow each event, so the finger goes through every state: Left down,
    // Left up, Right down is steered as Left, None, Right, not as the last state alone.
    for (const auto& [key, pressed] : k.events) {
        gl::KeyEvent event;
        event.key = key;
        event.pressed = pressed;
        app::deliverInput(event, driver.runKeys());
        driver.steer(stage_.director(), stage_.stage().clock().now());
        stage_.frame();
    }
    if (k.loseFocus) app::deliverInput(gl::WindowEvent::FocusLost, driver.runKeys());
    // Carries a loss of focus on to the finger; without one it only repeats the last hold.
    driver.steer(stage_.director(), stage_.stage().clock().now());
    stage_.frame();
    EXPECT_EQ(driver.runKeys().held(), k.keys);
    EXPECT_EQ(run_->leftButton()->isSelected(), k.steered == Steer::Left);
    EXPECT_EQ(run_->rightButton()->isSelected(), k.steered == Steer::Right);
    if (k.over == Over::PauseAlert) {
        // The keys pressed no button of the alert: it is still up, the run still paused.
        EXPECT_EQ(ui::ModalSheet::sheets().size(), 1u);
        EXPECT_EQ(run_->state().pause, 1);
        game::setRunAlerts(&alerts_);
    }
    // Some cases end with a key still down. Clearing the keys does not move the finger by itself;
    // the steer after it does.
    driver.runKeys().clear();
    driver.steer(stage_.director(), stage_.stage().clock().now());  // lifts the finger
    if (field) field->removeFromSuperview();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArrowKeys,
    ::testing::Values(
        Keys{"LeftHeld", Over::Nothing, {{gl::Key::Left, true}}, false, Steer::Left, Steer::Left},
        Keys{"RightAfterLeftWasLetGo",
             Over::Nothing,
             {{gl::Key::Left, true}, {gl::Key::Left, false}, {gl::Key::Right, true}},
             false,
             Steer::Right,
             Steer::Right},
        Keys{"BothCancelOut",
             Over::Nothing,
             {{gl::Key::Left, true}, {gl::Key::Right, true}},
             false,
             Steer::None,
             Steer::None},
        Keys{"LetGo",
             Over::Nothing,
             {{gl::Key::Right, true}, {gl::Key::Right, false}},
             false,
             Steer::None,
             Steer::None},
        Keys{"OtherKeysDoNothing",
             Over::Nothing,
             {{gl::Key::Up, true}, {gl::Key::Space, true}},
             false,
             Steer::None,
             Steer::None},
        Keys{"LosingTheFocusLetsGo", Over::Nothing, {{gl::Key::Left, true}}, true, Steer::None, Steer::None},
        Keys{
            "TypedIntoATextField", Over::TextField, {{gl::Key::Left, true}}, false, Steer::None, Steer::None},
        Keys{"UnderAnAlert",
             Over::PauseAlert,
             {{gl::Key::Left, true}, {gl::Key::Left, false}, {gl::Key::Right, true}},
             false,
             Steer::Right,
             Steer::None}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the pause keys, with the game's own alerts

// Where the run stands when the key comes.
enum class Stands { Running, TypingInAField, Crashed };

// One key event and where it finds the run. The flag pauses gives both expectations: the run's
// pause state and whether exactly one sheet is up.
struct PauseKey {
    const char* name;
    Stands stands;
    gl::KeyEvent event;
    bool pauses;
};

void PrintTo(const PauseKey& c, std::ostream* out) {
    *out << c.name;
}

// Leaves pressed at the default of gl::KeyEvent; the cases set only the key, character, modifiers
// and repeat.
gl::KeyEvent keyEvent(gl::Key key, char32_t character = 0, uint16_t mods = gl::KeyMod::None,
                      bool repeat = false) {
    gl::KeyEvent event;
    event.key = key;
    event.character = character;
    event.mods = mods;
    event.repeat = repeat;
    return event;
}

class PauseKeys : public KeyStage, public ::testing::WithParamInterface<PauseKey> {};

TEST_P(PauseKeys, EscapeOrPPauseARunningRunAsItsButtonDoes) {
    const PauseKey k = GetParam();
    ASSERT_NE(run_, nullptr);
    game::RunAlertViews realAlerts;
    // Real alerts serve every case here, so the count of sheets shows what a player would see.
    game::setRunAlerts(&realAlerts);
    RunDriver driver(app::PlayOptions{});
    core::Ref<ui::TextField> field;
    if (k.stands == Stands::TypingInAField) {
        field = editedField();
        ASSERT_TRUE(field.get());
    }
    // Only the flag is set, with no collision, so no crash alert adds a sheet and the expected
    // count stays 0.
    if (k.stands == Stands::Crashed) run_->mutableState().gameOver = 1;
    app::deliverInput(k.event, driver.runKeys());
    driver.steer(stage_.director(), stage_.stage().clock().now());
    stage_.frame();
    EXPECT_EQ(run_->state().pause, k.pauses ? 1 : 0);
    EXPECT_EQ(ui::ModalSheet::sheets().size(), k.pauses ? 1u : 0u);
    if (k.pauses) {
        // A second press is the alert's: Escape resumes, as its cancel button.
        app::deliverInput(keyEvent(gl::Key::Escape), driver.runKeys());
        driver.steer(stage_.director(), stage_.stage().clock().now());
        // Half a second, not a single frame, passes before the sheet is expected to be gone.
        stage_.advance(0.5);
        EXPECT_EQ(run_->state().pause, 0);
        EXPECT_TRUE(ui::ModalSheet::sheets().empty());
    }
    if (field) {
        EXPECT_EQ(field->text(), "");  // a key event carries no text
        field->removeFromSuperview();
    }
    // Must come before realAlerts goes out of scope, as the game holds its address until then.
    game::setRunAlerts(&alerts_);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PauseKeys,
    ::testing::Values(
        PauseKey{"Escape", Stands::Running, keyEvent(gl::Key::Escape), true},
        PauseKey{"P", Stands::Running, keyEvent(gl::Key::Character, U'p'), true},
        PauseKey{"ShiftP", Stands::Running, keyEvent(gl::Key::Character, U'p', gl::KeyMod::Shift), false},
        PauseKey{"ARepeat", Stands::Running, keyEvent(gl::Key::Character, U'p', gl::KeyMod::None, true),
                 false},
        PauseKey{"OtherLetter", Stands::Running, keyEvent(gl::Key::Character, U'o'), false},
        PauseKey{"PTypedInAField", Stands::TypingInAField, keyEvent(gl::Key::Character, U'p'), false},
        PauseKey{"AfterTheCrash", Stands::Crashed, keyEvent(gl::Key::Escape), false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
