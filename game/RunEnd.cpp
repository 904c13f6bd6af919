// The end of a run and the pause: the best-ten list after the crash, the
// score posts, the overlay, the name entry or the shortfall message, and the
// one answer handler of the three alerts (RunAlerts.h); a challenge run's
// end and what it must beat.
#include "engine/director/CCDirector.h"
#include "game/HelloWorld.h"
#include "game/Highscore.h"
#include "game/Menu.h"
#include "game/Online.h"
#include "game/PlayerName.h"
#include "game/RunAlerts.h"
#include "game/ScoreFile.h"
#include "game/Sound.h"
#include "platform/core/Log.h"

namespace game {

namespace {

// Where a challenge's goal shows: under the score, at its left.
constexpr gfx::Point kGoalAt{5, 447};

// The answer keeps the layer alive until the alert is answered.
RunAlerts::Answer answerTo(HelloWorld* layer) {
    return [layer = core::Ref<HelloWorld>(layer)](int index, std::optional<std::string> text) {
        layer->alertClicked(index, text);
    };
}

}  // namespace

void HelloWorld::gameOver() {
    if (!goal_ || !goal_->gameOver) {
        whetherScoreIsHigh();
        return;
    }
    unschedule(CORE_SELECTOR(HelloWorld, startNow));
    sound().stopBackgroundMusic();
    goal_->gameOver(*this);
}

void HelloWorld::setChallengeGoal(ChallengeGoal goal) {
    goal_ = std::move(goal);
    if (!playable_) return;
    const std::string text = "BEAT " + kmsText(goal_->km);
    if (!goalLabel_) {
        goalLabel_ = CCLabelAtlas::labelAtlasWithString(text, "tuffy_bold_italic-charmap.png", 12, 16, ' ');
        if (!goalLabel_) return;  // the map was there for the other labels
        goalLabel_->setScaleX(0.75f);
        addChild(goalLabel_.get(), 0);
    } else {
        goalLabel_->setString(text);
    }
    // Under the score, clear of the pause button under the distance.
    goalLabel_->setPosition(kGoalAt);
}

void HelloWorld::whetherScoreIsHigh() {
    ScoreRows rows = readScores();  // always ten rows: a bad file reads as the default list
    size_t row = rows.size();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (kilometresOf(rows[i].kms) < s_.distance) {
            row = i;
            break;
        }
    }
    if (row < rows.size()) {
        for (size_t j = rows.size() - 1; j > row; --j) rows[j] = rows[j - 1];
        // The distance reads "<n> Kms" on every row of its board, those the
        // server formats and those only stored here while offline alike.
        online().postScore(kDistanceLeaderboard, s_.distance, kmsText(s_.distance));
        online().postScore(kPointsLeaderboard, s_.score, {});
        rows[row].kms = kmsText(s_.distance);  // the name is the row's old one until the alert is answered
        s_.check = 1;
        addBlackImage();
        runAlerts().showNameEntry(kNewHighScoreTitle, nameEntryMessage(s_.distance), answerTo(this));
        s_.nameArrayIndex = static_cast<int32_t>(row);
    }
    s_.alertFlag = 0;
    writeScores(rows);
    if (s_.check != 0) return;
    const int32_t shortfall = kilometresOf(rows.back().kms) - s_.distance + 1;
    addBlackImage();
    runAlerts().showMessage(kGameOverTitle, gameOverMessage(s_.distance, shortfall), answerTo(this));
}

void HelloWorld::addBlackImage() {
    hidingSprite_ = CCSprite::spriteWithFile(s_.check ? "black2.png" : "black.png");
    if (hidingSprite_) {
        hidingSprite_->setPosition({160, 240});
        addChild(hidingSprite_, 2);  // over the controls
    } else {
        core::log("Varnotrek: missing picture \"%s\"", s_.check ? "black2.png" : "black.png");
    }
    unschedule(CORE_SELECTOR(HelloWorld, startNow));
    sound().stopBackgroundMusic();
}

void HelloWorld::pauseGame() {
    // A run that has crashed cannot be paused: its end-of-run alert is on its
    // way, and a pause alert left under it would answer as that alert did
    // (alertFlag is 0 by then) and rewrite the saved row.
    if (s_.gameOver != 0 || s_.pause != 0) return;
    sound().playEffect(kButtonEffect);
    sound().pauseBackgroundMusic();
    s_.pause = 1;
    s_.alertFlag = 1;
    runAlerts().showPause(answerTo(this));
}

void HelloWorld::alertClicked(int index, const std::optional<std::string>& text) {
    sound().playEffect(kButtonEffect);
    if (index == kMainMenuButton) {
        if (s_.alertFlag == 1) {
            sound().stopBackgroundMusic();
            CCDirector::sharedDirector()->replaceScene(Menu::scene());
        }
        return;
    }
    if (index == kRestartButton) {
        if (s_.alertFlag == 1) {
            sound().playBackgroundMusic(kGameMusic);
            CCDirector::sharedDirector()->replaceScene(HelloWorld::scene());
        }
        return;
    }
    if (index != kResumeButton) return;
    if (s_.alertFlag == 0) {
        ScoreRows rows = readScores();
        if (s_.check == 1) {
            // An empty field counts as no name.
            rows[static_cast<size_t>(s_.nameArrayIndex)].name =
                text && !text->empty() ? cutPlayerName(*text) : std::string("player");
        }
        writeScores(rows);
        displayScore();
    }
    if (s_.alertFlag == 1) {
        s_.pause = 0;
        sound().resumeBackgroundMusic();
    }
}

void HelloWorld::displayScore() {
    CCDirector::sharedDirector()->replaceScene(Highscore::scene());
}

}  // namespace game
