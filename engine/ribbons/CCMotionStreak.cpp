/*
 * Turns a node's movement into ribbon points: initialisation creates the ribbon child and
 * schedules update, which lays points and then drives the ribbon's clock.
 */
#include "engine/ribbons/CCMotionStreak.h"

#include "engine/support/CGPointExtension.h"

core::Ref<CCMotionStreak> CCMotionStreak::streakWithFade(float fade, float minSeg, const std::string& image,
                                                         float width, float length, ccColor4B color) {
    return core::makeInitialised(new CCMotionStreak, [&](CCMotionStreak& s) {
        return s.initWithFade(fade, minSeg, image, width, length, color);
    });
}

bool CCMotionStreak::initWithFade(float fade, float minSeg, const std::string& image, float width,
                                  float length, ccColor4B color) {
    if (!CCNode::init()) return false;
    segThreshold_ = minSeg;
    width_ = width;
    lastLocation_ = gfx::Point{};
    core::Ref<CCRibbon> ribbon = CCRibbon::ribbonWithWidth(width_, image, length, color, fade);
    if (!ribbon) return false;
    // A plain pointer; the local Ref keeps the ribbon alive until addChild takes it.
    ribbon_ = ribbon.get();
    addChild(ribbon_);
    schedule(CORE_SELECTOR(CCMotionStreak, update), 0);
    return true;
}

CCMotionStreak::~CCMotionStreak() = default;

void CCMotionStreak::update(float dt) {
    const gfx::Point p = convertToWorldSpace(gfx::Point{});
    ribbon_->setPosition(ccp(-p.x, -p.y));
    // Measured from the last point laid, not the last frame, so slow movement adds up: with a
    // threshold of 3, two steps of 2 add a point on the second.
    if (ccpLength(ccpSub(lastLocation_, p)) > segThreshold_) {
        ribbon_->addPointAt(p, width_);
        lastLocation_ = p;
    }
    ribbon_->update(dt);
}
