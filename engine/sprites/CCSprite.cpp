// Sections: creation · modes · geometry · colour · texture and blending · flips · frames and animations ·
//     children and dirtiness · node overrides

#include "engine/sprites/CCSprite.h"

#include <cmath>

#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/sprites/CCSpriteSheet.h"
#include "engine/support/Angles.h"
#include "engine/textures/CCTextureCache.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"

namespace {

// Degrees to radians as the sheet transform computes them.
using engine::kDegreesToRadians;

// One colour goes to the four corners, so the picture is tinted evenly. Vertices and texture
// coordinates are left alone, which lets updateColor run without recomputing any geometry.
void setQuadColor(ccV3F_C4B_T2F_Quad* quad, ccColor4B c) {
    quad->tl.colors = quad->bl.colors = quad->tr.colors = quad->br.colors = c;
}

// The quad's vertices for the rectangle (x1, y1)–(x2, y2) mapped by `m`.
void setQuadVertices(ccV3F_C4B_T2F_Quad* quad, float x1, float y1, float x2, float y2,
                     const gfx::AffineTransform& m, float z) {
    // Applies the affine matrix to one corner; z is passed through untransformed. With a = 0, b =
    // 1, c = -1, d = 0, tx = 10, ty = 0, the corner (2, 0) lands on (10, 2).
    auto map = [&](float x, float y) {
        return ccVertex3F{m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty, z};
    };
    // y1 is the lower edge, because y grows upwards here. updateTextureCoords relies on the same
    // corner naming when it pairs the bottom of the rectangle with bl and br.
    quad->bl.vertices = map(x1, y1);
    quad->br.vertices = map(x2, y1);
    quad->tl.vertices = map(x1, y2);
    quad->tr.vertices = map(x2, y2);
}

// Whether drawing `quad` with `blend` leaves every pixel of the target as
// it was, so the draw can be skipped: blending is on, the fragment's alpha
// (the texel's times the vertex's, the director's modulate) is 0 at every
// vertex, the source is weighted by that alpha (or is black, for GL_ONE)
// and the destination kept whole, and no depth or stencil value would be
// written. A sprite at opacity 0 (an invisible touch area) draws nothing.
bool drawLeavesPixelsAsTheyAre(const ccV3F_C4B_T2F_Quad& quad, ccBlendFunc blend) {
    bool black = true;
    for (const ccV3F_C4B_T2F* v : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
        if (v->colors.a != 0) return false;
        black = black && v->colors.r == 0 && v->colors.g == 0 && v->colors.b == 0;
    }
    // At alpha 0 a GL_SRC_ALPHA source is multiplied by 0 and a GL_ONE_MINUS_SRC_ALPHA destination
    // by 1, so the old pixel comes out unchanged. GL_ONE adds the source colour whatever its
    // alpha, hence the extra demand that the vertices be black.
    const bool sourceWeighsNothing =
        blend.src == GL_ZERO || blend.src == GL_SRC_ALPHA || (blend.src == GL_ONE && black);
    const bool destinationKept = blend.dst == GL_ONE || blend.dst == GL_ONE_MINUS_SRC_ALPHA;
    // The values already at hand are tested first, so GL state is queried only for a quad that
    // could be skipped. An enabled stencil test rules the skip out, since a stencil operation may
    // write even when no colour changes.
    if (!sourceWeighsNothing || !destinationKept || !glIsEnabled(GL_BLEND) || glIsEnabled(GL_STENCIL_TEST))
        return false;
    // GL leaves the depth buffer alone while the depth test is off, whatever the write mask says,
    // so the mask only matters past this point.
    if (!glIsEnabled(GL_DEPTH_TEST)) return true;
    GLint depthBits = 0;
    GLboolean depthWrites = GL_FALSE;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    return depthBits == 0 || !depthWrites;
}

// The walk goes by index and holds no reference to the child, so `f` must not add or remove
// children of `node`: a removal during the walk could make it step over one. A node without a
// children array is simply skipped.
template <class F>
void forEachChild(CCNode* node, F f) {
    CCArray* children = node->children();
    if (!children) return;
    for (uint32_t i = 0; i < children->count(); ++i) f(static_cast<CCNode*>(children->objectAtIndex(i)));
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation

core::Ref<CCSprite> CCSprite::node() {
    // The factories in this section share one pattern: a bare sprite is made and a single init
    // method is run on it by the lambda. That method's result decides whether the caller gets the
    // sprite or null.
    return core::makeInitialised(new CCSprite, [](CCSprite& s) { return s.init(); });
}
core::Ref<CCSprite> CCSprite::spriteWithTexture(CCTexture2D* texture) {
    return core::makeInitialised(new CCSprite, [&](CCSprite& s) { return s.initWithTexture(texture); });
}
core::Ref<CCSprite> CCSprite::spriteWithTexture(CCTexture2D* texture, gfx::Rect rect) {
    return core::makeInitialised(new CCSprite, [&](CCSprite& s) { return s.initWithTexture(texture, rect); });
}
core::Ref<CCSprite> CCSprite::spriteWithSpriteFrame(CCSpriteFrame* frame) {
    return core::makeInitialised(new CCSprite, [&](CCSprite& s) { return s.initWithSpriteFrame(frame); });
}
core::Ref<CCSprite> CCSprite::spriteWithSpriteFrameName(const std::string& name) {
    return core::makeInitialised(new CCSprite, [&](CCSprite& s) { return s.initWithSpriteFrameName(name); });
}
core::Ref<CCSprite> CCSprite::spriteWithFile(const std::string& file) {
    return core::makeInitialised(new CCSprite, [&](CCSprite& s) { return s.initWithFile(file); });
}
core::Ref<CCSprite> CCSprite::spriteWithFile(const std::string& file, gfx::Rect rect) {
    return core::makeInitialised(new CCSprite, [&](CCSprite& s) { return s.initWithFile(file, rect); });
}
core::Ref<CCSprite> CCSprite::spriteWithCGImage(const gfx::Image* image) {
    return core::makeInitialised(new CCSprite, [&](CCSprite& s) { return s.initWithCGImage(image); });
}
core::Ref<CCSprite> CCSprite::spriteWithCGImage(const gfx::Image* image, const std::string& key) {
    return core::makeInitialised(new CCSprite, [&](CCSprite& s) { return s.initWithCGImage(image, key); });
}
core::Ref<CCSprite> CCSprite::spriteWithSpriteSheet(CCSpriteSheet* sheet, gfx::Rect rect) {
    return core::makeInitialised(new CCSprite,
                                 [&](CCSprite& s) { return s.initWithSpriteSheet(sheet, rect); });
}

// The order matters. useSelfRender comes before setTexture, which asserts self rendering. Clearing
// the quad wipes the colour setTexture has just written, so white is put back afterwards. The
// flips are cleared before setTextureRect, which reads them.
bool CCSprite::init() {
    if (!CCNode::init()) return false;
    dirty_ = recursiveDirty_ = false;
    useSelfRender();
    rgba_.reset();
    blendFunc_ = kCCBlendFuncDefault;
    // Without a texture: straight alpha, no premultiplication.
    setTexture(nullptr);
    quad_ = {};
    flipX_ = flipY_ = false;
    animations_.clear();
    setAnchorPoint({0.5f, 0.5f});
    offsetPosition_ = gfx::kPointZero;
    honorParentTransform_ = CC_HONOR_PARENT_TRANSFORM_ALL;
    hasChildren_ = false;
    setQuadColor(&quad_, ccColor4B{255, 255, 255, 255});
    setTextureRect(gfx::kRectZero);
    return true;
}

// init() runs first because it drops the texture and empties the rectangle. The texture must then
// precede the rectangle, since texture coordinates are the rectangle divided by the pixel size of
// the current texture.
bool CCSprite::initWithTexture(CCTexture2D* texture, gfx::Rect rect) {
    CORE_ASSERT(texture != nullptr, "Invalid texture for sprite");
    if (!init()) return false;
    setTexture(texture);
    setTextureRect(rect);
    return true;
}

bool CCSprite::initWithTexture(CCTexture2D* texture) {
    CORE_ASSERT(texture != nullptr, "Invalid texture for sprite");
    // The rectangle takes the texture's content size, while updateTextureCoords divides by its
    // pixel size. If the content is 100 wide in a texture 128 pixels wide, the right edge becomes
    // 100 / 128 = 0.78125 and the padding is not shown.
    return initWithTexture(texture, gfx::Rect{gfx::kPointZero, texture->contentSize()});
}

bool CCSprite::initWithFile(const std::string& file) {
    CORE_ASSERT(!file.empty(), "Invalid filename for sprite");
    // The local reference keeps the texture alive until the sprite has retained it. A failed load
    // returns false before init() has run, so the sprite must not be used after that.
    core::Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(file);
    return texture && initWithTexture(texture.get());
}

bool CCSprite::initWithFile(const std::string& file, gfx::Rect rect) {
    CORE_ASSERT(!file.empty(), "Invalid filename for sprite");
    core::Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(file);
    return texture && initWithTexture(texture.get(), rect);
}

bool CCSprite::initWithCGImage(const gfx::Image* image) {
    // Not cached: a key made of the image's address would hand a later image
    // at the same address the old texture.
    return initWithCGImage(image, std::string());
}

bool CCSprite::initWithCGImage(const gfx::Image* image, const std::string& key) {
    CORE_ASSERT(image != nullptr, "Invalid CGImageRef for sprite");
    core::Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addCGImage(image, key);
    return texture && initWithTexture(texture.get());
}

bool CCSprite::initWithSpriteFrame(CCSpriteFrame* frame) {
    CORE_ASSERT(frame != nullptr, "Invalid spriteFrame for sprite");
    // This first pass sizes the sprite to the bare rectangle; setDisplayFrame then replaces that
    // with the frame's original size and offset. The texture is already the frame's by then, so it
    // is not set a second time.
    if (!initWithTexture(frame->texture(), frame->rect())) return false;
    setDisplayFrame(frame);
    return true;
}

bool CCSprite::initWithSpriteFrameName(const std::string& name) {
    CORE_ASSERT(!name.empty(), "Invalid spriteFrameName for sprite");
    return initWithSpriteFrame(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name));
}

bool CCSprite::initWithSpriteSheet(CCSpriteSheet* sheet, gfx::Rect rect) {
    CORE_ASSERT(sheet != nullptr, "Argument must be non-nil");
    if (!initWithTexture(sheet->texture(), rect)) return false;
    // Switching modes has to come last, as setTexture asserts self rendering. The sprite now
    // points at the sheet but is not yet its child and has no atlas index; until it gets one,
    // updateColor only marks it dirty.
    useSpriteSheetRender(sheet);
    return true;
}

CCSprite::~CCSprite() = default;

std::string CCSprite::description() const {
    // The cast to a signed integer makes CCSpriteIndexNotInitialized (0xFFFFFFFF) print as -1.
    return core::describe(this, "Rect = (%.2f,%.2f,%.2f,%.2f) | tag = %i | atlasIndex = %i",
                          double(rect_.origin.x), double(rect_.origin.y), double(rect_.size.width),
                          double(rect_.size.height), tag_, int32_t(atlasIndex_));
}

// ---------------------------------------------------------------------------
// Modes

void CCSprite::useSelfRender() {
    // Only the sprite's side of the link is cut here; the atlas is not touched, so its slot has to
    // be released by the caller. After sheet rendering the quad still holds sheet coordinates, so
    // the vertices are rebuilt in the sprite's own space at the end.
    atlasIndex_ = CCSpriteIndexNotInitialized;
    usesSpriteSheet_ = false;
    textureAtlas_ = nullptr;
    spriteSheet_ = nullptr;
    dirty_ = recursiveDirty_ = false;
    setSelfRenderVertices();
}

void CCSprite::useSpriteSheetRender(CCSpriteSheet* sheet) {
    // Neither pointer is retained, and the atlas index keeps its old value: it is assigned
    // separately through setAtlasIndex. The quad also stays in the sprite's own coordinates until
    // updateTransform runs.
    usesSpriteSheet_ = true;
    textureAtlas_ = sheet->textureAtlas();
    spriteSheet_ = sheet;
}

// ---------------------------------------------------------------------------
// Geometry

void CCSprite::setTextureRect(gfx::Rect rect) {
    setTextureRect(rect, rect.size);
}

void CCSprite::setTextureRect(gfx::Rect rect, gfx::Size untrimmedSize) {
    rect_ = rect;
    setContentSize(untrimmedSize);
    updateTextureCoords(rect);
    // The frame offset is measured between centres and is turned here into the rectangle's lower
    // left corner. For content 64x64, a rectangle 40x30 and offset (5, -3), the corner is (5 + 12,
    // -3 + 17) = (17, 14). Flipped in x it is -5 + 12 = 7, which equals the former right margin,
    // 64 - 17 - 40.
    gfx::Point offset = unflippedOffsetPositionFromCenter_;
    if (flipX_) offset.x = -offset.x;
    if (flipY_) offset.y = -offset.y;
    offsetPosition_ = {offset.x + (contentSize_.width - rect_.size.width) / 2,
                       offset.y + (contentSize_.height - rect_.size.height) / 2};
    if (usesSpriteSheet_)
        dirty_ = true;
    else
        setSelfRenderVertices();
}

void CCSprite::setSelfRenderVertices() {
    // The node's position, rotation and scale are left out on purpose: these vertices are in the
    // sprite's own space. That is why moving a self-rendering sprite needs no new vertices, and
    // why markDirtyRecursively ignores this mode.
    const float x1 = offsetPosition_.x, y1 = offsetPosition_.y;
    setQuadVertices(&quad_, x1, y1, x1 + rect_.size.width, y1 + rect_.size.height,
                    gfx::AffineTransform::identity(), 0);
}

void CCSprite::updateTextureCoords(gfx::Rect rect) {
    const float w = texture_ ? float(texture_->pixelsWide()) : 0;
    const float h = texture_ ? float(texture_->pixelsHigh()) : 0;
    // Without a texture there is nothing to sample: zero coordinates, never NaN.
    auto ratio = [](float v, float size) { return size > 0 ? v / size : 0.0f; };
    // v grows downwards from the top of the texture, so `bottom` is the larger value. For a 128x64
    // texture and the rectangle (32, 0, 32, 32): left = 0.25, right = 0.5, top = 0, bottom = 0.5.
    float left = ratio(rect.origin.x, w), right = ratio(rect.origin.x + rect.size.width, w);
    float top = ratio(rect.origin.y, h), bottom = ratio(rect.origin.y + rect.size.height, h);
    // A flip swaps the coordinates, not the vertices, so the quad keeps its winding. With the
    // numbers above, flipX gives left = 0.5 and right = 0.25.
    if (flipX_) std::swap(left, right);
    if (flipY_) std::swap(top, bottom);
    quad_.bl.texCoords = {left, bottom};
    quad_.br.texCoords = {right, bottom};
    quad_.tl.texCoords = {left, top};
    quad_.tr.texCoords = {right, top};
}

ccTransformValues CCSprite::getTransformValues() const {
    return ccTransformValues{position_, {scaleX_, scaleY_}, rotation_, anchorPointInPixels_};
}

void CCSprite::updateTransform() {
    CORE_ASSERT(usesSpriteSheet_,
                "updateTransform is only valid when CCSprite is being renderd using an CCSpriteSheet");
    // The sheet draws its atlas in one call, so a hidden sprite cannot just be left out. It keeps
    // its slot, and its four corners collapse into one point, which covers no pixels.
    if (!visible_) {
        quad_.tl.vertices = quad_.bl.vertices = quad_.tr.vertices = quad_.br.vertices = ccVertex3F{};
        textureAtlas_->updateQuad(&quad_, atlasIndex_);
        dirty_ = recursiveDirty_ = false;
        return;
    }
    gfx::AffineTransform matrix;
    if (!parent_ || parent_ == static_cast<CCNode*>(spriteSheet_)) {
        // Unrotated sprites (most of them) skip the sine and cosine.
        const float radians = -rotation_ * kDegreesToRadians;
        const float c = rotation_ == 0 ? 1.0f : std::cos(radians),
                    s = rotation_ == 0 ? 0.0f : std::sin(radians);
        // Rotation is clockwise in degrees, hence the negated angle. Example: rotation 90, scale
        // 1, anchor (16, 16), position (100, 50) gives a = 0, b = -1, cc = 1, d = 0 and a
        // translation of (100 - 16, 50 + 16) = (84, 66). The anchor point then maps to (16 + 84,
        // -16 + 66) = (100, 50), the sprite's position.
        const float a = c * scaleX_, b = s * scaleX_, cc = -s * scaleY_, d = c * scaleY_;
        const float ax = anchorPointInPixels_.x, ay = anchorPointInPixels_.y;
        // The anchor moves the point first: t = (a, b, c, d, pos) · translate(−ap).
        matrix = gfx::AffineTransform{
            a, b, cc, d, position_.x - (a * ax + cc * ay), position_.y - (b * ax + d * ay)};
    } else {
        // Up the chain of sprites to the sheet; each sprite's flags decide
        // which parts of its parent's transform apply.
        int32_t previousHonor = CC_HONOR_PARENT_TRANSFORM_ALL;
        // The sprite's own transform is taken whole; a parent's is filtered by the flags of the
        // sprite just below it, not by those of the sprite where the walk began. If this sprite
        // honours only TRANSLATE, its parent adds its position but no rotation or scale. The walk
        // stops before the sheet, so the result is in the sheet's space.
        for (CCNode* p = this; p && p != static_cast<CCNode*>(spriteSheet_); p = p->parent()) {
            auto* sprite = dynamic_cast<CCSprite*>(p);
            CORE_ASSERT(sprite != nullptr,
                        "CCSprite only supports CCSprites as children when using SpriteSheet");
            const ccTransformValues tv = sprite->getTransformValues();
            gfx::AffineTransform m;
            if (previousHonor & CC_HONOR_PARENT_TRANSFORM_TRANSLATE) m = m.translated(tv.pos.x, tv.pos.y);
            if (previousHonor & CC_HONOR_PARENT_TRANSFORM_ROTATE)
                m = m.rotated(-tv.rotation * kDegreesToRadians);
            if (previousHonor & CC_HONOR_PARENT_TRANSFORM_SCALE) m = m.scaled(tv.scale.x, tv.scale.y);
            m = m.translated(-tv.ap.x, -tv.ap.y);
            matrix = gfx::concat(matrix, m);
            previousHonor = sprite->honorParentTransform_;
        }
    }
    const float x1 = offsetPosition_.x, y1 = offsetPosition_.y;
    setQuadVertices(&quad_, x1, y1, x1 + rect_.size.width, y1 + rect_.size.height, matrix, vertexZ_);
    // updateQuad is called without checking the index, so the sprite must have its atlas slot by
    // now. Clearing both flags afterwards lets the next change mark the sprite again.
    textureAtlas_->updateQuad(&quad_, atlasIndex_);
    dirty_ = recursiveDirty_ = false;
}

void CCSprite::draw() {
    CORE_ASSERT(!usesSpriteSheet_,
                "If CCSprite is being rendered by CCSpriteSheet, CCSprite#draw SHOULD NOT be called");
    if (drawLeavesPixelsAsTheyAre(quad_, blendFunc_)) return;
    const bool newBlend = !(blendFunc_ == kCCBlendFuncDefault);
    // The rest of the drawing code is left with the default blend function: a different one is set
    // only for this quad and put back after the draw.
    if (newBlend) glBlendFunc(blendFunc_.src, blendFunc_.dst);
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    constexpr GLsizei stride = sizeof(ccV3F_C4B_T2F);
    // The arrays are read straight from quad_: starting at tl, the stride steps through the other
    // vertices, so the quad's layout must be in strip order. A bound array buffer would make GL
    // read these addresses as offsets, and the needed client states must already be enabled.
    glVertexPointer(3, GL_FLOAT, stride, &quad_.tl.vertices);
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, &quad_.tl.colors);
    glTexCoordPointer(2, GL_FLOAT, stride, &quad_.tl.texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (newBlend) glBlendFunc(kCCBlendFuncDefault.src, kCCBlendFuncDefault.dst);
}

// ---------------------------------------------------------------------------
// Colour

ccColor3B CCSprite::color() const {
    return rgba_.color();
}

void CCSprite::setColor(ccColor3B color) {
    rgba_.setColor(color);
    updateColor();
}

void CCSprite::setOpacity(uint8_t opacity) {
    rgba_.setOpacity(opacity);
    updateColor();
}

void CCSprite::setOpacityModifyRGB(bool modify) {
    rgba_.setOpacityModifyRGB(modify);
    updateColor();
}

void CCSprite::updateColor() {
    // updateQuad sends the whole quad, with whatever vertices it holds now. If the sprite is also
    // dirty, the next updateTransform corrects them. Without an atlas slot there is nowhere to
    // write, so the colour waits in quad_ for that update.
    setQuadColor(&quad_, rgba_.drawnColor4());
    if (usesSpriteSheet_) {
        if (atlasIndex_ != CCSpriteIndexNotInitialized)
            textureAtlas_->updateQuad(&quad_, atlasIndex_);
        else
            dirty_ = true;
    }
}

// ---------------------------------------------------------------------------
// Texture and blending

void CCSprite::setTexture(CCTexture2D* texture) {
    CORE_ASSERT(!usesSpriteSheet_,
                "CCSprite: setTexture doesn't work when the sprite is rendered using a CCSpriteSheet");
    // A null texture is allowed. Setting a texture also replaces any blend function chosen through
    // setBlendFunc, and leaves the texture coordinates as they were; call setTextureRect
    // afterwards if the size differs.
    texture_.reset(texture);
    updateBlendFunc();
}

void CCSprite::updateBlendFunc() {
    CORE_ASSERT(!usesSpriteSheet_,
                "CCSprite: updateBlendFunc doesn't work when the sprite is rendered using a CCSpriteSheet");
    // Premultiplied texels already carry their alpha, so fading must scale the vertex RGB along
    // with the opacity. Straight texels are weighted by the blend function, and scaling RGB too
    // would darken them twice. Either branch ends in updateColor, which refreshes the quad.
    if (texture_ && texture_->hasPremultipliedAlpha()) {
        blendFunc_ = kCCBlendFuncDefault;
        setOpacityModifyRGB(true);
    } else {
        blendFunc_ = kCCBlendFuncStraightAlpha;
        setOpacityModifyRGB(false);
    }
}

bool CCSprite::sameTextureAs(const CCTexture2D* other) const {
    // GL names are compared, not objects, because the name is what a draw call binds. Two texture
    // objects with one name count as equal, and null matches null as name 0.
    const GLuint mine = texture_ ? texture_->name() : 0;
    return mine == (other ? other->name() : 0);
}

// ---------------------------------------------------------------------------
// Flips

// A flip keeps the untrimmed size, so a trimmed frame stays where it was
// inside it (mirrored).
void CCSprite::setFlipX(bool flipX) {
    if (flipX_ == flipX) return;
    // The flag must change before setTextureRect, which reads it for both the coordinates and the
    // offset. That method starts again from the unflipped offset, so repeated flips do not
    // accumulate.
    flipX_ = flipX;
    setTextureRect(rect_, contentSize_);
}

void CCSprite::setFlipY(bool flipY) {
    if (flipY_ == flipY) return;
    flipY_ = flipY;
    setTextureRect(rect_, contentSize_);
}

// ---------------------------------------------------------------------------
// Frames and animations

void CCSprite::setDisplayFrame(CCSpriteFrame* frame) {
    CORE_ASSERT(frame != nullptr, "Invalid spriteFrame for sprite");
    // The offset is stored first because setTextureRect reads it. The texture is set only when it
    // differs, which keeps a custom blend function and lets a sprite in a sheet change frames;
    // there, a frame from another texture runs into setTexture's assertion.
    unflippedOffsetPositionFromCenter_ = frame->offset();
    if (!sameTextureAs(frame->texture())) setTexture(frame->texture());
    setTextureRect(frame->rect(), frame->originalSize());
}

bool CCSprite::isFrameDisplayed(CCSpriteFrame* frame) {
    return frame && frame->rect() == rect_ && sameTextureAs(frame->texture()) &&
           frame->offset() == offsetPosition_;
}

core::Ref<CCSpriteFrame> CCSprite::displayedSpriteFrame() const {
    return CCSpriteFrame::frameWithTexture(texture_.get(), rect_, gfx::kPointZero);
}

bool CCSprite::isFrameDisplayed(core::Object* frame) {
    auto* spriteFrame = dynamic_cast<CCSpriteFrame*>(frame);
    // Null passes this check and yields false in the typed overload. In setDisplayFrame below,
    // null passes the same check but is then stopped by the typed method's own assertion.
    CORE_ASSERT(frame == nullptr || spriteFrame != nullptr, "CCSprite: frames must be CCSpriteFrames");
    return isFrameDisplayed(spriteFrame);
}

void CCSprite::setDisplayFrame(core::Object* frame) {
    auto* spriteFrame = dynamic_cast<CCSpriteFrame*>(frame);
    CORE_ASSERT(frame == nullptr || spriteFrame != nullptr, "CCSprite: frames must be CCSpriteFrames");
    setDisplayFrame(spriteFrame);
}

void CCSprite::addAnimation(CCAnimation* animation) {
    CORE_ASSERT(animation != nullptr, "Argument must be non-nil");
    animations_[animation->name()] = core::Ref<CCAnimation>(animation);
}

CCAnimation* CCSprite::animationByName(const std::string& name) const {
    CORE_ASSERT(!name.empty(), "animationName parameter must be non nil");
    auto it = animations_.find(name);
    // The returned pointer is not retained for the caller. It can lose its object when an
    // animation of the same name is added or init() clears the map.
    return it == animations_.end() ? nullptr : it->second.get();
}

void CCSprite::setDisplayFrame(const std::string& animationName, uint32_t index) {
    CORE_ASSERT(!animationName.empty(), "animationName parameter must be non nil");
    CCAnimation* animation = animationByName(animationName);
    // An unknown name and an index past the last frame both end up as null, so a single assertion
    // covers them.
    CCSpriteFrame* frame = animation && index < animation->frameCount() ? animation->frameAt(index) : nullptr;
    CORE_ASSERT(frame != nullptr, "CCSprite#setDisplayFrame. Invalid frame");
    setDisplayFrame(frame);
}

// ---------------------------------------------------------------------------
// Children and dirtiness

CCNode* CCSprite::addChild(CCNode* child, int32_t z, int32_t tag) {
    CORE_ASSERT(child != nullptr, "Argument must be non-nil");
    CCSprite* sprite = nullptr;
    if (usesSpriteSheet_) {
        // Checked before the child joins, so a refused child leaves no trace.
        sprite = dynamic_cast<CCSprite*>(child);
        CORE_ASSERT(sprite != nullptr, "CCSprite only supports CCSprites as children when using SpriteSheet");
        CORE_ASSERT(sprite->sameTextureAs(textureAtlas_->texture()),
                    "CCSprite is not using the same texture id");
    }
    if (sprite) spriteSheet_->reserveQuadsFor(sprite);  // a sheet that cannot grow adds nothing
    CCNode* result = CCNode::addChild(child, z, tag);
    // The child already has its parent and its siblings when the sheet is asked for an index. For
    // a self-rendering parent `sprite` stays null, so the sheet steps are skipped and other kinds
    // of node may be children.
    if (sprite) spriteSheet_->insertChild(sprite, spriteSheet_->atlasIndexForChild(sprite, z));
    hasChildren_ = true;
    return result;
}

void CCSprite::removeChild(CCNode* child, bool cleanup) {
    if (!child || child->parent() != this) return;
    // The parent's reference may be the last one, so the child is held while it leaves the atlas
    // and then the node tree.
    const auto hold = core::keepAlive(child);
    if (usesSpriteSheet_) spriteSheet_->removeSpriteFromAtlas(static_cast<CCSprite*>(child));
    CCNode::removeChild(child, cleanup);
    hasChildren_ = children_ && children_->count() > 0;
}

void CCSprite::removeAllChildrenWithCleanup(bool cleanup) {
    // The atlas slots are given up while the children array is still full; the base method empties
    // it and knows nothing of the atlas.
    if (usesSpriteSheet_)
        forEachChild(this,
                     [&](CCNode* c) { spriteSheet_->removeSpriteFromAtlas(static_cast<CCSprite*>(c)); });
    CCNode::removeAllChildrenWithCleanup(cleanup);
    hasChildren_ = false;
}

void CCSprite::reorderChild(CCNode* child, int32_t z) {
    CORE_ASSERT(child != nullptr, "Child must be non-nil");
    CORE_ASSERT(children_ && children_->containsObject(child), "Child doesn't belong to Sprite");
    if (child->zOrder() == z) return;
    if (usesSpriteSheet_) {
        // Out of the atlas and back in, so its quads follow the new z.
        const auto hold = core::keepAlive(child);
        // No cleanup, because the child is coming straight back. The removal drops the parent's
        // reference, and `hold` bridges the gap until addChild.
        removeChild(child, false);
        addChild(child, z);
    } else {
        CCNode::reorderChild(child, z);
    }
}

void CCSprite::setDirtyRecursively(bool dirty) {
    dirty_ = recursiveDirty_ = dirty;
    if (hasChildren_)
        forEachChild(this, [](CCNode* c) {
            if (auto* s = dynamic_cast<CCSprite*>(c)) s->setDirtyRecursively(true);
        });
}

void CCSprite::markDirtyRecursively() {
    // recursiveDirty_ says that the children have been marked too, so setting position and then
    // rotation before an update walks the subtree once. dirty_ alone, as set by setTextureRect,
    // does not stop the walk.
    if (!usesSpriteSheet_ || recursiveDirty_) return;
    dirty_ = recursiveDirty_ = true;
    if (hasChildren_) setDirtyRecursively(true);
}

// ---------------------------------------------------------------------------
// Node overrides

void CCSprite::setPosition(gfx::Point position) {
    // The base stores the value first, then the quad is marked; the setters below follow the same
    // order. In a sheet nothing reaches the atlas until updateTransform runs.
    CCNode::setPosition(position);
    markDirtyRecursively();
}

void CCSprite::setRotation(float degrees) {
    CCNode::setRotation(degrees);
    markDirtyRecursively();
}

void CCSprite::setScaleX(float scaleX) {
    CCNode::setScaleX(scaleX);
    markDirtyRecursively();
}

void CCSprite::setScaleY(float scaleY) {
    CCNode::setScaleY(scaleY);
    markDirtyRecursively();
}

void CCSprite::setScale(float scale) {
    CCNode::setScale(scale);
    markDirtyRecursively();
}

void CCSprite::setVertexZ(float vertexZ) {
    CCNode::setVertexZ(vertexZ);
    markDirtyRecursively();
}

void CCSprite::setAnchorPoint(gfx::Point anchorPoint) {
    CCNode::setAnchorPoint(anchorPoint);
    markDirtyRecursively();
}

void CCSprite::setVisible(bool visible) {
    if (visible == visible_) return;
    CCNode::setVisible(visible);
    if (usesSpriteSheet_ && !recursiveDirty_) {
        dirty_ = recursiveDirty_ = true;
        forEachChild(this, [&](CCNode* c) { c->setVisible(visible); });
    }
}

void CCSprite::setIsRelativeAnchorPoint(bool relative) {
    // updateTransform subtracts the anchor point in both of its branches and has no path for a
    // non-relative anchor, so the setting is refused in a sheet.
    CORE_ASSERT(!usesSpriteSheet_, "relativeTransformAnchor is invalid in CCSprite");
    CCNode::setIsRelativeAnchorPoint(relative);
}
