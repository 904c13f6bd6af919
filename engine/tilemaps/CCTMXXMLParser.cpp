// Sections: CCTMXTilesetInfo · CCTMXLayerInfo · CCTMXMapInfo

#include "engine/tilemaps/CCTMXXMLParser.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/support/CCFileUtils.h"
#include "engine/support/ZipUtils.h"
#include "engine/support/base64.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace {

// A decimal integer at the start of the text (leading blanks and a sign
// allowed), saturated to the int range; 0 when there is none.
int32_t intValue(const std::string& text) {
    errno = 0;
    // Text after the digits is ignored, so "12px" gives 12 and "3.7" gives 3. On overflow strtoll
    // returns the long long limit, which the two tests below then bring down to the int limit.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int32_t(v);
}

// Text without a number gives 0. The decimal separator follows the C locale of the process, and
// "inf" or "nan" are accepted, so the result still needs a range check before it is cast to an
// integer.
float floatValue(const std::string& text) {
    return std::strtof(text.c_str(), nullptr);
}

// The pointer refers into `attributes`, so it lives no longer than the map the XML reader passed
// in. Null means the attribute is absent, which callers keep apart from a present but empty value.
const std::string* attribute(const core::XmlAttributes& attributes, std::string_view name) {
    auto it = attributes.find(name);
    return it == attributes.end() ? nullptr : &it->second;
}

// A missing attribute and one without a number both give 0. Callers for which 0 is no valid value,
// such as tile sizes, have to test for it themselves.
int32_t intAttribute(const core::XmlAttributes& attributes, std::string_view name) {
    const std::string* value = attribute(attributes, name);
    return value ? intValue(*value) : 0;
}

// Absent and empty look the same here; use attribute() where the difference matters.
std::string stringAttribute(const core::XmlAttributes& attributes, std::string_view name) {
    const std::string* value = attribute(attributes, name);
    return value ? *value : std::string();
}

// (unsigned)(float) as the file format reads it, without undefined
// behaviour for values outside the unsigned range (they give 0).
uint32_t toUnsigned(double v) {
    // The negated comparison also catches NaN, for which every ordered comparison is false.
    // 4294967296 is 2^32, the first value that no longer fits.
    if (!(v >= 0) || v >= 4294967296.0) return 0;
    return uint32_t(v);
}

// `v` as an integer of the int32 range, saturated (NaN gives 0): object
// positions may add up past it, and casting such a value is undefined.
int64_t clampedInt(double v) {
    // Only NaN differs from itself. The limits are tested before the cast because both are exact
    // in a double.
    if (!(v == v)) return 0;
    if (v >= double(INT32_MAX)) return INT32_MAX;
    if (v <= double(INT32_MIN)) return INT32_MIN;
    return int64_t(v);
}

}  // namespace

// ---------------------------------------------------------------------------
// CCTMXTilesetInfo

uint32_t CCTMXTilesetInfo::columns() const {
    // A row of n tiles takes n × width + (n - 1) × spacing, so adding one spacing makes it divide
    // evenly by the step. With an image 136 wide, margin 1, spacing 2 and tiles 32 wide: (136 - 2
    // + 2) / 34 = 4. Margins wider than the image give a negative value, which toUnsigned turns
    // into 0. The parser stores only the image's path, so setImageSize has to be called before
    // this count means anything.
    const double across = double(imageSize_.width) - 2.0 * margin_ + spacing_;
    const double step = double(tileSize_.width) + spacing_;
    return step > 0 ? toUnsigned(std::trunc(across / step)) : 0;
}

// Rows are worked out like columns(), from the heights. The product of two 32-bit numbers fits
// into 64 bits, so it can be compared with the limit and saturated instead of wrapping round.
uint32_t CCTMXTilesetInfo::tileCount() const {
    const double down = double(imageSize_.height) - 2.0 * margin_ + spacing_;
    const double step = double(tileSize_.height) + spacing_;
    const uint64_t rows = step > 0 ? toUnsigned(std::trunc(down / step)) : 0;
    const uint64_t count = rows * columns();
    return count > UINT32_MAX ? UINT32_MAX : uint32_t(count);
}

bool CCTMXTilesetInfo::containsGID(uint32_t gid) const {
    // The first test keeps the unsigned subtraction from wrapping for numbers below the tileset.
    // With firstGid 1 and 16 tiles, 1 to 16 are inside and 17 is not.
    return gid >= firstGid_ && gid - firstGid_ < tileCount();
}

