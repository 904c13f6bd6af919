/*
 * Turns a string into a row of textured quads, one per byte, cut from a grid image. setString
 * makes room in the atlas, stores the string and has updateAtlasValues rewrite the quads, and draw
 * then submits as many quads as the string has bytes. The tile file must load before setString
 * runs, since setString works on the atlas.
 */
#include "engine/labels/CCLabelAtlas.h"

#include "platform/core/Exception.h"

core::Ref<CCLabelAtlas> CCLabelAtlas::labelAtlasWithString(const std::string& text,
                                                           const std::string& charMapFile, int32_t itemWidth,
                                                           int32_t itemHeight, char startCharMap) {
    return core::makeInitialised(new CCLabelAtlas, [&](CCLabelAtlas& label) {
        return label.initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap);
    });
}

bool CCLabelAtlas::initWithString(const std::string& text, const std::string& charMapFile, int32_t itemWidth,
                                  int32_t itemHeight, char startCharMap) {
    if (!initWithTileFile(charMapFile, itemWidth, itemHeight, int32_t(text.size()))) return false;
    // Set before setString, because updateAtlasValues subtracts it from each byte to find the
    // cell.
    mapStartChar_ = startCharMap;
    setString(text);
    return true;
}

void CCLabelAtlas::setString(const std::string& text) {
    // Growing comes before updateAtlasValues, which writes one quad per byte. A shorter text keeps
    // the larger capacity.
    if (text.size() > textureAtlas_->totalQuads()) {
        const bool resized = textureAtlas_->resizeCapacity(uint32_t(text.size()));
        CORE_ASSERT(resized, "CCLabelAtlas: cannot grow the atlas for the text");
    }
    string_ = text;
    updateAtlasValues();
    setContentSize({float(string_.size()) * float(itemWidth_), float(itemHeight_)});
}

void CCLabelAtlas::updateAtlasValues() {
    for (uint32_t i = 0; i < string_.size(); ++i) {
        // With a start character of 32 and 16 cells per row, 'A' (65) is cell 33: row 2, column 1.
        // The unsigned casts keep bytes above 127 from turning negative.
        const uint8_t cell = uint8_t(uint8_t(string_[i]) - uint8_t(mapStartChar_));
        const float row = float(cell / itemsPerRow_), column = float(cell % itemsPerRow_);
        const float left = column * texStepX_, right = left + texStepX_;
        const float top = row * texStepY_, bottom = top + texStepY_;
        const float x0 = float(i) * float(itemWidth_), x1 = float(i + 1) * float(itemWidth_);
        const float h = float(itemHeight_);
        ccV3F_C4B_T2F_Quad quad = textureAtlas_->quads()[i];  // colours are left as they are
        quad.tl.vertices = {x0, h, 0};
        quad.tl.texCoords = {left, top};
        quad.bl.vertices = {x0, 0, 0};
        quad.bl.texCoords = {left, bottom};
        quad.tr.vertices = {x1, h, 0};
        quad.tr.texCoords = {right, top};
        quad.br.vertices = {x1, 0, 0};
        quad.br.texCoords = {right, bottom};
        textureAtlas_->updateQuad(&quad, i);
    }
}

void CCLabelAtlas::draw() {
    drawQuads(uint32_t(string_.size()));
}
