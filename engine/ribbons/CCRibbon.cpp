/*
 * Builds a textured band from a path and fades it by age. addPointAt turns a location into two
 * edge vertices and appends them to the newest segment, opening another when that one is full.
 * update moves the clock that stamps the points, and drawing compares those stamps with it to set
 * alphas and skip faded points. Finishing is noticed while drawing, but the segment moves to the
 * pool in a later addPointAt, so recycling needs both.
 */
#include "engine/ribbons/CCRibbon.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/support/CGPointExtension.h"
#include "engine/textures/CCTextureCache.h"
#include "platform/core/Format.h"

// --- CCRibbonSegment

core::Ref<CCRibbonSegment> CCRibbonSegment::segment() {
    return core::makeInitialised(new CCRibbonSegment, [&](CCRibbonSegment& s) { return s.init(); });
}

bool CCRibbonSegment::init() {
    reset();
    return true;
}

void CCRibbonSegment::reset() {
    end = 0;
    begin = 0;
    finished = false;
}

std::string CCRibbonSegment::description() const {
    return core::describe(this, "end = %i, begin = %i", int(end), int(begin));
}

void CCRibbonSegment::draw(float curTime, float fadeTime, ccColor4B color) {
    // Reached on the draw after the last point faded; that earlier draw still ran, with zero
    // vertices.
    if (begin >= kCCRibbonSegmentPoints) {
        finished = true;
        return;
    }
    if (curTime != 0) {
        glEnableClientState(GL_COLOR_ARRAY);
        // Points are stored in order of age, so the faded ones form a prefix and counting them
        // moves begin to the first visible point.
        for (unsigned i = begin; i < end; ++i) {
            uint8_t* c = &colors[i * 8];
            c[0] = c[4] = color.r;
            c[1] = c[5] = color.g;
            c[2] = c[6] = color.b;
            // A fade time of 0 or less fades every point at once; the NaN of
            // a point made this very frame counts as faded too.
            const float k = fadeTime > 0 ? (curTime - creationTime[i]) / fadeTime : 2.0f;
            if (!(k <= 1)) {
                ++begin;
                c[3] = c[7] = 0;
            } else {
                // Falls linearly with age: 0.5 s into a 2 s fade gives k = 0.25, and 191.25 is cut
                // to 191.
                c[3] = c[7] = uint8_t(std::clamp(255.0f - 255.0f * k, 0.0f, 255.0f));
            }
        }
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, &colors[begin * 8]);
    } else {
        glColor4ub(color.r, color.g, color.b, color.a);
    }
    // Colours, vertices and coordinates must all start at the same point, begin; their factors 8,
    // 6 and 4 are the elements stored per point.
    glVertexPointer(3, GL_FLOAT, 0, &verts[begin * 6]);
    glTexCoordPointer(2, GL_FLOAT, 0, &coords[begin * 4]);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei((end - begin) * 2));
}

// --- CCRibbon

core::Ref<CCRibbon> CCRibbon::ribbonWithWidth(float width, const std::string& image, float length,
                                              ccColor4B color, float fade) {
    return core::makeInitialised(
        new CCRibbon, [&](CCRibbon& r) { return r.initWithWidth(width, image, length, color, fade); });
}

