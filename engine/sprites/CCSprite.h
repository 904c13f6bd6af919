#pragma once
// CCSprite: a node showing a rectangle of a texture as one textured quad, with
// a colour and opacity, flips and a blend function. Two modes:
//
//  - self rendering: the quad is kept in the sprite's own coordinates and
//    draw() draws it with one triangle strip;
//  - sheet rendering: the sprite belongs to a CCSpriteSheet. It draws nothing
//    itself; when dirty, updateTransform() computes its quad in the sheet's
//    space and writes it into the sheet's atlas at its atlas index, and the
//    sheet draws every sprite in one call. Colour changes are written at once.
//
// Sections: creation; modes; geometry; colour; texture and blending; frames
// and animations; children and dirtiness; node overrides.
//
// Ownership: the sprite retains its texture and its animations. In sheet mode
// it points at its sheet and the sheet's atlas without retaining them; the
// sheet switches every sprite it lets go of (and all of them when it is
// cleared or destroyed) back to self rendering, so those links never dangle.
// Main thread only.
#include <cstdint>
#include <map>
#include <string>

#include "engine/director/CCFrameDisplay.h"
#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCRGBAProtocol.h"
#include "engine/nodes/CCRGBAState.h"
#include "engine/sprites/CCAnimation.h"
#include "engine/sprites/CCFlipProtocol.h"
#include "engine/sprites/CCSpriteFrame.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "platform/gfx/Image.h"

class CCSpriteSheet;

// The atlas index of a sprite that is in no atlas.
inline constexpr uint32_t CCSpriteIndexNotInitialized = 0xFFFFFFFF;

// Which parts of its parent's transform a sprite in a sheet inherits.
enum : int32_t {
    CC_HONOR_PARENT_TRANSFORM_TRANSLATE = 1 << 0,
    CC_HONOR_PARENT_TRANSFORM_ROTATE = 1 << 1,
    CC_HONOR_PARENT_TRANSFORM_SCALE = 1 << 2,
    CC_HONOR_PARENT_TRANSFORM_ALL = 7,
};

// A node's placement as updateTransform reads it.
struct ccTransformValues {
    gfx::Point pos;      // position
    gfx::Point scale;    // x and y scale
    float rotation = 0;  // degrees, clockwise
    gfx::Point ap;       // anchor point in pixels
};

