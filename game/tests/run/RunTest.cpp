// A run of the game played on a headless stage with a fixed seed and a fixed
// 1/60 s step, against the game's generated art: the frame's arithmetic,
// the road looks and the push-back, steering through the menu's halves, the
// edge sparks, the first drop, immunity, the crash and the game over, the
// name entry, pause, the achievements and replays. The sound, online and
// alert seams record what the run asked for.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/testing/SceneStage.h"
#include "engine/textures/CCTextureCache.h"
#include "game/Achievements.h"
#include "game/HelloWorld.h"
#include "game/Highscore.h"
#include "game/Menu.h"
#include "game/Random.h"
#include "game/ReplayClock.h"
#include "game/RunAlerts.h"
#include "game/ScoreFile.h"
#include "game/testing/RecordingOnline.h"
#include "game/testing/RecordingSound.h"
#include "game/testing/ScriptedAlerts.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gl/Display.h"

namespace {

using game::HelloWorld;
using game::testing::ShownAlert;
using Kind = game::testing::SoundRequest::Kind;

constexpr double kFrame = 1.0 / 60;
constexpr unsigned kSeed = 7;
// Screen points (top left): the middle of each steering half.
constexpr gfx::Point kLeftHalf{80, 240};
constexpr gfx::Point kRightHalf{240, 240};

class Run : public ::testing::Test {
protected:
    Run() {
        setenv("VARNOTREK_DOCUMENTS", documents_.path().c_str(), 1);
        game::setFixedSeed(kSeed);
    }
    ~Run() override {
        if (held_) release();
        game::setFixedSeed(std::nullopt);
        unsetenv("VARNOTREK_DOCUMENTS");
    }

    // A new run that has entered the stage (its frame has not run yet); at
    // `km` when given, by the test-only replay.
    HelloWorld& start(std::optional<int32_t> km = std::nullopt) {
        CCDirector* director = stage_.director();
        if (director->runningScene()) {
            // The old run leaves first, so it draws no random numbers after the new one seeded.
            director->replaceScene(CCScene::node());
            stage_.frames(1);
            director->replaceScene(HelloWorld::scene());
        } else {
            director->runWithScene(HelloWorld::scene());
        }
        stage_.frames(1);
        run_ = HelloWorld::layerOf(stage_.director()->runningScene());
        if (!run_) throw std::runtime_error("no gameplay layer: is the game's art in the bundle?");
        if (km) run_->startAt(*km);
        return *run_;
    }
    HelloWorld& run() { return *run_; }
    game::RunState& state() { return run_->mutableState(); }
    void frames(int n = 1) { stage_.frames(n); }
    // Frames until `done` holds (at most `limit`); false when it never did.
    bool framesUntil(const std::function<bool()>& done, int limit = 20000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frames();
        }
        return done();
    }
    bool untilKm(int32_t km) {
        return framesUntil([&] { return run_->state().distance >= km; });
    }
    // The car cannot crash until made mortal again (an invisibility that never ends).
    void makeImmune() {
        state().invisibilityFlag = 1;
        state().iLimit = 1e9f;
        state().iFlag = 0;
    }
    void makeMortal() { state().invisibilityFlag = 0; }
    gfx::Point carAt() { return run_->car()->position(); }