// Tiles are numbered row by row from the top left. With firstGid 1, 4 columns, 32 × 32 tiles,
// spacing 2 and margin 1, gid 6 has index 5, so column 1 and row 1, and its origin is (1 + 34, 1 +
// 34) = (35, 35). The gid itself is not range-checked here; containsGID answers that.
gfx::Rect CCTMXTilesetInfo::rectForGID(uint32_t gid) const {
    const uint32_t max_x = columns();
    // Without a column the remainder and division below would divide by zero.
    CORE_ASSERT(max_x > 0, "TMX: the tileset image is narrower than one tile");
    const uint32_t tw = uint32_t(tileSize_.width), th = uint32_t(tileSize_.height);
    gid = gid - firstGid_;
    gfx::Rect rect;
    rect.size = tileSize_;
    rect.origin.x = float(margin_ + (gid % max_x) * (tw + spacing_));
    rect.origin.y = float(margin_ + (gid / max_x) * (th + spacing_));
    return rect;
}

std::string CCTMXTilesetInfo::description() const {
    return core::describe(this, "Name = %s | FirstGid = %u", name_.c_str(), firstGid_);
}

// ---------------------------------------------------------------------------
// CCTMXLayerInfo

CCTMXLayerInfo::~CCTMXLayerInfo() {
    // After setOwnTiles(false) the buffer belongs to whoever took it and must outlive this record
    // without being freed here.
    if (ownTiles_) std::free(tiles_);
}

void CCTMXLayerInfo::setTiles(uint32_t* tiles) {
    // Setting the same buffer again must not free it, or the record would be left pointing at
    // freed memory. The ownership flag stays as it was in that case.
    if (tiles == tiles_) return;
    if (ownTiles_) std::free(tiles_);
    tiles_ = tiles;
    // Ownership is taken again even if the previous buffer had been handed on, so `tiles` has to
    // come from the malloc family.
    ownTiles_ = true;
}

uint32_t CCTMXLayerInfo::cellCount() const {
    if (!(layerSize_.width > 0) || !(layerSize_.height > 0)) return 0;
    // For layers read by startLayer the product is at most 2^24, which fits into 32 bits and keeps
    // each factor exact as a float. setLayerSize does not check this, so other callers have to
    // keep to that range.
    return uint32_t(layerSize_.width) * uint32_t(layerSize_.height);
}

std::string CCTMXLayerInfo::description() const {
    return core::describe(this, "Name = %s | Size = %gx%g", name_.c_str(), double(layerSize_.width),
                          double(layerSize_.height));
}

// ---------------------------------------------------------------------------
// CCTMXMapInfo

core::Ref<CCTMXMapInfo> CCTMXMapInfo::formatWithTMXFile(const std::string& file) {
    return core::makeInitialised(new CCTMXMapInfo,
                                 [&](CCTMXMapInfo& info) { return info.initWithTMXFile(file); });
}

// Only the reading state is reset here. Layers, tilesets, object groups and the cell total are
// kept, so a second call on the same record would add to them.
bool CCTMXMapInfo::initWithTMXFile(const std::string& file) {
    currentString.clear();
    currentString.reserve(1024);
    storingCharacters = false;
    layerAttribs = TMXLayerAttribNone;
    parentElement = TMXPropertyNone;
    parentGID_ = 0;
    layers_.reserve(4);
    tilesets_.reserve(4);
    objectGroups_.reserve(4);
    // The path has to be stored before parsing starts, because tileset and image names are
    // resolved against it from within the callbacks.
    filename_ = CCFileUtils::fullPathFromRelativePath(file);
    parseXMLFile(filename_);
    return true;
}

// Runs nested when startTileset meets an external tileset: the inner parse reports to this same
// record and finishes before the outer one goes on. Both share the state fields, and fileDepth_
// tells the callbacks which file they are in.
void CCTMXMapInfo::parseXMLFile(const std::string& path) {
    core::Ref<core::XmlEventParser> parser = core::XmlEventParser::parserWithContentsOfFile(path);
    // A file that cannot be read parses as nothing.
    if (!parser) return;
    parser->setDelegate(this);
    // Raised before parsing because the callbacks read it, and lowered again on both ways out, so
    // an exception from a callback does not leave the depth too high.
    ++fileDepth_;
    bool ok = false;
    try {
        ok = parser->parse();
    } catch (...) {
        --fileDepth_;
        throw;
    }
    --fileDepth_;
    CORE_ASSERT(ok, core::format("Error parsing file: %s.", path.c_str()));
}

