// A 100 × 100 orthogonal layer of 32 × 32 tiles (every cell set, four tile
// kinds) in a 320 × 480 offscreen view:
//
//   Load        the whole map from its file: read, XML, Base64, gzip, the
//               tileset image decoded and uploaded (the texture cache is
//               emptied after each load), layer build
//   PlainLoad   the baseline: the file read whole, the layer's data found
//               by a string search, Base64-decoded by a table, inflated by
//               zlib, the tileset read by libpng and uploaded with
//               glTexImage2D, and the 10,000 quads written as PlainBuild does
//   LayerBuild  the layer node from parsed records (quads of every tile)
//   PlainBuild  the baseline: a plain loop computing the same 10,000 quads
//               into one array
//   LayerDraw   one frame of the layer (one draw call, glFinish)
//   PlainDraw   the baseline: the same quads from a client array with one
//               glDrawElements
//   SetTileGID  removing and re-inserting a tile in the middle of the layer
//
// The closing table gives both and their ratios. Each side witnesses its
// work (bench::witnessWork): the tiles built as quads, the pixels drawn.
#include <benchmark/benchmark.h>

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "bench/common/GlWitnesses.h"
#include "engine/testing/DrawingState.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/tilemaps/CCTMXTiledMap.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gfx/testing/AssetMaker.h"
#include "platform/gl/testing/OffscreenContext.h"

namespace {

constexpr int kSide = 100, kTile = 32;

gl::testing::OffscreenContext& context() {
    static gl::testing::OffscreenContext* gl = [] {
        auto* c = new gl::testing::OffscreenContext(320, 480);
        c->bind();
        c->loadOrtho2D();
        testassets::setEngineDrawingState();
        return c;
    }();
    return *gl;
}

uint32_t gidAt(int x, int y) {
    return uint32_t((x + y) % 4 + 1);
}

// The map file and its 64 × 64 tileset image, written once.
struct MapFiles {
    MapFiles() {
        const assets::Bytes png = assets::encodePng(
            assets::pattern(64, 64,
                            [](int x, int y) {
                                return assets::Rgba{uint8_t(x * 4), uint8_t(y * 4), 128, 255};
                            }),
            64, 64);
        assets::writeFile(dir.file("tiles.png"), png);
        assets::Bytes data;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                for (int i = 0; i < 4; ++i) data.push_back(uint8_t(gidAt(x, y) >> (8 * i)));
        const std::string xml =
            "<map orientation=\"orthogonal\" width=\"100\" height=\"100\" tilewidth=\"32\" tileheight=\"32\">"
            "<tileset name=\"t\" firstgid=\"1\" tilewidth=\"32\" tileheight=\"32\"><image "
            "source=\"tiles.png\"/>"
            "</tileset><layer name=\"l\" width=\"100\" height=\"100\"><data encoding=\"base64\" "
            "compression=\"gzip\">" +
            assets::base64Encode(assets::deflateBytes(data, true)) + "</data></layer></map>";
        assets::writeFile(dir.file("map.tmx"), assets::Bytes(xml.begin(), xml.end()));
    }
    std::string map() const { return dir.file("map.tmx"); }
    core::testing::TempDir dir;
};

const MapFiles& files() {
    static MapFiles f;
    return f;
}

// The tiles a loaded map's layer holds as quads (0 without the layer).
double tilesOf(CCTMXTiledMap* map) {
    CCTMXLayer* layer = map ? map->layerNamed("l") : nullptr;
    return layer && layer->textureAtlas() ? double(layer->textureAtlas()->totalQuads()) : 0;
}

// Each drawing frame starts clear and is finished, so the last one stays
// drawn for the witness: the pixels it drew, per frame.
void witnessPixelsDrawn(benchmark::State& state) {
    bench::witnessWork(state, bench::pixelsDrawn() * double(state.iterations()));
}

void BM_Load(benchmark::State& state) {
    context();
    double tiles = 0;
    for (auto _ : state) {
        core::Ref<CCTMXTiledMap> map = CCTMXTiledMap::tiledMapWithTMXFile(files().map());
        benchmark::DoNotOptimize(map.get());
        tiles += tilesOf(map.get());
        CCTextureCache::purgeSharedTextureCache();  // the next load reads and uploads the image again
    }
    bench::witnessWork(state, tiles);
}

void BM_LayerBuild(benchmark::State& state) {
    context();
    core::Ref<CCTMXMapInfo> info = CCTMXMapInfo::formatWithTMXFile(files().map());
    CCTMXLayerInfo* layerInfo = info->layers()[0].get();
    CCTMXTilesetInfo* tileset = info->tilesets()[0].get();
    std::vector<uint32_t> tiles(layerInfo->tiles(), layerInfo->tiles() + layerInfo->cellCount());
    double built = 0;
    for (auto _ : state) {
        // A fresh tiles buffer each time: the layer takes it over.
        auto* buffer = static_cast<uint32_t*>(std::malloc(tiles.size() * sizeof(uint32_t)));
        std::memcpy(buffer, tiles.data(), tiles.size() * sizeof(uint32_t));
        layerInfo->setTiles(buffer);
        core::Ref<CCTMXLayer> layer = CCTMXLayer::layerWithTilesetInfo(tileset, layerInfo, info.get());
        layerInfo->setOwnTiles(false);
        layer->setupTiles();
        benchmark::DoNotOptimize(layer.get());
        built += layer->textureAtlas() ? double(layer->textureAtlas()->totalQuads()) : 0;
    }
    bench::witnessWork(state, built);
}

// The same quads as the layer, from the tile numbers: positions from the
// bottom-left, texture coordinates of the tile's cell of the 64 × 64 image,
// opaque white.
void writePlainQuads(const std::vector<uint32_t>& gids, std::vector<ccV3F_C4B_T2F_Quad>& quads) {
    quads.clear();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint32_t g = gids[size_t(y * kSide + x)] - 1;
            const float u0 = float(g % 2) * 0.5f, v0 = float(g / 2) * 0.5f;
            const float px = float(x * kTile), py = float((kSide - y - 1) * kTile);
            ccV3F_C4B_T2F_Quad q;
            const ccColor4B white{255, 255, 255, 255};
            q.bl = {{px, py, 0}, white, {u0, v0 + 0.5f}};
            q.br = {{px + kTile, py, 0}, white, {u0 + 0.5f, v0 + 0.5f}};
            q.tl = {{px, py + kTile, 0}, white, {u0, v0}};
            q.tr = {{px + kTile, py + kTile, 0}, white, {u0 + 0.5f, v0}};
            quads.push_back(q);
        }
}

