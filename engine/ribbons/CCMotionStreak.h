#pragma once
// CCMotionStreak: follows its own world position every frame and feeds a
// CCRibbon child with a new point each time it has moved farther than a
// threshold, leaving a fading trail behind whatever moves it. The ribbon's
// points are kept in world coordinates; the ribbon is placed at minus the
// streak's world position so they draw where they were laid.
//
// Ownership: the ribbon is a child (held by the children list). The streak
// schedules its update() at initialisation, so the scheduler keeps it alive
// until it is cleaned up. Main thread only.
#include <string>

#include "engine/ribbons/CCRibbon.h"

class CCMotionStreak : public CCNode, public CCTextureProtocol, public CCBlendProtocol {
public:
    static core::Ref<CCMotionStreak> streakWithFade(float fade, float minSeg, const std::string& image,
                                                    float width, float length, ccColor4B color);
    bool initWithFade(float fade, float minSeg, const std::string& image, float width, float length,
                      ccColor4B color);

    CCRibbon* ribbon() const { return ribbon_; }
    // Adds a point when the streak moved more than the threshold; advances the ribbon's time.
    void update(float dt) override;

    // Forwarded to the ribbon.
    CCTexture2D* texture() const override { return ribbon_->texture(); }
    void setTexture(CCTexture2D* texture) override { ribbon_->setTexture(texture); }
    ccBlendFunc blendFunc() const override { return ribbon_->blendFunc(); }
    void setBlendFunc(ccBlendFunc blendFunc) override { ribbon_->setBlendFunc(blendFunc); }

protected:
    CCMotionStreak() = default;
    ~CCMotionStreak() override;

private:
    CCRibbon* ribbon_ = nullptr;  // a child
    float segThreshold_ = 0;
    float width_ = 0;
    gfx::Point lastLocation_;
};