void CCTMXMapInfo::didStartElement(core::XmlEventParser*, const std::string& name,
                                   const core::XmlAttributes& attributes) {
    // Checked ahead of the dispatch, so an unsupported element is refused before it changes the
    // record. Other unknown elements fall through the chain and are ignored.
    refuseUnsupportedElement(name);
    if (name == "map") {
        startMap(attributes);
    } else if (name == "tileset") {
        // The file an external tileset names has no firstgid: the referring element's counts.
        if (fileDepth_ == 1)
            referringFirstGid_ =
                attribute(attributes, "source") ? uint32_t(intAttribute(attributes, "firstgid")) : 0;
        // referringFirstGid_ has to be set by now, as this call may parse the whole external file
        // at once. The tileset element in that file arrives at depth 2 and leaves the value alone.
        startTileset(attributes);
    } else if (name == "tile") {
        insideTile_ = true;
        // Tile ids count from 0 within their tileset, so the newest tileset's first number is
        // added: firstgid 17 and id 3 give 20.
        const uint32_t firstGid = tilesets_.empty() ? 0 : tilesets_.back()->firstGid();
        parentGID_ = firstGid + uint32_t(intAttribute(attributes, "id"));
        // The entry is made even for a tile without properties, and it replaces an earlier one for
        // the same number.
        tileProperties_[parentGID_] = CCTMXProperties{};
        parentElement = TMXPropertyTile;
    } else if (name == "layer") {
        startLayer(attributes);
    } else if (name == "objectgroup") {
        core::Ref<CCTMXObjectGroup> group = CCTMXObjectGroup::objectGroup();
        group->setGroupName(stringAttribute(attributes, "name"));
        // The group's position is given in tiles and stored in pixels: x = 2 with tiles 32 wide
        // gives 64. The map element has to come first, since it sets tileSize_.
        group->setPositionOffset(gfx::Point{float(intAttribute(attributes, "x")) * tileSize_.width,
                                            float(intAttribute(attributes, "y")) * tileSize_.height});
        objectGroups_.push_back(group);
        parentElement = TMXPropertyObjectGroup;
    } else if (name == "image") {
        // Image paths are relative to the map file, also for external tilesets;
        // a refused name leaves the tileset without an image.
        if (!tilesets_.empty())
            tilesets_.back()->setSourceImage(
                CCFileUtils::resolveReferenced(filename_, stringAttribute(attributes, "source"))
                    .value_or(""));
    } else if (name == "data") {
        startData(attributes);
    } else if (name == "object") {
        startObject(attributes);
    } else if (name == "property") {
        startProperty(attributes);
    }
}

void CCTMXMapInfo::refuseUnsupportedElement(const std::string& name) const {
    CORE_ASSERT(name != "chunk", "TMX: infinite maps (layer data in chunks) are not supported");
    // An image directly inside a tileset passes; insideTile_ is true only between the start and
    // the end of a tile element.
    CORE_ASSERT(name != "image" || !insideTile_,
                "TMX: image-collection tilesets (an image per tile) are not supported");
}

void CCTMXMapInfo::startMap(const core::XmlAttributes& attributes) {
    // An unknown or missing orientation is only logged, and orientation_ keeps the value it had,
    // orthogonal for a new record.
    const std::string orientation = stringAttribute(attributes, "orientation");
    if (orientation == "orthogonal")
        orientation_ = CCTMXOrientationOrtho;
    else if (orientation == "isometric")
        orientation_ = CCTMXOrientationIso;
    else if (orientation == "hexagonal")
        orientation_ = CCTMXOrientationHex;
    else if (orientation == "staggered")
        CORE_ASSERT(false, "TMX: staggered maps are not supported");
    else
        core::log("TMX: unsupported orientation: %s", orientation.c_str());
    // Hexagonal maps are drawn with columns shifted, odd ones half a tile down.
    if (orientation_ == CCTMXOrientationHex) {
        // A missing attribute reads as an empty string and so passes this test and the next one.
        CORE_ASSERT(stringAttribute(attributes, "staggeraxis") != "y",
                    "TMX: maps staggered along y (staggeraxis=\"y\") are not supported");
        CORE_ASSERT(stringAttribute(attributes, "staggerindex") != "even",
                    "TMX: maps with even columns staggered (staggerindex=\"even\") are not supported");
    }
    CORE_ASSERT(stringAttribute(attributes, "infinite") != "1",
                "TMX: infinite maps (layer data in chunks) are not supported");
    mapSize_ = gfx::Size{float(intAttribute(attributes, "width")), float(intAttribute(attributes, "height"))};
    const int32_t tileWidth = intAttribute(attributes, "tilewidth");
    const int32_t tileHeight = intAttribute(attributes, "tileheight");
    // Also catches missing attributes, which read as 0. Object positions are scaled by this size
    // later.
    CORE_ASSERT(tileWidth > 0 && tileHeight > 0, "TMX: the map's tile size must be positive");
    tileSize_ = gfx::Size{float(tileWidth), float(tileHeight)};
    parentElement = TMXPropertyMap;
}

