#pragma once
// The gameplay layer, wrapped in a plain scene: one run of the road game.
// The initialiser builds everything a run needs (eleven road segments, a pool
// of thirty traffic cars, the bridge decoration, six power-up pick-ups, six
// bullets, three particle systems, two character-map labels, the invisible
// steering buttons with their arrows, the pause button and the player's car),
// seeds the random numbers (Random.h), schedules startNow and starts the
// gameplay music. startNow advances the run by one frame: every speed is in
// points per frame, so the feel is tied to 60 frames a second.
//
// The class is split by concern over several files: HelloWorld.cpp (set-up,
// the buttons' actions), RunFrame.cpp (the frame's skeleton, road, speed,
// distance, road looks, steering, bridges), RunTraffic.cpp (spawning, lanes,
// moves, collisions, blasts), RunPowerUps.cpp (drops, pick-ups, timers and
// their effects on the traffic), RunEnd.cpp (game over, the name entry,
// pause and the alerts' answers). Achievements.h holds the five conditions.
//
// Random numbers come from rand() (r % n of a fresh number); the particle
// systems draw from the same state (Random.h), so a fixed seed and a fixed
// 1/60 s step on a replay clock (ReplayClock.h) replay a run exactly.
//
// A picture the run cannot do without that is missing from the bundle is
// logged and named on the screen; the layer then stays as it is, unplayable
// (playable() false, nothing scheduled, no music), and only playable() and
// the frame's own methods may be used.
//
// Ownership: the layer owns its sprites (also held as children) and the
// blast sprites until their animation ends. Main thread.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/labels/CCLabelAtlas.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/nodes/CCScene.h"
#include "engine/particles/CCParticleExamples.h"
#include "engine/sprites/CCSprite.h"
#include "engine/sprites/CCSpriteFrame.h"
#include "engine/touch/CCLayer.h"
#include "game/ScoreFile.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"

namespace game {

inline constexpr int kPoolCars = 30;    // the traffic pool
inline constexpr int kActiveCars = 20;  // pool cars the frame drives
inline constexpr int kLanes = 16;       // lanes 1 to 16
inline constexpr int kBullets = 6;
inline constexpr float kRollInY = 120;  // the car's y once rolled in
inline constexpr float kSteerStep = 2.5f;
inline constexpr const char* kEdgeEffect = "footpath.wav";
inline constexpr const char* kScrapeEffect = "spark.wav";
inline constexpr const char* kBlastEffect = "blast.wav";
inline constexpr const char* kShootEffect = "shoot.wav";
inline constexpr const char* kPowerEffect = "powerReceived.caf";
// Leaderboards: the distance and the points of a run that entered the list.
inline constexpr const char* kDistanceLeaderboard = "623114";
inline constexpr const char* kPointsLeaderboard = "623124";
// The crash's blast: 7 frames of this many seconds, then the game over.
inline constexpr float kCrashBlastDelay = 0.12f;
inline constexpr float kEffectBlastDelay = 0.1f;
// Where a finished blast waits for its clean-up; nothing else goes there.
inline constexpr gfx::Point kBlastDone{-50, -100};

// The run's numbers, named as the game's design names them. Integers are 32
// bits, floats 32 bits; values after set-up in the comments.
struct RunState {
    std::array<int32_t, 50> enterFlag{};     // per pool car: 1 on the road
    std::array<int32_t, 22> track{};         // lane x, lanes 1 to 16
    std::array<int32_t, 50> trackNumber{};   // per pool car: its lane
    std::array<int32_t, 22> trackContent{};  // per lane: cars counted
    std::array<int32_t, 22> topMostCar{};    // per lane: the car placed last
    std::array<float, 22> trackSpeed{};      // per lane: its own speed
    int32_t selectedTrack = 0;
    int32_t distance = 0;  // kilometres
    int32_t score = 0;     // points
    float vel = 0;         // basic speed
    float iVel = 0;        // distance-driven extra speed
    float rdFlag = 0;      // 0: r2 is recycled next; 1: r1 is
    int32_t bombSelectedFlag = 0, stayAwayFlag = 0, bulletFlag = 0, destructFlag = 0, fastFlag = 0,
            invisibilityFlag = 0;
    int32_t fast = 0;                                                      // 8 while the nitro boost lasts
    int32_t bFlag = 0, saFlag = 0, shootFlag = 0, desFlag = 0, iFlag = 0;  // warning not yet given
    float bLimit = 0, saLimit = 0, shootLimit = 0, desLimit = 0, iLimit = 0;
    int32_t y = 0;     // y of the car being spawned
    int32_t flag = 0;  // 0 in the run's first frame
    int32_t deadLine = -10;
    int32_t speed = 0;
    int32_t leftRdLimit = 8, rightRdLimit = 312;
    int32_t gap = 0;
    int32_t trackContentLimit = 4;
    int32_t indexVar = 0;
    int32_t gameOver = 0;
    int32_t replacingDistance = 49, secondReplacingDistance = 69, thirdReplacingDistance = 109;
    int32_t xPwr = 0;
    int32_t moveToFlag = 0;
    int32_t pause = 0;
    int32_t power = 0;  // 1 bomb, 2 bullets, 3 stay-away, 4 destruction, 5 nitro, 6 invisibility
    int32_t powerDroppingDistance = 5;
    int32_t check = 0;           // 1 once the run entered the best-ten list
    int32_t alertFlag = 0;       // 1 while the open alert is the pause alert
    int32_t nameArrayIndex = 0;  // the row the typed name goes to
};

// A traffic car as the frame sees it: its collision rectangle (origin at the
// node's position) and its move in the coming frame (points, y up).
struct TrafficCar {
    gfx::Rect rect;
    float dy = 0;
};

// `value` − `by` computed in double and stored back as a float, as the
// frame's arithmetic is defined.
inline float lessBy(float value, double by) {
    return static_cast<float>(static_cast<double>(value) - by);
}

// A node's collision rectangle: origin at its position (not at a corner),
// its content size. How the game has always measured overlaps.
gfx::Rect nodeRect(const CCNode* node);

class HelloWorld;

// What a challenge run must beat, and who hears its end: the crash hands
// the run to `gameOver` in place of the best-ten list, which waits until
// the challenge's screen has gone (HelloWorld::whetherScoreIsHigh then).
struct ChallengeGoal {
    int32_t km = 0;  // the distance to beat
    std::function<void(HelloWorld& run)> gameOver;
};

class HelloWorld : public CCLayer {
public:
    static core::Ref<HelloWorld> node();
    // A plain scene holding a new gameplay layer.
    static core::Ref<CCScene> scene();
    // The gameplay layer of `scene` (its child), or null.
    static HelloWorld* layerOf(CCScene* scene);
    // Starts loading every picture the set-up draws from (the road segments'
    // large ones take most of a run's set-up to decode) on the texture
    // cache's loader threads, and returns at once. A run built once they are
    // in the cache decodes nothing; one built sooner decodes the rest itself.
    // The menu calls it behind the splash. Main thread, after the director's
    // GL view is set up (the textures take its pixel formats).
    static void preloadPictures();
    bool init() override;