class CCSprite : public CCNode,
                 public CCRGBAProtocol,
                 public CCTextureProtocol,
                 public CCBlendProtocol,
                 public CCFrameDisplay,
                 public CCFlipProtocol {
public:
    // --- creation (null on failure)
    // An empty sprite: no texture, no size, self rendering (init()). It shows
    // nothing until a frame is given to it, e.g. by an animation.
    static core::Ref<CCSprite> node();
    static core::Ref<CCSprite> spriteWithTexture(CCTexture2D* texture);
    static core::Ref<CCSprite> spriteWithTexture(CCTexture2D* texture, gfx::Rect rect);
    static core::Ref<CCSprite> spriteWithSpriteFrame(CCSpriteFrame* frame);
    // The frame of that name in the shared sprite-frame cache.
    static core::Ref<CCSprite> spriteWithSpriteFrameName(const std::string& name);
    static core::Ref<CCSprite> spriteWithFile(const std::string& file);
    static core::Ref<CCSprite> spriteWithFile(const std::string& file, gfx::Rect rect);
    // A texture of the image that is not cached: images have no stable
    // identity to key a cache with.
    static core::Ref<CCSprite> spriteWithCGImage(const gfx::Image* image);
    // A texture of the image cached under `key`.
    static core::Ref<CCSprite> spriteWithCGImage(const gfx::Image* image, const std::string& key);
    static core::Ref<CCSprite> spriteWithSpriteSheet(CCSpriteSheet* sheet, gfx::Rect rect);

    // Self rendering, no texture, white, opaque, anchor (0.5, 0.5).
    bool init() override;
    bool initWithTexture(CCTexture2D* texture, gfx::Rect rect);
    // The whole texture.
    bool initWithTexture(CCTexture2D* texture);
    // False when the image cannot be loaded.
    bool initWithFile(const std::string& file);
    bool initWithFile(const std::string& file, gfx::Rect rect);
    bool initWithCGImage(const gfx::Image* image);
    bool initWithCGImage(const gfx::Image* image, const std::string& key);
    bool initWithSpriteFrame(CCSpriteFrame* frame);
    // Asserts "Invalid spriteFrame for sprite" when the cache has no such frame.
    bool initWithSpriteFrameName(const std::string& name);
    bool initWithSpriteSheet(CCSpriteSheet* sheet, gfx::Rect rect);

    // --- modes
    void useSelfRender();
    void useSpriteSheetRender(CCSpriteSheet* sheet);
    bool usesSpriteSheet() const { return usesSpriteSheet_; }
    void setUsesSpriteSheet(bool uses) { usesSpriteSheet_ = uses; }
    CCSpriteSheet* spriteSheet() const { return spriteSheet_; }
    void setSpriteSheet(CCSpriteSheet* sheet) { spriteSheet_ = sheet; }
    CCTextureAtlas* textureAtlas() const { return textureAtlas_; }
    void setTextureAtlas(CCTextureAtlas* atlas) { textureAtlas_ = atlas; }
    uint32_t atlasIndex() const { return atlasIndex_; }
    void setAtlasIndex(uint32_t index) { atlasIndex_ = index; }
    int32_t honorParentTransform() const { return honorParentTransform_; }
    void setHonorParentTransform(int32_t flags) { honorParentTransform_ = flags; }

    // --- geometry
    // The rectangle of the texture in pixels (origin top left); the content
    // size becomes its size.
    void setTextureRect(gfx::Rect rect);
    // The content size becomes `untrimmedSize`; the rectangle sits inside it
    // at the frame offset.
    void setTextureRect(gfx::Rect rect, gfx::Size untrimmedSize);
    void updateTextureCoords(gfx::Rect rect);
    gfx::Rect textureRect() const { return rect_; }
    gfx::Point offsetPosition() const { return offsetPosition_; }
    const ccV3F_C4B_T2F_Quad& quad() const { return quad_; }
    // Sheet mode: computes the quad in the sheet's space and writes it into
    // the atlas. Subclasses may compute their own quad.
    virtual void updateTransform();
    ccTransformValues getTransformValues() const;
    void draw() override;

    // --- colour (CCRGBAProtocol)
    ccColor3B color() const override;
    void setColor(ccColor3B color) override;
    uint8_t opacity() const override { return rgba_.opacity(); }
    void setOpacity(uint8_t opacity) override;
    bool doesOpacityModifyRGB() const override { return rgba_.opacityModifiesRGB(); }
    void setOpacityModifyRGB(bool modify) override;
    // Writes the colour into the quad (and, in a sheet, into the atlas).
    void updateColor();

    // --- texture and blending
    CCTexture2D* texture() const override { return texture_.get(); }
    // Self rendering only.
    void setTexture(CCTexture2D* texture) override;
    ccBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ccBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    // Blending and premultiplication from the texture; self rendering only.
    void updateBlendFunc();

    // --- flips (CCFlipProtocol)
    bool flipX() const { return flipX_; }
    void setFlipX(bool flipX) override;
    bool flipY() const { return flipY_; }
    void setFlipY(bool flipY) override;

    // --- frames and animations
    void setDisplayFrame(CCSpriteFrame* frame);
    bool isFrameDisplayed(CCSpriteFrame* frame);
    // A new frame of the texture, the rectangle and offset (0, 0).
    core::Ref<CCSpriteFrame> displayedSpriteFrame() const;
    // Frame `index` of the animation named `animationName`.
    void setDisplayFrame(const std::string& animationName, uint32_t index);
    // CCFrameDisplay, for CCAnimate: frames are CCSpriteFrames (asserted).
    core::Ref<core::Object> displayedFrame() override { return displayedSpriteFrame(); }
    bool isFrameDisplayed(core::Object* frame) override;
    void setDisplayFrame(core::Object* frame) override;
    // Stored under the animation's name, replacing one of the same name.
    void addAnimation(CCAnimation* animation);
    // Null when there is none of that name.
    CCAnimation* animationByName(const std::string& name) const;
    void initAnimationDictionary() {}

    // --- children and dirtiness
    using CCNode::addChild;
    CCNode* addChild(CCNode* child, int32_t z, int32_t tag) override;
    void removeChild(CCNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(CCNode* child, int32_t z) override;
    void setDirtyRecursively(bool dirty);
    bool dirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }

    // --- node overrides that mark the quad dirty in a sheet
    void setPosition(gfx::Point position) override;
    void setRotation(float degrees) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setVertexZ(float vertexZ) override;
    void setAnchorPoint(gfx::Point anchorPoint) override;
    void setVisible(bool visible) override;
    // Self rendering only.
    void setIsRelativeAnchorPoint(bool relative) override;

    // "<CCSprite = 0A1B2C3D | Rect = (0.00,0.00,32.00,32.00) | tag = 3 | atlasIndex = -1>"
    std::string description() const override;

protected:
    CCSprite() = default;
    ~CCSprite() override;

private:
    // Marks the quad (and the children's) dirty once until the next update.
    void markDirtyRecursively();
    // The self-rendered quad's vertices from the offset and rectangle.
    void setSelfRenderVertices();
    bool sameTextureAs(const CCTexture2D* other) const;

    CCTextureAtlas* textureAtlas_ = nullptr;
    uint32_t atlasIndex_ = 0;
    CCSpriteSheet* spriteSheet_ = nullptr;
    int32_t honorParentTransform_ = 0;
    bool dirty_ = false;
    bool recursiveDirty_ = false;
    bool hasChildren_ = false;
    ccBlendFunc blendFunc_;
    core::Ref<CCTexture2D> texture_;
    bool usesSpriteSheet_ = false;
    gfx::Rect rect_;
    gfx::Point offsetPosition_;
    gfx::Point unflippedOffsetPositionFromCenter_;
    ccV3F_C4B_T2F_Quad quad_;
    CCRGBAState rgba_;
    bool flipX_ = false;
    bool flipY_ = false;
    std::map<std::string, core::Ref<CCAnimation>> animations_;
};
