/*
 * Turns a percentage into an interleaved vertex array and draws that array from client memory. A
 * changed percentage goes through updateProgress() to the radial or the bar builder, which fills
 * records through setRecord(); draw() sends them as they stand. vertexData_ also serves as a
 * cache: its size tells the builders whether the fixed records are already in place, so that often
 * just the moving ones are rewritten. setType() and setSprite() empty it, after which nothing is
 * drawn until the next build.
 */
#include "engine/effects/CCProgressTimer.h"

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <new>

#include "engine/support/CGPointExtension.h"
#include "engine/textures/CCTextureCache.h"
#include "platform/core/Exception.h"

core::Ref<CCProgressTimer> CCProgressTimer::progressWithTexture(CCTexture2D* texture) {
    return core::makeInitialised(new CCProgressTimer,
                                 [&](CCProgressTimer& p) { return p.initWithTexture(texture); });
}

core::Ref<CCProgressTimer> CCProgressTimer::progressWithFile(const std::string& file) {
    return core::makeInitialised(new CCProgressTimer,
                                 [&](CCProgressTimer& p) { return p.initWithFile(file); });
}

bool CCProgressTimer::initWithFile(const std::string& file) {
    return initWithTexture(CCTextureCache::sharedTextureCache()->addImage(file).get());
}

bool CCProgressTimer::initWithTexture(CCTexture2D* texture) {
    if (!init()) return false;
    setSprite(CCSprite::spriteWithTexture(texture).get());
    // With percentage 0 and an empty array a new timer draws nothing, and setPercentage(0) returns
    // early; the first different value builds the geometry.
    percentage_ = 0;
    vertexData_.clear();
    setAnchorPoint({0.5f, 0.5f});
    if (sprite_) setContentSize(sprite_->contentSize());
    type_ = 0;
    return true;
}

// The array size cannot tell the types apart: a bar has 4 records, and so has a fan that passed
// one corner. Emptying the array forces a full build, which comes with the next percentage change
// or a direct updateProgress() call.
void CCProgressTimer::setType(int32_t type) {
    if (type == type_) return;
    vertexData_.clear();
    type_ = type;
}

void CCProgressTimer::setSprite(CCSprite* sprite) {
    if (sprite == sprite_.get()) return;
    sprite_ = core::Ref<CCSprite>(sprite);
    vertexData_.clear();
}

void CCProgressTimer::setPercentage(float percentage) {
    if (percentage == percentage_) return;
    percentage_ = std::clamp(percentage, 0.0f, 100.0f);
    updateProgress();
}

void CCProgressTimer::updateProgress() {
    if (type_ == kCCProgressTimerTypeRadialCCW || type_ == kCCProgressTimerTypeRadialCW)
        updateRadial();
    else if (type_ >= kCCProgressTimerTypeHorizontalBarLR && type_ <= kCCProgressTimerTypeVerticalBarTB)
        updateBar();
}

void CCProgressTimer::updateColor() {
    if (!sprite_) return;
    const ccColor3B c = sprite_->color();
    ccColor4F color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, sprite_->opacity() / 255.0f};
    CCTexture2D* texture = sprite_->texture();
    // Premultiplied texels already carry their alpha, so the tint must carry the opacity too:
    // white at opacity 51 has alpha 0.2 and becomes (0.2, 0.2, 0.2, 0.2).
    if (texture && texture->hasPremultipliedAlpha()) {
        color.r *= color.a;
        color.g *= color.a;
        color.b *= color.a;
    }
    for (ccV2F_C4F_T2F& v : vertexData_) v.colors = color;
}

gfx::Point CCProgressTimer::boundaryTexCoord(int8_t index) const {
    if (index < 0 || index > 3) return gfx::kPointZero;
    // The bits hold the corners as x, y pairs. Read upwards they give (1,0), (1,1), (0,1), (0,0);
    // read downwards from bit 7 they give (0,0), (0,1), (1,1), (1,0). Index 0 is thus the first
    // corner a sweep from the top reaches in either direction.
    constexpr unsigned kCorners = 0x1E;
    if (type_ == kCCProgressTimerTypeRadialCW)
        return gfx::Point{float((kCorners >> (2 * index + 1)) & 1), float((kCorners >> (2 * index)) & 1)};
    if (type_ == kCCProgressTimerTypeRadialCCW)
        return gfx::Point{float((kCorners >> (7 - 2 * index)) & 1), float((kCorners >> (6 - 2 * index)) & 1)};
    return gfx::kPointZero;
}

