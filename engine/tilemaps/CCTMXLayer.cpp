// Sections: building · tiles · positions and depth · drawing

#include "engine/tilemaps/CCTMXLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/textures/CCTextureCache.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/gl/GL.h"

namespace {

// Stores the number in the pointer itself, not an address, because ccCArray holds void* values;
// atlasZ() converts it back. The top-left tile has z 0, so a null entry is a valid one.
void* zValue(uint32_t z) {
    return reinterpret_cast<void*>(uintptr_t(z));
}

// Rounds a pixel coordinate as the layout does: + 0.49, then toward zero.
float roundedCoordinate(float v) {
    // The 0.49 makes an exact half go down: 10.5 gives 10, while 10.6 gives 11.
    return float(int32_t(v + 0.49f));
}

}  // namespace

core::Ref<CCTMXLayer> CCTMXLayer::layerWithTilesetInfo(CCTMXTilesetInfo* tilesetInfo,
                                                       CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) {
    return core::makeInitialised(new CCTMXLayer, [&](CCTMXLayer& layer) {
        return layer.initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo);
    });
}

bool CCTMXLayer::initWithTilesetInfo(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo,
                                     CCTMXMapInfo* mapInfo) {
    CORE_ASSERT(layerInfo != nullptr && mapInfo != nullptr, "Argument must be non-nil");
    const gfx::Size size = layerInfo->layerSize();
    const float n = size.width * size.height;
    core::Ref<CCTexture2D> texture;
    if (tilesetInfo) {
        // No image name: the map named none, or one that was refused.
        if (!tilesetInfo->sourceImage().empty())
            texture = CCTextureCache::sharedTextureCache()->addImage(tilesetInfo->sourceImage());
        // Reached both when no image is named and when loading fails. Returning false makes
        // layerWithTilesetInfo() answer null. A layer with no tileset at all skips this block and
        // goes on with a null texture.
        if (!texture) {
            core::log("TMX: cannot load the tileset image '%s'", tilesetInfo->sourceImage().c_str());
            return false;
        }
    }
    // The atlas starts with room for about a third of the cells: 10 × 10 cells give 36 quads. The
    // + 1 keeps the capacity above zero for a layer of no cells.
    if (!initWithTexture(texture.get(), uint32_t(n * 0.35f + 1))) return false;

    layerName_ = layerInfo->name();
    layerSize_ = size;
    const uint32_t cells = layerInfo->cellCount();
    if (layerInfo->tiles()) {
        tiles_ = layerInfo->tiles();
        // The destructor here frees the buffer, so the layer info must stop owning it or it would
        // be freed twice.
        layerInfo->setOwnTiles(false);
    } else {
        // A layer without data is a layer of empty tiles.
        tiles_ = static_cast<uint32_t*>(std::calloc(cells ? cells : 1, sizeof(uint32_t)));
        CORE_ASSERT(tiles_ != nullptr, "TMX: out of memory for the layer data");
    }
    minGID_ = layerInfo->minGID();
    maxGID_ = layerInfo->maxGID();
    opacity_ = layerInfo->opacity();
    properties_ = layerInfo->properties();
    // Stays null for a layer without a tileset; setupTiles(), setTileGID() and draw() test for
    // that.
    tileset_.reset(tilesetInfo);
    mapTileSize_ = mapInfo->tileSize();
    layerOrientation_ = mapInfo->orientation();

    // calculateLayerOffset() reads mapTileSize_ and layerOrientation_, so both must be set before
    // this call.
    setPosition(calculateLayerOffset(layerInfo->offset()));
    // Room for a layer with no empty cell; the entries themselves are added by setupTiles().
    atlasIndexArray_ = ccCArrayNew(cells ? cells : 1);
    setContentSize(gfx::Size{layerSize_.width * mapTileSize_.width, layerSize_.height * mapTileSize_.height});
    useAutomaticVertexZ_ = false;
    vertexZvalue_ = 0;
    alphaFuncValue_ = 0;
    return true;
}

CCTMXLayer::~CCTMXLayer() {
    std::free(tiles_);
    // The array is null when initialisation failed before creating it, or after releaseMap().
    if (atlasIndexArray_) ccCArrayFree(atlasIndexArray_);
}

std::string CCTMXLayer::description() const {
    return core::describe(this, "Name = %s", layerName_.c_str());
}