// Handles two forms: an element with a source makes no record itself but has the named file
// parsed, and one without it becomes a tileset record.
void CCTMXMapInfo::startTileset(const core::XmlAttributes& attributes) {
    if (const std::string* source = attribute(attributes, "source")) {
        // A tileset file may not send the reader to further files: a file
        // that named itself (or a cycle of them) would never end.
        if (fileDepth_ > 1) {
            core::log("TMX: ignoring tileset source '%s' inside a tileset file", source->c_str());
            return;
        }
        // The external file's tileset is appended during this call, so it takes the place of the
        // referring element and tilesets_ stays in file order. A name that cannot be resolved adds
        // no tileset.
        if (std::optional<std::string> path = CCFileUtils::resolveReferenced(filename_, *source))
            parseXMLFile(*path);
        return;
    }
    core::Ref<CCTMXTilesetInfo> tileset = CCTMXTilesetInfo::tilesetInfo();
    const std::string tilesetName = stringAttribute(attributes, "name");
    const int32_t tileWidth = intAttribute(attributes, "tilewidth");
    const int32_t tileHeight = intAttribute(attributes, "tileheight");
    const int32_t spacing = intAttribute(attributes, "spacing"), margin = intAttribute(attributes, "margin");
    CORE_ASSERT(tileWidth > 0 && tileHeight > 0,
                core::format("TMX: tileset '%s' has a non-positive tile size", tilesetName.c_str()));
    // Tested while still signed: cast to unsigned, -1 would become 4294967295. Missing values read
    // as 0 and are accepted.
    CORE_ASSERT(spacing >= 0 && margin >= 0,
                core::format("TMX: tileset '%s' has a negative spacing or margin", tilesetName.c_str()));
    tileset->setName(tilesetName);
    // Inside a tileset file the number given by the map wins: a reference with firstgid 65 makes
    // the file's tileset start at 65. An inline tileset, or a reference that gave none, uses the
    // element's own attribute.
    tileset->setFirstGid(fileDepth_ > 1 && referringFirstGid_
                             ? referringFirstGid_
                             : uint32_t(intAttribute(attributes, "firstgid")));
    tileset->setSpacing(uint32_t(spacing));
    tileset->setMargin(uint32_t(margin));
    tileset->setTileSize(gfx::Size{float(tileWidth), float(tileHeight)});
    tilesets_.push_back(tileset);
}

void CCTMXMapInfo::startLayer(const core::XmlAttributes& attributes) {
    core::Ref<CCTMXLayerInfo> layer = CCTMXLayerInfo::layerInfo();
    layer->setName(stringAttribute(attributes, "name"));
    const int32_t width = intAttribute(attributes, "width"), height = intAttribute(attributes, "height");
    // The signs are tested first so that the casts cannot wrap, and two non-negative 32-bit values
    // cannot overflow a 64-bit product.
    CORE_ASSERT(width >= 0 && height >= 0 && uint64_t(width) * uint64_t(height) <= kCCTMXMaxLayerCells,
                "TMX: invalid layer size");
    // Counted from the declared size, before data is decoded, so the limit holds before any tile
    // buffer exists. A single 2048 × 2048 layer, 4194304 cells, uses up the map's whole allowance.
    mapCells_ += uint64_t(width) * uint64_t(height);
    CORE_ASSERT(mapCells_ <= kCCTMXMaxMapCells,
                core::format("TMX: the map's layers hold more than %llu cells in all",
                             static_cast<unsigned long long>(kCCTMXMaxMapCells)));
    layer->setLayerSize(gfx::Size{float(width), float(height)});
    const std::string* visible = attribute(attributes, "visible");
    // Only the exact text "0" hides a layer; a missing attribute or any other value leaves it
    // visible.
    layer->setVisible(!(visible && *visible == "0"));
    if (const std::string* opacity = attribute(attributes, "opacity")) {
        // Truncated, then its low 8 bits (1 → 255, 0.5 → 127).
        const double scaled = double(floatValue(*opacity)) * 255.0;
        // Values above 1 wrap: 2 gives 510, whose low 8 bits are 254. Negative values and NaN give
        // 0.
        layer->setOpacity(uint8_t(toUnsigned(scaled) & 0xFF));
    } else {
        layer->setOpacity(255);
    }
    layer->setOffset(gfx::Point{float(intAttribute(attributes, "x")), float(intAttribute(attributes, "y"))});
    // Added before its data and properties arrive, because startProperty and endData reach the
    // layer as layers_.back().
    layers_.push_back(layer);
    parentElement = TMXPropertyLayer;
}