gfx::Point CCProgressTimer::vertexFromTexCoord(gfx::Point tc) const {
    CCTexture2D* texture = sprite_ ? sprite_->texture() : nullptr;
    if (!texture) return gfx::kPointZero;
    const gfx::Size size = texture->contentSize();
    return gfx::Point{tc.x * size.width / texture->maxS(), size.height * (1 - tc.y / texture->maxT())};
}

void CCProgressTimer::allocate(size_t count) {
    try {
        vertexData_.assign(count, ccV2F_C4F_T2F{});
    } catch (const std::bad_alloc&) {
        CORE_ASSERT(false, "CCProgressTimer. Not enough memory");
    }
    updateColor();
}

void CCProgressTimer::setRecord(size_t i, gfx::Point tc, gfx::Point tMax) {
    ccV2F_C4F_T2F& v = vertexData_[i];
    // The position is taken before the flips, so a flipped sprite mirrors the picture but not the
    // outline of the sector or bar. With tMax.x = 0.75, a tc.x of 0.25 samples at 0.5.
    const gfx::Point position = vertexFromTexCoord(tc);
    v.vertices = ccVertex2F{position.x, position.y};
    if (sprite_->flipX()) tc.x = tMax.x - tc.x;
    if (sprite_->flipY()) tc.y = tMax.y - tc.y;
    v.texCoords = ccTex2F{tc.x, tc.y};
}

// Casts a ray from the anchor at the swept angle and finds the edge it leaves through; k counts
// the corners already passed. The fan is the anchor, the top point, those k corners and the hit,
// so k + 3 records. Clockwise at 25 % with a centred anchor, the ray points right and meets the
// right edge at i = 1, which gives 4 records.
void CCProgressTimer::updateRadial() {
    if (!sprite_ || !sprite_->texture()) return;
    CCTexture2D* texture = sprite_->texture();
    const gfx::Point tMax{texture->maxS(), texture->maxT()};
    const gfx::Point m = ccpCompMult(anchorPoint(), tMax);
    const float alpha = percentage_ / 100.0f;
    // A positive angle turns clockwise here because y grows downwards. The other type therefore
    // turns by the remainder: 25 % gives three quarters of a turn, which points left.
    const float angle = 6.2831855f * (type_ == kCCProgressTimerTypeRadialCW ? alpha : 1 - alpha);
    const gfx::Point topMid{m.x, 0};
    const gfx::Point p = ccpRotateByAngle(topMid, m, angle);
    gfx::Point hit = topMid;
    int k = 0;
    // 0 and 100 % would cast the same ray, so neither is cast: 100 % takes all 4 corners and ends
    // at the top point, 0 % collapses to no area.
    if (alpha == 1) {
        k = 4;
    } else if (alpha != 0) {
        float tmin = FLT_MAX;
        for (int i = 0; i <= 4; ++i) {
            gfx::Point a = ccpCompMult(boundaryTexCoord(int8_t(i % 4)), tMax);
            gfx::Point b = ccpCompMult(boundaryTexCoord(int8_t((i + 3) % 4)), tMax);
            // The top edge is split at its middle into the first and the last stretch of the
            // sweep. Both halves lie on one line, so the range check on s is what tells them
            // apart.
            if (i == 0) b = ccpLerp(a, b, 0.5f);
            if (i == 4) a = ccpLerp(a, b, 0.5f);
            float s = 0, t = 0;
            if (!ccpLineIntersect(a, b, m, p, &s, &t)) continue;
            if ((i == 0 || i == 4) && !(s >= 0 && s <= 1)) continue;
            if (t < 0) continue;
            if (t < tmin) {
                tmin = t;
                k = i;
            }
        }
        // No edge hit (tmin still the largest float) happens when the anchor
        // is outside the picture: the ray's own point then stands in for a
        // point at infinity. Either way the hit is kept inside the picture.
        hit = tmin == FLT_MAX ? p : gfx::Point{m.x + (p.x - m.x) * tmin, m.y + (p.y - m.y) * tmin};
        hit = gfx::Point{std::clamp(hit.x, 0.0f, tMax.x), std::clamp(hit.y, 0.0f, tMax.y)};
    }
    const size_t n = size_t(k) + 3;
    // An unchanged size means the sweep is still on the same edge, so just the last record moves.
    if (vertexData_.size() != n) {
        allocate(n);
        setRecord(0, m, tMax);
        setRecord(1, topMid, tMax);
        for (int i = 0; i < k; ++i)
            setRecord(size_t(i) + 2, ccpCompMult(boundaryTexCoord(int8_t(i)), tMax), tMax);
    }
    setRecord(n - 1, hit, tMax);
}

