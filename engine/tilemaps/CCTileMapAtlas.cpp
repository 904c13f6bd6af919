/*
 * Turns a TGA map into the quads of one atlas and lets single quads change their tile later.
 * Creation must run in this order: load the map, count the non-empty cells, give that count to the
 * base class, then fill the quads. The fill also records which quad belongs to which cell, and
 * setTile uses that record to find the quad to rewrite. Once releaseMap has dropped the image and
 * the record, reading or changing cells asserts.
 */
#include "engine/tilemaps/CCTileMapAtlas.h"

#include "engine/support/CCFileUtils.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"

namespace {

// Cell (3, 7) becomes "3,7". The fill and setTile share this function because the lookup throws if
// the two keys differ in a single character.
std::string cellKey(ccGridSize pos) {
    return core::format("%d,%d", pos.x, pos.y);
}

}  // namespace

core::Ref<CCTileMapAtlas> CCTileMapAtlas::tileMapAtlasWithTileFile(const std::string& tile,
                                                                   const std::string& mapFile,
                                                                   int32_t tileWidth, int32_t tileHeight) {
    return core::makeInitialised(new CCTileMapAtlas, [&](CCTileMapAtlas& atlas) {
        return atlas.initWithTileFile(tile, mapFile, tileWidth, tileHeight);
    });
}

bool CCTileMapAtlas::initWithTileFile(const std::string& tile, const std::string& mapFile, int32_t tileWidth,
                                      int32_t tileHeight) {
    loadTGAfile(mapFile);
    calculateItemsToRender();
    // The base class is given the number of quads here, which is why the map is loaded and counted
    // first.
    if (!CCAtlasNode::initWithTileFile(tile, tileWidth, tileHeight, itemsToRender_)) return false;
    // The fill writes through this pointer without checking it, so the table has to exist before
    // updateAtlasValues runs.
    posToAtlasIndex_ = std::make_unique<std::map<std::string, uint32_t>>();
    updateAtlasValues();
    setContentSize(gfx::Size{float(int64_t(tgaInfo_->width) * itemWidth_),
                             float(int64_t(tgaInfo_->height) * itemHeight_)});
    return true;
}

CCTileMapAtlas::~CCTileMapAtlas() {
    tgaDestroy(tgaInfo_);
}

void CCTileMapAtlas::releaseMap() {
    tgaDestroy(tgaInfo_);
    // The null pointer stops the destructor from freeing the same image again, and makes the
    // asserts in the cell methods fire.
    tgaInfo_ = nullptr;
    posToAtlasIndex_.reset();
}

void CCTileMapAtlas::loadTGAfile(const std::string& file) {
    CORE_ASSERT(!file.empty(), "file must be non-nil");
    // A second load replaces the first image instead of leaking it.
    tgaDestroy(tgaInfo_);
    tgaInfo_ = tgaLoad(CCFileUtils::fullPathFromRelativePath(file).c_str());
    // Cells are read as byte triples: only 24-bit maps have them.
    if (!tgaInfo_ || tgaInfo_->status != TGA_OK || tgaInfo_->pixelDepth != 24) {
        tgaDestroy(tgaInfo_);
        tgaInfo_ = nullptr;
        throw core::Exception("TileMapAtlasLoadTGA", "TileMapAtas cannot load TGA file");
    }
    // Both sides are widened before multiplying so the product cannot wrap. The limit itself is
    // allowed: 1024 x 1024 = 1048576 passes, 1025 x 1024 = 1049600 is refused.
    if (uint64_t(tgaInfo_->width) * uint64_t(tgaInfo_->height) > kMaxTileMapAtlasCells) {
        // The text is built first because the next line frees the image that holds the two
        // numbers.
        const std::string size = core::format("%dx%d", tgaInfo_->width, tgaInfo_->height);
        tgaDestroy(tgaInfo_);
        tgaInfo_ = nullptr;
        throw core::Exception("TileMapAtlasLoadTGA",
                              core::format("TileMapAtlas: the map %s has more than %llu cells", size.c_str(),
                                           static_cast<unsigned long long>(kMaxTileMapAtlasCells)));
    }
}

// Uses the same red-byte test as updateAtlasValues. The two must agree, or the count would no
// longer match the quads that are filled.
void CCTileMapAtlas::calculateItemsToRender() {
    CORE_ASSERT(tgaInfo_ != nullptr, "tgaInfo must be non-nil");
    itemsToRender_ = 0;
    for (int32_t y = 0; y < tgaInfo_->height; ++y)
        for (int32_t x = 0; x < tgaInfo_->width; ++x)
            if (pixelOf(x, y)[0] != 0) ++itemsToRender_;
}

