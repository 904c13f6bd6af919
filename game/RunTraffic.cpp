// The traffic: one pass per pool car (spawn in a lane chosen by distance,
// move, free, scrape, crash), the blasts and their clean-up. Rectangles have
// their origin at the node's position, not at a corner: that is how the game
// has always measured overlaps, and it defines where a scrape or a crash is.
#include "engine/actions/CCInstantAction.h"
#include "engine/actions/CCIntervalAction.h"
#include "engine/actions/CCIntervalActionAnimate.h"
#include "engine/actions/CCIntervalActionMotion.h"
#include "engine/sprites/CCAnimation.h"
#include "game/HelloWorld.h"
#include "game/Sound.h"

namespace game {

namespace {

// The y a car of lane `lane` reaches in one frame from `y`.
float laneMove(const RunState& s, int lane, float y) {
    // Lanes from 14 up drive upwards, the others down; iVel slows the first kind and speeds up
    // lanes below 11. From y 400 with v 1, iVel 4 and fast 0, lane 5 gets to 400 - 1.6 - 1 = 397.4
    // and lane 15 to 400 + 3.5 + 1.6 - 0.25 = 404.85.
    const double v = s.trackSpeed[lane];
    double next;
    if (lane >= 14)
        next = static_cast<double>(y) + 3.5 + (v + 0.6) - static_cast<double>(0.0625f * s.iVel);
    else if (lane >= 11)
        next = static_cast<double>(y) - (s.fast + 0.6 + v);
    else
        next = static_cast<double>(y) - (s.fast + 0.6 + v) - static_cast<double>(0.25f * s.iVel);
    return static_cast<float>(next);
}

}  // namespace

gfx::Rect nodeRect(const CCNode* node) {
    const gfx::Point p = node->position();
    const gfx::Size s = node->contentSize();
    return gfx::makeRect(p.x, p.y, s.width, s.height);
}

gfx::Rect HelloWorld::carRect() const {
    return nodeRect(car_.get());
}

// A smaller box from the same origin as carRect, so a slight overlap scrapes without crashing: a
// 40 by 80 car gives 36 by 60.
gfx::Rect HelloWorld::crashRect() const {
    const gfx::Point p = car_->position();
    const gfx::Size s = car_->contentSize();
    return gfx::makeRect(p.x, p.y, static_cast<float>(0.9 * s.width), 0.75f * s.height);
}

// Lists the cars now in a lane, each with its signed step per frame. The step comes from the same
// laneMove that moveCar uses, so the two agree; a negative step means downwards.
std::vector<TrafficCar> HelloWorld::traffic() const {
    std::vector<TrafficCar> cars;
    for (int i = 0; i < kActiveCars; ++i) {
        if (s_.enterFlag[i] != 1) continue;
        const CCSprite* car = enemyArray_[i].get();
        const float y = car->position().y;
        cars.push_back({nodeRect(car), laneMove(s_, s_.trackNumber[i], y) - y});
    }
    return cars;
}

void HelloWorld::trafficPass(int i) {
    CCSprite* car = enemyArray_[i].get();
    if (s_.enterFlag[i] == 0) spawn(i, car);
    moveCar(i, car);

    const int lane = s_.trackNumber[i];
    // Freeing gives back the lane place and leaves the sprite in the pool; the car's next pass
    // spawns it anew. The flip is undone here because spawn sets it for lanes 11 to 13 but does
    // not clear it for others.
    if (static_cast<float>(s_.deadLine) > car->position().y && lane < 14) {
        s_.enterFlag[i] = 0;
        s_.trackContent[lane] -= 1;
        car->setFlipY(false);
    }
    if (car->position().y > 500 && lane > 13) {
        s_.enterFlag[i] = 0;
        s_.trackContent[lane] -= 1;
    }

    // Taken after the move and handed to both power-up steps, so the whole pass measures against
    // one rectangle even if the car is thrown off meanwhile. The crash test comes before the
    // pick-ups: a bomb touched in this pass does not help against this car.
    const gfx::Rect e = nodeRect(car);
    if (e.intersects(carRect())) scrape(car);
    if (e.intersects(crashRect()) && s_.bombSelectedFlag != 1 && s_.gameOver == 0 && s_.fastFlag != 1 &&
        s_.invisibilityFlag != 1)
        crash(car);
    powerUpsAfterCrashTest(e, car, i);
    cleanUpBlasts();
    powerUpsAfterCleanUp(e, car, i);
}

void HelloWorld::spawn(int i, CCSprite* car) {
    const int32_t d = s_.distance;
    const int32_t rd = s_.replacingDistance, srd = s_.secondReplacingDistance,
                  trd = s_.thirdReplacingDistance;
    int lane = 0;
    // Draws until the lane has room. The limit grows as the lanes get fewer: twenty cars cannot
    // fill two lanes of 12 or four lanes of 7, so a free lane remains. The lanes change ahead of
    // the road: with rd 20 the narrower draw starts at kilometre 16, which lets the outer lanes
    // empty first.
    do {
        if (d < rd - 4) {
            lane = random(16) + 1;
        } else if (d < rd + 2) {
            lane = random(6) + 3;
            s_.trackContentLimit = 6;
        } else if (d < srd - 4) {
            lane = random(8) + 2;
            s_.trackContentLimit = 5;
            fire_->setScale(0.03f);
        } else if (d < srd + 2) {
            lane = random(4) + 4;
            s_.trackContentLimit = 7;
        } else if (d < trd - 4) {
            lane = random(6) + 3;
            s_.trackContentLimit = 6;
            fire_->setScale(0.03f);
        } else if (d < trd + 2) {
            lane = random(2) + 5;
            s_.trackContentLimit = 12;
        } else {
            lane = random(4) + 4;
            s_.trackContentLimit = 7;
            fire_->setScale(0.03f);
        }
    } while (s_.trackContent[lane] == s_.trackContentLimit);
    const auto& tc = s_.trackContent;
    // Lanes 11 to 13 together take at most two cars, and so do lanes 14 to 16; a third is sent to
    // one of the inner draws instead.
    if (lane >= 11 && lane <= 13 && tc[11] + tc[12] + tc[13] > 1) lane = random(10) + 1;
    if (lane >= 14 && lane <= 16 && tc[14] + tc[15] + tc[16] > 1) lane = random(10) + 1;
    s_.selectedTrack = lane;

    s_.speed = 0;
    if (lane >= 11 && lane <= 13) {
        car->setFlipY(true);
        s_.speed = 6;
    }

    const bool empty = s_.trackContent[lane] == 0;
    const float prevY = enemyArray_[s_.topMostCar[lane]]->position().y;
    const float iVel = s_.iVel;
    // The faster the road, the smaller the spread: iVel 5 gives 400. The cap in accelerate keeps
    // the argument well above zero.
    const auto spread = [&] { return random(static_cast<int>(500.0f - 20.0f * iVel)); };
    if (lane <= 13) {
        if (!empty) {
            // A new car must start behind the last one of its lane. If that one is below 500, the
            // start is at least 700 or so; with r 100, iVel 5 and gap 150 it is 950 - 100 + 150 =
            // 1000. If it is still higher up, at 700 say, the start is counted from there: 150 +
            // 700 + 125 + r.
            if (prevY < 500) {
                const int r = random(300);
                s_.y = static_cast<int32_t>(static_cast<float>(r + 850) - 20.0f * iVel +
                                            static_cast<float>(s_.gap));
            } else {
                const int r = spread();
                s_.y =
                    static_cast<int32_t>(static_cast<float>(s_.gap) + prevY + 125.0f + static_cast<float>(r));
            }
        } else {
            s_.y = s_.flag == 1 ? random(300) + 480 : random(400) + 480;
        }
    } else if (!empty && prevY <= -20) {
        // Upward lanes queue below the screen: behind a car at -50, an r of 100 gives -350.
        const int r = spread();
        s_.y = static_cast<int32_t>(prevY - static_cast<float>(r + 200));
    } else {
        s_.y = -100 - random(600);
    }
    car->setPosition({static_cast<float>(s_.track[lane]), static_cast<float>(s_.y)});

    // A lane gets its speed when its first car enters and keeps it until it is empty, so cars in
    // one lane hold their distance. Draws of 40 and 250 give 2.9, and 8.9 in lanes 11 to 13, where
    // speed adds 6.
    if (empty) {
        const int first = random(100);
        const int second = random(300);
        s_.trackSpeed[lane] = static_cast<float>(first / 100.0 + second / 100.0 + s_.speed);
        s_.speed = 0;
    }
    s_.topMostCar[lane] = i;
    s_.trackNumber[i] = lane;
    s_.trackContent[lane] += 1;
    s_.enterFlag[i] = 1;
}

void HelloWorld::moveCar(int i, CCSprite* car) {
    const gfx::Point p = car->position();
    car->setPosition({p.x, laneMove(s_, s_.trackNumber[i], p.y)});
}

void HelloWorld::scrape(CCSprite* other) {
    sound().playEffect(kScrapeEffect);
    const gfx::Point me = car_->position();
    const gfx::Size size = car_->contentSize();
    const gfx::Point it = other->position();
    // Exactly level or in line there is no side to spark from, so only the sound plays.
    if (it.x == me.x || it.y == me.y) return;
    const float dx = it.x > me.x ? size.width / 2 : -size.width / 2;
    const float dy = it.y > me.y ? size.height / 2 : -size.height / 2;
    // The sparks sit at the corner facing the other car: from (160, 100) with size 40 by 80, a car
    // to the upper right gives (180, 140).
    spark_->setPosition({me.x + dx, me.y + dy});
    spark_->setGravity({it.x > me.x ? 555.0f : -555.0f, -555.0f});
    spark_->resetSystem();
}

void HelloWorld::crash(CCSprite* other) {
    // Set first, so the later passes of this frame cannot crash again and no more points are
    // counted. The blast needs the car's old position and is therefore made before the car is
    // moved away.
    s_.gameOver = 1;
    makeBlast(car_->position(), kCrashBlastDelay, true);
    car_->setPosition({700, 555});
    if (other) {
        makeBlast(other->position(), kCrashBlastDelay, false);
        // The y is kept, so the other car drives on out of sight and is freed in the usual way.
        other->setPosition({-200, other->position().y});
    }
}

core::Ref<CCSprite> HelloWorld::makeBlast(gfx::Point at, float delay, bool endsRun,
                                          std::optional<gfx::Point> flyTo) {
    core::Ref<CCSprite> blast = CCSprite::node();
    blast->setPosition(at);
    core::Ref<CCAnimation> animation = CCAnimation::animationWithName("blast", delay, blastAnimFrames_);
    std::vector<core::Ref<CCFiniteTimeAction>> steps;
    if (flyTo) steps.push_back(CCMoveTo::actionWithDuration(kEffectBlastDelay, *flyTo));
    steps.push_back(CCRepeat::actionWithAction(CCAnimate::actionWithAnimation(animation, false).get(), 1));
    steps.push_back(CCMoveTo::actionWithDuration(0, kBlastDone));
    if (endsRun) steps.push_back(CCCallFunc::actionWithTarget(this, CORE_SELECTOR(HelloWorld, gameOver)));
    // actionOne joins two actions, so the steps are nested from the left: flight, animation and
    // jump become ((flight, animation), jump). The jump to kBlastDone marks the blast as finished
    // for cleanUpBlasts.
    core::Ref<CCFiniteTimeAction> sequence = steps.front();
    for (size_t k = 1; k < steps.size(); ++k)
        sequence = CCSequence::actionOne(sequence.get(), steps[k].get());
    blast->runAction(sequence);
    sound().playEffect(kBlastEffect);
    blastedSpritesArray_.push_back(blast);
    layer_->addChild(blast);
    return blast;
}

void HelloWorld::cleanUpBlasts() {
    for (size_t k = 0; k < blastedSpritesArray_.size(); ++k) {
        CCSprite* blast = blastedSpritesArray_[k].get();
        if (blast->position() != kBlastDone) continue;
        blast->removeFromParentAndCleanup(true);
        // The blast that slides into this gap is looked at in the next pass, which follows within
        // the same frame or the next.
        blastedSpritesArray_.erase(blastedSpritesArray_.begin() + static_cast<long>(k));
    }
}

}  // namespace game