    // A finger held on one half, through the window's pointer entry.
    void press(gfx::Point at) {
        gl::Display::deliverPointerEvent(
            {gl::PointerEvent::Phase::Began, 5, at.x, at.y, stage_.clock().now()});
        held_ = at;
    }
    void release() {
        gl::Display::deliverPointerEvent(
            {gl::PointerEvent::Phase::Ended, 5, held_->x, held_->y, stage_.clock().now()});
        held_.reset();
    }
    size_t count(Kind kind, const std::string& file = {}) {
        size_t n = 0;
        for (const auto& r : sound_.requests()) n += r.kind == kind && r.file == file;
        return n;
    }
    size_t calls(const std::string& call) {
        size_t n = 0;
        for (const std::string& c : online_.calls()) n += c == call;
        return n;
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
    game::testing::ScriptedAlerts alerts_;
    enginetest::SceneStage stage_;
    HelloWorld* run_ = nullptr;
    std::optional<gfx::Point> held_;
};

// --- the frame's arithmetic

TEST_F(Run, StartsWithTheLabelsThePoolAndTheFirstDropDue) {
    start();
    EXPECT_EQ(run().distanceLabel()->string(), "0 Kms");
    EXPECT_EQ(run().scoreLabel()->string(), "SCORE: 0");
    EXPECT_EQ(run().state().powerDroppingDistance, 5);
    EXPECT_EQ(carAt(), (gfx::Point{160, 10}));
    // Lanes: 1 to 10 from 70 in steps of 20, then the side lanes.
    const int lanes[] = {70, 90, 110, 130, 150, 170, 190, 210, 230, 250, 9, 28, 46, 275, 293, 313};
    for (int lane = 1; lane <= 16; ++lane) EXPECT_EQ(run().state().track[lane], lanes[lane - 1]) << lane;
    EXPECT_EQ(count(Kind::Music, "bgmusic.mp3"), 1u);
    frames();
    // Every one of the twenty cars spawns in the first frame, above the
    // screen (lanes 1 to 13) or below it (14 to 16).
    for (int i = 0; i < game::kActiveCars; ++i) {
        EXPECT_EQ(run().state().enterFlag[i], 1) << i;
        const float y = run().poolCar(i)->position().y;
        EXPECT_TRUE(run().state().trackNumber[i] >= 14 ? y <= -100 + 10 : y >= 480 - 12) << i << " at " << y;
    }
}

TEST_F(Run, RollsInForFortyFourFramesThenTheRoadScrolls) {
    start();
    makeImmune();
    frames(43);
    EXPECT_FLOAT_EQ(carAt().y, 117.5f);
    EXPECT_FLOAT_EQ(run().r1()->position().y, 480);  // the road stands still while the car rolls in
    frames();
    EXPECT_FLOAT_EQ(carAt().y, 120);
    EXPECT_LT(run().r1()->position().y, 480);
    frames(10);
    EXPECT_FLOAT_EQ(carAt().y, 120);
}

TEST_F(Run, BasicSpeedStopsAtFourPointZeroEightAfterFiftyOneFrames) {
    start();
    makeImmune();
    frames(50);
    EXPECT_LT(run().state().vel, 4.0f);
    frames();
    EXPECT_FLOAT_EQ(run().state().vel, 4.08f);
    frames(30);
    EXPECT_FLOAT_EQ(run().state().vel, 4.08f);
}

TEST_F(Run, TheFirstRecycleCountsOneKilometreAndTenPoints) {
    start();
    makeImmune();
    ASSERT_TRUE(framesUntil([&] { return run().r1()->position().y < 0 || run().state().distance > 0; }));
    // The frame that took r1 below the screen recycled r2 at once.
    EXPECT_EQ(run().state().distance, 1);
    EXPECT_EQ(run().distanceLabel()->string(), "1 Kms");
    EXPECT_EQ(run().scoreLabel()->string(), "SCORE:10");
    EXPECT_FLOAT_EQ(run().r2()->position().y, 960.0f - (run().state().iVel + 25.0f));
}

// The decoration: the bridge scrolls with the road while the distance is
// below 44 km (back at y 10000, turned to -100 degrees, once below -400);
// its first three cars drive up 2 points a frame plus their lane's speed,
// the next three down, flipped, each starting over past its end; the
// desert's bridge scrolls from 72 km on and comes back at y 7000 once below
// -200.
TEST_F(Run, TheBridgesScrollAndTheirCarsDrive) {
    start(10);
    makeImmune();
    frames();
    const auto step = [&] {
        const game::RunState& s = run().state();
        return static_cast<float>(static_cast<double>(s.vel) + 0.5 + static_cast<double>(s.iVel * 0.5f) +
                                  static_cast<double>(s.fast));
    };
    CCLayer* bridge = run().bridgeLayer();
    float y = bridge->position().y;
    frames();
    EXPECT_NEAR(bridge->position().y, y - step(), 1e-3);
    bridge->setPosition({0, -401});
    frames();
    EXPECT_FLOAT_EQ(bridge->rotation(), -100);
    EXPECT_NEAR(bridge->position().y, 10000 - step(), 1e-2);

    for (int i = 0; i < 6; ++i) {
        const float x = static_cast<float>(run().state().track[i + 3]);
        const float v = run().state().trackSpeed[i];
        CCSprite* car = run().bridgeCar(i);
        EXPECT_EQ(car->flipY(), i >= 3) << i;
        car->setPosition({x, 100});
        frames();
        EXPECT_FLOAT_EQ(car->position().y, i < 3 ? 100 + 2 + v : 100 - 2 - v) << i;
        car->setPosition({x, i < 3 ? 401.0f : -11.0f});
        frames();
        EXPECT_FLOAT_EQ(car->position().y, i < 3 ? -10.0f * static_cast<float>(i) + 2 + v
                                                 : 400.0f + 10.0f * static_cast<float>(i) - 2 - v)
            << i;
    }

    start(46);
    makeImmune();
    y = run().bridgeLayer()->position().y;
    frames();
    EXPECT_FLOAT_EQ(run().bridgeLayer()->position().y, y);  // no longer scrolls

    start(72);
    makeImmune();
    CCSprite* desert = run().desertBridge();
    desert->setPosition({160, -150});
    frames();
    EXPECT_NEAR(desert->position().y, -150 - step(), 1e-3);
    desert->setPosition({160, -200 + step() / 2});
    frames();
    EXPECT_FLOAT_EQ(desert->position().y, 7000);
}

// --- the set-up

// The splash starts loading the run's pictures in the background: once they
// are in, building a run decodes no picture of its own (PLAY answers at once).
TEST_F(Run, TheSplashPreloadsEveryPictureTheRunLoads) {
    CCTextureCache::purgeSharedTextureCache();
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    game::Menu::setSplashShown(false);
    stage_.director()->runWithScene(game::Menu::scene());
    stage_.frames(2);  // the splash's first tick starts the loading
    CCTextureCache::waitForLoaderThreads();
    // The main run loop uploads what the loaders decoded, a share an iteration.
    while (core::RunLoop::main()->runOnce(false)) {
    }
    const size_t preloaded = CCTextureCache::sharedTextureCache()->count();
    start();
    EXPECT_TRUE(run().playable());
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->count(), preloaded)
        << "the run loaded pictures the splash did not preload";
}

// --- road looks and the push-back

struct Look {
    int32_t km;
    int32_t left, right, gap;
};

void PrintTo(const Look& c, std::ostream* out) {
    *out << c.km << " km";
}

class RoadLooks : public Run, public ::testing::WithParamInterface<Look> {};

// The change comes with the kilometre counted at the change's distance: the
// transition segment is taken in, and the limits and the gap change, in the
// frame that takes the distance from km to km + 1.
TEST_P(RoadLooks, NarrowTheRoadWhenTheTransitionSegmentIsTakenIn) {
    const Look look = GetParam();
    start(look.km);
    makeImmune();
    const int32_t leftBefore = run().state().leftRdLimit;
    CCSprite* segmentBefore = run().r1();
    ASSERT_TRUE(
        framesUntil([&] { return run().state().distance == look.km + 1 || run().r1() != segmentBefore; }));
    EXPECT_EQ(run().state().distance, look.km + 1);
    EXPECT_EQ(run().state().leftRdLimit, look.left);
    EXPECT_EQ(run().state().rightRdLimit, look.right);
    EXPECT_EQ(run().state().gap, look.gap);
    EXPECT_NE(leftBefore, look.left);
    EXPECT_NE(run().r1(), segmentBefore);  // the transition segment
}

INSTANTIATE_TEST_SUITE_P(Changes, RoadLooks,
                         ::testing::Values(Look{49, 90, 230, 150}, Look{69, 105, 215, 170},
                                           Look{109, 122, 198, 180}),
                         [](const auto& info) { return std::to_string(info.param.km) + "Km"; });

struct PushBack {
    const char* name;
    int32_t km;  // a distance past the change
    float from, to;
    double seconds;
};

void PrintTo(const PushBack& c, std::ostream* out) {
    *out << c.name;
}

class PushBacks : public Run, public ::testing::WithParamInterface<PushBack> {};

TEST_P(PushBacks, BringTheCarInWithOneTimedMoveAtATime) {
    const PushBack p = GetParam();
    start(p.km);
    makeImmune();
    frames(2);
    run().car()->setPosition({p.from, carAt().y});
    frames();
    EXPECT_EQ(run().state().moveToFlag, 1);
    EXPECT_FLOAT_EQ(run().edgeSparks()->scale(), 0);
    // Halfway, the move goes on and no second move started.
    frames(static_cast<int>(p.seconds * 60 / 2));
    EXPECT_EQ(run().state().moveToFlag, 1);
    const float halfway = carAt().x;
    EXPECT_GT(std::abs(halfway - p.from), 0.5f);
    EXPECT_GT(std::abs(p.to - halfway), 0.5f);
    frames(static_cast<int>(p.seconds * 60 / 2) + 3);
    EXPECT_FLOAT_EQ(carAt().x, p.to);
    EXPECT_EQ(run().state().moveToFlag, 0);
}

