#pragma once
// CCTMXLayer: one layer of a TMX map, drawn as a sprite sheet over its
// tileset image. Every non-empty tile is a quad of the sheet's atlas, in
// ascending order of its linear position z = x + y × width; no sprite object
// exists for a tile until tileAt() asks for one. One scratch sprite builds
// every other quad.
//
// Tile positions are (column, row) with row 0 at the top; pixel positions are
// bottom-left corners in the layer's space.
//
// Invariants: the atlas holds one quad per non-empty tile; atlasIndexArray_
// lists their z in atlas order (sorted); a tile that has a sprite has it as a
// child with tag z and atlas index equal to its quad's.
//
// Safety beyond the file format: tile numbers that are not tiles of the
// layer's tileset (below its first number, beyond its image, or carrying
// flag bits) are left out when building and refused by setTileGID; a layer
// without a tileset has no texture, draws nothing and refuses new tiles.
//
// Ownership: the layer owns its tiles buffer and index array; sprites made
// by tileAt() are its children. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/sprites/CCSpriteSheet.h"
#include "engine/support/ccCArray.h"
#include "engine/tilemaps/CCTMXXMLParser.h"

class CCTMXLayer : public CCSpriteSheet {
public:
    // Null when the tileset image cannot be loaded.
    static core::Ref<CCTMXLayer> layerWithTilesetInfo(CCTMXTilesetInfo* tilesetInfo,
                                                      CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);
    bool initWithTilesetInfo(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);
    // Builds the quads; called once by the map after creation.
    void setupTiles();

    // --- tiles (positions are tile coordinates)
    uint32_t tileGIDAt(gfx::Point pos);
    // The tile's sprite, made on first request; null for an empty tile.
    CCSprite* tileAt(gfx::Point pos);
    // Replaces, adds or (with 0) removes the tile.
    void setTileGID(uint32_t gid, gfx::Point pos);
    void removeTileAt(gfx::Point pos);
    // The tile's bottom-left corner in pixels.
    gfx::Point positionAt(gfx::Point pos) const;
    const std::string* propertyNamed(const std::string& name) const;
    // Frees the tile numbers and the index array; afterwards only drawing works.
    void releaseMap();

    // --- node overrides
    using CCNode::addChild;
    // Asserts: tiles are added with setTileGID and tileAt.
    CCNode* addChild(CCNode* child, int32_t z, int32_t tag) override;
    // Removes a tile sprite made by tileAt, and its tile.
    void removeChild(CCNode* child, bool cleanup) override;
    void draw() override;

    // --- accessors
    const std::string& layerName() const { return layerName_; }
    void setLayerName(std::string name) { layerName_ = std::move(name); }
    CCTMXTilesetInfo* tileset() const { return tileset_.get(); }
    void setTileset(CCTMXTilesetInfo* tileset) { tileset_.reset(tileset); }
    gfx::Size layerSize() const { return layerSize_; }
    void setLayerSize(gfx::Size size) { layerSize_ = size; }
    gfx::Size mapTileSize() const { return mapTileSize_; }
    void setMapTileSize(gfx::Size size) { mapTileSize_ = size; }
    // width × height numbers, or null after releaseMap.
    uint32_t* tiles() const { return tiles_; }
    // Takes over a malloc'd buffer of width × height numbers (the old one is
    // freed); the quads are not rebuilt.
    void setTiles(uint32_t* tiles);
    int32_t layerOrientation() const { return layerOrientation_; }
    void setLayerOrientation(int32_t orientation) { layerOrientation_ = orientation; }
    const CCTMXProperties& properties() const { return properties_; }
    void setProperties(CCTMXProperties properties) { properties_ = std::move(properties); }
    uint32_t minGID() const { return minGID_; }
    uint32_t maxGID() const { return maxGID_; }
    int32_t vertexZvalue() const { return vertexZvalue_; }
    bool useAutomaticVertexZ() const { return useAutomaticVertexZ_; }
    float alphaFuncValue() const { return alphaFuncValue_; }
    // z of the tile at each atlas index (for inspection).
    const ccCArray* atlasIndexArray() const { return atlasIndexArray_; }

    // "<CCTMXLayer = 0A1B2C3D | Name = ground>"
    std::string description() const override;

    // --- internal steps
    gfx::Point positionForOrthoAt(gfx::Point pos) const;
    gfx::Point positionForIsoAt(gfx::Point pos) const;
    gfx::Point positionForHexAt(gfx::Point pos) const;
    gfx::Point calculateLayerOffset(gfx::Point offset) const;
    int32_t vertexZForPos(gfx::Point pos) const;
    void parseInternalProperties();
    CCSprite* appendTileForGID(uint32_t gid, gfx::Point pos);
    CCSprite* insertTileForGID(uint32_t gid, gfx::Point pos);
    CCSprite* updateTileForGID(uint32_t gid, gfx::Point pos);
    uint32_t atlasIndexForExistantZ(uint32_t z) const;
    uint32_t atlasIndexForNewZ(uint32_t z) const;

protected:
    CCTMXLayer() = default;
    ~CCTMXLayer() override;

private:
    // The quads of a layer being built, one per tile number: each made once
    // by the scratch sprite, then moved to every tile that uses the number.
    class TileQuads {
    public:
        // For tile numbers from `lowest` to `highest`.
        TileQuads(uint32_t lowest, uint32_t highest);
        // The quad that appendTileForGID() would write for `gid` at the
        // tile whose pixel position and vertex z are given.
        const ccV3F_C4B_T2F_Quad& placed(CCTMXLayer& layer, uint32_t gid, gfx::Point position, float vertexZ);

    private:
        uint32_t lowest_;
        std::vector<int32_t> slotOf_;  // by gid − lowest_; −1 until made
        std::vector<ccV3F_C4B_T2F_Quad> made_;
        ccV3F_C4B_T2F_Quad quad_;
    };

    // Checks the position and that the map is still there; answers z.
    uint32_t checkedZ(gfx::Point pos) const;
    // Appends the quad of the tile at z (building in z order, room made).
    void appendQuad(const ccV3F_C4B_T2F_Quad& quad, uint32_t z);
    // Re-initialises the scratch sprite for tile `gid` at `pos`.
    CCSprite* prepareReusedTile(uint32_t gid, gfx::Point pos);
    void setupSprite(CCSprite* sprite, gfx::Point pos);
    uint32_t atlasZ(uint32_t index) const;

    core::Ref<CCTMXTilesetInfo> tileset_;
    std::string layerName_;
    gfx::Size layerSize_;
    gfx::Size mapTileSize_;
    uint32_t* tiles_ = nullptr;
    int32_t layerOrientation_ = CCTMXOrientationOrtho;
    CCTMXProperties properties_;
    uint8_t opacity_ = 255;
    uint32_t minGID_ = 0;
    uint32_t maxGID_ = 0;
    int32_t vertexZvalue_ = 0;
    bool useAutomaticVertexZ_ = false;
    float alphaFuncValue_ = 0;
    core::Ref<CCSprite> reusedTile_;
    ccCArray* atlasIndexArray_ = nullptr;
};
