#pragma once
// CCTileMapAtlas: a tile map whose layout is a 24-bit TGA image. Each pixel
// is one map cell; its red byte is the number of the tile drawn there
// (0 = empty), taken from the tile image cut into cells as for every atlas
// node. All non-empty cells are quads of one atlas, drawn in one call,
// ordered column by column. Map row 0 is drawn at the bottom.
//
// Cells can change their tile but cannot become empty or non-empty: the
// number of quads is fixed at creation. Maps of any other depth are refused
// (their pixels are not byte triples), and cell positions are checked on
// both sides.
//
// Maps above kMaxTileMapAtlasCells cells are refused like unreadable ones:
// every non-empty cell costs a quad and an index entry.
//
// Ownership: the node owns the loaded image until releaseMap(). Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/nodes/CCAtlasNode.h"
#include "engine/nodes/ccTypes.h"
#include "engine/support/TGAlib.h"

// The most cells a TGA tile map may have (1024 × 1024).
inline constexpr uint64_t kMaxTileMapAtlasCells = uint64_t(1) << 20;

class CCTileMapAtlas : public CCAtlasNode {
public:
    // Raises "TileMapAtlasLoadTGA" when the map cannot be loaded, is not a
    // 24-bit image or has more than kMaxTileMapAtlasCells cells.
    static core::Ref<CCTileMapAtlas> tileMapAtlasWithTileFile(const std::string& tile,
                                                              const std::string& mapFile, int32_t tileWidth,
                                                              int32_t tileHeight);
    bool initWithTileFile(const std::string& tile, const std::string& mapFile, int32_t tileWidth,
                          int32_t tileHeight);

    // The cell's (r, g, b).
    ccColor3B tileAt(ccGridSize position) const;
    // Changes the tile of a non-empty cell (red must be non-zero); an empty
    // cell stays empty.
    void setTile(ccColor3B tile, ccGridSize position);
    // Frees the map image and the index table; the quads keep drawing.
    void releaseMap();

    const sImageTGA* tgaInfo() const { return tgaInfo_; }
    // "x,y" → quad index of each non-empty cell; null after releaseMap().
    const std::map<std::string, uint32_t>* posToAtlasIndex() const { return posToAtlasIndex_.get(); }
    int32_t itemsToRender() const { return itemsToRender_; }

    void updateAtlasValues() override;

protected:
    CCTileMapAtlas() = default;
    ~CCTileMapAtlas() override;

private:
    void loadTGAfile(const std::string& file);
    void calculateItemsToRender();
    void updateAtlasValueAt(ccGridSize pos, ccColor3B value, uint32_t index);
    // The cell's pixel (3 bytes), after checking the position.
    unsigned char* cellAt(ccGridSize position) const;
    // The pixel of cell (x, y) of the loaded map, unchecked.
    unsigned char* pixelOf(int32_t x, int32_t y) const;

    sImageTGA* tgaInfo_ = nullptr;
    std::unique_ptr<std::map<std::string, uint32_t>> posToAtlasIndex_;
    int32_t itemsToRender_ = 0;
};