void CCTMXLayer::setTiles(uint32_t* tiles) {
    // Without this test, passing the current buffer would free it and then keep the dangling
    // pointer.
    if (tiles == tiles_) return;
    std::free(tiles_);
    tiles_ = tiles;
}

// Both pointers must become null: the destructor frees them again, and checkedZ() and
// removeChild() recognise a released map by them. The quads stay in the atlas, which is why
// drawing still works.
void CCTMXLayer::releaseMap() {
    std::free(tiles_);
    tiles_ = nullptr;
    if (atlasIndexArray_) ccCArrayFree(atlasIndexArray_);
    atlasIndexArray_ = nullptr;
}

// ---------------------------------------------------------------------------
// Building

void CCTMXLayer::setupTiles() {
    if (tileset_) {
        // Done first, so that the tileset knows its image before its tile count and rectangles are
        // asked for below.
        tileset_->setImageSize(texture()->contentSize());
        texture()->setAliasTexParameters();
    }
    // Must run before any tile is placed, since vertexZForPos() uses the values it sets.
    parseInternalProperties();
    const uint32_t width = uint32_t(layerSize_.width), height = uint32_t(layerSize_.height);
    // Visits cells row by row, so in ascending z, and reads tiles_ afresh on each pass. Cells
    // zeroed by the first pass are therefore passed over by the second.
    auto forEachTile = [&](auto f) {
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                if (tiles_[x + width * y] != 0) f(x, y, tiles_[x + width * y]);
    };

    // Numbers below the tileset fail the one-tileset check at the end;
    // numbers past its image (or with flag bits) would take their rectangle
    // from outside it, so they are left empty.
    bool skipped = false;
    uint64_t kept = 0;
    uint32_t lowest = UINT32_MAX, highest = 0;
    const uint32_t firstGid = tileset_ ? tileset_->firstGid() : 0;
    const uint32_t tileCount = tileset_ ? tileset_->tileCount() : 0;  // read once: each read divides
    forEachTile([&](uint32_t x, uint32_t y, uint32_t gid) {
        // The gid >= firstGid test keeps the unsigned subtraction from wrapping. With firstGid 1
        // and 64 tiles, number 64 is kept (63 < 64) and 65 is emptied. Flag bits make a number so
        // large that it falls out the same way.
        if (!tileset_ || (gid >= firstGid && gid - firstGid >= tileCount)) {
            tiles_[x + width * y] = 0;
            skipped = true;
        } else {
            ++kept;
            lowest = std::min(lowest, gid);
            highest = std::max(highest, gid);
        }
    });

    // The numbers present: the record's starting values (100000 and 0) are
    // no bound, a tileset may start past 100000.
    if (kept > 0) {
        minGID_ = lowest;
        maxGID_ = highest;
    }

    // The atlas takes the capacity its tile-by-tile growth would end at in
    // one resize, and each quad is the scratch sprite's quad for its tile
    // number moved to the tile's place. An atlas that cannot grow that far
    // gets the tiles one by one, so it fails at the same tile with the same
    // message.
    const uint64_t first = std::max<uint64_t>(atlasIndexArray_->num, textureAtlas()->totalQuads());
    // Tile numbers spread far wider than the layer (a few tiles of a huge
    // tileset) are not worth a table by number: those go one by one.
    const bool compact = uint64_t(highest - lowest) <= 4 * kept + 1024;
    if (kept > 0 && compact && tryGrowAtlasTo(first + kept)) {
        TileQuads quads(lowest, highest);
        // Both branches append in ascending z, which leaves atlasIndexArray_ sorted as the binary
        // search in atlasIndexForExistantZ() requires.
        forEachTile([&](uint32_t x, uint32_t y, uint32_t gid) {
            const gfx::Point pos{float(x), float(y)};
            appendQuad(quads.placed(*this, gid, positionAt(pos), float(vertexZForPos(pos))), x + width * y);
        });
    } else {
        forEachTile([&](uint32_t x, uint32_t y, uint32_t gid) {
            appendTileForGID(gid, gfx::Point{float(x), float(y)});
        });
    }
    if (skipped)
        core::log("TMX: layer '%s' uses tile numbers its tileset does not have; left empty",
                  layerName_.c_str());
    // A layer without a tileset, or whose numbers were all left empty, has
    // only empty tiles: nothing to check.
    if (tileset_ && kept > 0)
        CORE_ASSERT(maxGID_ >= tileset_->firstGid() && minGID_ >= tileset_->firstGid(),
                    "TMX: Only 1 tilset per layer is supported");
}

