// The gameplay frame: its skeleton, the road (roll-in, scrolling, speed,
// kilometres, road looks, push-back), steering with the edge sparks, the
// smoke and the two bridges. Arithmetic is done as the game defines it:
// "in double" means widened to double and stored back as a float.
#include <cmath>

#include "engine/actions/CCInstantAction.h"
#include "engine/actions/CCIntervalAction.h"
#include "engine/actions/CCIntervalActionMotion.h"
#include "game/Achievements.h"
#include "game/HelloWorld.h"
#include "game/Online.h"
#include "game/Sound.h"

namespace game {

// One frame. The road goes first because it settles the kilometre and the speed that the drop, the
// bridges and the traffic read; the smoke comes after steering so that it follows the car's new
// place. A pause skips all of this, but the achievements are still checked.
void HelloWorld::startNow(float) {
    if (s_.pause == 0) {
        roadFrame();
        steer();
        placeSmoke();
        dropAndFall();
        moveBridges();
        for (int i = 0; i < kActiveCars; ++i) trafficPass(i);
        s_.flag = 1;
        // Cleared after the last pass, so a destruction picked up in pass 12 works from pass 12 to
        // the end of this frame and not in the next one.
        s_.destructFlag = 0;
        if (crashAtKm_ && s_.distance >= *crashAtKm_ && s_.gameOver == 0) crash(nullptr);
    }
    checkAchievements();
}

void HelloWorld::checkAchievements() {
    game::checkAchievements(s_.distance, s_.score, online());
}

// How far the road moves down in one frame; the segments and the bridges share it and so stay
// together. With vel 4, iVel 2 and fast 0 it is 4 + 0.5 + 1 = 5.5; a fast of 8 makes it 13.5.
double HelloWorld::roadStep() const {
    return static_cast<double>(s_.vel) + 0.5 + static_cast<double>(s_.iVel * 0.5f) +
           static_cast<double>(s_.fast);
}

void HelloWorld::roadFrame() {
    rollInAndScroll();
    accelerate();
    recycleSegments();
    pushBack();
}

void HelloWorld::rollInAndScroll() {
    gfx::Point at = car_->position();
    if (at.y < kRollInY) car_->setPosition({at.x, at.y + 2.5f});
    // The position is read again, so the road starts to scroll in the same frame in which the car
    // arrives at kRollInY.
    if (car_->position().y >= kRollInY) {
        const double step = roadStep();
        for (CCSprite* segment : {r1_, r2_}) {
            const gfx::Point p = segment->position();
            segment->setPosition({p.x, lessBy(p.y, step)});
        }
    }
}

void HelloWorld::accelerate() {
    if (s_.vel < 4.0f) s_.vel = static_cast<float>(static_cast<double>(s_.vel) + 0.08);
    const int32_t rd = s_.replacingDistance;
    // iVel is held while the nitro is on. Otherwise it follows the first change of road: with
    // replacingDistance 20 it grows slowly up to kilometre 14, falls from 15 to 19 while above
    // 0.5, and grows faster from 20 on.
    if (s_.fastFlag != 1) {
        const double v = s_.iVel;
        if (s_.distance < rd - 5 && v < 7.0)
            s_.iVel = static_cast<float>(v + 0.0015);
        else if (s_.distance >= rd && v < 7.0)
            s_.iVel = static_cast<float>(v + 0.0035);
        else if (s_.distance >= rd - 5 && v > 0.5)
            s_.iVel = static_cast<float>(v - 0.01);
    }
    if (static_cast<double>(s_.iVel) > 6.9) s_.iVel = 6.85f;
}

// The two segments take turns: with rdFlag 0, r1_ passing below 0 puts r2_ on top; with rdFlag 1
// it is the reverse. Each turn counts one kilometre. The new top is 935 - iVel, so 930 at iVel 5.
void HelloWorld::recycleSegments() {
    const float top = 960.0f - (s_.iVel + 25.0f);
    if (r1_->position().y < 0 && s_.rdFlag == 0.0f) {
        if (s_.distance == s_.replacingDistance + 1) r2_ = gRoad2_.get();
        if (s_.distance == s_.secondReplacingDistance + 1) r2_ = dRoad2_.get();
        if (s_.distance == s_.thirdReplacingDistance + 1) r2_ = fRoad2_.get();
        r2_->setPosition({r2_->position().x, top});
        s_.rdFlag = 1.0f;
        countKilometre();
    }
    if (r2_->position().y < 0 && s_.rdFlag == 1.0f) {
        struct Change {
            int32_t at;
            CCSprite* segment;
            int32_t left, right, gap;  // 0 0 0: unchanged
        };
        // This turn sees every second kilometre. The change segment goes in at the change
        // kilometre, the other turn brings the new r2_ at + 1, and this one the new r1_ at + 2.
        // The equality tests therefore need change kilometres that fall on this turn.
        const Change changes[] = {
            {s_.replacingDistance, changeRoad_.get(), 90, 230, 150},
            {s_.replacingDistance + 2, gRoad1_.get(), 0, 0, 0},
            {s_.secondReplacingDistance, secondChangeRoad_.get(), 105, 215, 170},
            {s_.secondReplacingDistance + 2, dRoad1_.get(), 0, 0, 0},
            {s_.thirdReplacingDistance, thirdChangeRoad_.get(), 122, 198, 180},
            {s_.thirdReplacingDistance + 2, fRoad1_.get(), 0, 0, 0},
        };
        for (const Change& c : changes) {
            if (s_.distance != c.at) continue;
            r1_ = c.segment;
            // Only the three change segments carry limits. Besides narrowing the steering range,
            // they set the gap that picks the drop range in dropAndFall and adds to the spacing in
            // spawn.
            if (c.right) {
                s_.leftRdLimit = c.left;
                s_.rightRdLimit = c.right;
                s_.gap = c.gap;
            }
        }
        r1_->setPosition({r1_->position().x, top});
        s_.rdFlag = 0.0f;
        countKilometre();
    }
}

// The segments go on turning after a crash, so the two guards freeze the distance and the score
// while the labels are merely written again.
void HelloWorld::countKilometre() {
    if (s_.gameOver == 0) s_.distance += 1;
    setLabel(distanceLabel_.get(), "%d Kms", s_.distance);
    if (s_.gameOver == 0) s_.score += 10;
    setLabel(scoreLabel_.get(), "SCORE:%d", s_.score);
}

void HelloWorld::pushBack() {
    struct Rule {
        int32_t after;            // applies while distance > after
        float atOrBelow, toLeft;  // car x ≤ atOrBelow → move to toLeft
        float atOrAbove, toRight;
        float seconds;
    };
    const Rule rules[] = {
        {s_.replacingDistance, 87, 90, 233, 230, 1.0f},
        {s_.secondReplacingDistance, 103, 106, 217, 214, 0.7f},
        {s_.thirdReplacingDistance, 118, 123, 202, 197, 0.3f},
    };
    auto start = [&](float x, float seconds) {
        // While this is 1 no other push starts; changeFlag is called when the move has ended. The
        // sparks hidden here get their scale back in spawn, between the changes of road.
        s_.moveToFlag = 1;
        fire_->setScale(0);
        car_->runAction(CCSequence::actions(
            {CCMoveTo::actionWithDuration(seconds, {x, car_->position().y}).get(),
             CCCallFunc::actionWithTarget(this, CORE_SELECTOR(HelloWorld, changeFlag)).get()}));
    };
    // Earlier rules stay in force. Past the third change a car at x 80 first starts for 90, and
    // the other rules find moveToFlag set. Each target lies inside its trigger, as 90 does for 87,
    // so a finished move does not set off its own rule again.
    for (const Rule& r : rules) {
        if (s_.distance <= r.after) continue;
        if (s_.moveToFlag == 0 && car_->position().x <= r.atOrBelow) start(r.toLeft, r.seconds);
        if (s_.moveToFlag == 0 && car_->position().x >= r.atOrAbove) start(r.toRight, r.seconds);
    }
}

void HelloWorld::steer() {
    const gfx::Size size = car_->contentSize();
    if (leftButton_->isSelected()) {
        rb_->setPosition({245, 15});
        rb2_->setPosition({1000, 1000});
        lb2_->setPosition({80, 15});
        lb_->setPosition({1000, 1000});
        car_->setRotation(-10);
        circleCar_->setRotation(-10);
        const gfx::Point at = car_->position();
        // The limit is tested before the step, so the car can end up to one kSteerStep beyond it.
        // From there a press no longer moves it but puts the sparks at its side.
        if (static_cast<float>(s_.leftRdLimit) <= at.x) {
            car_->setPosition({at.x - kSteerStep, at.y});
            fire_->setPosition({-35, -35});
        } else if (s_.gameOver == 0) {
            fire_->setPosition(
                {static_cast<float>(at.x - size.width / 2.5), static_cast<float>(at.y + size.height / 3.0)});
            sound().playEffect(kEdgeEffect);
        }
    }
    if (rightButton_->isSelected()) {
        lb_->setPosition({80, 15});
        lb2_->setPosition({1000, 1000});
        rb2_->setPosition({245, 15});
        rb_->setPosition({1000, 1000});
        car_->setRotation(10);
        circleCar_->setRotation(10);
        const gfx::Point at = car_->position();
        // A crash parks the car at x 700, right of the limit, and the gameOver test below then
        // keeps the sparks and the sound away.
        if (static_cast<float>(s_.rightRdLimit) >= at.x) {
            car_->setPosition({at.x + kSteerStep, at.y});
            fire_->setPosition({355, -35});
        } else if (s_.gameOver == 0) {
            fire_->setPosition(
                {static_cast<float>(at.x + size.width / 2.5), static_cast<float>(at.y + size.height / 3.0)});
            sound().playEffect(kEdgeEffect);
        }
    }
}

void HelloWorld::placeSmoke() {
    const gfx::Point at = car_->position();
    const gfx::Size size = car_->contentSize();
    smoke_->setPosition(
        {static_cast<float>(at.x + 0.25 * size.width), static_cast<float>(at.y - 0.5 * size.height)});
}

void HelloWorld::moveBridges() {
    const double step = roadStep();
    if (s_.distance < s_.replacingDistance - 5) {
        // Sent up to 10000, the bridge needs about 1,890 frames at 5.5 a frame to get back down to
        // -400.
        if (bridgeLayer_->position().y < -400) {
            bridgeLayer_->setRotation(-100);
            bridgeLayer_->setPosition({0, 10000});
        }
        const gfx::Point p = bridgeLayer_->position();
        bridgeLayer_->setPosition({p.x, lessBy(p.y, step)});
    }
    // Cars 0 to 2 drive up and enter again from below; cars 3 to 5 are flipped, drive down and
    // enter again from above. The entry point depends on i to stagger them: car 4 returns at 440,
    // car 5 at 450.
    for (int i = 0; i < 6; ++i) {
        CCSprite* bridgeCar = bridgeArray_[i].get();
        const float x = static_cast<float>(s_.track[i + 3]);
        const float v = s_.trackSpeed[i];
        if (i >= 3) bridgeCar->setFlipY(true);
        if (i < 3) {
            if (bridgeCar->position().y > 400) bridgeCar->setPosition({x, -10.0f * static_cast<float>(i)});
            bridgeCar->setPosition({x, bridgeCar->position().y + 2 + v});
        } else {
            if (bridgeCar->position().y < -10)
                bridgeCar->setPosition({x, 400.0f + 10.0f * static_cast<float>(i)});
            bridgeCar->setPosition({x, bridgeCar->position().y - 2 - v});
        }
    }
    if (s_.distance > s_.secondReplacingDistance + 2) {
        const gfx::Point p = desertBridge_->position();
        desertBridge_->setPosition({p.x, lessBy(p.y, step)});
    }
    if (desertBridge_->position().y < -200) desertBridge_->setPosition({desertBridge_->position().x, 7000});
}

// Drives the road in a loop instead of setting the distance, so that segments, limits, gap and
// speed end up as driving leaves them. The loop ends because recycleSegments keeps counting, which
// needs gameOver to be 0.
void HelloWorld::startAt(int32_t km) {
    if (!playable_) return;
    // The middle of each narrowed range, such as 90 to 230; pushBack does not run in the loop to
    // bring the car in.
    car_->setPosition({160, car_->position().y});
    while (s_.distance < km) {
        rollInAndScroll();
        accelerate();
        recycleSegments();
        moveBridges();
    }
    // The next multiple of five above km, since a drop needs an exact match: 12 gives 15, and 15
    // gives 20.
    s_.powerDroppingDistance = (km / 5 + 1) * 5;
}

}  // namespace game