void CCTMXMapInfo::startData(const core::XmlAttributes& attributes) {
    // Starts afresh so that the previous layer's encoding does not carry over. TMXLayerAttribNone
    // is itself a bit (1), so Base64 data gives 3, or 7 when compressed.
    layerAttribs = TMXLayerAttribNone;
    const std::string* encoding = attribute(attributes, "encoding");
    CORE_ASSERT(encoding, "TMX: plain XML layer data (<tile> elements) is not supported");
    CORE_ASSERT(*encoding != "csv", "TMX: csv layer data is not supported");
    if (*encoding == "base64") {
        layerAttribs |= TMXLayerAttribBase64;
        // From here until endData, foundCharacters collects the element's text.
        storingCharacters = true;
        currentString.clear();
        // The inflater takes gzip and zlib streams alike.
        const std::string compression = stringAttribute(attributes, "compression");
        if (compression == "gzip" || compression == "zlib")
            layerAttribs |= TMXLayerAttribGzip;
        else
            CORE_ASSERT(compression.empty(), "TMX: unsupported compression method");
    }
    // Still exactly TMXLayerAttribNone when the encoding was something other than base64; the
    // whole value is compared, because that bit stays set in the other cases too.
    CORE_ASSERT(layerAttribs != TMXLayerAttribNone,
                "TMX tile map: Only base64 and/or gzip maps are supported");
}

void CCTMXMapInfo::startObject(const core::XmlAttributes& attributes) {
    // An object outside any group has nowhere to go and is dropped.
    if (objectGroups_.empty()) return;
    CCTMXObjectGroup* group = objectGroups_.back().get();
    core::Value::Dictionary object;
    object.reserve(5);
    // Optional keys are set only when the attribute is present, so a lookup can tell a missing one
    // from an empty one.
    if (const std::string* v = attribute(attributes, "name")) object.set("name", *v);
    if (const std::string* v = attribute(attributes, "type")) object.set("type", *v);
    const gfx::Point offset = group->positionOffset();
    const double x = double(intAttribute(attributes, "x")) + offset.x;
    const double y = double(intAttribute(attributes, "y")) + offset.y;
    // The file measures y downwards from the top of the map; the stored y is the object's lower
    // edge measured upwards from the bottom. On a map 10 tiles of 32 high, y = 64 and height 32
    // give 320 - 64 - 32 = 224. A missing height counts as 0. Doubles keep the sums from
    // overflowing before they are clamped.
    const double flipped = double(mapSize_.height) * tileSize_.height - double(clampedInt(y)) -
                           intAttribute(attributes, "height");
    object.set("x", clampedInt(x));
    object.set("y", clampedInt(flipped));
    // Width and height keep the text from the file, while x and y are stored as integers.
    if (const std::string* v = attribute(attributes, "width")) object.set("width", *v);
    if (const std::string* v = attribute(attributes, "height")) object.set("height", *v);
    // Has to be stored before its properties are read, since startProperty writes to the group's
    // last object.
    group->objects().push_back(std::move(object));
    parentElement = TMXPropertyObject;
}