// The map file's layer data: the text between the <data ...> tag and
// </data>, Base64 by a 256-entry table, then gzip through zlib.
std::vector<uint32_t> plainLayerData(const std::string& xml) {
    const size_t open = xml.find('>', xml.find("<data"));
    const size_t close = xml.find("</data>", open);
    static const auto table = [] {
        std::array<int8_t, 256> t;
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[uint8_t(alphabet[i])] = int8_t(i);
        return t;
    }();
    std::vector<uint8_t> packed;
    packed.reserve((close - open) * 3 / 4);
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = open + 1; i < close; ++i) {
        const int8_t v = table[uint8_t(xml[i])];
        if (v < 0) continue;
        bits = bits << 6 | uint32_t(v);
        if (++count == 4) {
            packed.push_back(uint8_t(bits >> 16));
            packed.push_back(uint8_t(bits >> 8));
            packed.push_back(uint8_t(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 3) {
        packed.push_back(uint8_t(bits >> 10));
        packed.push_back(uint8_t(bits >> 2));
    } else if (count == 2) {
        packed.push_back(uint8_t(bits >> 4));
    }
    std::vector<uint32_t> gids(size_t(kSide) * kSide);
    z_stream z{};
    inflateInit2(&z, 16 + MAX_WBITS);
    z.next_in = packed.data();
    z.avail_in = uInt(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(gids.data());
    z.avail_out = uInt(gids.size() * sizeof(uint32_t));
    inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return gids;
}

void BM_PlainLoad(benchmark::State& state) {
    context();
    std::vector<uint8_t> pixels;
    double tiles = 0;
    for (auto _ : state) {
        std::string xml;
        if (std::FILE* in = std::fopen(files().map().c_str(), "rb")) {
            std::fseek(in, 0, SEEK_END);
            xml.resize(size_t(std::ftell(in)));
            std::fseek(in, 0, SEEK_SET);
            xml.resize(std::fread(xml.data(), 1, xml.size(), in));
            std::fclose(in);
        }
        const std::vector<uint32_t> gids = plainLayerData(xml);

        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_file(&image, files().dir.file("tiles.png").c_str());
        image.format = PNG_FORMAT_RGBA;
        pixels.resize(PNG_IMAGE_SIZE(image));
        const bool decoded = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(image.width), GLsizei(image.height), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.data());

        std::vector<ccV3F_C4B_T2F_Quad> quads;  // a new layer's quads each time
        writePlainQuads(gids, quads);
        benchmark::DoNotOptimize(quads.data());
        glDeleteTextures(1, &name);
        if (decoded) tiles += double(quads.size());
    }
    bench::witnessWork(state, tiles);
}

// The layer's tile numbers as the map file holds them.
const std::vector<uint32_t>& plainGids() {
    static const std::vector<uint32_t> gids = [] {
        std::vector<uint32_t> made;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) made.push_back(gidAt(x, y));
        return made;
    }();
    return gids;
}

void buildPlainQuads(std::vector<ccV3F_C4B_T2F_Quad>& quads) {
    writePlainQuads(plainGids(), quads);
}

void BM_PlainBuild(benchmark::State& state) {
    std::vector<ccV3F_C4B_T2F_Quad> quads;
    double built = 0;
    for (auto _ : state) {
        buildPlainQuads(quads);
        benchmark::DoNotOptimize(quads.data());
        built += double(quads.size());
    }
    bench::witnessWork(state, built);
}

void BM_LayerDraw(benchmark::State& state) {
    context();
    core::Ref<CCTMXTiledMap> map = CCTMXTiledMap::tiledMapWithTMXFile(files().map());
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        map->visit();
        glFinish();
    }
    witnessPixelsDrawn(state);
}