// "automatic" makes the depth depend on the tile's position; other text is read as a decimal
// number, and text that does not start with one gives 0. Without "cc_alpha_func" the threshold is
// 0, which discards only fully transparent pixels when the alpha test is on.
void CCTMXLayer::parseInternalProperties() {
    if (const std::string* vertexz = propertyNamed("cc_vertexz")) {
        if (*vertexz == "automatic")
            useAutomaticVertexZ_ = true;
        else
            vertexZvalue_ = int32_t(std::strtol(vertexz->c_str(), nullptr, 10));
    }
    const std::string* alpha = propertyNamed("cc_alpha_func");
    alphaFuncValue_ = alpha ? std::strtof(alpha->c_str(), nullptr) : 0.0f;
}

void CCTMXLayer::setupSprite(CCSprite* sprite, gfx::Point pos) {
    sprite->setPosition(positionAt(pos));
    sprite->setVertexZ(float(vertexZForPos(pos)));
    // positionAt() answers the bottom-left corner, so the anchor has to be there too.
    sprite->setAnchorPoint(gfx::kPointZero);
    sprite->setOpacity(opacity_);
}

// Requires a tileset. Each call returns the same sprite, set up anew, so a caller has to get its
// quad into the atlas before the next call and must not keep the pointer as if it were the tile's
// own sprite.
CCSprite* CCTMXLayer::prepareReusedTile(uint32_t gid, gfx::Point pos) {
    const gfx::Rect rect = tileset_->rectForGID(gid);
    if (!reusedTile_)
        reusedTile_ = CCSprite::spriteWithSpriteSheet(this, rect);
    else
        reusedTile_->initWithSpriteSheet(this, rect);
    setupSprite(reusedTile_.get(), pos);
    return reusedTile_.get();
}

// Correct only when called in ascending z, because the entry goes at the end without a search. In
// a layer 10 wide, tile (3, 2) has z 23. The quad and its entry take the same index, which keeps
// atlas and array in step.
CCSprite* CCTMXLayer::appendTileForGID(uint32_t gid, gfx::Point pos) {
    CCSprite* tile = prepareReusedTile(gid, pos);
    const uint32_t z = uint32_t(pos.x + pos.y * layerSize_.width);
    const uint32_t index = atlasIndexArray_->num;
    addQuadFromSprite(tile, index);
    ccCArrayInsertValueAtIndex(atlasIndexArray_, zValue(z), index);
    return tile;
}

// Writes to the atlas directly, without going through a sprite, so setupTiles() has to secure the
// room with tryGrowAtlasTo() beforehand.
void CCTMXLayer::appendQuad(const ccV3F_C4B_T2F_Quad& quad, uint32_t z) {
    const uint32_t index = atlasIndexArray_->num;
    textureAtlas()->insertQuad(&quad, index);
    ccCArrayInsertValueAtIndex(atlasIndexArray_, zValue(z), index);
}

// A freshly prepared scratch sprite is unrotated, unscaled, anchored at its
// bottom-left corner and has no parent, so the quad it writes for a tile is
// its own (untransformed) quad with every corner moved by the tile's
// position and given the tile's vertex z: the same sums its transform makes.
CCTMXLayer::TileQuads::TileQuads(uint32_t lowest, uint32_t highest)
    : lowest_(lowest), slotOf_(size_t(highest - lowest) + 1, -1) {}

const ccV3F_C4B_T2F_Quad& CCTMXLayer::TileQuads::placed(CCTMXLayer& layer, uint32_t gid, gfx::Point position,
                                                        float vertexZ) {
    // `gid` must lie between the bounds given to the constructor. With lowest 65, number 70 uses
    // entry 5, which holds the place of its quad in made_.
    int32_t& slot = slotOf_[gid - lowest_];
    if (slot < 0) {
        slot = int32_t(made_.size());
        made_.push_back(layer.prepareReusedTile(gid, gfx::kPointZero)->quad());
    }
    // Works on a copy, so the stored quad stays unmoved for the next tile with this number. The
    // returned reference is overwritten by the next call.
    quad_ = made_[size_t(slot)];
    for (ccV3F_C4B_T2F* corner : {&quad_.bl, &quad_.br, &quad_.tl, &quad_.tr})
        corner->vertices = {corner->vertices.x + position.x, corner->vertices.y + position.y, vertexZ};
    return quad_;
}

