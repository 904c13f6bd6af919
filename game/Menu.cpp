#include "game/Menu.h"

#include "engine/actions/CCIntervalActionVisual.h"
#include "engine/director/CCDirector.h"
#include "game/HelloWorld.h"
#include "game/Highscore.h"
#include "game/Instructions.h"
#include "game/Online.h"
#include "game/ScreenParts.h"
#include "game/Sound.h"
#include "game/Transitions.h"
#include "platform/core/RunLoop.h"

namespace game {

namespace {
bool gSplashShown = false;  // once per process
}

core::Ref<Menu> Menu::node() {
    return core::makeInitialised(new Menu, [](Menu& menu) { return menu.init(); });
}

core::Ref<CCScene> Menu::scene() {
    core::Ref<CCScene> scene = CCScene::node();
    if (core::Ref<Menu> layer = node()) scene->addChild(layer);
    return scene;
}

bool Menu::splashShown() {
    return gSplashShown;
}

void Menu::setSplashShown(bool shown) {
    gSplashShown = shown;
}

bool Menu::init() {
    if (!CCLayer::init()) return false;
    if (!gSplashShown) {
        menu_ = menuOfButtons(
            {{"mainscreen2.png", "mainscreen2.png", {this, CORE_SELECTOR(Menu, showMenu)}, {0, 0}}});
        addChild(menu_);
        gSplashShown = true;
        Sound& s = sound();
        s.preloadEffect(kSplashEffect);
        s.preloadBackgroundMusic(kMenuMusic);
        s.preloadBackgroundMusic(kGameMusic);
        for (const char* effect :
             {"blast.wav", "pickup.caf", "shoot.wav", "spark.wav", "footpath.wav", "powerReceived.caf"})
            s.preloadEffect(effect);
        schedule(CORE_SELECTOR(Menu, preloadTheRun));
        return true;
    }
    if (!sound().isBackgroundMusicPlaying()) sound().playBackgroundMusic(kMenuMusic);
    buildMenuPicture();
    addStamp(nullptr);
    return true;
}

void Menu::showMenu() {
    if (menu_) {
        menu_->removeFromParentAndCleanup(true);
        menu_ = nullptr;
    }
    sound().playEffect(kSplashEffect);
    core::RunLoop::main()->performAfter(kMenuMusicDelay, this, CORE_SELECTOR(Menu, startMusicNow), nullptr);
    buildMenuPicture();
    core::RunLoop::main()->performAfter(kStampDelay, this, CORE_SELECTOR(Menu, addStamp), nullptr);
}

void Menu::buildMenuPicture() {
    addSprite(this, "car5.png", {160, 240});
    addChild(menuOfButtons({
        {"play 1.png", "play 2.png", {this, CORE_SELECTOR(Menu, startGame)}, {25, 30}},
        {"high core 1.png", "high core 2.png", {this, CORE_SELECTOR(Menu, displayHighScore)}, {25, -50}},
        {"instructions 1.png",
         "instructions 2.png",
         {this, CORE_SELECTOR(Menu, displayInstructions)},
         {25, -130}},
    }));
}

void Menu::preloadTheRun(float) {
    unschedule(CORE_SELECTOR(Menu, preloadTheRun));
    HelloWorld::preloadPictures();
}

void Menu::startMusicNow(core::Object*) {
    if (!sound().isBackgroundMusicPlaying()) sound().playBackgroundMusic(kMenuMusic);
}

void Menu::addStamp(core::Object*) {
    if (core::Ref<CCSprite> stamp = addSprite(this, "stamp.png", {100, 410}))
        stamp->runAction(CCBlink::actionWithDuration(kStampBlinkSeconds, kStampBlinks));
}

void Menu::startGame() {
    sound().playEffect(kButtonEffect);
    sound().stopBackgroundMusic();
    CCDirector::sharedDirector()->replaceScene(HelloWorld::scene());
}

void Menu::displayHighScore() {
    sound().playEffect(kButtonEffect);
    CCDirector::sharedDirector()->replaceScene(Highscore::scene());
    online().launchDashboard();
}

void Menu::displayInstructions() {
    sound().playEffect(kButtonEffect);
    CCDirector::sharedDirector()->replaceScene(
        transitionTo(drawInstructionsTransition(), Instructions::scene()));
}

}  // namespace game
