#include "game/Highscore.h"

#include "engine/director/CCDirector.h"
#include "game/Menu.h"
#include "game/Online.h"
#include "game/ScreenParts.h"
#include "game/Sound.h"
#include "game/Transitions.h"

namespace game {

namespace {
constexpr const char* kFont = "Marker Felt";
constexpr float kFontSize = 20;
constexpr float kNameX = 70;
constexpr float kScoreX = 235;
constexpr float kTopRowY = 410;
constexpr float kRowSpacing = 40;
}  // namespace

core::Ref<Highscore> Highscore::node() {
    return core::makeInitialised(new Highscore, [](Highscore& layer) { return layer.init(); });
}

core::Ref<CCScene> Highscore::scene() {
    core::Ref<CCScene> scene = CCScene::node();
    if (core::Ref<Highscore> layer = node()) scene->addChild(layer);
    return scene;
}

bool Highscore::init() {
    if (!CCLayer::init()) return false;
    for (size_t i = 0; i < kScoreRows; ++i) {
        const float y = kTopRowY - kRowSpacing * static_cast<float>(i);
        nameLabels_.push_back(CCLabel::labelWithString("abc", kFont, kFontSize));
        nameLabels_.back()->setPosition({kNameX, y});
    }
    for (size_t i = 0; i < kScoreRows; ++i) {
        const float y = kTopRowY - kRowSpacing * static_cast<float>(i);
        scoreLabels_.push_back(CCLabel::labelWithString("100", kFont, kFontSize));
        scoreLabels_.back()->setPosition({kScoreX, y});
    }
    rows_ = readScores();  // always ten rows
    addSprite(this, "high score.jpg", {160, 240});
    for (size_t i = 0; i < kScoreRows; ++i) {
        scoreLabels_[i]->setString(rows_[i].kms);
        addChild(scoreLabels_[i]);
    }
    for (size_t i = 0; i < kScoreRows; ++i) {
        nameLabels_[i]->setString(rows_[i].name);
        addChild(nameLabels_[i]);
    }
    addChild(menuOfButtons({
        {"back2.PNG", "back1.PNG", {this, CORE_SELECTOR(Highscore, goBackToMainMenu)}, {-125, 220}},
        {"fient1.PNG", "fient2.PNG", {this, CORE_SELECTOR(Highscore, openTheRuzez)}, {0, -223}},
    }));
    return true;
}

void Highscore::goBackToMainMenu() {
    sound().playEffect(kButtonEffect);
    CCDirector::sharedDirector()->replaceScene(transitionTo(drawMenuReturnTransition(), Menu::scene()));
}

void Highscore::openTheRuzez() {
    sound().playEffect(kButtonEffect);
    online().launchDashboard();
}

}  // namespace game
