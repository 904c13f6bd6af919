#pragma once
// CCTMXTiledMap: the node showing a TMX map. It parses the file, makes one
// CCTMXLayer child per visible layer (z order and tag = its index among the
// visible layers) and keeps the map's object groups and properties for the
// game to query. Its content size is the largest layer width and height.
// Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/nodes/CCNode.h"
#include "engine/tilemaps/CCTMXLayer.h"
#include "engine/tilemaps/CCTMXObjectGroup.h"
#include "engine/tilemaps/CCTMXXMLParser.h"

class CCTMXTiledMap : public CCNode {
public:
    // Asserts on a missing name or a map without tilesets.
    static core::Ref<CCTMXTiledMap> tiledMapWithTMXFile(const std::string& file);
    bool initWithTMXFile(const std::string& file);

    // The first layer child of that name, or null.
    CCTMXLayer* layerNamed(const std::string& name) const;
    // The first object group of that name, or null.
    CCTMXObjectGroup* objectGroupNamed(const std::string& name) const;
    CCTMXObjectGroup* groupNamed(const std::string& name) const { return objectGroupNamed(name); }
    // The map property, or null.
    const std::string* propertyNamed(const std::string& name) const;
    // The tile's properties, or null.
    const CCTMXProperties* propertiesForGID(uint32_t gid) const;

    gfx::Size mapSize() const { return mapSize_; }
    gfx::Size tileSize() const { return tileSize_; }
    int32_t mapOrientation() const { return mapOrientation_; }
    const std::vector<core::Ref<CCTMXObjectGroup>>& objectGroups() const { return objectGroups_; }
    void setObjectGroups(std::vector<core::Ref<CCTMXObjectGroup>> groups) {
        objectGroups_ = std::move(groups);
    }
    const CCTMXProperties& properties() const { return properties_; }
    void setProperties(CCTMXProperties properties) { properties_ = std::move(properties); }

    // The tileset drawing the layer: the last tileset (in file order) that
    // holds one of its non-empty tiles; null for a layer of empty tiles.
    CCTMXTilesetInfo* tilesetForLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) const;
    core::Ref<CCTMXLayer> parseLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);

protected:
    CCTMXTiledMap() = default;

private:
    gfx::Size mapSize_;
    gfx::Size tileSize_;
    int32_t mapOrientation_ = CCTMXOrientationOrtho;
    std::vector<core::Ref<CCTMXObjectGroup>> objectGroups_;
    CCTMXProperties properties_;
    std::map<uint32_t, CCTMXProperties> tileProperties_;
};