    // --- the frame (scheduled every frame; the argument is ignored)
    void startNow(float);

    // --- the buttons' actions
    void moveLeft();
    void moveRight();
    void changeFlag();
    // The pause button's (and the pause key's) action: pauses the run and
    // shows the pause alert. Does nothing once the run has crashed or while
    // it is paused.
    void pauseGame();

    // --- game over (RunEnd.cpp)
    // The crash's blast has ended: a challenge run hands itself to its
    // goal's gameOver (the frame stopped, the music too), any other run
    // goes on to whetherScoreIsHigh.
    void gameOver();
    // A challenge run: the goal's distance shows under the score ("BEAT 3
    // Kms"). Set before the run's first frame.
    void setChallengeGoal(ChallengeGoal goal);
    CCLabelAtlas* goalLabel() const { return goalLabel_.get(); }
    void whetherScoreIsHigh();
    void addBlackImage();
    // The alerts' answer: 0 Resume or OK, 1 Restart, 2 Main Menu. `text` is
    // the name field's text (none for the alerts without one).
    void alertClicked(int index, const std::optional<std::string>& text);
    void displayScore();

    // --- for tests, benchmarks and the autopilot
    // False when the set-up missed a picture: nothing else below may be used.
    bool playable() const { return playable_; }
    const RunState& state() const { return s_; }
    CCSprite* car() const { return car_.get(); }
    CCMenuItem* leftButton() const { return leftButton_.get(); }
    CCMenuItem* rightButton() const { return rightButton_.get(); }
    CCSprite* poolCar(int i) const { return enemyArray_[i].get(); }
    CCSprite* r1() const { return r1_; }
    CCSprite* r2() const { return r2_; }
    CCLabelAtlas* distanceLabel() const { return distanceLabel_.get(); }
    CCLabelAtlas* scoreLabel() const { return scoreLabel_.get(); }
    CCParticleSystem* edgeSparks() const { return fire_.get(); }
    CCParticleSystem* scrapeSparks() const { return spark_.get(); }
    CCParticleSystem* smoke() const { return smoke_.get(); }
    CCSprite* ring() const { return circleCar_.get(); }
    // The bridge decoration (its layer and its cars) and the desert's bridge.
    CCLayer* bridgeLayer() const { return bridgeLayer_.get(); }
    CCSprite* bridgeCar(int i) const { return bridgeArray_[static_cast<size_t>(i)].get(); }
    CCSprite* desertBridge() const { return desertBridge_.get(); }
    // The pick-up sprite of a kind (1 to 6, as RunState::power).
    CCSprite* pickUp(int kind) const;
    CCSprite* bullet(int i) const { return bulletArray_[i].get(); }
    CCSprite* hidingSprite() const { return hidingSprite_.get(); }
    // Blasts still animating (a finished one goes at the next traffic pass).
    size_t liveBlasts() const { return blastedSpritesArray_.size(); }
    // The traffic cars on the road with their next move.
    std::vector<TrafficCar> traffic() const;
    // The player's crash rectangle (K) and full rectangle (P).
    gfx::Rect crashRect() const;
    gfx::Rect carRect() const;
    // Test-only: the run as a real run would stand on reaching `km` (road
    // look and segments, limits, gap, speeds, bridges), by replaying the
    // frame's road steps without traffic; the car has rolled in, no
    // power-up is on, the next drop is at the next multiple of 5 above km.
    void startAt(int32_t km);
    // Test-only: the crash happens, through the crash path, once the
    // distance reaches `km` (no other car is involved).
    void setCrashAtKm(std::optional<int32_t> km) { crashAtKm_ = km; }
    // Test-only: drops `kind` (1 to 6) now at (x, y), as a drop does.
    void dropPowerUp(int kind, gfx::Point at);
    // Test-only: the run's numbers, to set up a situation.
    RunState& mutableState() { return s_; }

protected:
    HelloWorld() = default;

private:
    // set-up
    void buildRoad();
    void buildPickUps();
    void buildControls();
    void buildBridge();
    void buildTraffic();
    void buildLabels();
    void buildParticles();

