/*
 * Builds a map node from a TMX file and answers lookups by name or tile number. Loading parses the
 * file, copies the map-wide data, then makes a child layer for each visible layer description,
 * choosing its tileset by the tile numbers it uses. The parsed description serves only during
 * loading; each layer takes over its tiles buffer.
 */
#include "engine/tilemaps/CCTMXTiledMap.h"

#include <algorithm>

#include "engine/tilemaps/CCTMXTypes.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"

core::Ref<CCTMXTiledMap> CCTMXTiledMap::tiledMapWithTMXFile(const std::string& file) {
    return core::makeInitialised(new CCTMXTiledMap,
                                 [&](CCTMXTiledMap& map) { return map.initWithTMXFile(file); });
}

bool CCTMXTiledMap::initWithTMXFile(const std::string& file) {
    CORE_ASSERT(!file.empty(), "TMXTiledMap: tmx file should not bi nil");
    if (!CCNode::init()) return false;
    setContentSize(gfx::kSizeZero);
    core::Ref<CCTMXMapInfo> mapInfo = CCTMXMapInfo::formatWithTMXFile(file);
    // A map that parses but has no tilesets is refused here as well.
    CORE_ASSERT(mapInfo && !mapInfo->tilesets().empty(),
                "TMXTiledMap: Map not found. Please check the filename.");
    mapSize_ = mapInfo->mapSize();
    tileSize_ = mapInfo->tileSize();
    mapOrientation_ = mapInfo->orientation();
    objectGroups_ = mapInfo->objectGroups();
    properties_ = mapInfo->properties();
    tileProperties_ = mapInfo->tileProperties();

    int32_t index = 0;
    for (const core::Ref<CCTMXLayerInfo>& layerInfo : mapInfo->layers()) {
        // Hidden layers get no node, so layerNamed() cannot find them, and they use up no index:
        // if the second of three is hidden, the third gets z order and tag 1.
        if (!layerInfo->visible()) continue;
        core::Ref<CCTMXLayer> child = parseLayer(layerInfo.get(), mapInfo.get());
        CCNode::addChild(child.get(), index, index);
        const gfx::Size mine = contentSize(), theirs = child->contentSize();
        setContentSize(gfx::Size{std::max(mine.width, theirs.width), std::max(mine.height, theirs.height)});
        ++index;
    }
    return true;
}

CCTMXTilesetInfo* CCTMXTiledMap::tilesetForLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) const {
    const uint32_t* tiles = layerInfo->tiles();
    if (!tiles) return nullptr;
    const uint32_t cells = layerInfo->cellCount();
    const auto& tilesets = mapInfo->tilesets();
    // Searching backwards finds the tileset with the highest first number that the layer reaches,
    // given tilesets in ascending order. With tilesets starting at 1 and 65, a layer using 70 gets
    // the second. If it also uses 5, setupTiles() stops at its one-tileset check.
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it) {
        const uint32_t first = (*it)->firstGid();
        for (uint32_t i = 0; i < cells; ++i)
            if (tiles[i] != 0 && tiles[i] >= first && !(tiles[i] & kCCTMXTileFlagBits)) return it->get();
    }
    return nullptr;
}

core::Ref<CCTMXLayer> CCTMXTiledMap::parseLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) {
    CCTMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
    core::Ref<CCTMXLayer> layer = CCTMXLayer::layerWithTilesetInfo(tileset, layerInfo, mapInfo);
    CORE_ASSERT(layer != nullptr, core::format("TMX: cannot load the tileset image '%s'",
                                               tileset ? tileset->sourceImage().c_str() : ""));
    // The layer node owns the tiles buffer now.
    layerInfo->setOwnTiles(false);
    layer->setupTiles();
    return layer;
}

CCTMXLayer* CCTMXTiledMap::layerNamed(const std::string& name) const {
    if (!children_) return nullptr;
    for (uint32_t i = 0; i < children_->count(); ++i) {
        // Children of other types are skipped by the cast.
        auto* layer = dynamic_cast<CCTMXLayer*>(children_->objectAtIndex(i));
        if (layer && layer->layerName() == name) return layer;
    }
    return nullptr;
}

CCTMXObjectGroup* CCTMXTiledMap::objectGroupNamed(const std::string& name) const {
    for (const core::Ref<CCTMXObjectGroup>& group : objectGroups_)
        if (group->groupName() == name) return group.get();
    return nullptr;
}

const std::string* CCTMXTiledMap::propertyNamed(const std::string& name) const {
    return CCTMXFindProperty(properties_, name);
}

// The pointer refers into the map's own table; null means the tile number has no properties.
const CCTMXProperties* CCTMXTiledMap::propertiesForGID(uint32_t gid) const {
    auto it = tileProperties_.find(gid);
    return it == tileProperties_.end() ? nullptr : &it->second;
}