// For a cell that is empty so far. The quad goes between those of its neighbours in z order, so
// later quads, their array entries and their sprites all move up by one.
CCSprite* CCTMXLayer::insertTileForGID(uint32_t gid, gfx::Point pos) {
    CCSprite* tile = prepareReusedTile(gid, pos);
    const uint32_t z = uint32_t(pos.x + pos.y * layerSize_.width);
    const uint32_t index = atlasIndexForNewZ(z);
    addQuadFromSprite(tile, index);
    ccCArrayInsertValueAtIndex(atlasIndexArray_, zValue(z), index);
    // Sprites at or after the new quad moved up by one.
    if (CCArray* list = children()) {
        for (uint32_t i = 0; i < list->count(); ++i) {
            auto* sprite = static_cast<CCSprite*>(list->objectAtIndex(i));
            // The new tile has no sprite yet, so a child found at this index belongs to a later
            // tile: inserting at 4 moves a child from 4 to 5 and leaves one at 3.
            if (sprite->atlasIndex() >= index) sprite->setAtlasIndex(sprite->atlasIndex() + 1);
        }
    }
    tiles_[z] = gid;
    return tile;
}

// Overwrites the quad of a non-empty tile in place. The number and order of quads stay the same,
// so neither the index array nor the child sprites need adjusting.
CCSprite* CCTMXLayer::updateTileForGID(uint32_t gid, gfx::Point pos) {
    CCSprite* tile = prepareReusedTile(gid, pos);
    const uint32_t z = uint32_t(pos.x + pos.y * layerSize_.width);
    tile->setAtlasIndex(atlasIndexForExistantZ(z));
    // Marks the scratch sprite as changed so that updateTransform() writes its quad at the index
    // just set.
    tile->setDirty(true);
    tile->updateTransform();
    tiles_[z] = gid;
    return tile;
}

uint32_t CCTMXLayer::atlasZ(uint32_t index) const {
    return uint32_t(reinterpret_cast<uintptr_t>(atlasIndexArray_->arr[index]));
}

// Binary search over the half-open range [lo, hi), relying on sorted entries. With entries 0, 2,
// 5, 9 and z 9, it looks at index 2 (5, too small), then at index 3, and returns 3. Empty tiles
// have no entry, so callers check for a non-zero tile number first.
uint32_t CCTMXLayer::atlasIndexForExistantZ(uint32_t z) const {
    uint32_t lo = 0, hi = atlasIndexArray_->num;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const uint32_t found = atlasZ(mid);
        if (found == z) return mid;
        if (found < z)
            lo = mid + 1;
        else
            hi = mid;
    }
    CORE_ASSERT(false, "TMX atlas index not found. Shall not happen");
    return 0;
}

// Finds the first entry greater than z, or the end if there is none: with entries 0, 2, 5, z 3
// gives index 2 and z 9 gives 3.
uint32_t CCTMXLayer::atlasIndexForNewZ(uint32_t z) const {
    uint32_t i = 0;
    for (; i < atlasIndexArray_->num; ++i)
        if (atlasZ(i) > z) break;
    return i;
}

// ---------------------------------------------------------------------------
// Tiles

uint32_t CCTMXLayer::checkedZ(gfx::Point pos) const {
    // Columns are checked separately because a bad one could still give a z inside the buffer: in
    // a layer 10 wide, (10, 0) would become 10, the cell of (0, 1).
    CORE_ASSERT(pos.x >= 0 && pos.x < layerSize_.width && pos.y >= 0 && pos.y < layerSize_.height,
                "TMXLayer: invalid position");
    CORE_ASSERT(tiles_ && atlasIndexArray_, "TMXLayer: the tiles map has been released");
    return uint32_t(pos.x + pos.y * layerSize_.width);
}

uint32_t CCTMXLayer::tileGIDAt(gfx::Point pos) {
    return tiles_[checkedZ(pos)];
}

