// The menu, high-score, instructions and gameplay screens played on a
// headless stage with a stepped clock and taps: what they draw, the sounds
// they ask for, the online calls and the changes of scene; and the
// application's events reaching the director.
//
// The director runs from the main run loop (step()), so the menu's delayed
// calls fire there too. A test that taps the splash steps past the music's
// 4.0 s, so no delayed call is left for the next test of the process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/testing/SceneStage.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/transitions/CCTransition.h"
#include "game/HelloWorld.h"
#include "game/Highscore.h"
#include "game/Instructions.h"
#include "game/Menu.h"
#include "game/ScoreFile.h"
#include "game/VarnotrekAppDelegate.h"
#include "game/testing/RecordingOnline.h"
#include "game/testing/RecordingSound.h"
#include "game/testing/ScreenPictures.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/views/Application.h"

namespace {

using game::testing::ScreenPictures;
using Kind = game::testing::SoundRequest::Kind;

constexpr double kFrame = 1.0 / 60;

// Screen points, top left: the menu's buttons and the screens' back buttons.
constexpr float kPlay[] = {185, 480 - 270};
constexpr float kHighScores[] = {185, 480 - 190};
constexpr float kInstructions[] = {185, 480 - 110};
constexpr float kStamp[] = {100, 480 - 410};
constexpr float kHighscoreBack[] = {35, 20};
constexpr float kDashboard[] = {160, 480 - 17};
constexpr float kInstructionsBack[] = {30, 20};

// Within a few steps of a channel: JPEG pictures come back nearly, not exactly.
bool near(uint32_t a, uint32_t b) {
    for (int shift = 8; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 6) return false;
    return true;
}

class Screens : public ::testing::Test {
protected:
    Screens() {
        setenv("VARNOTREK_DOCUMENTS", documents_.path().c_str(), 1);
        game::Menu::setSplashShown(false);
    }
    ~Screens() override {
        unsetenv("VARNOTREK_DOCUMENTS");
        game::Menu::setSplashShown(false);
    }

    CCDirector* director() { return stage_.director(); }
    double now() { return stage_.clock().now(); }
    // n frames of the director's own loop, with whatever else is due.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            stage_.clock().advance(kFrame);
            core::RunLoop::main()->runOnce(false);
        }
    }
    void advance(double seconds) { step(static_cast<int>(std::lround(seconds / kFrame))); }
    void tap(const float (&at)[2]) { stage_.tap(at[0], at[1]); }
    uint32_t pixel(const float (&at)[2]) { return stage_.pixel(at[0], at[1]); }
    bool shows(const float (&at)[2], const char* picture) {
        return near(pixel(at), ScreenPictures::colourOf(picture));
    }

    // The running scene's layer of type T, if it has one.
    template <class T>
    T* runningLayer() {
        CCScene* scene = director()->runningScene();
        if (!scene || !scene->children()) return nullptr;
        for (uint32_t i = 0; i < scene->children()->count(); ++i)
            if (T* layer = dynamic_cast<T*>(scene->children()->objectAtIndex(i))) return layer;
        return nullptr;
    }
    size_t count(Kind kind, const std::string& file = {}) {
        size_t n = 0;
        for (const auto& r : sound_.requests()) n += r.kind == kind && r.file == file;
        return n;
    }
    void startWithMenu() {
        director()->runWithScene(game::Menu::scene());
        step();
    }

    core::testing::TempDir documents_;
    ScreenPictures pictures_;
    game::testing::RecordingSound sound_;
    game::testing::RecordingOnline online_;
    enginetest::SceneStage stage_;
};