bool CCRibbon::initWithWidth(float width, const std::string& image, float length, ccColor4B color,
                             float fade) {
    if (!CCNode::init()) return false;
    segments_.clear();
    deletedSegments_.clear();
    // addPointAt takes segments_.back() without a check, so the list must hold a segment from here
    // on.
    segments_.push_back(CCRibbonSegment::segment());
    textureLength_ = length;
    color_ = color;
    fadeTime_ = fade;
    lastLocation_ = gfx::Point{};
    // Holds half the width, as addPointAt does when it updates it.
    lastWidth_ = width / 2;
    texVPos_ = 0;
    curTime_ = 0;
    pastFirstPoint_ = false;
    blendFunc_ = kCCBlendFuncStraightAlpha;
    // The cache's Ref lasts until the end of this statement, by which time setTexture has retained
    // the texture.
    setTexture(CCTextureCache::sharedTextureCache()->addImage(image).get());
    if (texture_) {
        // Repeat is needed because v keeps growing along the path and passes 1.
        const ccTexParams params{GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
        texture_->setTexParameters(&params);
    }
    return true;
}

CCRibbon::~CCRibbon() = default;

void CCRibbon::update(float dt) {
    curTime_ += dt;
    delta_ = dt;
}

void CCRibbon::setTexture(CCTexture2D* texture) {
    texture_.reset(texture);
    setContentSize(texture ? texture->contentSize() : gfx::Size{});
}

gfx::Point CCRibbon::rotatePoint(gfx::Point p, float r) {
    const float c = std::cos(r), s = std::sin(r);
    return gfx::Point{p.x * c - p.y * s, p.x * s + p.y * c};
}

float CCRibbon::sideOfLine(gfx::Point p, gfx::Point l1, gfx::Point l2) {
    // With l1 = (0, 0) and l2 = (1, 0), the point (0, 1) gives -1 and (0, -1) gives 1.
    return (l1.x - l2.x) * (p.y - l1.y) - (l1.y - l2.y) * (p.x - l1.x);
}

namespace {

// Writes point i of `s`: both edge vertices (z 0), their texture
// coordinates at `v`, and its creation time.
void writePoint(CCRibbonSegment* s, unsigned i, gfx::Point a, gfx::Point b, float v, float time) {
    float* vert = &s->verts[i * 6];
    vert[0] = a.x;
    vert[1] = a.y;
    vert[2] = 0;
    vert[3] = b.x;
    vert[4] = b.y;
    vert[5] = 0;
    float* coord = &s->coords[i * 4];
    coord[0] = 0;
    coord[1] = v;
    coord[2] = 1;
    coord[3] = v;
    s->creationTime[i] = time;
}

}  // namespace

void CCRibbon::addPointAt(gfx::Point location, float width) {
    const float h = width / 2;
    if (!pastFirstPoint_) {
        lastWidth_ = h;
        lastLocation_ = location;
        pastFirstPoint_ = true;
        return;
    }
    // The added quarter turn makes the edges perpendicular to the movement. Going from (0, 0) to
    // (10, 0) the angle is π + π/2, which puts a at (10, h) and b at (10, -h).
    const float r = ccpToAngle(ccpSub(lastLocation_, location)) + 1.5707964f;
    const gfx::Point a = ccpAdd(location, rotatePoint(gfx::Point{-h, 0}, r));
    const gfx::Point b = ccpAdd(location, rotatePoint(gfx::Point{h, 0}, r));
    // Continues from the previous point's v: 16 units of path with a texture length of 32 add 0.5.
    const float v = ccpLength(ccpSub(lastLocation_, location)) / textureLength_ + texVPos_;

    core::Ref<CCRibbonSegment> s = segments_.back();
    // Finished segments other than the newest go to the pool.
    std::vector<core::Ref<CCRibbonSegment>> live;
    for (size_t i = 0; i < segments_.size(); ++i) {
        // The newest segment stays even when finished, because s refers to it and its last point
        // may start the next strip.
        if (i + 1 < segments_.size() && segments_[i]->finished)
            deletedSegments_.push_back(segments_[i]);
        else
            live.push_back(segments_[i]);
    }
    segments_.swap(live);

    if (s->end >= kCCRibbonSegmentPoints) {
        core::Ref<CCRibbonSegment> next;
        if (!deletedSegments_.empty()) {
            next = deletedSegments_.front();
            deletedSegments_.erase(deletedSegments_.begin());
            // The old vertices remain in the arrays, but end = 0 keeps them from being drawn until
            // overwritten.
            next->reset();
        } else {
            next = CCRibbonSegment::segment();
        }
        // The new strip starts with the last point of the full one: no gap.
        const unsigned last = s->end - 1;
        next->creationTime[0] = s->creationTime[last];
        std::memcpy(&next->verts[0], &s->verts[last * 6], 6 * sizeof(float));
        std::memcpy(&next->coords[0], &s->coords[last * 4], 4 * sizeof(float));
        next->end = 1;
        segments_.push_back(next);
        s = next;
    }
    // Only the ribbon's first strip gets here empty, since later ones begin with a copied point.
    // The recorded first location becomes point 0, stamped one step earlier, so this call writes
    // two points.
    if (s->end == 0) {
        const gfx::Point la = ccpAdd(lastLocation_, rotatePoint(gfx::Point{-lastWidth_, 0}, r));
        const gfx::Point lb = ccpAdd(lastLocation_, rotatePoint(gfx::Point{lastWidth_, 0}, r));
        writePoint(s.get(), 0, la, lb, texVPos_, curTime_ - delta_);
        s->end = 1;
    }
    writePoint(s.get(), s->end, a, b, v, curTime_);
    texVPos_ = v;
    lastLocation_ = location;
    lastWidth_ = h;
    s->end += 1;
}

void CCRibbon::draw() {
    if (segments_.empty()) return;
    // Off by default so that a segment drawn at time 0 uses the constant colour; segments drawn
    // later in time switch it on themselves.
    glDisableClientState(GL_COLOR_ARRAY);
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    const bool newBlend = !(blendFunc_ == kCCBlendFuncDefault);
    if (newBlend) glBlendFunc(blendFunc_.src, blendFunc_.dst);
    for (const core::Ref<CCRibbonSegment>& segment : segments_) segment->draw(curTime_, fadeTime_, color_);
    // Puts back the blend function and, below, the colour array that other drawing code expects.
    if (newBlend) glBlendFunc(kCCBlendFuncDefault.src, kCCBlendFuncDefault.dst);
    glEnableClientState(GL_COLOR_ARRAY);
}