CCSprite* CCTMXLayer::tileAt(gfx::Point pos) {
    const uint32_t z = checkedZ(pos);
    const uint32_t gid = tiles_[z];
    if (gid == 0) return nullptr;
    // The tag is the tile's z, so a repeated request finds the sprite made earlier.
    if (CCNode* existing = getChildByTag(int32_t(z))) return static_cast<CCSprite*>(existing);
    core::Ref<CCSprite> tile = CCSprite::spriteWithSpriteSheet(this, tileset_->rectForGID(gid));
    setupSprite(tile.get(), pos);
    // The tile's quad is already in the atlas; the sprite takes over its index instead of adding a
    // second one. As a child, the sprite outlives the local reference.
    addSpriteWithoutQuad(tile.get(), atlasIndexForExistantZ(z), int32_t(z));
    return tile.get();
}

void CCTMXLayer::setTileGID(uint32_t gid, gfx::Point pos) {
    const uint32_t z = checkedZ(pos);
    // Zero is accepted without a tileset, since it only removes.
    CORE_ASSERT(gid == 0 || (tileset_ && tileset_->containsGID(gid)), "TMXLayer: invalid gid");
    const uint32_t current = tiles_[z];
    if (current == gid) return;
    if (gid == 0) {
        removeTileAt(pos);
    } else if (current == 0) {
        insertTileForGID(gid, pos);
    } else if (auto* sprite = static_cast<CCSprite*>(getChildByTag(int32_t(z)))) {
        // The tile has its own sprite, so that sprite is changed and stays valid for whoever holds
        // it. Going through the scratch sprite would leave it showing the old rectangle.
        sprite->setTextureRect(tileset_->rectForGID(gid));
        tiles_[z] = gid;
    } else {
        updateTileForGID(gid, pos);
    }
}

void CCTMXLayer::removeTileAt(gfx::Point pos) {
    const uint32_t z = checkedZ(pos);
    if (tiles_[z] == 0) return;
    // Must be looked up while the entry still exists.
    const uint32_t index = atlasIndexForExistantZ(z);
    tiles_[z] = 0;
    ccCArrayRemoveValueAtIndex(atlasIndexArray_, index);
    if (CCNode* sprite = getChildByTag(int32_t(z))) {
        // Calls the base class on purpose: the override would take the entry now at this index,
        // the next tile's, and empty that tile too.
        CCSpriteSheet::removeChild(sprite, true);
        return;
    }
    textureAtlas()->removeQuadAtIndex(index);
    if (CCArray* list = children()) {
        for (uint32_t i = 0; i < list->count(); ++i) {
            auto* sprite = static_cast<CCSprite*>(list->objectAtIndex(i));
            // Closes the gap left by the quad: after removing index 4, a child at 5 moves to 4.
            if (sprite->atlasIndex() >= index) sprite->setAtlasIndex(sprite->atlasIndex() - 1);
        }
    }
}

CCNode* CCTMXLayer::addChild(CCNode*, int32_t, int32_t) {
    CORE_ASSERT(false, "addChild: is not supported on CCTMXLayer. Instead use setTileGID:at:/tileAt:");
    return nullptr;
}

void CCTMXLayer::removeChild(CCNode* child, bool cleanup) {
    if (!child) return;
    CORE_ASSERT(children() && children()->containsObject(child), "Tile does not belong to TMXLayer");
    CORE_ASSERT(tiles_ && atlasIndexArray_, "TMXLayer: the tiles map has been released");
    auto* sprite = static_cast<CCSprite*>(child);
    // The tile is identified by the sprite's atlas index, read before the base class removes the
    // child, which may destroy it.
    const uint32_t index = sprite->atlasIndex();
    const uint32_t z = atlasZ(index);
    tiles_[z] = 0;
    ccCArrayRemoveValueAtIndex(atlasIndexArray_, index);
    CCSpriteSheet::removeChild(child, cleanup);
}

const std::string* CCTMXLayer::propertyNamed(const std::string& name) const {
    return CCTMXFindProperty(properties_, name);
}

// ---------------------------------------------------------------------------
// Positions and depth

gfx::Point CCTMXLayer::positionAt(gfx::Point pos) const {
    switch (layerOrientation_) {
        case CCTMXOrientationOrtho:
            return positionForOrthoAt(pos);
        case CCTMXOrientationIso:
            return positionForIsoAt(pos);
        case CCTMXOrientationHex:
            return positionForHexAt(pos);
        default:
            return gfx::kPointZero;
    }
}

