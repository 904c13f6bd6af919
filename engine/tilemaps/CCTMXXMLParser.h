#pragma once
// Reading TMX tile-map files into plain records: CCTMXMapInfo holds the map's
// size, orientation and properties, its tilesets (CCTMXTilesetInfo), layers
// (CCTMXLayerInfo) and object groups (CCTMXObjectGroup), in file order.
//
// The map file is read with the event-driven XML reader; a small state
// machine (the element later properties belong to, the encoding of the
// current layer data) replaces a document tree. Layer data must be Base64,
// optionally gzip- or zlib-compressed: width × height little-endian 32-bit
// tile numbers, top row first.
//
// Safety beyond the file format: every layer record that got data holds
// exactly width × height numbers (short data is completed with empty tiles
// and logged); external tileset files may not refer to further tileset files;
// a tileset image too narrow for one tile is refused when a rectangle is
// asked of it.
//
// Ownership: the tiles buffer (malloc'd) moves from the parser to the layer
// record and then to the layer node; `ownTiles` says who frees it. Main
// thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/tilemaps/CCTMXObjectGroup.h"
#include "engine/tilemaps/CCTMXTypes.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/XmlEventParser.h"
#include "platform/gfx/Geometry.h"

// Encoding flags of a layer's data element.
enum : int32_t {
    TMXLayerAttribNone = 1 << 0,
    TMXLayerAttribBase64 = 1 << 1,
    TMXLayerAttribGzip = 1 << 2,
};

// The element that later `property` elements belong to.
enum : int32_t {
    TMXPropertyNone,
    TMXPropertyMap,
    TMXPropertyLayer,
    TMXPropertyObjectGroup,
    TMXPropertyObject,
    TMXPropertyTile,
};

// The most cells a layer may have (4096 × 4096): larger sizes are refused
// before any buffer is made for them.
inline constexpr uint64_t kCCTMXMaxLayerCells = uint64_t(1) << 24;
// The most cells a map may have, summed over its layers (4 Mi cells, 16 MiB
// of tile numbers): a layer that takes the map past it is refused.
inline constexpr uint64_t kCCTMXMaxMapCells = uint64_t(1) << 22;

class CCTMXTilesetInfo : public core::Object {
public:
    static core::Ref<CCTMXTilesetInfo> tilesetInfo() {
        return core::Ref<CCTMXTilesetInfo>(new CCTMXTilesetInfo);
    }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    uint32_t firstGid() const { return firstGid_; }
    void setFirstGid(uint32_t gid) { firstGid_ = gid; }
    gfx::Size tileSize() const { return tileSize_; }
    void setTileSize(gfx::Size size) { tileSize_ = size; }
    uint32_t spacing() const { return spacing_; }
    void setSpacing(uint32_t spacing) { spacing_ = spacing; }
    uint32_t margin() const { return margin_; }
    void setMargin(uint32_t margin) { margin_ = margin; }
    const std::string& sourceImage() const { return sourceImage_; }
    void setSourceImage(std::string path) { sourceImage_ = std::move(path); }
    gfx::Size imageSize() const { return imageSize_; }
    void setImageSize(gfx::Size size) { imageSize_ = size; }

    // Tiles across the image; 0 when not even one fits.
    uint32_t columns() const;
    // Tiles the image holds (columns × rows).
    uint32_t tileCount() const;
    // Whether `gid` names a tile of this tileset's image.
    bool containsGID(uint32_t gid) const;
    // The tile's rectangle in the image, in pixels, y from the top. Asserts
    // "TMX: the tileset image is narrower than one tile" when no column fits.
    gfx::Rect rectForGID(uint32_t gid) const;

    std::string description() const override;

protected:
    CCTMXTilesetInfo() = default;

private:
    std::string name_;
    uint32_t firstGid_ = 0;
    gfx::Size tileSize_;
    uint32_t spacing_ = 0;
    uint32_t margin_ = 0;
    std::string sourceImage_;
    gfx::Size imageSize_;
};

class CCTMXLayerInfo : public core::Object {
public:
    static core::Ref<CCTMXLayerInfo> layerInfo() { return core::Ref<CCTMXLayerInfo>(new CCTMXLayerInfo); }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    gfx::Size layerSize() const { return layerSize_; }
    void setLayerSize(gfx::Size size) { layerSize_ = size; }
    // width × height numbers (malloc'd), or null when the layer has no data.
    uint32_t* tiles() const { return tiles_; }
    // Frees the old buffer when owned; the record owns the new one.
    void setTiles(uint32_t* tiles);
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    uint8_t opacity() const { return opacity_; }
    void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    bool ownTiles() const { return ownTiles_; }
    void setOwnTiles(bool own) { ownTiles_ = own; }
    uint32_t minGID() const { return minGID_; }
    void setMinGID(uint32_t gid) { minGID_ = gid; }
    uint32_t maxGID() const { return maxGID_; }
    void setMaxGID(uint32_t gid) { maxGID_ = gid; }
    CCTMXProperties& properties() { return properties_; }
    const CCTMXProperties& properties() const { return properties_; }
    void setProperties(CCTMXProperties properties) { properties_ = std::move(properties); }
    gfx::Point offset() const { return offset_; }
    void setOffset(gfx::Point offset) { offset_ = offset; }

