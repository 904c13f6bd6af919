#pragma once
// CCSpriteSheet: a node that draws every sprite below it, all of one texture,
// in one draw call. Its atlas holds the quads of the whole subtree in drawing
// order, and `descendants` lists the sprites in that same order: the sprite at
// position i has atlas index i and its quad is quad i.
//
// Drawing order: the sheet's children by z order; for each sprite first its
// children of negative z (recursively), then the sprite, then its other
// children.
//
// Ownership: the sheet retains its atlas, and its descendants list retains
// every sprite in it. A sprite the sheet lets go of — removed, in a cleared
// sheet, or still inside when the sheet is destroyed — is switched back to
// self rendering, so no sprite keeps a pointer to a sheet or atlas that is
// gone. Main thread only.
#include <cstdint>
#include <string>

#include "engine/nodes/CCNode.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"
#include "engine/textures/CCTextureAtlas.h"

class CCSpriteSheet : public CCNode, public CCTextureProtocol, public CCBlendProtocol {
public:
    static constexpr uint32_t kDefaultCapacity = 29;

    static core::Ref<CCSpriteSheet> spriteSheetWithTexture(CCTexture2D* texture);
    static core::Ref<CCSpriteSheet> spriteSheetWithTexture(CCTexture2D* texture, uint32_t capacity);
    // Null when the image cannot be loaded.
    static core::Ref<CCSpriteSheet> spriteSheetWithFile(const std::string& file);
    static core::Ref<CCSpriteSheet> spriteSheetWithFile(const std::string& file, uint32_t capacity);

    bool initWithTexture(CCTexture2D* texture, uint32_t capacity);
    bool initWithFile(const std::string& file, uint32_t capacity);

    // A sprite of the sheet's texture in sheet mode, not yet added.
    core::Ref<CCSprite> createSpriteWithRect(gfx::Rect rect);
    // Initialises a new sprite the same way.
    void initSprite(CCSprite* sprite, gfx::Rect rect);

    // --- children (sprites of the sheet's texture only)
    using CCNode::addChild;
    CCNode* addChild(CCNode* child, int32_t z, int32_t tag) override;
    void reorderChild(CCNode* child, int32_t z) override;
    // Nothing for null; asserts the sprite is a child.
    void removeChild(CCNode* child, bool cleanup) override;
    void removeChildAtIndex(uint32_t index, bool cleanup);
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // --- atlas bookkeeping (also used by sprites that gain or lose children)
    // The atlas index for a sprite the node tree has just inserted among its
    // parent's children, with z its z order.
    uint32_t atlasIndexForChild(CCSprite* sprite, int32_t z);
    // Puts the sprite (and its children) into the atlas and the descendants.
    void insertChild(CCSprite* sprite, uint32_t index);
    // Takes the sprite (and its children) out and back to self rendering.
    void removeSpriteFromAtlas(CCSprite* sprite);
    uint32_t highestAtlasIndexInChild(CCSprite* sprite);
    uint32_t lowestAtlasIndexInChild(CCSprite* sprite);
    // Assigns atlas indices in drawing order to `node` (a sprite of the sheet
    // or the sheet) and its subtree from `index`; returns the next index.
    uint32_t rebuildIndexInOrder(CCNode* node, uint32_t index);
    // Grows the atlas to (capacity + 1) × 4 / 3 quads.
    void increaseAtlasCapacity();
    // Grows the atlas (in the same steps) until it has room for the sprite
    // and every sprite below it. Called before a sprite is added anywhere
    // in the sheet, so that an atlas that cannot grow (over its capacity
    // limit, or without memory) fails the call with an assertion while the
    // children, the descendants and the atlas are still as they were.
    void reserveQuadsFor(CCSprite* sprite);

    // --- tile-map use: quads without children, children without new quads
    // Inserts a copy of the sprite's quad at `index` (later quads move up)
    // and writes the sprite's transform into it; the sprite renders through
    // this sheet with that atlas index but does not become a child.
    void addQuadFromSprite(CCSprite* sprite, uint32_t index);
    // Adds the sprite as a child (z order `z`, the tag) over the quad that
    // already exists at atlas index `z`; no quad is added.
    CCSpriteSheet* addSpriteWithoutQuad(CCSprite* sprite, uint32_t z, int32_t tag);

    // --- texture, blending, atlas
    CCTexture2D* texture() const override;
    void setTexture(CCTexture2D* texture) override;
    ccBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ccBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    // Straight alpha for a texture without premultiplied alpha.
    void updateBlendFunc();
    CCTextureAtlas* textureAtlas() const { return textureAtlas_.get(); }
    // Replaces the atlas; the sprites of the sheet follow.
    void setTextureAtlas(CCTextureAtlas* atlas);
    CCArray* descendants() const { return descendants_.get(); }

    // --- drawing: the children are drawn by the atlas, not visited
    void visit() override;
    // Updates the dirty sprites' quads (each through its own updateTransform)
    // and draws the atlas.
    void draw() override;

    // "<CCSpriteSheet = 0A1B2C3D | Tag = 3>"
    std::string description() const override;

protected:
    CCSpriteSheet() = default;
    ~CCSpriteSheet() override;

    // Grows the atlas in steps of (capacity + 1) × 4 / 3 until it holds at
    // least `quads`, with one resize: the capacity that many single steps
    // would end at. False, the atlas unchanged, when it cannot (over the
    // atlas's capacity limit, or without memory).
    bool tryGrowAtlasTo(uint64_t quads);

private:
    // tryGrowAtlasTo(), asserting when it fails.
    void growAtlasTo(uint64_t quads);

    core::Ref<CCTextureAtlas> textureAtlas_;
    ccBlendFunc blendFunc_;
    core::Ref<CCArray> descendants_;
};