INSTANTIATE_TEST_SUITE_P(Moves, PushBacks,
                         ::testing::Values(PushBack{"LeftAt50", 50, 80, 90, 1.0},
                                           PushBack{"RightAt50", 50, 240, 230, 1.0},
                                           PushBack{"LeftAt70", 70, 100, 106, 0.7},
                                           PushBack{"RightAt110", 110, 205, 197, 0.3}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- steering and the edge

struct Edge {
    const char* name;
    gfx::Point half;
    bool left;
};

void PrintTo(const Edge& c, std::ostream* out) {
    *out << c.name;
}

class Edges : public Run, public ::testing::WithParamInterface<Edge> {};

TEST_P(Edges, HoldingPastTheLimitSparksAndScrapesEveryFrameUntilTheCrash) {
    const Edge e = GetParam();
    start();
    makeImmune();
    frames(45);
    const float limit = static_cast<float>(e.left ? run().state().leftRdLimit : run().state().rightRdLimit);
    const float step = e.left ? -game::kSteerStep : game::kSteerStep;
    run().car()->setPosition({limit, carAt().y});
    press(e.half);
    frames();
    EXPECT_TRUE((e.left ? run().leftButton() : run().rightButton())->isSelected());
    EXPECT_FLOAT_EQ(carAt().x, limit + step);  // once more, past the limit
    EXPECT_FLOAT_EQ(run().car()->rotation(), e.left ? -10 : 10);
    EXPECT_EQ(count(Kind::Effect, "footpath.wav"), 0u);
    frames(3);
    EXPECT_FLOAT_EQ(carAt().x, limit + step);            // held there
    EXPECT_EQ(count(Kind::Effect, "footpath.wav"), 3u);  // once a frame
    const gfx::Size size = run().car()->contentSize();
    const gfx::Point sparks = run().edgeSparks()->position();
    EXPECT_NEAR(sparks.x, carAt().x + (e.left ? -1 : 1) * size.width / 2.5f, 1e-3);
    EXPECT_NEAR(sparks.y, carAt().y + size.height / 3.0f, 1e-3);
    state().gameOver = 1;
    frames(3);
    EXPECT_EQ(count(Kind::Effect, "footpath.wav"), 3u);  // none after the crash
    release();
    frames(20);
    EXPECT_FLOAT_EQ(run().car()->rotation(), e.left ? 0 : -7);  // the release's wobble
}

INSTANTIATE_TEST_SUITE_P(Sides, Edges,
                         ::testing::Values(Edge{"Left", kLeftHalf, true}, Edge{"Right", kRightHalf, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Run, SlidingTheFingerAcrossSwitchesTheSteering) {
    start();
    makeImmune();
    frames(45);
    const float x = carAt().x;
    press(kLeftHalf);
    frames(4);
    EXPECT_FLOAT_EQ(carAt().x, x - 4 * game::kSteerStep);
    gl::Display::deliverPointerEvent(
        {gl::PointerEvent::Phase::Moved, 5, kRightHalf.x, kRightHalf.y, stage_.clock().now()});
    held_ = kRightHalf;
    frames(6);
    EXPECT_FALSE(run().leftButton()->isSelected());
    EXPECT_FLOAT_EQ(carAt().x, x + 2 * game::kSteerStep);
}

// --- power-ups

TEST_F(Run, TheFirstPowerUpDropsAtFiveKilometres) {
    start();
    makeImmune();
    const auto dropped = [&] {
        for (int kind = 1; kind <= 6; ++kind)
            if (run().pickUp(kind)->position().y > 0) return kind;
        return 0;
    };
    ASSERT_TRUE(framesUntil([&] { return run().state().distance == 5; }));
    const int kind = dropped();
    ASSERT_NE(kind, 0);
    EXPECT_EQ(kind, run().state().power);
    const gfx::Point at = run().pickUp(kind)->position();
    EXPECT_GE(at.x, 40);
    EXPECT_LT(at.x, 290);
    EXPECT_GT(at.y, 490);  // dropped at 500, fallen one frame
    EXPECT_EQ(run().state().powerDroppingDistance, 10);
}

// A drop lands at x drawn within the road of the current look, at y 500,
// and falls iVel / 5 + 2 points a frame; the next is due 5 km later.
struct DropRoad {
    const char* name;
    int32_t km;
    int32_t gap;
    float minX, maxX;
};

void PrintTo(const DropRoad& c, std::ostream* out) {
    *out << c.name;
}

class Drops : public Run, public ::testing::WithParamInterface<DropRoad> {};

TEST_P(Drops, LandWithinTheRoadAndFall) {
    const DropRoad d = GetParam();
    start(d.km);
    makeImmune();
    ASSERT_EQ(run().state().gap, d.gap);
    state().powerDroppingDistance = run().state().distance;
    frames();
    const int kind = run().state().power;
    ASSERT_GE(kind, 1);
    ASSERT_LE(kind, 6);
    EXPECT_EQ(run().state().powerDroppingDistance, run().state().distance + 5);
    CCSprite* drop = run().pickUp(kind);
    const float fall = run().state().iVel / 5 + 2;
    EXPECT_GE(drop->position().x, d.minX);
    EXPECT_LE(drop->position().x, d.maxX);
    EXPECT_FLOAT_EQ(drop->position().y, 500 - fall);
    const float y = drop->position().y;
    frames();
    EXPECT_FLOAT_EQ(drop->position().y, y - (run().state().iVel / 5 + 2));
    // The x is drawn afresh each time: thirty more drops stay on the road.
    for (int n = 0; n < 30; ++n) {
        state().powerDroppingDistance = run().state().distance;
        frames();
        const float x = run().pickUp(run().state().power)->position().x;
        EXPECT_GE(x, d.minX) << n;
        EXPECT_LE(x, d.maxX) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, Drops,
                         ::testing::Values(DropRoad{"Start", 10, 0, 40, 289},
                                           DropRoad{"Second", 55, 150, 95, 224},
                                           DropRoad{"Desert", 80, 170, 110, 209},
                                           DropRoad{"Last", 120, 180, 125, 194}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Immunity {
    const char* name;
    int kind;  // 0: none
    bool crashes;
    bool rams;
};

void PrintTo(const Immunity& c, std::ostream* out) {
    *out << c.name;
}

class Immunities : public Run, public ::testing::WithParamInterface<Immunity> {};

TEST_P(Immunities, ACarOnTheCrashRectangleEndsTheRunUnlessAPowerUpProtects) {
    const Immunity c = GetParam();
    start();
    makeImmune();
    frames(50);
    makeMortal();
    if (c.kind) {
        run().dropPowerUp(c.kind, carAt());
        frames();
        ASSERT_EQ(run().pickUp(c.kind)->position(), (gfx::Point{-20, -20})) << "not picked up";
        EXPECT_EQ(count(Kind::Effect, "powerReceived.caf"), 1u);
        EXPECT_EQ(run().state().powerDroppingDistance, 0);  // drops wait for the warning
    }
    const int32_t score = run().state().score;
    run().poolCar(0)->setPosition(carAt());
    frames();
    EXPECT_EQ(run().state().gameOver, c.crashes ? 1 : 0);
    EXPECT_EQ(run().state().score - score, c.rams ? 100 : 0);
    if (c.rams) {
        const float y = run().poolCar(0)->position().y;  // thrown off the road
        EXPECT_TRUE(y < 0 || y > 400) << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Immunities,
                         ::testing::Values(Immunity{"None", 0, true, false}, Immunity{"Bomb", 1, false, true},
                                           Immunity{"Nitro", 5, false, true},
                                           Immunity{"Invisibility", 6, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What follows the car: nitro's smoke, shown with the boost, at a quarter
// of the car's width right of it and half its height below; the
// invisibility ring at the car's x, half its height below, parked at
// (-100, -100) while invisibility is off.
TEST_F(Run, TheSmokeAndTheRingFollowTheCar) {
    start(10);
    frames();
    const gfx::Size size = run().car()->contentSize();
    EXPECT_FALSE(run().smoke()->visible());
    EXPECT_EQ(run().ring()->position(), (gfx::Point{-100, -100}));
    run().dropPowerUp(5, carAt());
    frames();
    EXPECT_TRUE(run().smoke()->visible());
    EXPECT_EQ(run().state().fast, 8);
    EXPECT_NEAR(run().smoke()->position().x, carAt().x + 0.25f * size.width, 1e-3);
    EXPECT_NEAR(run().smoke()->position().y, carAt().y - 0.5f * size.height, 1e-3);
    run().dropPowerUp(6, carAt());
    frames();
    EXPECT_EQ(run().state().invisibilityFlag, 1);
    EXPECT_NEAR(run().ring()->position().x, carAt().x, 1e-3);
    EXPECT_NEAR(run().ring()->position().y, carAt().y - 0.5f * size.height, 1e-3);
    state().iLimit = 0.001f;
    frames();
    EXPECT_EQ(run().state().invisibilityFlag, 0);
    EXPECT_EQ(run().ring()->position(), (gfx::Point{-100, -100}));
}

// A destruction blows up every car on screen and starts a stay-away, whose
// warning schedules the next drop; one that finds no car on screen starts
// nothing, so no power-up drops again in that run (kept as the game has it).
struct Burst {
    const char* name;
    bool carOnScreen;
};

void PrintTo(const Burst& c, std::ostream* out) {
    *out << c.name;
}

class Bursts : public Run, public ::testing::WithParamInterface<Burst> {};

TEST_P(Bursts, ADestructionStartsAStayAwayOnlyWhenItBlewSomethingUp) {
    const Burst b = GetParam();
    start(1);  // past 0 km: a drop distance of 0 would match at once
    makeImmune();
    frames(50);
    // Every car far above the screen (they keep their lanes), one on screen when asked.
    for (int i = 0; i < game::kActiveCars; ++i) {
        CCSprite* car = run().poolCar(i);
        const bool up = run().state().trackNumber[i] < 14;
        const float far = 2000.0f + 40.0f * static_cast<float>(i);
        car->setPosition({car->position().x, up ? far : -far});
    }
    if (b.carOnScreen) run().poolCar(3)->setPosition({run().poolCar(3)->position().x, 300});
    const int32_t score = run().state().score;
    run().dropPowerUp(4, carAt());
    frames();
    EXPECT_EQ(count(Kind::Effect, "powerReceived.caf"), 0u);  // the destruction is silent
    EXPECT_EQ(run().state().score - score, b.carOnScreen ? 100 : 0);
    EXPECT_EQ(run().state().stayAwayFlag, b.carOnScreen ? 1 : 0);
    if (b.carOnScreen) {
        EXPECT_EQ(run().scoreLabel()->string(), "Score:" + std::to_string(run().state().score));
    }
    frames(120);
    if (b.carOnScreen) {
        EXPECT_GT(run().state().powerDroppingDistance, run().state().distance);  // the stay-away's warning
    } else {
        EXPECT_EQ(run().state().powerDroppingDistance, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, Bursts,
                         ::testing::Values(Burst{"OneCarOnScreen", true}, Burst{"NoCarOnScreen", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The extra speed by distance window, one frame from a set value: slow
// growth before 44 km, a fall over the five kilometres before the first
// road change (not below 0.5), faster growth from 49 km, the saw-tooth cap
// at 6.9, and nitro freezing it (the cap still applies).
struct ExtraSpeed {
    const char* name;
    int32_t km;
    float before;
    bool nitro;
    float after;
};

void PrintTo(const ExtraSpeed& c, std::ostream* out) {
    *out << c.name;
}

class ExtraSpeeds : public Run, public ::testing::WithParamInterface<ExtraSpeed> {};

TEST_P(ExtraSpeeds, FollowTheDistanceWindowsAndTheCap) {
    const ExtraSpeed c = GetParam();
    start(c.km);
    makeImmune();
    state().iVel = c.before;
    state().fastFlag = c.nitro ? 1 : 0;
    frames();
    EXPECT_FLOAT_EQ(run().state().iVel, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ExtraSpeeds,
    ::testing::Values(ExtraSpeed{"EarlyGrowsSlowly", 10, 1.0f, false, static_cast<float>(1.0 + 0.0015)},
                      ExtraSpeed{"BeforeTheChangeFalls", 46, 1.0f, false, static_cast<float>(1.0 - 0.01)},
                      ExtraSpeed{"BeforeTheChangeStopsAtHalf", 46, 0.5f, false, 0.5f},
                      ExtraSpeed{"AfterTheChangeGrowsFaster", 60, 1.0f, false,
                                 static_cast<float>(1.0 + 0.0035)},
                      ExtraSpeed{"PastTheCapFallsBack", 60, 6.899f, false, 6.85f},
                      ExtraSpeed{"SevenGrowsNoMoreAndIsCapped", 10, 7.0f, false, 6.85f},
                      ExtraSpeed{"NitroFreezesIt", 10, 1.0f, true, 1.0f},
                      ExtraSpeed{"NitroKeepsTheCap", 60, 6.95f, true, 6.85f}),
    [](const auto& info) { return std::string(info.param.name); });

// Each effect's timer near its warning, then near its end: the warning
// schedules the next drop (stay-away 4 km ahead, the others 7, plus the
// extra speed's whole part), nitro's boost and smoke end with it, and the
// effect ends once the timer is below 0 (the bullets' stream index with it).
struct EffectTimer {
    const char* name;
    int32_t game::RunState::*flag;
    float game::RunState::*limit;
    int32_t game::RunState::*warned;  // 1 until the warning is given
    float warnBelow;
    int32_t nextDropKm;
};

void PrintTo(const EffectTimer& c, std::ostream* out) {
    *out << c.name;
}

class Timers : public Run, public ::testing::WithParamInterface<EffectTimer> {};

TEST_P(Timers, WarnAndScheduleTheNextDropThenEnd) {
    const EffectTimer t = GetParam();
    start(10);  // past the drops' first distance: a drop distance of 0 never matches
    makeImmune();
    frames();
    state().*t.flag = 1;
    state().*t.warned = 1;
    state().*t.limit = t.warnBelow + 0.001f;  // warned within this frame's passes
    state().powerDroppingDistance = 0;
    if (t.flag == &game::RunState::fastFlag) state().fast = 8;
    if (t.flag == &game::RunState::bulletFlag) state().indexVar = 3;
    frames();
    EXPECT_EQ(run().state().*t.flag, 1);
    EXPECT_EQ(run().state().*t.warned, 0);
    EXPECT_EQ(run().state().powerDroppingDistance,
              run().state().distance + t.nextDropKm + static_cast<int32_t>(run().state().iVel));
    if (t.flag == &game::RunState::fastFlag) {
        EXPECT_EQ(run().state().fast, 0);
    }

    state().*t.limit = 0.001f;  // below 0 within this frame's passes
    frames();
    EXPECT_EQ(run().state().*t.flag, 0);
    EXPECT_EQ(run().state().*t.warned, 1);  // held at its start again
    if (t.flag == &game::RunState::bulletFlag) {
        EXPECT_EQ(run().state().indexVar, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Timers,
    ::testing::Values(EffectTimer{"Bomb", &game::RunState::bombSelectedFlag, &game::RunState::bLimit,
                                  &game::RunState::bFlag, 3.0f, 7},
                      EffectTimer{"Bullets", &game::RunState::bulletFlag, &game::RunState::shootLimit,
                                  &game::RunState::shootFlag, 3.0f, 7},
                      EffectTimer{"StayAway", &game::RunState::stayAwayFlag, &game::RunState::saLimit,
                                  &game::RunState::saFlag, 3.0f, 4},
                      EffectTimer{"Nitro", &game::RunState::fastFlag, &game::RunState::desLimit,
                                  &game::RunState::desFlag, 4.0f, 7},
                      EffectTimer{"Invisibility", &game::RunState::invisibilityFlag, &game::RunState::iLimit,
                                  &game::RunState::iFlag, 3.0f, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// The bullets: the first leaves the car's top and rises 5 points a frame
// (0.25 in each of twenty passes), the next joins each time the newest
// passes y 200, up to six; once the effect has ended, those above y 150
// drift up 2.5 points a frame and are parked above 490.
TEST_F(Run, BulletsFlyInAStreamOfUpToSixThenDriftAway) {
    start(10);
    makeImmune();
    frames();
    const gfx::Point car = carAt();
    const float top = car.y + run().car()->contentSize().height;
    state().bulletFlag = 1;
    state().shootLimit = 6.0f;
    state().shootFlag = 1;
    frames();
    EXPECT_EQ(count(Kind::Effect, "shoot.wav"), 1u);
    EXPECT_FLOAT_EQ(run().bullet(0)->position().x, car.x);
    EXPECT_FLOAT_EQ(run().bullet(0)->position().y, top + 5);
    EXPECT_EQ(run().state().indexVar, 0);
    EXPECT_FLOAT_EQ(run().state().shootLimit, [] {
        float limit = 6.0f;
        for (int pass = 0; pass < game::kActiveCars; ++pass) limit = game::lessBy(limit, 0.0004);
        return limit;
    }());
    ASSERT_TRUE(framesUntil([&] { return run().state().indexVar == 1; }, 100));
    EXPECT_GT(run().bullet(0)->position().y, 200);
    // The second left the car's top in the pass that let it in.
    EXPECT_GT(run().bullet(1)->position().y, top);
    EXPECT_LE(run().bullet(1)->position().y, top + 5);
    ASSERT_TRUE(framesUntil([&] { return run().state().indexVar == 5; }, 400));
    frames(30);
    EXPECT_EQ(run().state().indexVar, 5);  // six at most

    // The effect ends: the stream stops, the bullets drift up slowly.
    state().shootLimit = 0.0001f;
    frames();
    ASSERT_EQ(run().state().bulletFlag, 0);
    EXPECT_EQ(run().state().indexVar, 0);
    std::vector<float> before;
    for (int b = 0; b < game::kBullets; ++b) before.push_back(run().bullet(b)->position().y);
    frames();
    for (int b = 0; b < game::kBullets; ++b) {
        const float y = before[b];
        const float now = run().bullet(b)->position().y;
        if (y > 150 && y + 2.5f <= 490) {
            EXPECT_NEAR(now, y + 2.5f, 1e-3) << b;
        } else if (y <= 150) {
            EXPECT_FLOAT_EQ(now, y) << b;
        }
    }
}

// A bullet that meets a car blows it up (100 points, "blast.wav") and
// throws it off the road; the bullet flies on. The blast, seven frames of
// 0.1 s, parks when done and the next traffic pass removes it.
TEST_F(Run, ABulletBlowsUpTheCarItMeetsAndTheBlastGoesWhenDone) {
    start(10);
    makeImmune();
    frames();
    CCSprite* bullet = run().bullet(0);
    bullet->setPosition({200, 300});  // in flight, no effect running: it drifts up
    CCSprite* other = run().poolCar(0);
    ASSERT_LT(run().state().trackNumber[0], 14);
    ASSERT_EQ(run().state().enterFlag[0], 1);
    const float move = run().traffic().front().dy;
    other->setPosition({200, 300 - move});
    const int32_t score = run().state().score;
    frames();
    EXPECT_EQ(run().state().score - score, 100);
    EXPECT_EQ(run().scoreLabel()->string(), "SCORE:" + std::to_string(run().state().score));
    EXPECT_EQ(count(Kind::Effect, "blast.wav"), 1u);
    EXPECT_FLOAT_EQ(other->position().y, -15);  // thrown off the road
    EXPECT_GT(bullet->position().y, 300);       // flying on
    EXPECT_EQ(run().liveBlasts(), 1u);
    frames(30);  // half a second: still blowing up
    EXPECT_EQ(run().liveBlasts(), 1u);
    EXPECT_TRUE(framesUntil([&] { return run().liveBlasts() == 0; }, 20));
}

// The stay-away throws every car of lanes 1 to 10 that reaches the top of
// the screen (y above 475) off the road, to y -100; the side lanes keep
// theirs.
TEST_F(Run, TheStayAwayThrowsTheCarsAtTheTopOffTheRoad) {
    start(10);
    makeImmune();
    frames();  // every car spawns: lanes 1 to 13 above the screen
    state().stayAwayFlag = 1;
    state().saLimit = 4.0f;
    state().saFlag = 1;
    std::vector<float> before;
    for (int i = 0; i < game::kActiveCars; ++i) before.push_back(run().poolCar(i)->position().y);
    frames();
    int thrown = 0;
    for (int i = 0; i < game::kActiveCars; ++i) {
        const int lane = run().state().trackNumber[i];
        const float y = run().poolCar(i)->position().y;
        if (lane < 11 && before[i] > 485) {
            EXPECT_FLOAT_EQ(y, -100) << "car " << i << " in lane " << lane;
            ++thrown;
        } else if (lane >= 11) {
            EXPECT_NE(y, -100) << "car " << i << " in lane " << lane;
        }
    }
    EXPECT_GT(thrown, 0);
}

// Where the traffic goes by distance: the lanes each window draws from, the
// count that fills a lane there, and the edge sparks' size put back in the
// windows after a road change. Every car spawns in the run's first frame.
struct LaneWindow {
    const char* name;
    int32_t km;
    int firstLane, lastLane;
    int32_t limit;
    bool sparksRestored;
};

void PrintTo(const LaneWindow& c, std::ostream* out) {
    *out << c.name;
}

class LaneWindows : public Run, public ::testing::WithParamInterface<LaneWindow> {};

TEST_P(LaneWindows, ChooseTheLanesAndHowManyCarsFillOne) {
    const LaneWindow w = GetParam();
    start(w.km);
    makeImmune();
    run().edgeSparks()->setScale(0);
    frames();
    EXPECT_EQ(run().state().trackContentLimit, w.limit);
    EXPECT_FLOAT_EQ(run().edgeSparks()->scale(), w.sparksRestored ? 0.03f : 0);
    std::array<int, 17> inLane{};
    for (int i = 0; i < game::kActiveCars; ++i) {
        const int lane = run().state().trackNumber[i];
        ++inLane[static_cast<size_t>(lane)];
        // Side lanes chosen past their share become one of lanes 1 to 10.
        const bool drawn = lane >= w.firstLane && lane <= w.lastLane;
        EXPECT_TRUE(drawn || (w.lastLane == 16 && lane <= 10)) << "car " << i << " in lane " << lane;
        EXPECT_FLOAT_EQ(run().poolCar(i)->position().x, static_cast<float>(run().state().track[lane]));
        EXPECT_EQ(run().poolCar(i)->flipY(), lane >= 11 && lane <= 13) << "car " << i << " in lane " << lane;
    }
    for (int lane = 1; lane <= 16; ++lane) {
        EXPECT_EQ(run().state().trackContent[lane], inLane[static_cast<size_t>(lane)]) << lane;
        EXPECT_LE(inLane[static_cast<size_t>(lane)], w.limit) << lane;
        if (inLane[static_cast<size_t>(lane)] == 0) continue;
        // A lane's own speed, drawn when its first car came: oncoming lanes 6 faster.
        const float base = lane >= 11 && lane <= 13 ? 6.0f : 0.0f;
        EXPECT_GE(run().state().trackSpeed[lane], base) << lane;
        EXPECT_LE(run().state().trackSpeed[lane], base + 3.98f + 1e-4f) << lane;
    }
    // Oncoming and overtaking lanes take a car only while they hold at most one.
    EXPECT_LE(inLane[11] + inLane[12] + inLane[13], 2);
    EXPECT_LE(inLane[14] + inLane[15] + inLane[16], 2);
}

INSTANTIATE_TEST_SUITE_P(Distances, LaneWindows,
                         ::testing::Values(LaneWindow{"Start", 10, 1, 16, 4, false},
                                           LaneWindow{"BeforeTheFirstChange", 46, 3, 8, 6, false},
                                           LaneWindow{"SecondLook", 55, 2, 9, 5, true},
                                           LaneWindow{"BeforeTheSecondChange", 67, 4, 7, 7, false},
                                           LaneWindow{"Desert", 80, 3, 8, 6, true},
                                           LaneWindow{"BeforeTheThirdChange", 107, 5, 6, 12, false},
                                           LaneWindow{"LastLook", 120, 4, 7, 7, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Oncoming traffic (lanes 11 to 13) is drawn flipped and 6 to 9.98 points a
// frame faster than its lane's own draw; a car leaving such a lane below the
// screen is unflipped at once, so no car of another lane is ever flipped.
TEST_F(Run, OncomingCarsAreFasterAndFlippedUntilTheyLeave) {
    start(10);
    makeImmune();
    int oncomingLanesOpened = 0, oncomingCarsLeft = 0;
    std::array<int32_t, 17> before{};
    for (int frame = 0; frame < 2400; ++frame) {
        std::array<int32_t, game::kActiveCars> lanesBefore{};
        for (int i = 0; i < game::kActiveCars; ++i)
            lanesBefore[static_cast<size_t>(i)] = run().state().trackNumber[i];
        frames();
        for (int i = 0; i < game::kActiveCars; ++i) {
            const int lane = run().state().trackNumber[i];
            const bool oncoming = lane >= 11 && lane <= 13;
            const bool onRoad = run().state().enterFlag[i] == 1;
            ASSERT_EQ(run().poolCar(i)->flipY(), onRoad && oncoming)
                << "car " << i << " in lane " << lane << (onRoad ? "" : ", left") << " at frame " << frame;
            const int was = lanesBefore[static_cast<size_t>(i)];
            if (!onRoad && was >= 11 && was <= 13) ++oncomingCarsLeft;
        }
        for (int lane = 11; lane <= 13; ++lane) {
            if (before[static_cast<size_t>(lane)] == 0 && run().state().trackContent[lane] > 0) {
                ++oncomingLanesOpened;
                EXPECT_GE(run().state().trackSpeed[lane], 6.0f) << lane;
                EXPECT_LE(run().state().trackSpeed[lane], 6.0f + 3.98f + 1e-4f) << lane;
            }
            before[static_cast<size_t>(lane)] = run().state().trackContent[lane];
        }
    }
    EXPECT_GT(oncomingLanesOpened, 3);
    EXPECT_GT(oncomingCarsLeft, 3);
}

// A car touching only the strips of the player's car outside its crash
// rectangle (its right tenth, its upper quarter) scrapes: "spark.wav" and
// the sparks at the corner on its side, thrown its way; the run goes on.
struct Scrape {
    const char* name;
    float dxOfCarWidth;   // the other car's x, from the player's, in player widths
    float dyOfCarHeight;  // its y, in player heights
    bool otherIsRight;
};

void PrintTo(const Scrape& c, std::ostream* out) {
    *out << c.name;
}

class Scrapes : public Run, public ::testing::WithParamInterface<Scrape> {};

TEST_P(Scrapes, SparkAtTheCornerOnTheOtherCarsSide) {
    const Scrape c = GetParam();
    start(10);
    makeImmune();
    frames();
    makeMortal();
    const gfx::Point me = carAt();
    const gfx::Size size = run().car()->contentSize();
    CCSprite* other = run().poolCar(0);
    const float otherWidth = other->contentSize().width;
    const float x =
        c.otherIsRight ? me.x + c.dxOfCarWidth * size.width : me.x + c.dxOfCarWidth * size.width - otherWidth;
    // Where it is when its pass tests it: after its own move.
    ASSERT_EQ(run().state().enterFlag[0], 1);
    const float move = run().traffic().front().dy;
    other->setPosition({x, me.y + c.dyOfCarHeight * size.height - move});
    frames();
    EXPECT_EQ(run().state().gameOver, 0);
    EXPECT_EQ(count(Kind::Effect, "spark.wav"), 1u);
    const gfx::Point sparks = run().scrapeSparks()->position();
    EXPECT_FLOAT_EQ(sparks.x, me.x + (c.otherIsRight ? 1 : -1) * size.width / 2);
    EXPECT_FLOAT_EQ(sparks.y, me.y + size.height / 2);  // the other car is above the player's
    EXPECT_EQ(run().scrapeSparks()->gravity(), (gfx::Point{c.otherIsRight ? 555.0f : -555.0f, -555.0f}));
}

INSTANTIATE_TEST_SUITE_P(Sides, Scrapes,
                         ::testing::Values(Scrape{"RightTenth", 0.95f, 0.4f, true},
                                           Scrape{"UpperQuarterOnTheLeft", 0.02f, 0.85f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Run, AShortScoreFileAtTheGameOverReadsAsTheDefaultList) {
    core::testing::expectLog("must each hold 10 strings; the default rows replace it");
    // Three rows instead of ten: the game over must not read past them.
    const std::string shortFile =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>bestName</key><array><string>A</string><string>B</string><string>C</string></array>"
        "<key>bestKms</key><array><string>9 Kms</string><string>8 Kms</string><string>7 Kms</string></array>"
        "</dict></plist>\n";
    FILE* f = std::fopen((documents_.path() + "/newScore.plist").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(shortFile.c_str(), f);
    std::fclose(f);
    start();
    run().setCrashAtKm(0);
    ASSERT_TRUE(framesUntil([&] { return !alerts_.shown().empty(); }, 200));
    EXPECT_NE(alerts_.shown().back().message.find("Just 2 Kilometers"), std::string::npos);
    EXPECT_EQ(game::readScores(), game::defaultScoreRows());
}

// --- the crash and the game over

TEST_F(Run, TheGameOverComesPointEightFourSecondsAfterTheCrash) {
    core::testing::expectLog("it is missing; the default rows replace it");
    start();
    makeImmune();
    frames(50);
    makeMortal();
    run().poolCar(0)->setPosition(carAt());
    frames();
    ASSERT_EQ(run().state().gameOver, 1);
    const double crashedAt = stage_.clock().now();
    EXPECT_EQ(count(Kind::Effect, "blast.wav"), 2u);  // one blast on each car
    EXPECT_EQ(carAt(), (gfx::Point{700, 555}));
    EXPECT_EQ(run().poolCar(0)->position().x, -200);
    const int32_t distance = run().state().distance;
    ASSERT_TRUE(framesUntil([&] { return !alerts_.shown().empty(); }, 120));
    EXPECT_NEAR(alerts_.shown().back().time - crashedAt, 0.84, 2.5 * kFrame);
    EXPECT_EQ(run().state().distance, distance);  // frozen since the crash
    ASSERT_NE(run().hidingSprite(), nullptr);
    EXPECT_TRUE(count(Kind::StopMusic) >= 1u);
    // The frame is unscheduled: nothing scrolls any more.
    const float r1 = run().r1()->position().y;
    frames(5);
    EXPECT_FLOAT_EQ(run().r1()->position().y, r1);
}

struct Ending {
    const char* name;
    int32_t km;
    ShownAlert::Kind alert;
    std::string title;
    std::string messagePart;
    std::vector<std::string> posts;
};

void PrintTo(const Ending& c, std::ostream* out) {
    *out << c.name;
}

class Endings : public Run, public ::testing::WithParamInterface<Ending> {};

TEST_P(Endings, TheDefaultListDecidesBetweenTheShortfallAndTheNameEntry) {
    core::testing::expectLog("it is missing; the default rows replace it");
    const Ending e = GetParam();
    start(e.km ? std::optional<int32_t>(e.km) : std::nullopt);
    makeImmune();
    run().setCrashAtKm(e.km);
    ASSERT_TRUE(framesUntil([&] { return !alerts_.shown().empty(); }, 200));
    const ShownAlert& shown = alerts_.shown().back();
    EXPECT_EQ(shown.kind, e.alert);
    EXPECT_EQ(shown.title, e.title);
    EXPECT_NE(shown.message.find(e.messagePart), std::string::npos) << shown.message;
    std::vector<std::string> posts;
    for (const std::string& c : online_.calls())
        if (c.rfind("postScore", 0) == 0) posts.push_back(c);
    EXPECT_EQ(posts, e.posts);
}

INSTANTIATE_TEST_SUITE_P(
    Distances, Endings,
    ::testing::Values(
        Ending{"ZeroIsTwoShort",
               0,
               ShownAlert::Kind::Message,
               "GAME OVER",
               "Your Score Is  0 Kms,\n\nYou Were Just 2 Kilometers Away To Reach The Top Scorers' List",
               {}},
        Ending{"OneIsOneShort",
               1,
               ShownAlert::Kind::Message,
               "GAME OVER",
               "You Were Just 1 Kilometers Away",
               {}},
        Ending{"TwoEntersTheList",
               2,
               ShownAlert::Kind::NameEntry,
               "NEW HIGHSCORE",
               "Your Score is 2 Kms.\n\nPlease Enter Your Name\n\n",
               {"postScore 623114 2 \"2 Kms\"", "postScore 623124 20"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Typed {
    const char* name;
    std::optional<std::string> text;
    std::string stored;
};

void PrintTo(const Typed& c, std::ostream* out) {
    *out << c.name;
}

class Names : public Run, public ::testing::WithParamInterface<Typed> {};

TEST_P(Names, ATwoKilometreRunTakesRowNineWithTheTypedNameCutToTen) {
    core::testing::expectLog("it is missing; the default rows replace it");
    const Typed t = GetParam();
    start(2);
    makeImmune();
    run().setCrashAtKm(2);
    ASSERT_TRUE(framesUntil([&] { return alerts_.pending(); }, 200));
    // Until the name is typed, the row holds the distance under the old name.
    EXPECT_EQ(game::readScores()[9], (game::ScoreRow{"Player10", "2 Kms"}));
    EXPECT_EQ(game::readScores()[8], (game::ScoreRow{"Player9", "4 Kms"}));
    alerts_.answer(0, t.text);
    frames(2);
    EXPECT_EQ(game::readScores()[9], (game::ScoreRow{t.stored, "2 Kms"}));
    game::Highscore* screen = runningLayer<game::Highscore>();
    ASSERT_NE(screen, nullptr) << "the high-score screen replaces the run";
    EXPECT_EQ(screen->shownRows()[9].name, t.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Names,
    ::testing::Values(Typed{"TwelveLetters", "Abcdefghijkl", "Abcdefghij"},
                      Typed{"ExactlyTen", "Abcdefghij", "Abcdefghij"},
                      // "ë" is one unit; the emoji at the tenth place would need two.
                      Typed{"EmojiAtTheTenthPlace", "Zo\u00eb Abcde\U0001F600xyz", "Zo\u00eb Abcde"},
                      Typed{"EmojiAtTheNinthPlace", "Zo\u00eb Abcd\U0001F600xyz", "Zo\u00eb Abcd\U0001F600"},
                      Typed{"EmptyField", "", "player"}, Typed{"NoField", std::nullopt, "player"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- pause

struct Choice {
    const char* name;
    int index;
};

void PrintTo(const Choice& c, std::ostream* out) {
    *out << c.name;
}

class PauseChoices : public Run, public ::testing::WithParamInterface<Choice> {};

TEST_P(PauseChoices, ThePauseAlertOffersResumeRestartAndTheMainMenu) {
    const Choice c = GetParam();
    game::Menu::setSplashShown(true);
    start();
    makeImmune();
    frames(60);
    // The pause button at the top right (300, 465 from the bottom left).
    stage_.tap(300, 480 - 465);
    frames();
    ASSERT_EQ(alerts_.shown().size(), 1u);
    EXPECT_EQ(alerts_.shown()[0].kind, ShownAlert::Kind::Pause);
    EXPECT_EQ(run().state().pause, 1);
    EXPECT_EQ(count(Kind::PauseMusic), 1u);
    EXPECT_EQ(count(Kind::Effect, "pickup.caf"), 1u);
    // Paused: nothing moves, but the achievements are still checked.
    const float r1 = run().r1()->position().y;
    const gfx::Point car0 = run().poolCar(0)->position();
    state().distance = 100;
    frames(5);
    EXPECT_FLOAT_EQ(run().r1()->position().y, r1);
    EXPECT_EQ(run().poolCar(0)->position(), car0);
    EXPECT_EQ(calls("reportAchievement 789642 100"), 5u);
    state().distance = 1;

    HelloWorld* before = run_;
    alerts_.answer(c.index);
    EXPECT_EQ(count(Kind::Effect, "pickup.caf"), 2u);
    frames(2);
    if (c.index == game::kResumeButton) {
        EXPECT_EQ(runningLayer<HelloWorld>(), before);
        EXPECT_EQ(run().state().pause, 0);
        EXPECT_EQ(count(Kind::ResumeMusic), 1u);
        EXPECT_NE(run().r1()->position().y, r1);
    } else if (c.index == game::kRestartButton) {
        HelloWorld* fresh = runningLayer<HelloWorld>();
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, before);
        EXPECT_EQ(fresh->state().distance, 0);
        EXPECT_GE(count(Kind::Music, "bgmusic.mp3"), 2u);
    } else {
        EXPECT_NE(runningLayer<game::Menu>(), nullptr);
        EXPECT_GE(count(Kind::StopMusic), 1u);
    }
    game::Menu::setSplashShown(false);
}

INSTANTIATE_TEST_SUITE_P(Buttons, PauseChoices,
                         ::testing::Values(Choice{"Resume", 0}, Choice{"Restart", 1}, Choice{"MainMenu", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- achievements and replays

TEST_F(Run, TwentyKilometresWithoutBonusPointsIsReportedExactlyOnce) {
    start(19);
    makeImmune();
    state().powerDroppingDistance = 1000;  // no power-up, no blown-up car
    ASSERT_EQ(run().state().score, 190);
    ASSERT_TRUE(untilKm(21));
    EXPECT_EQ(calls("reportAchievement 789652 100"), 1u);
    EXPECT_EQ(run().state().score, 220);  // 210 at 21 km and the 10 it added
}

// Every car's and the player's position, frame by frame.
std::vector<gfx::Point> trace(HelloWorld& run) {
    std::vector<gfx::Point> points{run.car()->position(), run.r1()->position()};
    for (int i = 0; i < game::kActiveCars; ++i) points.push_back(run.poolCar(i)->position());
    return points;
}

// A whole run on a stage of its own, on a replay clock: every replay starts
// at the same time, with the same delta times, so the frame's every random
// draw (traffic and particles) comes out alike.
std::vector<std::vector<gfx::Point>> playSeeded(unsigned seed, int frames) {
    core::testing::TempDir documents;
    setenv("VARNOTREK_DOCUMENTS", documents.path().c_str(), 1);
    game::testing::RecordingSound sound;
    game::testing::RecordingOnline online;
    game::testing::ScriptedAlerts alerts;
    game::setFixedSeed(seed);
    std::vector<std::vector<gfx::Point>> points;
    {
        game::ReplayClock clock;
        enginetest::SceneStageOptions options;
        options.clock = &clock;
        enginetest::SceneStage stage(options);
        // The shared director may remember an earlier stage's last frame.
        stage.director()->setNextDeltaTimeZero(true);
        stage.director()->runWithScene(HelloWorld::scene());
        stage.frames(1);
        HelloWorld* run = HelloWorld::layerOf(stage.director()->runningScene());
        if (!run) throw std::runtime_error("no gameplay layer");
        for (int f = 0; f < frames; ++f) {
            stage.frames(1);
            points.push_back(trace(*run));
        }
    }
    game::setFixedSeed(std::nullopt);
    unsetenv("VARNOTREK_DOCUMENTS");
    return points;
}

TEST(Replay, TheSameSeedReplaysTheSameRunFrameByFrame) {
    core::testing::expectLog("it is missing; the default rows replace it");
    const auto first = playSeeded(kSeed, 600);
    const auto again = playSeeded(kSeed, 600);
    ASSERT_EQ(first.size(), again.size());
    for (size_t f = 0; f < first.size(); ++f) ASSERT_EQ(first[f], again[f]) << "frame " << f;
    EXPECT_NE(playSeeded(kSeed + 1, 600), first);
}

}  // namespace