    // the frame (RunFrame.cpp)
    double roadStep() const;
    void rollInAndScroll();
    void accelerate();
    void recycleSegments();
    void countKilometre();
    void pushBack();
    void steer();
    void placeSmoke();
    void moveBridges();
    void roadFrame();  // steps 2 to 8, 12 and 13

    // traffic (RunTraffic.cpp)
    void trafficPass(int i);
    void spawn(int i, CCSprite* car);
    void moveCar(int i, CCSprite* car);
    void scrape(CCSprite* other);
    void crash(CCSprite* other);
    // A blast at `at` (flying to `flyTo` first, when given) that plays the
    // seven blast frames once, then parks at kBlastDone; the crash's blast
    // then calls gameOver.
    core::Ref<CCSprite> makeBlast(gfx::Point at, float delay, bool endsRun,
                                  std::optional<gfx::Point> flyTo = std::nullopt);
    void cleanUpBlasts();

    // power-ups (RunPowerUps.cpp)
    void dropAndFall();
    bool pickedUp(CCSprite* pickUp, const gfx::Rect& against);
    void powerUpsAfterCrashTest(const gfx::Rect& e, CCSprite* other, int i);
    void powerUpsAfterCleanUp(const gfx::Rect& e, CCSprite* other, int i);
    void throwOff(int i, CCSprite* other);
    void scoreBlownUp(const char* format);
    void fireBullets();
    void bulletHits(const gfx::Rect& e, CCSprite* other, int i);
    void warn(CCNode* blinker, float seconds, int blinks, int32_t nextDropKm);

    // achievements
    void checkAchievements();

    // helpers
    int random(int n) const;
    void setLabel(CCLabelAtlas* label, const char* format, int32_t value);

    RunState s_;
    std::optional<int32_t> crashAtKm_;
    std::optional<ChallengeGoal> goal_;
    bool playable_ = false;

    core::Ref<CCMenuItemImage> rightButton_, leftButton_;
    core::Ref<CCSprite> car_, hidingSprite_;
    core::Ref<CCSprite> road1_, road2_, changeRoad_, gRoad1_, gRoad2_, secondChangeRoad_, dRoad1_, dRoad2_,
        desertBridge_, thirdChangeRoad_, fRoad1_, fRoad2_;
    CCSprite* r1_ = nullptr;
    CCSprite* r2_ = nullptr;
    core::Ref<CCSprite> tempPower_;
    core::Ref<CCSprite> stayAwaySprite_, bomb_, bulletPower_, destructionPower_, fastSprite_, invisibility_;
    core::Ref<CCSprite> circleCar_, lb_, lb2_, rb_, rb2_;
    core::Ref<CCParticleSystem> spark_, smoke_, fire_;
    core::Ref<CCLayer> layer_, bridgeLayer_;
    core::Ref<CCLabelAtlas> distanceLabel_, scoreLabel_, goalLabel_;
    std::vector<core::Ref<CCSprite>> enemyArray_;
    std::vector<core::Ref<CCSpriteFrame>> blastAnimFrames_;
    std::vector<core::Ref<CCSprite>> blastedSpritesArray_;
    std::vector<core::Ref<CCSprite>> bulletArray_;
    std::vector<core::Ref<CCSprite>> bridgeArray_;
};

}  // namespace game