TEST_F(Screens, TheSplashWaitsForATapThenTheMenuTheStampAndTheMusic) {
    startWithMenu();
    const float centre[] = {160, 240};
    EXPECT_TRUE(shows(centre, "mainscreen2.png"));
    // The game's sounds are preloaded, in order.
    const std::vector<std::pair<Kind, std::string>> preloads = {
        {Kind::PreloadEffect, "Flyby2.mp3"},       {Kind::PreloadMusic, "car racing background music.mp3"},
        {Kind::PreloadMusic, "bgmusic.mp3"},       {Kind::PreloadEffect, "blast.wav"},
        {Kind::PreloadEffect, "pickup.caf"},       {Kind::PreloadEffect, "shoot.wav"},
        {Kind::PreloadEffect, "spark.wav"},        {Kind::PreloadEffect, "footpath.wav"},
        {Kind::PreloadEffect, "powerReceived.caf"}};
    ASSERT_EQ(sound_.requests().size(), preloads.size());
    for (size_t i = 0; i < preloads.size(); ++i) {
        EXPECT_EQ(sound_.requests()[i].kind, preloads[i].first) << i;
        EXPECT_EQ(sound_.requests()[i].file, preloads[i].second) << i;
    }

    advance(2.0);  // the splash waits
    EXPECT_TRUE(shows(centre, "mainscreen2.png"));
    EXPECT_EQ(sound_.requests().size(), preloads.size());

    const double tapped = now();
    tap(centre);
    EXPECT_EQ(sound_.firstTime(Kind::Effect, "Flyby2.mp3"), tapped);
    step();
    const float corner[] = {300, 470};
    EXPECT_TRUE(shows(corner, "car5.png"));
    EXPECT_TRUE(shows(kPlay, "play 1.png"));
    EXPECT_TRUE(shows(kHighScores, "high core 1.png"));
    EXPECT_TRUE(shows(kInstructions, "instructions 1.png"));

    // The stamp: none before 1.5 s, then three blinks within 0.7 s, then still.
    double firstSeen = -1;
    int risings = 0;
    bool was = false;
    std::vector<bool> afterBlinking;
    while (now() < tapped + 3.0) {
        step();
        const bool seen = shows(kStamp, "stamp.png");
        if (seen && firstSeen < 0) firstSeen = now() - tapped;
        if (seen && !was) ++risings;
        was = seen;
        if (now() > tapped + 1.5 + 0.7 + 2 * kFrame) afterBlinking.push_back(seen);
    }
    EXPECT_GE(firstSeen, 1.5);
    EXPECT_LT(firstSeen, 1.5 + 0.7 / 3);
    EXPECT_EQ(risings, 3);
    ASSERT_FALSE(afterBlinking.empty());
    for (bool seen : afterBlinking) EXPECT_EQ(seen, afterBlinking.front());

    // The menu music, 4.0 s after the tap and not before.
    EXPECT_EQ(count(Kind::Music, game::kMenuMusic), 0u);
    advance(1.1);
    ASSERT_EQ(count(Kind::Music, game::kMenuMusic), 1u);
    const double music = *sound_.firstTime(Kind::Music, game::kMenuMusic) - tapped;
    EXPECT_GE(music, 4.0);
    EXPECT_LE(music, 4.0 + 2 * kFrame);
}

TEST_F(Screens, HighScoresShowsTheTenRowsAndOpensTheDashboard) {
    core::testing::expectLog("it is missing; the default rows replace it");
    game::Menu::setSplashShown(true);
    startWithMenu();
    EXPECT_EQ(count(Kind::Music, game::kMenuMusic), 1u);  // a later show plays at once
    tap(kHighScores);
    step(2);
    game::Highscore* screen = runningLayer<game::Highscore>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(director()->runningScene()->children()->count(), 1u);
    EXPECT_EQ(count(Kind::Effect, "pickup.caf"), 1u);
    EXPECT_EQ(online_.calls(), std::vector<std::string>{"launchDashboard"});

    // No file yet: it is made with the default rows, which are shown.
    const game::ScoreRows& rows = screen->shownRows();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.front(), (game::ScoreRow{"Player1", "20 Kms"}));
    EXPECT_EQ(rows.back(), (game::ScoreRow{"Player10", "1 Kms"}));
    EXPECT_EQ(rows, game::defaultScoreRows());
    ASSERT_EQ(screen->nameLabels().size(), 10u);
    EXPECT_EQ(screen->nameLabels().front()->position(), (gfx::Point{70, 410}));
    EXPECT_EQ(screen->scoreLabels().back()->position(), (gfx::Point{235, 50}));
    const float background[] = {300, 240};
    EXPECT_TRUE(shows(background, "high score.jpg"));
    EXPECT_TRUE(shows(kHighscoreBack, "back2.PNG"));

    tap(kDashboard);
    EXPECT_EQ(online_.calls(), (std::vector<std::string>{"launchDashboard", "launchDashboard"}));
    EXPECT_EQ(count(Kind::Effect, "pickup.caf"), 2u);

    tap(kHighscoreBack);
    step();
    CCScene* leaving = director()->runningScene();
    EXPECT_TRUE(dynamic_cast<CCSplitColsTransition*>(leaving) ||
                dynamic_cast<CCShrinkGrowTransition*>(leaving));
    EXPECT_FALSE(dynamic_cast<CCSplitRowsTransition*>(leaving));
    advance(1.2);
    EXPECT_NE(runningLayer<game::Menu>(), nullptr);
    const float corner[] = {300, 470};
    EXPECT_TRUE(shows(corner, "car5.png"));               // no splash again
    EXPECT_EQ(count(Kind::Music, game::kMenuMusic), 1u);  // the music went on
}

