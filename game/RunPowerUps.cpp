// The six power-ups: the drop and its fall (once a frame), and inside every
// traffic pass the pick-up tests, the timers with their warnings, and what
// the effects do to the traffic (ramming, bullets, stay-away, destruction).
// Timers count per pass, so twenty times a frame.
#include "engine/actions/CCIntervalActionVisual.h"
#include "game/HelloWorld.h"
#include "game/Sound.h"

namespace game {

void HelloWorld::dropAndFall() {
    // The gap tells which road is in use, and each range keeps the drop within that road's
    // steering limits: with gap 170 the limits are 105 and 215, and x starts at 110. A gap not
    // listed keeps the last x.
    switch (s_.gap) {
        case 0:
            s_.xPwr = random(250) + 40;
            break;
        case 150:
            s_.xPwr = random(130) + 95;
            break;
        case 170:
            s_.xPwr = random(100) + 110;
            break;
        case 180:
            s_.xPwr = random(70) + 125;
            break;
        default:
            break;
    }
    if (s_.distance == s_.powerDroppingDistance) {
        s_.power = random(6) + 1;
        dropPowerUp(s_.power, {static_cast<float>(s_.xPwr), 500});
        // Moved ahead at once, because the distance stays the same for many frames and the test
        // above would drop again in each of them.
        s_.powerDroppingDistance += 5;
    }
    if (tempPower_) {
        const gfx::Point p = tempPower_->position();
        tempPower_->setPosition({p.x, p.y - (s_.iVel / 5 + 2)});
    }
}

void HelloWorld::dropPowerUp(int kind, gfx::Point at) {
    s_.power = kind;
    tempPower_.reset(pickUp(kind));
    tempPower_->setPosition(at);
}

// Moving the power-up off the road makes one touch count once. Kilometre 0 holds back the regular
// drops until warn names the next one. Destruction is silent here, as its blasts bring their own
// sound.
bool HelloWorld::pickedUp(CCSprite* pickUp, const gfx::Rect& against) {
    if (!nodeRect(pickUp).intersects(against)) return false;
    if (pickUp != destructionPower_.get()) sound().playEffect(kPowerEffect);
    pickUp->setPosition({-20, -20});
    s_.powerDroppingDistance = 0;
    return true;
}

void HelloWorld::warn(CCNode* blinker, float seconds, int blinks, int32_t nextDropKm) {
    blinker->runAction(CCBlink::actionWithDuration(seconds, blinks));
    s_.powerDroppingDistance = nextDropKm;
}

// Puts the car just short of the place where its lane is freed: below -30 for lanes up to 13,
// above 500 for the others. trafficPass then moves it out and frees it the usual way, which keeps
// the lane count right.
void HelloWorld::throwOff(int i, CCSprite* other) {
    other->setPosition({other->position().x, s_.trackNumber[i] < 14 ? -15.0f : 500.0f});
}

void HelloWorld::scoreBlownUp(const char* format) {
    if (s_.gameOver == 0) s_.score += 100;
    setLabel(scoreLabel_.get(), format, s_.score);
}

void HelloWorld::powerUpsAfterCrashTest(const gfx::Rect& e, CCSprite* other, int i) {
    // At kilometre 30 with iVel 5.6, the drop after a warning comes at 30 + 7 + 5 = 42.
    const int32_t next = s_.distance + 7 + static_cast<int32_t>(s_.iVel);
    // Bomb.
    if (pickedUp(bomb_.get(), carRect())) {
        s_.bombSelectedFlag = 1;
        s_.bLimit = 10.0f;
        s_.bFlag = 1;
    }
    // At 0.0005 a pass, the warning below 3 comes after about 14,000 passes and the end after
    // 20,000, which is 700 and 1,000 frames at twenty passes each. bFlag makes the car blink once
    // per bomb instead of in every pass. The other timers work alike: while their effect is off,
    // the limit is refilled and the warning armed.
    if (s_.bombSelectedFlag == 1) s_.bLimit = lessBy(s_.bLimit, 0.0005);
    if (s_.bombSelectedFlag == 0) {
        s_.bLimit = 10.0f;
        s_.bFlag = 1;
    }
    if (s_.bLimit < 3.0f && s_.bFlag == 1) {
        warn(car_.get(), 3.0f, 15, next);
        s_.bFlag = 0;
    }
    if (s_.bLimit < 0) s_.bombSelectedFlag = 0;

    // Ramming while the bomb or the nitro is on.
    if ((s_.bombSelectedFlag == 1 || s_.fastFlag == 1) && e.intersects(crashRect())) {
        makeBlast(other->position(), kEffectBlastDelay, false);
        scoreBlownUp("SCORE:%d");
        throwOff(i, other);
    }
}

void HelloWorld::powerUpsAfterCleanUp(const gfx::Rect& e, CCSprite* other, int i) {
    const int32_t next = s_.distance + 7 + static_cast<int32_t>(s_.iVel);
    const gfx::Rect p = carRect();

    // Stay-away.
    if (pickedUp(stayAwaySprite_.get(), p)) s_.stayAwayFlag = 1;
    if (s_.stayAwayFlag == 1) s_.saLimit = lessBy(s_.saLimit, 0.001);
    if (s_.stayAwayFlag == 0) {
        s_.saLimit = 4.0f;
        s_.saFlag = 1;
    }
    if (s_.saLimit < 3.0f && s_.saFlag == 1) {
        warn(car_.get(), 2.5f, 15, s_.distance + 4 + static_cast<int32_t>(s_.iVel));
        s_.saFlag = 0;
    }
    if (s_.saLimit < 0) s_.stayAwayFlag = 0;
    if (s_.stayAwayFlag == 0) s_.deadLine = -30;
    // At -100 the car is below the dead line of -30, so its next pass frees the lane place and a
    // later one spawns it again.
    if (s_.stayAwayFlag == 1 && s_.trackNumber[i] < 11 && other->position().y > 475)
        other->setPosition({other->position().x, -100});

    // Bullets.
    if (pickedUp(bulletPower_.get(), p)) {
        s_.bulletFlag = 1;
        s_.shootLimit = 6.0f;
        s_.shootFlag = 1;
    }
    if (s_.bulletFlag == 0) {
        s_.shootLimit = 6.0f;
        s_.shootFlag = 1;
        // Bullets already past 150 finish their flight after the effect, at half speed, and are
        // parked at -50, the height that fireBullets takes as ready to launch.
        for (const core::Ref<CCSprite>& b : bulletArray_) {
            if (b->position().y > 150) b->setPosition({b->position().x, b->position().y + 0.125f});
            if (b->position().y > 490) b->setPosition({-50, -50});
        }
    }
    if (s_.shootLimit < 3.0f && s_.shootFlag == 1) {
        warn(car_.get(), 3.7f, 20, next);
        s_.shootFlag = 0;
    }
    if (s_.shootLimit < 0) {
        s_.bulletFlag = 0;
        s_.indexVar = 0;
    }
    if (s_.bulletFlag == 1) fireBullets();
    bulletHits(e, other, i);

    // Destruction: every car on screen in this frame's remaining passes.
    if (pickedUp(destructionPower_.get(), crashRect())) s_.destructFlag = 1;
    if (s_.destructFlag == 1 && other->position().y < 485 && other->position().y > 0) {
        makeBlast(car_->position(), kEffectBlastDelay, false, other->position());
        scoreBlownUp("Score:%d");
        throwOff(i, other);
        // Destruction has no timer of its own. Starting stay-away gives it one, and that warning
        // sets the next drop kilometre, which pickedUp had cleared.
        s_.stayAwayFlag = 1;
    }

    // Nitro.
    if (pickedUp(fastSprite_.get(), p)) {
        s_.fastFlag = 1;
        s_.fast = 8;
        smoke_->setVisible(true);
        s_.desFlag = 1;
        s_.desLimit = 10.0f;
    }
    if (s_.fastFlag == 1) s_.desLimit = lessBy(s_.desLimit, 0.0005);
    if (s_.fastFlag == 0) {
        s_.desLimit = 10.0f;
        s_.desFlag = 1;
    }
    // The extra speed ends with the warning, after about 12,000 passes, but fastFlag stays on
    // until the limit is below 0. For those last 8,000 passes the car still rams instead of
    // crashing.
    if (s_.desLimit < 4.0f && s_.desFlag == 1) {
        warn(car_.get(), 2.0f, 15, next);
        s_.fast = 0;
        smoke_->setVisible(false);
        s_.desFlag = 0;
    }
    if (s_.desLimit < 0 && s_.fastFlag == 1) s_.fastFlag = 0;

    // Invisibility.
    if (pickedUp(invisibility_.get(), p)) {
        s_.invisibilityFlag = 1;
        s_.iLimit = 10.0f;
        s_.iFlag = 1;
    }
    if (s_.invisibilityFlag == 1) {
        s_.iLimit = lessBy(s_.iLimit, 0.0005);
        const gfx::Point at = car_->position();
        circleCar_->setPosition({at.x, static_cast<float>(at.y - 0.5 * car_->contentSize().height)});
    }
    if (s_.invisibilityFlag == 0) {
        s_.iLimit = 10.0f;
        s_.iFlag = 1;
        circleCar_->setPosition({-100, -100});
    }
    if (s_.iLimit < 3.0f && s_.iFlag == 1) {
        warn(circleCar_.get(), 4.2f, 15, next);
        s_.iFlag = 0;
    }
    if (s_.iLimit < 0) s_.invisibilityFlag = 0;
}

void HelloWorld::fireBullets() {
    // indexVar is the last bullet in use. Once it has risen past 200 the next one joins, up to
    // index 5, so bulletArray_ needs at least six. The loop reads indexVar afresh, which launches
    // the newcomer in the same pass.
    for (int k = 0; k <= s_.indexVar; ++k) {
        CCSprite* b = bulletArray_[k].get();
        if (b->position().y == -50) {
            const gfx::Point at = car_->position();
            b->setPosition({at.x, at.y + car_->contentSize().height});
            sound().playEffect(kShootEffect);
        }
        b->setPosition({b->position().x, b->position().y + 0.25f});
        if (b->position().y >= 490) b->setPosition({-50, -50});
        if (bulletArray_[s_.indexVar]->position().y > 200 && s_.indexVar < 5) s_.indexVar += 1;
    }
    s_.shootLimit = lessBy(s_.shootLimit, 0.0004);
}

void HelloWorld::bulletHits(const gfx::Rect& e, CCSprite* other, int i) {
    for (const core::Ref<CCSprite>& b : bulletArray_) {
        // A hit does not stop the bullet; it flies on and can hit further cars.
        if (!nodeRect(b.get()).intersects(e)) continue;
        makeBlast(other->position(), kEffectBlastDelay, false);
        scoreBlownUp("SCORE:%d");
        throwOff(i, other);
    }
}

}  // namespace game