// Quad numbers advance on non-empty cells alone, so they have no gaps. In a full 2 x 2 map, quads
// 0 to 3 are cells (0,0), (0,1), (1,0) and (1,1).
void CCTileMapAtlas::updateAtlasValues() {
    CORE_ASSERT(tgaInfo_ != nullptr, "tgaInfo must be non-nil");
    uint32_t total = 0;
    for (int32_t x = 0; x < tgaInfo_->width; ++x) {
        for (int32_t y = 0; y < tgaInfo_->height; ++y) {
            // Ends the walk once the counted quads are placed, which also keeps the index below
            // the count given to the base class.
            if (total >= uint32_t(itemsToRender_)) return;
            const unsigned char* cell = pixelOf(x, y);
            if (cell[0] == 0) continue;
            updateAtlasValueAt(ccg(x, y), ccc3(cell[0], cell[1], cell[2]), total);
            (*posToAtlasIndex_)[cellKey(ccg(x, y))] = total;
            ++total;
        }
    }
}

// Red alone selects the tile: with 8 tiles per row, red 19 is column 3, row 2. Green and blue do
// not affect the quad.
void CCTileMapAtlas::updateAtlasValueAt(ccGridSize pos, ccColor3B value, uint32_t index) {
    // Tile r is cell (r mod per-row, r div per-row) of the tile image.
    const int32_t column = value.r % itemsPerRow_;
    const int32_t row = value.r / itemsPerRow_;
    const float left = float(column) * texStepX_, right = left + texStepX_;
    const float top = float(row) * texStepY_, bottom = top + texStepY_;
    ccV3F_C4B_T2F_Quad quad{};
    quad.tl.texCoords = ccTex2F{left, top};
    quad.bl.texCoords = ccTex2F{left, bottom};
    quad.tr.texCoords = ccTex2F{right, top};
    quad.br.texCoords = ccTex2F{right, bottom};
    // The far edge is computed from the next cell's position, so neighbours get the identical
    // float and share an edge. With tiles 32 wide, cell 2 spans 64 to 96.
    const float x0 = float(int64_t(pos.x) * itemWidth_), x1 = float((int64_t(pos.x) + 1) * itemWidth_);
    const float y0 = float(int64_t(pos.y) * itemHeight_), y1 = float((int64_t(pos.y) + 1) * itemHeight_);
    quad.bl.vertices = ccVertex3F{x0, y0, 0};
    quad.br.vertices = ccVertex3F{x1, y0, 0};
    quad.tl.vertices = ccVertex3F{x0, y1, 0};
    quad.tr.vertices = ccVertex3F{x1, y1, 0};
    textureAtlas_->updateQuad(&quad, index);
}

unsigned char* CCTileMapAtlas::cellAt(ccGridSize pos) const {
    CORE_ASSERT(tgaInfo_ != nullptr, "tgaInfo must not be nil");
    CORE_ASSERT(pos.x >= 0 && pos.x < tgaInfo_->width, "Invalid position.x");
    CORE_ASSERT(pos.y >= 0 && pos.y < tgaInfo_->height, "Invalid position.y");
    return pixelOf(pos.x, pos.y);
}

// Rows follow one another without padding, three bytes to a cell. In a map 10 wide, cell (2, 1) is
// pixel 12 and starts at byte 36.
unsigned char* CCTileMapAtlas::pixelOf(int32_t x, int32_t y) const {
    return tgaInfo_->imageData + 3 * (size_t(x) + size_t(y) * size_t(tgaInfo_->width));
}

ccColor3B CCTileMapAtlas::tileAt(ccGridSize position) const {
    const unsigned char* cell = cellAt(position);
    return ccc3(cell[0], cell[1], cell[2]);
}

void CCTileMapAtlas::setTile(ccColor3B tile, ccGridSize position) {
    CORE_ASSERT(tgaInfo_ != nullptr, "tgaInfo must not be nil");
    CORE_ASSERT(posToAtlasIndex_ != nullptr, "posToAtlasIndex must not be nil");
    unsigned char* cell = cellAt(position);
    CORE_ASSERT(tile.r != 0, "R component must be non 0");
    // An empty cell has no quad and no table entry, so going on would make the lookup below throw.
    if (cell[0] == 0) return;
    // The image is changed along with the quad so that tileAt and a later updateAtlasValues see
    // the new tile. Red stays non-zero, so the quad numbering still holds.
    cell[0] = tile.r;
    cell[1] = tile.g;
    cell[2] = tile.b;
    const uint32_t index = posToAtlasIndex_->at(cellKey(position));
    updateAtlasValueAt(position, tile, index);
}
