#pragma once
// Shared set-up of the tile-map suites: TMX maps and TSX tilesets written as
// text at run time, with a tileset image of four 32 × 32 tiles of known
// colours (red, green / blue, white, two per row), on the sprite suites' GL
// context.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/testing/SpriteAssets.h"
#include "engine/testing/SpriteTestSupport.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/gfx/testing/AssetMaker.h"

namespace tilemaptest {

using core::testing::expectAssertion;
using core::testing::expectException;

// Zlib is zlib data under the name "gzip"; ZlibNamed names it "zlib", as
// current editors write it.
enum class Encoding { Base64, Gzip, Zlib, ZlibNamed };

// The colours of tiles 1..4 of the tileset (firstgid 1).
inline const assets::Rgba kTileColors[4] = {
    {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};

// 64 × 64 pixels: tiles 0 and 1 in the top row, 2 and 3 below.
inline assets::Bytes tilesetPixels() {
    return assets::pattern(64, 64, [](int x, int y) { return kTileColors[(y / 32) * 2 + x / 32]; });
}

// The <data> element of width × height tile numbers.
inline std::string dataXml(const std::vector<uint32_t>& tiles, Encoding encoding) {
    assets::Bytes bytes;
    for (uint32_t t : tiles)
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(t >> (8 * i)));
    // zlib data is accepted under the gzip attribute too.
    if (encoding != Encoding::Base64) bytes = assets::deflateBytes(bytes, encoding == Encoding::Gzip);
    const char* compression = encoding == Encoding::Base64      ? ""
                              : encoding == Encoding::ZlibNamed ? " compression=\"zlib\""
                                                                : " compression=\"gzip\"";
    return std::string("<data encoding=\"base64\"") + compression + ">\n   " + assets::base64Encode(bytes) +
           "\n  </data>";
}

inline std::string layerXml(const std::string& name, int width, int height,
                            const std::vector<uint32_t>& tiles, const std::string& attributes = "",
                            const std::string& inner = "", Encoding encoding = Encoding::Base64) {
    return "<layer name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" " + attributes + ">\n  " + inner + dataXml(tiles, encoding) +
           "\n </layer>\n";
}

inline std::string tilesetXml(uint32_t firstgid = 1, const std::string& image = "tiles.png",
                              const std::string& inner = "") {
    return "<tileset name=\"tiles\" firstgid=\"" + std::to_string(firstgid) +
           "\" tilewidth=\"32\" tileheight=\"32\">\n  <image source=\"" + image + "\"/>\n" + inner +
           " </tileset>\n";
}

inline std::string mapXml(const std::string& orientation, int width, int height, int tileWidth,
                          int tileHeight, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" orientation=\"" + orientation +
           "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" tilewidth=\"" + std::to_string(tileWidth) + "\" tileheight=\"" + std::to_string(tileHeight) +
           "\">\n" + body + "</map>\n";
}

// width × height numbers, each `gid`.
inline std::vector<uint32_t> filled(int width, int height, uint32_t gid) {
    return std::vector<uint32_t>(size_t(width) * size_t(height), gid);
}

class TileMapTest : public spritetest::GLTest {
protected:
    void SetUp() override {
        spritetest::GLTest::SetUp();
        if (HasFatalFailure()) return;
        assets::writeFile(file("tiles.png"), assets::encodePng(tilesetPixels(), 64, 64));
    }
    // Writes the text under `name` in the test folder; answers its path.
    std::string write(const std::string& name, const std::string& text) {
        testassets::writeText(file(name), text);
        return file(name);
    }
};

}  // namespace tilemaptest
