#pragma once
// Values shared by the TMX map records, the map node and its layers.
#include <cstdint>
#include <map>
#include <string>

// Free-form properties of a map, layer, object group or tile.
using CCTMXProperties = std::map<std::string, std::string>;

// Map orientations.
enum : int32_t {
    CCTMXOrientationOrtho = 0,
    CCTMXOrientationHex = 1,
    CCTMXOrientationIso = 2,
};

// The top bits of a tile number that newer editors use for flips and
// rotations. Such numbers name no tile this reader draws (they are left
// empty) and do not choose a layer's tileset.
inline constexpr uint32_t kCCTMXTileFlagBits = 0xF0000000u;

// The property of that name, or null.
inline const std::string* CCTMXFindProperty(const CCTMXProperties& properties, const std::string& name) {
    auto it = properties.find(name);
    return it == properties.end() ? nullptr : &it->second;
}