    // The number of cells, width × height (0 for a negative size).
    uint32_t cellCount() const;

    std::string description() const override;

protected:
    CCTMXLayerInfo() = default;
    ~CCTMXLayerInfo() override;

private:
    std::string name_;
    gfx::Size layerSize_;
    uint32_t* tiles_ = nullptr;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    bool ownTiles_ = true;
    uint32_t minGID_ = 100000;
    uint32_t maxGID_ = 0;
    CCTMXProperties properties_;
    gfx::Point offset_;
};

class CCTMXMapInfo : public core::Object, private core::XmlEventParserDelegate {
public:
    // Null only when creation fails; a missing file gives a record without
    // tilesets. Asserts "Error parsing file: %s." for malformed XML.
    static core::Ref<CCTMXMapInfo> formatWithTMXFile(const std::string& file);
    bool initWithTMXFile(const std::string& file);
    // Parses one file (the map or an external tileset) into this record.
    void parseXMLFile(const std::string& path);

    const std::string& filename() const { return filename_; }
    void setFilename(std::string name) { filename_ = std::move(name); }
    int32_t orientation() const { return orientation_; }
    void setOrientation(int32_t orientation) { orientation_ = orientation; }
    gfx::Size mapSize() const { return mapSize_; }
    void setMapSize(gfx::Size size) { mapSize_ = size; }
    gfx::Size tileSize() const { return tileSize_; }
    void setTileSize(gfx::Size size) { tileSize_ = size; }
    std::vector<core::Ref<CCTMXLayerInfo>>& layers() { return layers_; }
    const std::vector<core::Ref<CCTMXLayerInfo>>& layers() const { return layers_; }
    std::vector<core::Ref<CCTMXTilesetInfo>>& tilesets() { return tilesets_; }
    const std::vector<core::Ref<CCTMXTilesetInfo>>& tilesets() const { return tilesets_; }
    std::vector<core::Ref<CCTMXObjectGroup>>& objectGroups() { return objectGroups_; }
    const std::vector<core::Ref<CCTMXObjectGroup>>& objectGroups() const { return objectGroups_; }
    CCTMXProperties& properties() { return properties_; }
    const CCTMXProperties& properties() const { return properties_; }
    std::map<uint32_t, CCTMXProperties>& tileProperties() { return tileProperties_; }
    const std::map<uint32_t, CCTMXProperties>& tileProperties() const { return tileProperties_; }

    std::string description() const override;

protected:
    CCTMXMapInfo() = default;

private:
    void didStartElement(core::XmlEventParser* parser, const std::string& name,
                         const core::XmlAttributes& attributes) override;
    void didEndElement(core::XmlEventParser* parser, const std::string& name) override;
    void foundCharacters(core::XmlEventParser* parser, std::string_view characters) override;
    void parseErrorOccurred(core::XmlEventParser*, const std::string&) override {}

    void startTileset(const core::XmlAttributes& attributes);
    void startLayer(const core::XmlAttributes& attributes);
    void startData(const core::XmlAttributes& attributes);
    void startObject(const core::XmlAttributes& attributes);
    void startProperty(const core::XmlAttributes& attributes);
    void endData();
    void startMap(const core::XmlAttributes& attributes);
    // Asserts, naming the feature, for elements of features not implemented.
    void refuseUnsupportedElement(const std::string& name) const;

    std::string currentString;
    bool storingCharacters = false;
    int32_t layerAttribs = TMXLayerAttribNone;
    int32_t parentElement = TMXPropertyNone;
    uint32_t parentGID_ = 0;
    // Nesting of parseXMLFile: 1 while reading the map, 2 inside a tileset file.
    int32_t fileDepth_ = 0;
    // The firstgid of the map's last tileset element when it names a file
    // (which has none of its own); 0 when it gave none or is inline.
    uint32_t referringFirstGid_ = 0;
    // Between a <tile> and its end: an <image> there is a per-tile image.
    bool insideTile_ = false;
    // Cells of the layers read so far, for kCCTMXMaxMapCells.
    uint64_t mapCells_ = 0;

    std::string filename_;
    int32_t orientation_ = CCTMXOrientationOrtho;
    gfx::Size mapSize_;
    gfx::Size tileSize_;
    std::vector<core::Ref<CCTMXLayerInfo>> layers_;
    std::vector<core::Ref<CCTMXTilesetInfo>> tilesets_;
    std::vector<core::Ref<CCTMXObjectGroup>> objectGroups_;
    CCTMXProperties properties_;
    std::map<uint32_t, CCTMXProperties> tileProperties_;
};
