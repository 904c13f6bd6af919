#pragma once
// CCLabelAtlas: a string drawn from a character-map image whose cells hold
// consecutive character codes from mapStartChar on, one cell per byte of the
// string's UTF-8 form (the map is for single-byte text). A byte below the
// start character wraps around to cell (byte − start) + 256.
//
// Main thread only.
#include <cstdint>
#include <string>

#include "engine/labels/CCLabel.h"
#include "engine/nodes/CCAtlasNode.h"

class CCLabelAtlas : public CCAtlasNode, public CCLabelProtocol {
public:
    static core::Ref<CCLabelAtlas> labelAtlasWithString(const std::string& text,
                                                        const std::string& charMapFile, int32_t itemWidth,
                                                        int32_t itemHeight, char startCharMap);
    // False when the map image cannot be loaded.
    bool initWithString(const std::string& text, const std::string& charMapFile, int32_t itemWidth,
                        int32_t itemHeight, char startCharMap);

    const std::string& string() const { return string_; }
    // Lays the text out; the content size becomes (bytes × itemWidth, itemHeight).
    void setString(const std::string& text) override;
    void updateAtlasValues() override;
    // Only the current string's quads, whatever a longer earlier one left.
    void draw() override;

protected:
    CCLabelAtlas() = default;

private:
    std::string string_;
    char mapStartChar_ = 0;
};