// Instructions through the transition rand() mod 3 picks, back through the
// one rand() mod 2 picks; seeds that give every kind.
TEST_F(Screens, InstructionsAndBackUseTheirTransitions) {
    game::Menu::setSplashShown(true);
    startWithMenu();
    bool seenThere[3] = {}, seenBack[2] = {};
    for (unsigned seed = 0;
         seed < 40 && !(seenThere[0] && seenThere[1] && seenThere[2] && seenBack[0] && seenBack[1]); ++seed) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        const int there = std::rand() % 3;
        const int back = std::rand() % 2;
        std::srand(seed);
        tap(kInstructions);
        step();
        CCScene* going = director()->runningScene();
        if (there == 0) {
            EXPECT_TRUE(dynamic_cast<CCSplitRowsTransition*>(going));
        }
        if (there == 1) {
            EXPECT_TRUE(dynamic_cast<CCSplitColsTransition*>(going));
            EXPECT_FALSE(dynamic_cast<CCSplitRowsTransition*>(going));
        }
        if (there == 2) {
            EXPECT_TRUE(dynamic_cast<CCShrinkGrowTransition*>(going));
        }
        seenThere[there] = true;
        advance(1.2);
        ASSERT_NE(runningLayer<game::Instructions>(), nullptr);
        const float centre[] = {160, 240};
        EXPECT_TRUE(shows(centre, "instruction.png"));
        EXPECT_TRUE(shows(kInstructionsBack, "back2.PNG"));

        tap(kInstructionsBack);
        step();
        CCScene* returning = director()->runningScene();
        if (back == 1) {
            EXPECT_TRUE(dynamic_cast<CCSplitColsTransition*>(returning));
            EXPECT_FALSE(dynamic_cast<CCSplitRowsTransition*>(returning));
        } else {
            EXPECT_TRUE(dynamic_cast<CCShrinkGrowTransition*>(returning));
        }
        seenBack[back] = true;
        advance(1.2);
        ASSERT_NE(runningLayer<game::Menu>(), nullptr);
    }
    EXPECT_TRUE(seenThere[0] && seenThere[1] && seenThere[2] && seenBack[0] && seenBack[1]);
    EXPECT_EQ(count(Kind::Music, game::kMenuMusic), 1u);
}

TEST_F(Screens, PlayStopsTheMusicAndStartsTheGameplayWithoutATransition) {
    core::testing::expectLog("the run cannot start without \"Road1.png\"");  // no run art among the stand-ins
    game::Menu::setSplashShown(true);
    startWithMenu();
    tap(kPlay);
    ASSERT_GE(sound_.requests().size(), 2u);
    const auto& last = sound_.requests();
    EXPECT_EQ(last[last.size() - 2].kind, Kind::Effect);
    EXPECT_EQ(last[last.size() - 2].file, "pickup.caf");
    EXPECT_EQ(last.back().kind, Kind::StopMusic);
    step();
    EXPECT_FALSE(dynamic_cast<CCTransitionScene*>(director()->runningScene()));
    EXPECT_NE(runningLayer<game::HelloWorld>(), nullptr);
    EXPECT_EQ(runningLayer<game::Menu>(), nullptr);
}

// The calls the tap asked for run after the menu is gone: the layer stays
// alive for them, and the menu music then starts over the gameplay screen.
TEST_F(Screens, TheMenusDelayedCallsRunAfterItIsLeft) {
    core::testing::expectLog("the run cannot start without \"Road1.png\"");  // no run art among the stand-ins
    startWithMenu();
    const double tapped = now();
    const float centre[] = {160, 240};
    tap(centre);
    step(6);
    tap(kPlay);
    step();
    ASSERT_NE(runningLayer<game::HelloWorld>(), nullptr);
    advance(4.2);
    ASSERT_EQ(count(Kind::Music, game::kMenuMusic), 1u);
    EXPECT_GE(*sound_.firstTime(Kind::Music, game::kMenuMusic) - tapped, 4.0);
    EXPECT_NE(runningLayer<game::HelloWorld>(), nullptr);
}

TEST_F(Screens, ApplicationEventsReachTheDirector) {
    core::Ref<game::VarnotrekAppDelegate> delegate(new game::VarnotrekAppDelegate);
    delegate->observeApplicationEvents();
    startWithMenu();
    ui::Application& app = ui::Application::sharedApplication();
    auto* timerDirector = dynamic_cast<CCTimerDirector*>(director());
    ASSERT_NE(timerDirector, nullptr);

    app.post(ui::LifecycleEvent::WillResignActive);
    EXPECT_TRUE(director()->isPaused());
    app.post(ui::LifecycleEvent::DidBecomeActive);
    EXPECT_FALSE(director()->isPaused());

    app.post(ui::LifecycleEvent::SignificantTimeChange);
    EXPECT_TRUE(director()->nextDeltaTimeZero());
    step();
    EXPECT_FALSE(director()->nextDeltaTimeZero());

    app.post(ui::LifecycleEvent::DidEnterBackground);
    EXPECT_EQ(timerDirector->animationTimer(), nullptr);
    app.post(ui::LifecycleEvent::WillEnterForeground);
    EXPECT_NE(timerDirector->animationTimer(), nullptr);

    ASSERT_GT(CCTextureCache::sharedTextureCache()->count(), 0u);
    app.post(ui::LifecycleEvent::DidReceiveMemoryWarning);
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->count(), 0u);
    EXPECT_NE(runningLayer<game::Menu>(), nullptr);  // the run goes on

    app.post(ui::LifecycleEvent::WillTerminate);
    EXPECT_EQ(director()->runningScene(), nullptr);
}

}  // namespace
