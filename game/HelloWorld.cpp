// The gameplay layer's set-up and the steering buttons' actions.
#include "game/HelloWorld.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "engine/actions/CCInstantAction.h"
#include "engine/actions/CCIntervalAction.h"
#include "engine/actions/CCIntervalActionAnimate.h"
#include "engine/actions/CCIntervalActionMotion.h"
#include "engine/actions/CCIntervalActionTransform.h"
#include "engine/labels/CCLabel.h"
#include "engine/menus/CCMenu.h"
#include "engine/sprites/CCAnimation.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/textures/CCTextureCache.h"
#include "game/Menu.h"
#include "game/Random.h"
#include "game/Sound.h"
#include "platform/core/Log.h"

namespace game {

namespace {

// A picture the run cannot do without: a missing one stops the set-up.
struct MissingPicture {
    // Held by value, because numbered() hands over a temporary string and the name is read later,
    // in init()'s catch.
    std::string file;
};

// Either returns a loaded, placed sprite or throws, so the build steps never test for null; init()
// catches the throw and ends the set-up there.
core::Ref<CCSprite> sprite(const std::string& file, gfx::Point at) {
    core::Ref<CCSprite> s = CCSprite::spriteWithFile(file);
    if (!s) throw MissingPicture{file};
    s->setPosition(at);
    return s;
}

// The format must hold exactly one %d. A result longer than 63 characters is cut short, which
// would then look like a missing picture.
std::string numbered(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// Frame names count from 1: "b(%d).png" with 7 asks for b(1).png to b(7).png. The sheet holding
// them must already be in the frame cache, since nothing is loaded here.
std::vector<core::Ref<CCSpriteFrame>> frames(const char* format, int count) {
    std::vector<core::Ref<CCSpriteFrame>> list;
    for (int n = 1; n <= count; ++n) {
        CCSpriteFrame* frame =
            CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(numbered(format, n));
        if (!frame) throw MissingPicture{numbered(format, n)};
        list.emplace_back(frame);
    }
    return list;
}

// Every picture init() loads, each once: the named sprites', the frame
// sheets' textures (a sheet's picture is its name with ".png") and the
// particles' defaults.
constexpr const char* kSetUpPictures[] = {
    "Road1.png",
    "Road2.png",
    "Road3.png",
    "Road4.png",
    "6 track mix.png",
    "desert road file3 copy.png",
    "4 track mix.png",
    "4 track1.png",
    "4 track2.png",
    "bridge 3 track.png",
    "bridgeWithShadow.png",
    "PowersAnime.png",
    "varnotrek.png",
    "bombSmall2.png",
    "4.png",
    "arrow.png",
    "apple.png",
    "fruit.png",
    "button.png",
    "pause.png",
    "enemy (1).png",
    "enemy (2).png",
    "enemy (3).png",
    "enemy (4).png",
    "enemy (5).png",
    "enemy (6).png",
    "enemy (7).png",
    "enemy (8).png",
    "enemy (9).png",
    "enemy (10).png",
    "enemy (11).png",
    "tuffy_bold_italic-charmap.png",
    "fire.png",
    "images-1.jpeg",
    "Unknown.jpeg",
    "leftButton.png",
    "leftshadow.png",
    "rightButton.png",
    "rightshadow.png",
    "bullet2.png",
    "ringpower4.png",
};

// The wobble a released steering button runs: +7°, then `end`, 0.1 s each.
core::Ref<CCFiniteTimeAction> wobble(float end) {
    // The end angle is 0 after a left turn and -7 after a right one; the whole wobble takes 0.2 s.
    return CCSequence::actions(
        {CCRotateTo::actionWithDuration(0.1f, 7).get(), CCRotateTo::actionWithDuration(0.1f, end).get()});
}

}  // namespace

// A missing picture does not make init() fail, so the caller still gets a layer then and has to
// ask playable() before using it.
core::Ref<HelloWorld> HelloWorld::node() {
    return core::makeInitialised(new HelloWorld, [](HelloWorld& layer) { return layer.init(); });
}

// If the layer cannot be made the scene comes back empty, and layerOf() gives null for it.
core::Ref<CCScene> HelloWorld::scene() {
    core::Ref<CCScene> scene = CCScene::node();
    if (core::Ref<HelloWorld> layer = node()) scene->addChild(layer);
    return scene;
}

HelloWorld* HelloWorld::layerOf(CCScene* scene) {
    if (!scene || !scene->children()) return nullptr;
    for (uint32_t i = 0; i < scene->children()->count(); ++i)
        if (auto* layer = dynamic_cast<HelloWorld*>(scene->children()->objectAtIndex(i))) return layer;
    return nullptr;
}

void HelloWorld::preloadPictures() {
    CCTextureCache* textures = CCTextureCache::sharedTextureCache();
    try {
        // No callback is passed, as the set-up asks for the pictures by name later. The try
        // surrounds the whole loop, so the first failure to start a thread also skips the
        // remaining files.
        for (const char* file : kSetUpPictures) textures->addImageAsync(file, nullptr, {});
    } catch (const std::system_error& e) {  // no loader thread: the run loads them as it is built
        core::log("Varnotrek: the run's pictures are not preloaded: %s", e.what());
    }
}

bool HelloWorld::init() {
    if (!CCLayer::init()) return false;
    // Comes before any building, because the particle systems draw from the same random state and
    // a replay depends on the order of the draws.
    seedRandom();
    try {
        // Needed before buildPickUps(), which already adds children to it. It is attached to this
        // layer only once everything has been built.
        layer_ = CCLayer::node();
        buildRoad();
        buildPickUps();
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("varnotrek.plist");
        buildControls();
        buildBridge();
        buildTraffic();
        buildLabels();
        buildParticles();
        // The plain arrows start in place and their shadows start parked at (1000, 1000), off the
        // screen. moveLeft() and moveRight() restore this arrangement.
        lb_ = sprite("leftButton.png", {80, 15});
        lb2_ = sprite("leftshadow.png", {1000, 1000});
        rb_ = sprite("rightButton.png", {240, 15});
        rb2_ = sprite("rightshadow.png", {1000, 1000});
        // 125 of 255, so the shadows are about half transparent.
        lb2_->setOpacity(125);
        rb2_->setOpacity(125);
        for (CCSprite* arrow : {lb_.get(), lb2_.get(), rb_.get(), rb2_.get()}) arrow->setScaleY(0.6f);
        for (int i = 0; i < kBullets; ++i) {
            bulletArray_.push_back(sprite("bullet2.png", {-50, -50}));
            layer_->addChild(bulletArray_.back());
        }
        // Looked up once and held here, so that makeBlast() can reuse the same seven frames for
        // each blast.
        blastAnimFrames_ = frames("b(%d).png", 7);
        car_ = sprite("enemy (11).png", {160, 10});
        // The position now marks a point nine tenths of the way up the car. A picture 60 points
        // high placed at y 10 spans -44 to 16, so the car starts mostly below the screen and rolls
        // in to kRollInY.
        car_->setAnchorPoint({0.5f, 0.9f});
        layer_->addChild(car_);
        circleCar_ = sprite("ringpower4.png", {-100, -100});
        layer_->addChild(circleCar_);
        desertBridge_ = sprite("bridge 3 track.png", {160, 1000});
    } catch (const MissingPicture& missing) {
        // Like every screen without its art, it still shows: here, what is missing.
        core::log("Varnotrek: the run cannot start without \"%s\"", missing.file.c_str());
        if (core::Ref<CCLabel> why =
                CCLabel::labelWithString("missing \"" + missing.file + "\"", "Marker Felt", 20)) {
            why->setPosition({160, 240});
            addChild(why);
        }
        // True keeps the layer, and with it the message, on the screen. playable_ is still false,
        // and neither the frame nor the music has been started.
        return true;
    }
    // Children with equal z are drawn in the order they are added: the road from buildRoad()
    // first, then the cars in this layer, then the bridges, which therefore pass over the cars.
    // The menu was added earlier but has z 1, so it stays on top.
    addChild(layer_);
    addChild(desertBridge_);
    addChild(bridgeLayer_);
    for (CCSprite* arrow : {lb_.get(), lb2_.get(), rb_.get(), rb2_.get()}) addChild(arrow);
    // The last argument is a tag, not a depth: 3 marks the distance label and 1 the score label.
    addChild(distanceLabel_, 0, 3);
    addChild(scoreLabel_, 0, 1);
    // Set only here, after the last step that can throw, so true means every sprite, label and
    // particle system exists.
    playable_ = true;
    schedule(CORE_SELECTOR(HelloWorld, startNow));
    sound().playBackgroundMusic(kGameMusic);
    return true;
}

void HelloWorld::buildRoad() {
    struct Segment {
        core::Ref<CCSprite>* field;
        const char* file;
        float y;
    };
    // The table order is also the drawing order, so road1_ covers road2_ where they overlap. The
    // three later looks share the same waiting heights: 1920 for the change piece, then 2880 and
    // 3840.
    const Segment segments[] = {
        {&road2_, "Road1.png", 960},
        {&road1_, "Road1.png", 480},
        {&changeRoad_, "Road2.png", 1920},
        {&gRoad1_, "Road3.png", 2880},
        {&gRoad2_, "Road4.png", 3840},
        {&secondChangeRoad_, "6 track mix.png", 1920},
        {&dRoad1_, "desert road file3 copy.png", 2880},
        {&dRoad2_, "desert road file3 copy.png", 3840},
        {&thirdChangeRoad_, "4 track mix.png", 1920},
        {&fRoad1_, "4 track1.png", 2880},
        {&fRoad2_, "4 track2.png", 3840},
    };
    for (const Segment& s : segments) {
        *s.field = sprite(s.file, {160, s.y});
        addChild(*s.field);
    }
    // Borrowed pointers to the two segments in use. The Ref fields own the segments, so pointing
    // these elsewhere frees nothing.
    r1_ = road1_.get();
    r2_ = road2_.get();
}

void HelloWorld::buildPickUps() {
    // Must precede the loop, where frames() finds the pick-ups' pictures by name.
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("PowersAnime.plist");
    struct PickUp {
        core::Ref<CCSprite>* field;
        const char* file;
        const char* frameFormat;
    };
    // Nitro and invisibility start from the same picture; their own animation frames tell them
    // apart.
    const PickUp pickUps[] = {
        {&bomb_, "bombSmall2.png", "Hit(%d).png"},      {&stayAwaySprite_, "4.png", "Traffic(%d).png"},
        {&bulletPower_, "arrow.png", "bullet(%d).png"}, {&destructionPower_, "apple.png", "blast(%d).png"},
        {&fastSprite_, "fruit.png", "Nitro(%d).png"},   {&invisibility_, "fruit.png", "Invisible(%d).png"},
    };
    for (const PickUp& p : pickUps) {
        *p.field = sprite(p.file, {-20, -20});
        layer_->addChild(*p.field);
        // Three frames of 0.15 s give a loop of 0.45 s, which keeps running while the pick-up
        // waits at (-20, -20).
        core::Ref<CCAnimation> loop =
            CCAnimation::animationWithName("blast", 0.15f, frames(p.frameFormat, 3));
        (*p.field)->runAction(CCRepeatForever::actionWithAction(CCAnimate::actionWithAnimation(loop, false)));
    }
}

void HelloWorld::buildControls() {
    rightButton_ = CCMenuItemImage::itemFromNormalImage("button.png", "button.png",
                                                        {this, CORE_SELECTOR(HelloWorld, moveRight)});
    leftButton_ = CCMenuItemImage::itemFromNormalImage("button.png", "button.png",
                                                       {this, CORE_SELECTOR(HelloWorld, moveLeft)});
    core::Ref<CCMenuItemImage> pause = CCMenuItemImage::itemFromNormalImage(
        "pause.png", "pause.png", {this, CORE_SELECTOR(HelloWorld, pauseGame)});
    // The pause item is tested first, so its name is reported even if a steering button is missing
    // too.
    if (!rightButton_ || !leftButton_ || !pause) throw MissingPicture{!pause ? "pause.png" : "button.png"};
    // Positions in a menu count from the screen's centre. On a 320 by 480 screen the steering
    // items are centred on the right and left edges, and the pause item at (140, 225) lands at
    // (300, 465).
    rightButton_->setPosition({160, 0});
    // Zero opacity hides the picture while the item stays in the menu and still takes touches.
    rightButton_->setOpacity(0);
    leftButton_->setPosition({-160, 0});
    leftButton_->setOpacity(0);
    pause->setPosition({140, 225});
    // The pause item comes first, so it wins over the steering half under it.
    core::Ref<CCMenu> controls = CCMenu::menuWithItems({pause.get(), rightButton_.get(), leftButton_.get()});
    // Added last, over everything (after the labels, which init() adds).
    addChild(controls, 1);
}

void HelloWorld::buildBridge() {
    bridgeLayer_ = CCLayer::node();
    bridgeLayer_->setPosition({0, 0});
    bridgeLayer_->setRotation(-75);
    bridgeLayer_->addChild(sprite("bridgeWithShadow.png", {135, 240}));
    // Car k is stored at index k - 1, so bridgeCar() takes 0 to 9. The cars are added after the
    // bridge picture and are drawn over it.
    for (int k = 1; k <= 10; ++k) {
        bridgeArray_.push_back(sprite(numbered("enemy (%d).png", k), {-500, -500}));
        bridgeArray_.back()->setScale(1.01f);
        bridgeLayer_->addChild(bridgeArray_.back());
    }
    // Parks the whole decoration, cars included, far above the screen.
    bridgeLayer_->setPosition({0, 5000});
}

void HelloWorld::buildTraffic() {
    for (int n = 0; n < kPoolCars; ++n) {
        // Cycles through ten pictures: n = 0 gives 1, n = 9 gives 10 and n = 10 gives 1 again, so
        // thirty cars use each picture three times.
        const int k = n % 10 + 1;
        enemyArray_.push_back(sprite(numbered("enemy (%d).png", k), {-50, -50}));
        // Lanes 1 to 10 lie 20 points apart, from x 70 to x 250. Later rounds of the loop write
        // the same values again.
        s_.track[k] = 20 * k + 50;
        layer_->addChild(enemyArray_.back());
    }
    // Lanes 11 to 13 run along the left side and 14 to 16 along the right; lane 14, for example,
    // reads sides[3], x 275.
    const int sides[] = {9, 28, 46, 275, 293, 313};
    for (int lane = 11; lane <= 16; ++lane) s_.track[lane] = sides[lane - 11];
}

void HelloWorld::buildLabels() {
    const char* map = "tuffy_bold_italic-charmap.png";
    // The map has cells of 12 by 16 starting at the space character, so '0' (code 48) is cell 16.
    // Scaled to 0.75, a character is 9 points wide and "0 Kms" takes 45.
    distanceLabel_ = CCLabelAtlas::labelAtlasWithString("0 Kms", map, 12, 16, ' ');
    scoreLabel_ = CCLabelAtlas::labelAtlasWithString("SCORE: 0", map, 12, 16, ' ');
    if (!distanceLabel_ || !scoreLabel_) throw MissingPicture{map};
    distanceLabel_->setPosition({230, 465});
    distanceLabel_->setScaleX(0.75f);
    scoreLabel_->setPosition({5, 465});
    scoreLabel_->setScaleX(0.75f);
}

void HelloWorld::buildParticles() {
    CCTextureCache* textures = CCTextureCache::sharedTextureCache();
    core::Ref<CCTexture2D> smokeDot = textures->addImage("images-1.jpeg");
    core::Ref<CCTexture2D> sparkDot = textures->addImage("Unknown.jpeg");
    // Both textures are checked before any particle system is made; spark_ and fire_ share the
    // second one.
    if (!smokeDot || !sparkDot) throw MissingPicture{!smokeDot ? "images-1.jpeg" : "Unknown.jpeg"};

    smoke_ = CCParticleMeteor::node();
    smoke_->setTexture(smokeDot.get());
    smoke_->setGravity({0, -600});
    smoke_->setScale(0.05f);
    // Hidden until the frame code shows it.
    smoke_->setVisible(false);
    layer_->addChild(smoke_);

    spark_ = CCParticleMeteor::node();
    spark_->setTexture(sparkDot.get());
    spark_->setPosition({-20, -22});
    spark_->setSpeed(500);
    spark_->setEndSize(0.1f);
    spark_->setGravity({-555, -1010});
    spark_->setScale(0.05f);
    // The system emits for only 0.05 s per start, a short burst. The one it begins with happens
    // off the screen, at (-20, -22).
    spark_->setDuration(0.05f);
    spark_->setStartColor({1, 0.5f, 0, 1});
    layer_->addChild(spark_);

    fire_ = CCParticleFire::node();
    fire_->setTexture(sparkDot.get());
    // The off-screen resting place to which both steering actions return these sparks.
    fire_->setPosition({-35, -35});
    fire_->setScale(0.03f);
    fire_->setGravity({0, -500});
    fire_->setStartColor({1, 0.5f, 0, 1});
    layer_->addChild(fire_);
}

// The numbering is that of RunState::power, and 0 (no power) gives null. The pointer is borrowed
// from the layer.
CCSprite* HelloWorld::pickUp(int kind) const {
    switch (kind) {
        case 1:
            return bomb_.get();
        case 2:
            return bulletPower_.get();
        case 3:
            return stayAwaySprite_.get();
        case 4:
            return destructionPower_.get();
        case 5:
            return fastSprite_.get();
        case 6:
            return invisibility_.get();
        default:
            return nullptr;
    }
}

void HelloWorld::moveLeft() {
    // Straightens the car first, so that the wobble starts from 0 whatever angle steering left it
    // at.
    car_->setRotation(0);
    car_->runAction(wobble(0));
    circleCar_->runAction(wobble(0));
    lb_->setPosition({80, 15});
    lb2_->setPosition({1000, 1000});
    fire_->setPosition({-35, -35});
}

void HelloWorld::moveRight() {
    car_->setRotation(0);
    // Swings to +7 and then to -7, where the left turn's wobble settles at 0.
    car_->runAction(wobble(-7));
    circleCar_->runAction(wobble(-7));
    rb_->setPosition({245, 15});
    rb2_->setPosition({1000, 1000});
    fire_->setPosition({-35, -35});
}

void HelloWorld::changeFlag() {
    // Only 1 is cleared; another value stays as it is.
    if (s_.moveToFlag == 1) s_.moveToFlag = 0;
}

// Gives 0 to n - 1, and n must be above 0. Each call uses up one number of the shared sequence, so
// an added or dropped call changes every later draw of a replayed run.
int HelloWorld::random(int n) const {
    return std::rand() % n;
}

// The format takes one %d, and text beyond 31 characters is cut. "SCORE: " with the longest 32-bit
// value needs 18, so it fits.
void HelloWorld::setLabel(CCLabelAtlas* label, const char* format, int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    label->setString(text);
}

}  // namespace game