// A property element does not say whom it belongs to, so parentElement, set by the last element
// that can own properties, picks the target. Except for tiles, a property without a value is
// skipped. A repeated name overwrites the earlier value.
void CCTMXMapInfo::startProperty(const core::XmlAttributes& attributes) {
    const std::string name = stringAttribute(attributes, "name");
    const std::string* value = attribute(attributes, "value");
    switch (parentElement) {
        case TMXPropertyMap:
            if (value) properties_[name] = *value;
            break;
        case TMXPropertyLayer:
            if (value && !layers_.empty()) layers_.back()->properties()[name] = *value;
            break;
        case TMXPropertyObjectGroup:
            if (value && !objectGroups_.empty()) objectGroups_.back()->properties()[name] = *value;
            break;
        // Goes into the same dictionary as the object's own keys, so a property called "x" shares
        // the key of the position.
        case TMXPropertyObject:
            if (value && !objectGroups_.empty() && !objectGroups_.back()->objects().empty())
                objectGroups_.back()->objects().back().set(name, *value);
            break;
        case TMXPropertyTile:
            // A tile property without a value is kept as an empty string.
            tileProperties_[parentGID_][name] = value ? *value : std::string();
            break;
        default:
            break;
    }
}

void CCTMXMapInfo::didEndElement(core::XmlEventParser*, const std::string& name) {
    // Runs endData only if startData accepted the encoding; the flag stays set until the next data
    // element resets it.
    if (name == "data" && (layerAttribs & TMXLayerAttribBase64)) {
        endData();
    } else if (name == "tile") {
        insideTile_ = false;
    } else if (name == "map" || name == "layer" || name == "objectgroup" || name == "object") {
        // The enclosing element is not restored: after an object ends, a further property does not
        // go to its group. A group's or layer's properties therefore have to come before its
        // children, as TMX writes them.
        parentElement = TMXPropertyNone;
    }
}

void CCTMXMapInfo::foundCharacters(core::XmlEventParser*, std::string_view characters) {
    // The reader may deliver one text in several pieces, so they are appended. Text outside a data
    // element is dropped.
    if (storingCharacters) currentString.append(characters);
}

// Turns the collected text into tile numbers: Base64 to bytes, inflated if compressed, then copied
// into a buffer of exactly the layer's size. Where decoding or inflating fails, the layer keeps no
// tiles and reading goes on. Each way out has to free `buffer`.
void CCTMXMapInfo::endData() {
    storingCharacters = false;
    std::string text;
    // The swap leaves currentString empty and lets the text, which may be large, go when this call
    // ends.
    text.swap(currentString);
    unsigned char* buffer = nullptr;
    const int32_t len =
        base64Decode(reinterpret_cast<const unsigned char*>(text.data()), uint32_t(text.size()), &buffer);
    if (!buffer || len <= 0) {
        std::free(buffer);
        core::log("TMX: TMXTiledMap: decode data error");
        return;
    }
    uint32_t size = uint32_t(len);
    if (layerAttribs & TMXLayerAttribGzip) {
        unsigned char* deflated = nullptr;
        // Inflating yields a second buffer, so the compressed one is freed at once and `buffer`
        // then stands for the plain bytes, or null on failure.
        size = inflateMemory(buffer, uint32_t(len), &deflated);
        std::free(buffer);
        buffer = deflated;
        if (!buffer) {
            core::log("TMX: inflateMemory failed");
            return;
        }
    }
    if (layers_.empty()) {
        std::free(buffer);
        return;
    }
    CCTMXLayerInfo* layer = layers_.back().get();
    // The layer always gets exactly width × height numbers: missing ones are
    // empty tiles, extra bytes are dropped.
    const uint32_t cells = layer->cellCount();
    // calloc zeroes the cells, and 0 is the empty tile, so short data needs no filling up. At
    // least one element is requested because calloc may return null for a size of zero, which
    // would look like running out of memory.
    auto* tiles = static_cast<uint32_t*>(std::calloc(cells ? cells : 1, sizeof(uint32_t)));
    if (!tiles) {
        // Freed before the assert, which may leave the function by an exception.
        std::free(buffer);
        CORE_ASSERT(false, "TMX: out of memory for the layer data");
    }
    // Only whole numbers count: 10 bytes give 2 tiles and the last 2 bytes are dropped.
    const size_t have = size / sizeof(uint32_t);
    if (have < cells)
        core::log("TMX: layer '%s' has %zu of %u tiles; the rest are empty", layer->name().c_str(), have,
                  cells);
    // The bytes are copied unchanged, so the file's little-endian numbers are taken to match the
    // byte order of the host.
    std::memcpy(tiles, buffer, (have < cells ? have : cells) * sizeof(uint32_t));
    std::free(buffer);
    // The layer record frees the buffer from now on; it must not be freed here.
    layer->setTiles(tiles);
}

std::string CCTMXMapInfo::description() const {
    return core::describe(this, "File = %s | Layers = %zu", filename_.c_str(), layers_.size());
}
