/*
 * Loads an image into a texture atlas, works out how it divides into equal cells, and draws the
 * atlas's quads with one colour and one blend function. initWithTileFile() stores the cell size
 * and the atlas first, because the later setup steps read them; a subclass then fills the quads in
 * updateAtlasValues(). draw() passes the atlas's quad count to drawQuads(), which sets the GL
 * state, draws, and puts the state back.
 */
#include "engine/nodes/CCAtlasNode.h"

#include <algorithm>

#include "platform/core/Exception.h"

core::Ref<CCAtlasNode> CCAtlasNode::atlasWithTileFile(const std::string& tile, int32_t tileWidth,
                                                      int32_t tileHeight, int32_t itemsToRender) {
    return core::makeInitialised(new CCAtlasNode, [&](CCAtlasNode& node) {
        return node.initWithTileFile(tile, tileWidth, tileHeight, itemsToRender);
    });
}

bool CCAtlasNode::initWithTileFile(const std::string& tile, int32_t tileWidth, int32_t tileHeight,
                                   int32_t itemsToRender) {
    if (!CCNode::init()) return false;
    // calculateMaxItems() divides by both sizes, so a zero must not get past here.
    CORE_ASSERT(tileWidth > 0 && tileHeight > 0, "CCAtlasNode: the cell size must be positive");
    itemWidth_ = tileWidth;
    itemHeight_ = tileHeight;
    rgba_.reset();
    blendFunc_ = kCCBlendFuncDefault;
    // Room for one quad at least, so an empty text still makes a node.
    core::Ref<CCTextureAtlas> atlas =
        CCTextureAtlas::textureAtlasWithFile(tile, uint32_t(std::max<int32_t>(itemsToRender, 1)));
    if (!atlas) return false;
    // The four calls that follow all read textureAtlas_, so the atlas has to be in place first.
    setTextureAtlas(atlas.get());
    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    calculateTexCoordsSteps();
    return true;
}

void CCAtlasNode::calculateMaxItems() {
    // The casts below drop a partial cell: a width of 100 with cells 16 wide gives 6.25, so 6 per
    // row.
    const gfx::Size s = textureAtlas_->texture()->contentSize();
    itemsPerColumn_ = int32_t(s.height / float(itemHeight_));
    itemsPerRow_ = int32_t(s.width / float(itemWidth_));
    // Cells are found by division by these counts.
    CORE_ASSERT(itemsPerRow_ > 0 && itemsPerColumn_ > 0, "CCAtlasNode: the cell is larger than the image");
}

void CCAtlasNode::calculateTexCoordsSteps() {
    CCTexture2D* t = textureAtlas_->texture();
    // A step is the share of the texture that one cell covers: 16 pixels of a texture 256 wide
    // give 0.0625.
    texStepX_ = float(itemWidth_) / float(t->pixelsWide());
    texStepY_ = float(itemHeight_) / float(t->pixelsHigh());
}

void CCAtlasNode::updateAtlasValues() {
    throw core::Exception("CCAtlasNode:Abstract", "updateAtlasValue not overriden");
}

ccColor3B CCAtlasNode::color() const {
    return rgba_.color();
}

void CCAtlasNode::setColor(ccColor3B color) {
    rgba_.setColor(color);
}

void CCAtlasNode::setOpacity(uint8_t opacity) {
    rgba_.setOpacity(opacity);
}

void CCAtlasNode::setOpacityModifyRGB(bool modify) {
    rgba_.setOpacityModifyRGB(modify);
}

void CCAtlasNode::updateOpacityModifyRGB() {
    rgba_.setOpacityModifyRGBOnly(textureAtlas_->texture()->hasPremultipliedAlpha());
}

CCTexture2D* CCAtlasNode::texture() const {
    return textureAtlas_ ? textureAtlas_->texture() : nullptr;
}

void CCAtlasNode::setTexture(CCTexture2D* texture) {
    textureAtlas_->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

void CCAtlasNode::updateBlendFunc() {
    if (!textureAtlas_->texture()->hasPremultipliedAlpha()) blendFunc_ = kCCBlendFuncStraightAlpha;
}

void CCAtlasNode::draw() {
    drawQuads(textureAtlas_->totalQuads());
}

void CCAtlasNode::drawQuads(uint32_t n) {
    // With the colour array off, the single glColor4ub below applies to every vertex.
    glDisableClientState(GL_COLOR_ARRAY);
    const ccColor4B drawn = rgba_.drawnColor4();
    glColor4ub(drawn.r, drawn.g, drawn.b, drawn.a);
    const bool newBlend = !(blendFunc_ == kCCBlendFuncDefault);
    if (newBlend) glBlendFunc(blendFunc_.src, blendFunc_.dst);
    textureAtlas_->drawNumberOfQuads(n);
    // Drawing with the default blend function sets nothing, so it relies on the default being
    // current; any other has to be undone here.
    if (newBlend) glBlendFunc(kCCBlendFuncDefault.src, kCCBlendFuncDefault.dst);
    glEnableClientState(GL_COLOR_ARRAY);
}