void CCProgressTimer::updateBar() {
    if (!sprite_ || !sprite_->texture()) return;
    CCTexture2D* texture = sprite_->texture();
    const float maxS = texture->maxS(), maxT = texture->maxT();
    const gfx::Point tMax{maxS, maxT};
    const float alpha = percentage_ / 100.0f;
    struct Record {
        size_t index;
        gfx::Point tc;
    };
    // For each type, records 0 and 1 form the left side and 2 and 3 the right, so the strip's two
    // triangles fill the rectangle. At 30 % from the bottom the moving y is 0.7 of maxT, which
    // setRecord() places at 0.3 of the height.
    Record fixed[2], moving[2];
    switch (type_) {
        case kCCProgressTimerTypeHorizontalBarLR:
            fixed[0] = {0, {0, 0}};
            fixed[1] = {1, {0, maxT}};
            moving[0] = {3, {maxS * alpha, maxT}};
            moving[1] = {2, {maxS * alpha, 0}};
            break;
        case kCCProgressTimerTypeHorizontalBarRL:
            fixed[0] = {2, {maxS, maxT}};
            fixed[1] = {3, {maxS, 0}};
            moving[0] = {1, {maxS * (1 - alpha), 0}};
            moving[1] = {0, {maxS * (1 - alpha), maxT}};
            break;
        case kCCProgressTimerTypeVerticalBarBT:
            fixed[0] = {1, {0, maxT}};
            fixed[1] = {3, {maxS, maxT}};
            moving[0] = {0, {0, maxT * (1 - alpha)}};
            moving[1] = {2, {maxS, maxT * (1 - alpha)}};
            break;
        default:  // top to bottom
            fixed[0] = {0, {0, 0}};
            fixed[1] = {2, {maxS, 0}};
            moving[0] = {1, {0, maxT * alpha}};
            moving[1] = {3, {maxS, maxT * alpha}};
            break;
    }
    if (vertexData_.empty()) {
        allocate(4);
        for (const Record& r : fixed) setRecord(r.index, r.tc, tMax);
    }
    for (const Record& r : moving) setRecord(r.index, r.tc, tMax);
}

void CCProgressTimer::draw() {
    if (vertexData_.empty() || !sprite_) return;
    const ccBlendFunc blend = sprite_->blendFunc();
    const bool newBlend = !(blend == kCCBlendFuncDefault);
    if (newBlend) glBlendFunc(blend.src, blend.dst);
    if (CCTexture2D* texture = sprite_->texture()) glBindTexture(GL_TEXTURE_2D, texture->name());
    // No client array is enabled here: the vertex, colour and texture coordinate arrays have to be
    // on already, as CCRenderTexture::begin() leaves them.
    const GLsizei stride = sizeof(ccV2F_C4F_T2F);
    const char* base = reinterpret_cast<const char*>(vertexData_.data());
    glVertexPointer(2, GL_FLOAT, stride, base + offsetof(ccV2F_C4F_T2F, vertices));
    glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(ccV2F_C4F_T2F, texCoords));
    glColorPointer(4, GL_FLOAT, stride, base + offsetof(ccV2F_C4F_T2F, colors));
    const GLsizei count = GLsizei(vertexData_.size());
    if (type_ == kCCProgressTimerTypeRadialCCW || type_ == kCCProgressTimerTypeRadialCW)
        glDrawArrays(GL_TRIANGLE_FAN, 0, count);
    else if (type_ >= kCCProgressTimerTypeHorizontalBarLR && type_ <= kCCProgressTimerTypeVerticalBarTB)
        glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
    if (newBlend) glBlendFunc(kCCBlendFuncDefault.src, kCCBlendFuncDefault.dst);
}
