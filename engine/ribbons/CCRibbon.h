#pragma once
// CCRibbon: a textured band of a given width along a path of points added
// one at a time (addPointAt); each point fades out fadeTime seconds after it
// was added. The band is kept in segments of at most 50 points, each drawn
// as one triangle strip; finished segments go to a pool and are reused. The
// ribbon does not schedule itself: its owner calls update() every frame.
//
// Ownership: the ribbon retains its texture and its segments. Main thread
// only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/nodes/CCNode.h"
#include "engine/nodes/ccTypes.h"
#include "engine/textures/CCTextureAtlas.h"

// Points per segment.
inline constexpr unsigned kCCRibbonSegmentPoints = 50;

// One strip of up to 50 points; each point has two vertices, the band's
// left and right edges.
class CCRibbonSegment : public core::Object {
public:
    static core::Ref<CCRibbonSegment> segment();
    bool init();
    // end = begin = 0, not finished.
    void reset();
    // Recomputes the alphas for time `curTime` (or uses the constant colour
    // when it is 0), advances begin past faded points and draws the strip; a
    // segment whose 50 points have all faded is marked finished instead.
    void draw(float curTime, float fadeTime, ccColor4B color);
    // "<CCRibbonSegment = 0A1B2C3D | end = 3, begin = 0>"
    std::string description() const override;

    // Per point i: x, y, z of both edge vertices at 6i .. 6i+5.
    float verts[kCCRibbonSegmentPoints * 6] = {};
    // Per point i: u, v of both vertices at 4i .. 4i+3.
    float coords[kCCRibbonSegmentPoints * 4] = {};
    // Per point i: r, g, b, a of both vertices at 8i .. 8i+7.
    uint8_t colors[kCCRibbonSegmentPoints * 8] = {};
    // The ribbon time at which each point was added.
    float creationTime[kCCRibbonSegmentPoints] = {};
    bool finished = false;
    unsigned end = 0;    // points written
    unsigned begin = 0;  // first point not yet faded

protected:
    CCRibbonSegment() = default;
};

class CCRibbon : public CCNode, public CCTextureProtocol, public CCBlendProtocol {
public:
    static core::Ref<CCRibbon> ribbonWithWidth(float width, const std::string& image, float length,
                                               ccColor4B color, float fade);
    // The texture comes from the shared texture cache and repeats along the
    // band every `length` points of path.
    bool initWithWidth(float width, const std::string& image, float length, ccColor4B color, float fade);

    // Adds dt to the ribbon time.
    void update(float dt) override;
    // The first call only records the location; each later one adds a point.
    void addPointAt(gfx::Point location, float width);
    void draw() override;

    // (p.x cos r − p.y sin r, p.x sin r + p.y cos r).
    static gfx::Point rotatePoint(gfx::Point p, float radians);
    // Positive on one side of the line through l1 and l2, negative on the other, 0 on it.
    static float sideOfLine(gfx::Point p, gfx::Point l1, gfx::Point l2);

    CCTexture2D* texture() const override { return texture_.get(); }
    // Retains the texture and takes its content size.
    void setTexture(CCTexture2D* texture) override;
    ccBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ccBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    float textureLength() const { return textureLength_; }
    void setTextureLength(float length) { textureLength_ = length; }
    ccColor4B color() const { return color_; }
    void setColor(ccColor4B color) { color_ = color; }

    // Live segments, oldest first, and the pool of finished ones.
    const std::vector<core::Ref<CCRibbonSegment>>& segments() const { return segments_; }
    const std::vector<core::Ref<CCRibbonSegment>>& deletedSegments() const { return deletedSegments_; }
    float currentTime() const { return curTime_; }
    gfx::Point lastLocation() const { return lastLocation_; }

protected:
    CCRibbon() = default;
    ~CCRibbon() override;

private:
    std::vector<core::Ref<CCRibbonSegment>> segments_;
    std::vector<core::Ref<CCRibbonSegment>> deletedSegments_;
    gfx::Point lastLocation_;
    float texVPos_ = 0;
    float curTime_ = 0;
    float fadeTime_ = 0;
    float delta_ = 0;
    float lastWidth_ = 0;
    bool pastFirstPoint_ = false;
    core::Ref<CCTexture2D> texture_;
    float textureLength_ = 0;
    ccColor4B color_;
    ccBlendFunc blendFunc_ = kCCBlendFuncStraightAlpha;
};
