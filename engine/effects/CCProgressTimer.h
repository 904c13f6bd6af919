#pragma once
// CCProgressTimer: a node that shows part of a sprite's picture, given by a
// percentage from 0 to 100: a pie sector swept from twelve o'clock (radial
// types) or a bar growing from one edge. It draws its own triangle fan or
// strip with the sprite's texture, colour, opacity, flips and blend
// function; the sprite itself is never drawn.
//
// The geometry is rebuilt when the percentage changes (setting the current
// value again does nothing); changing the type or the sprite discards it.
// Colours are taken when the vertex array is (re)allocated. The timer owns
// its vertex array and retains its sprite. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/nodes/CCNode.h"
#include "engine/nodes/ccTypes.h"
#include "engine/sprites/CCSprite.h"

// Kinds of progress (type).
inline constexpr int32_t kCCProgressTimerTypeRadialCCW = 0;
inline constexpr int32_t kCCProgressTimerTypeRadialCW = 1;
inline constexpr int32_t kCCProgressTimerTypeHorizontalBarLR = 2;
inline constexpr int32_t kCCProgressTimerTypeHorizontalBarRL = 3;
inline constexpr int32_t kCCProgressTimerTypeVerticalBarBT = 4;
inline constexpr int32_t kCCProgressTimerTypeVerticalBarTB = 5;

class CCProgressTimer : public CCNode {
public:
    static core::Ref<CCProgressTimer> progressWithTexture(CCTexture2D* texture);
    static core::Ref<CCProgressTimer> progressWithFile(const std::string& file);
    // Anchor (0.5, 0.5), the sprite's content size, type 0, percentage 0.
    bool initWithTexture(CCTexture2D* texture);
    bool initWithFile(const std::string& file);

    int32_t type() const { return type_; }
    void setType(int32_t type);
    float percentage() const { return percentage_; }
    // Clamped to 0..100.
    void setPercentage(float percentage);
    CCSprite* sprite() const { return sprite_.get(); }
    void setSprite(CCSprite* sprite);

    void draw() override;

    // The geometry, as drawn (a fan for the radial types, a strip for bars).
    const std::vector<ccV2F_C4F_T2F>& vertexData() const { return vertexData_; }

    // Internal steps, public for the actions and tests.
    void updateProgress();
    void updateColor();
    void updateRadial();
    void updateBar();
    gfx::Point boundaryTexCoord(int8_t index) const;
    gfx::Point vertexFromTexCoord(gfx::Point texCoord) const;

protected:
    CCProgressTimer() = default;

private:
    // Sets record `i`'s texture coordinate (flipped as the sprite is) and position.
    void setRecord(size_t i, gfx::Point texCoord, gfx::Point tMax);
    void allocate(size_t count);

    int32_t type_ = 0;
    float percentage_ = 0;
    core::Ref<CCSprite> sprite_;
    std::vector<ccV2F_C4F_T2F> vertexData_;
};
