#pragma once
// CCAtlasNode: the base of nodes that draw fixed-size cells of one image with
// one texture atlas in one draw call. The image is cut into a grid of
// itemWidth × itemHeight cells; a subclass fills the atlas's quads in
// updateAtlasValues(). The node carries one tint colour, opacity and blend
// function for all its quads (the quads' own colours are not used).
//
// A cell larger than the image (no whole cell across or down) is refused with
// an assertion; an atlas is made with room for at least one quad.
//
// Ownership: the node retains its atlas. Main thread only.
#include <cstdint>
#include <string>

#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCRGBAProtocol.h"
#include "engine/nodes/CCRGBAState.h"
#include "engine/textures/CCTextureAtlas.h"

class CCAtlasNode : public CCNode, public CCRGBAProtocol, public CCTextureProtocol, public CCBlendProtocol {
public:
    static core::Ref<CCAtlasNode> atlasWithTileFile(const std::string& tile, int32_t tileWidth,
                                                    int32_t tileHeight, int32_t itemsToRender);
    // False when the image cannot be loaded.
    bool initWithTileFile(const std::string& tile, int32_t tileWidth, int32_t tileHeight,
                          int32_t itemsToRender);

    // Fills the atlas's quads; the base class raises "CCAtlasNode:Abstract".
    virtual void updateAtlasValues();

    // --- colour (CCRGBAProtocol)
    ccColor3B color() const override;
    void setColor(ccColor3B color) override;
    uint8_t opacity() const override { return rgba_.opacity(); }
    void setOpacity(uint8_t opacity) override;
    bool doesOpacityModifyRGB() const override { return rgba_.opacityModifiesRGB(); }
    void setOpacityModifyRGB(bool modify) override;
    // The flag from the texture's premultiplied alpha.
    void updateOpacityModifyRGB();

    // --- texture, blending, atlas
    CCTexture2D* texture() const override;
    void setTexture(CCTexture2D* texture) override;
    ccBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ccBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    void updateBlendFunc();
    CCTextureAtlas* textureAtlas() const { return textureAtlas_.get(); }
    void setTextureAtlas(CCTextureAtlas* atlas) { textureAtlas_.reset(atlas); }

    int32_t itemsPerRow() const { return itemsPerRow_; }
    int32_t itemsPerColumn() const { return itemsPerColumn_; }
    int32_t itemWidth() const { return itemWidth_; }
    int32_t itemHeight() const { return itemHeight_; }
    float texStepX() const { return texStepX_; }
    float texStepY() const { return texStepY_; }

    // All quads, in the node's colour.
    void draw() override;

protected:
    CCAtlasNode() = default;

    // Draws the first n quads in the node's colour and blend function.
    void drawQuads(uint32_t n);
    void calculateMaxItems();
    void calculateTexCoordsSteps();

    core::Ref<CCTextureAtlas> textureAtlas_;
    int32_t itemsPerRow_ = 0;
    int32_t itemsPerColumn_ = 0;
    float texStepX_ = 0;
    float texStepY_ = 0;
    int32_t itemWidth_ = 0;
    int32_t itemHeight_ = 0;
    ccBlendFunc blendFunc_;
    CCRGBAState rgba_;
};