// Rows count down from the top but pixels up from the bottom. With 10 rows of 32 pixels, row 0
// lies at y 288 and row 9 at 0.
gfx::Point CCTMXLayer::positionForOrthoAt(gfx::Point pos) const {
    const float x = mapTileSize_.width * pos.x;
    const float y = (layerSize_.height - pos.y - 1) * mapTileSize_.height;
    return gfx::Point{roundedCoordinate(x), roundedCoordinate(y)};
}

// A step in x moves half a tile right and down, a step in y half a tile left and down. For 10 × 10
// cells of 64 × 32, (0, 0) lies at (288, 288), (1, 0) at (320, 272) and (9, 9) at (288, 0).
gfx::Point CCTMXLayer::positionForIsoAt(gfx::Point pos) const {
    const float x = mapTileSize_.width / 2 * (layerSize_.width + pos.x - pos.y - 1);
    const float y = mapTileSize_.height / 2 * ((layerSize_.height * 2 - pos.x - pos.y) - 2);
    return gfx::Point{roundedCoordinate(x), roundedCoordinate(y)};
}

// Columns are three quarters of a tile apart and odd ones sit half a tile lower. With 10 rows of
// 64 × 56 tiles, (0, 0) lies at (0, 504) and (1, 0) at (48, 476).
gfx::Point CCTMXLayer::positionForHexAt(gfx::Point pos) const {
    const float diffY = (int32_t(pos.x) % 2 == 1) ? -mapTileSize_.height / 2 : 0;
    const float x = pos.x * mapTileSize_.width * 3 / 4;
    const float y = (layerSize_.height - pos.y - 1) * mapTileSize_.height + diffY;
    return gfx::Point{roundedCoordinate(x), roundedCoordinate(y)};
}

// The offset counts tiles, with y downwards, hence the minus signs: (2, 1) on an orthogonal map of
// 32-pixel tiles gives (64, -32).
gfx::Point CCTMXLayer::calculateLayerOffset(gfx::Point offset) const {
    switch (layerOrientation_) {
        case CCTMXOrientationOrtho:
            return gfx::Point{offset.x * mapTileSize_.width, -offset.y * mapTileSize_.height};
        case CCTMXOrientationIso:
            return gfx::Point{mapTileSize_.width / 2 * (offset.x - offset.y),
                              mapTileSize_.height / 2 * (-offset.x - offset.y)};
        case CCTMXOrientationHex:
            CORE_ASSERT(offset == gfx::kPointZero, "offset for hexagonal map not implemented yet");
            return gfx::kPointZero;
        default:
            return gfx::kPointZero;
    }
}

// Automatic depth rises towards the bottom of the map, so lower tiles come out in front. On a 10 ×
// 10 isometric layer (0, 0) gets -20 and (9, 9) gets -2; on an orthogonal one the rows run from
// -10 to -1. A fixed value works with every orientation.
int32_t CCTMXLayer::vertexZForPos(gfx::Point pos) const {
    if (!useAutomaticVertexZ_) return vertexZvalue_;
    switch (layerOrientation_) {
        case CCTMXOrientationIso: {
            const float maxVal = float(uint32_t(layerSize_.width + layerSize_.height));
            return int32_t(-(maxVal - (pos.x + pos.y)));
        }
        case CCTMXOrientationOrtho:
            return int32_t(-(layerSize_.height - pos.y));
        case CCTMXOrientationHex:
            CORE_ASSERT(false, "TMX Hexa zOrder not supported");
            return 0;
        default:
            CORE_ASSERT(false, "TMX invalid value");
            return 0;
    }
}

// ---------------------------------------------------------------------------
// Drawing

void CCTMXLayer::draw() {
    if (!tileset_) return;
    // With depth testing, the transparent parts of a tile would still write depth and hide tiles
    // behind them, so pixels with alpha at or below the threshold are dropped. The test is
    // switched off afterwards because GL state carries over to whatever is drawn next.
    if (useAutomaticVertexZ_) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, alphaFuncValue_);
    }
    CCSpriteSheet::draw();
    if (useAutomaticVertexZ_) glDisable(GL_ALPHA_TEST);
}