void BM_PlainDraw(benchmark::State& state) {
    context();
    core::Ref<CCTexture2D> texture =
        CCTextureCache::sharedTextureCache()->addImage(files().dir.file("tiles.png"));
    std::vector<ccV3F_C4B_T2F_Quad> quads;
    buildPlainQuads(quads);
    std::vector<GLushort> indices;
    for (size_t i = 0; i < quads.size(); ++i) {
        const GLushort b = GLushort(i * 4);
        for (GLushort k :
             {b, GLushort(b + 1), GLushort(b + 2), GLushort(b + 3), GLushort(b + 2), GLushort(b + 1)})
            indices.push_back(k);
    }
    const auto* v = reinterpret_cast<const uint8_t*>(quads.data());
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glBindTexture(GL_TEXTURE_2D, texture->name());
        glVertexPointer(3, GL_FLOAT, sizeof(ccV3F_C4B_T2F), v);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(ccV3F_C4B_T2F), v + 12);
        glTexCoordPointer(2, GL_FLOAT, sizeof(ccV3F_C4B_T2F), v + 16);
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
        glFinish();
    }
    witnessPixelsDrawn(state);
}

void BM_SetTileGID(benchmark::State& state) {
    context();
    core::Ref<CCTMXTiledMap> map = CCTMXTiledMap::tiledMapWithTMXFile(files().map());
    CCTMXLayer* layer = map->layerNamed("l");
    const gfx::Point middle{50, 50};
    for (auto _ : state) {
        layer->setTileGID(0, middle);
        layer->setTileGID(2, middle);
    }
}

}  // namespace

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SetTileGID)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::runWithRatios(argc, argv,
                                {{"build 100x100 layer", "BM_LayerBuild", "BM_PlainBuild"},
                                 {"load map file", "BM_Load", "BM_PlainLoad"},
                                 {"draw 100x100 layer", "BM_LayerDraw", "BM_PlainDraw"}},
                                "one layer of 10,000 tiles");
}
