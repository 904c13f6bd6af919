// The TMX map node and its layers: placement per orientation, depth, drawing,
// run-time tile edits and their atlas bookkeeping, lookups, and the checks
// that keep bad maps and bad calls from reading or writing out of bounds.
#include <cstring>

#include "engine/tests/tilemaps/TileMapTestSupport.h"
#include "engine/tilemaps/CCTMXTiledMap.h"
#include "platform/core/Log.h"
#include "platform/core/testing/LogExpectations.h"

namespace tilemaptest {
namespace {

// Drives CCTMXTiledMap and its layers from map text built inside each test. The text is written to
// disk and loaded back through the public factory, so parsing, tileset choice and quad building
// all run. The result is then checked from three sides: the layer's lookups, its atlas (quads plus
// the array of cell numbers beside them), and pixels read back after render. The base fixture's
// SetUp writes tiles.png first, because the generated tilesets name it. Tests that provoke log
// messages declare them before the load that causes them.
class TmxMapTest : public TileMapTest {
protected:
    // Each load overwrites the same m.tmx, so a test may load several maps in turn as long as none
    // depends on an earlier map's text still being on disk.
    core::Ref<CCTMXTiledMap> load(const std::string& xml) {
        return CCTMXTiledMap::tiledMapWithTMXFile(write("m.tmx", xml));
    }
    // One layer "l" of width × height tiles on 32 × 32 tiles.
    core::Ref<CCTMXTiledMap> loadLayer(int width, int height, const std::vector<uint32_t>& tiles,
                                       const std::string& orientation = "orthogonal", int tileWidth = 32,
                                       int tileHeight = 32, const std::string& inner = "") {
        // The tileset keeps its default first number 1, so the usable tile numbers are 1 to 4 and
        // 0 means an empty cell. The layer takes the map's own width and height.
        return load(mapXml(orientation, width, height, tileWidth, tileHeight,
                           tilesetXml() + layerXml("l", width, height, tiles, "", inner)));
    }
    // Reads the layer's list of occupied cells in quad order. A cell's number is x + y × layer
    // width, so in a layer 4 wide and 1 high, tiles at x = 0 and x = 3 give {0, 3}. Empty cells
    // have no entry.
    std::vector<uint32_t> atlasZs(const CCTMXLayer* layer) const {
        std::vector<uint32_t> out;
        const ccCArray* a = layer->atlasIndexArray();
        // The array's pointer slots hold plain integers, not addresses. They are cast back to
        // numbers and must not be dereferenced.
        for (uint32_t i = 0; i < a->num; ++i) out.push_back(uint32_t(reinterpret_cast<uintptr_t>(a->arr[i])));
        return out;
    }
    // The colour drawn at the centre of tile (x, y) of an orthogonal layer
    // of 32-pixel tiles `rows` high, drawn at the origin.
    uint32_t tilePixel(int x, int y, int rows) const { return pixel(x * 32 + 16, (rows - 1 - y) * 32 + 16); }
};

// Accepts 1 to 4 only: number 1 reads entry 0, while 0 would read before the array. For a tileset
// with another first number, pass the tile's place in the image plus one, not its map number.
uint32_t color(int gid) {
    return spritetest::rgba(kTileColors[gid - 1]);
}

// Rows count downwards from the top of the map while y grows upwards. In a map 10 high, orthogonal
// row 0 therefore sits at (10 - 1 - 0) × 32 = 288 and row 9 at 0. Isometric cell (9, 0) lands at x
// = 32 × (10 + 9 - 0 - 1) = 576 and y = 16 × (20 - 9 - 0 - 2) = 144. Hexagonal columns advance by
// three quarters of a tile, 24 pixels.
TEST_F(TmxMapTest, TilesArePlacedByOrientation) {
    const struct {
        const char* orientation;
        int tileWidth, tileHeight;
        gfx::Point cell, expected;
    } cases[] = {
        {"orthogonal", 32, 32, {0, 0}, {0, 288}},
        {"orthogonal", 32, 32, {9, 9}, {288, 0}},
        {"isometric", 64, 32, {0, 0}, {288, 288}},
        {"isometric", 64, 32, {9, 0}, {576, 144}},
        {"hexagonal", 32, 32, {0, 0}, {0, 288}},
        {"hexagonal", 32, 32, {1, 0}, {24, 272}},  // odd columns half a tile lower
        {"hexagonal", 32, 32, {2, 0}, {48, 288}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.orientation) + " " + std::to_string(int(c.cell.x)));
        core::Ref<CCTMXTiledMap> map =
            loadLayer(10, 10, filled(10, 10, 1), c.orientation, c.tileWidth, c.tileHeight);
        CCTMXLayer* layer = map->layerNamed("l");
        ASSERT_NE(layer, nullptr);
        // The computed position and the sprite's own position are checked separately, since tileAt
        // hands out a sprite that has to agree with the layer's arithmetic.
        EXPECT_EQ(layer->positionAt(c.cell), c.expected);
        CCSprite* tile = layer->tileAt(c.cell);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->position(), c.expected);
        // With a zero anchor the position is the tile's lower left corner; any other anchor would
        // shift the picture although the positions above still matched.
        EXPECT_EQ(tile->anchorPoint(), gfx::kPointZero);
    }
}

TEST_F(TmxMapTest, ContentSizesAndLayerOffsets) {
    core::Ref<CCTMXTiledMap> map =
        load(mapXml("orthogonal", 10, 10, 32, 32,
                    tilesetXml() + layerXml("a", 10, 10, filled(10, 10, 1)) +
                        layerXml("b", 4, 12, filled(4, 12, 2), "x=\"2\" y=\"1\"")));
    EXPECT_EQ(map->layerNamed("a")->contentSize(), (gfx::Size{320, 320}));
    // The map takes the larger extent in each direction separately: width 10 × 32 = 320 from layer
    // a, height 12 × 32 = 384 from layer b. Layer b's offset does not add to it.
    EXPECT_EQ(map->contentSize(), (gfx::Size{320, 384}));
    // A layer offset counts tiles, with y downwards: (2, 1) becomes (2 × 32, -1 × 32).
    EXPECT_EQ(map->layerNamed("b")->position(), (gfx::Point{64, -32}));
    EXPECT_EQ(map->mapSize(), (gfx::Size{10, 10}));
    EXPECT_EQ(map->tileSize(), (gfx::Size{32, 32}));
    EXPECT_EQ(map->mapOrientation(), CCTMXOrientationOrtho);

    core::Ref<CCTMXTiledMap> iso = load(mapXml(
        "isometric", 4, 4, 64, 32, tilesetXml() + layerXml("a", 4, 4, filled(4, 4, 1), "x=\"1\" y=\"3\"")));
    // An isometric offset runs along the diagonals: x = 32 × (1 - 3) = -64 and y = 16 × (-1 - 3) =
    // -64.
    EXPECT_EQ(iso->layerNamed("a")->position(), (gfx::Point{-64, -64}));
}

TEST_F(TmxMapTest, VertexZFromLayerProperties) {
    // Sets depth and alpha threshold together. The depth value is either the word "automatic" or a
    // number used for the whole layer.
    auto property = [](const char* value) {
        return std::string("<properties><property name=\"cc_vertexz\" value=\"") + value +
               "\"/><property name=\"cc_alpha_func\" value=\"0.5\"/></properties>\n  ";
    };
    core::Ref<CCTMXTiledMap> iso =
        loadLayer(10, 10, filled(10, 10, 1), "isometric", 64, 32, property("automatic"));
    CCTMXLayer* layer = iso->layerNamed("l");
    EXPECT_TRUE(layer->useAutomaticVertexZ());
    EXPECT_FLOAT_EQ(layer->alphaFuncValue(), 0.5f);
    // Automatic isometric depth is -(width + height - x - y): cell (0, 0) gives -(20 - 0) = -20
    // and cell (9, 9) gives -(20 - 18) = -2. Cells nearer the bottom of the map get the greater z.
    EXPECT_EQ(layer->tileAt(gfx::Point{0, 0})->vertexZ(), -20);
    EXPECT_EQ(layer->tileAt(gfx::Point{9, 9})->vertexZ(), -2);
    EXPECT_EQ(layer->textureAtlas()->quads()[0].bl.vertices.z, -20);  // the quads carry it too

    core::Ref<CCTMXTiledMap> ortho =
        loadLayer(10, 10, filled(10, 10, 1), "orthogonal", 32, 32, property("automatic"));
    // In an orthogonal map only the row counts: -(10 - 4) = -6, whatever the column.
    EXPECT_EQ(ortho->layerNamed("l")->vertexZForPos(gfx::Point{3, 4}), -6);

    core::Ref<CCTMXTiledMap> fixed =
        loadLayer(10, 10, filled(10, 10, 1), "isometric", 64, 32, property("-5"));
    // The corners and a cell between them show that a fixed depth does not vary with position.
    for (gfx::Point cell : {gfx::Point{0, 0}, gfx::Point{9, 9}, gfx::Point{3, 7}})
        EXPECT_EQ(fixed->layerNamed("l")->tileAt(cell)->vertexZ(), -5);

    // The refusal comes while the map is being loaded, so no layer with undefined depths is handed
    // out.
    expectAssertion([&] { loadLayer(2, 2, filled(2, 2, 1), "hexagonal", 32, 32, property("automatic")); },
                    "TMX Hexa zOrder not supported");
}

// Building writes every quad at once; rewriting a tile later goes through
// the scratch sprite one tile at a time. Both must give the same bytes, in
// every orientation, with per-tile depth and with layer opacity, and the
// atlas must end at the capacity that growing one tile at a time reaches.
TEST_F(TmxMapTest, BuiltQuadsAreTheOnesTheScratchSpriteWritesTileByTile) {
    const std::string automaticZ =
        "<properties><property name=\"cc_vertexz\" value=\"automatic\"/></properties>\n  ";
    const struct {
        const char* orientation;
        int tileWidth, tileHeight;
        std::string attributes, inner;
    } cases[] = {
        {"orthogonal", 32, 32, "", ""},
        {"orthogonal", 32, 32, "opacity=\"0.5\" x=\"3\" y=\"2\"", automaticZ},
        {"isometric", 64, 32, "", automaticZ},
        {"hexagonal", 32, 32, "", ""},
    };
    const int side = 10;
    std::vector<uint32_t> tiles;
    // Every seventh cell from 3 on is empty: 3, 10, up to 94, which is 14 of 100 and leaves 86
    // tiles. The gaps make quad indices differ from cell numbers, so mixing up the two would show.
    for (int i = 0; i < side * side; ++i) tiles.push_back(i % 7 == 3 ? 0 : uint32_t(i * 5 % 4 + 1));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.orientation) + " " + c.attributes);
        core::Ref<CCTMXTiledMap> map =
            load(mapXml(c.orientation, side, side, c.tileWidth, c.tileHeight,
                        tilesetXml() + layerXml("l", side, side, tiles, c.attributes, c.inner)));
        CCTMXLayer* layer = map->layerNamed("l");
        ASSERT_NE(layer, nullptr);
        CCTextureAtlas* atlas = layer->textureAtlas();
        // 100 cells: room for 36 quads, then (capacity + 1) × 4 / 3 until 86 fit.
        EXPECT_EQ(atlas->totalQuads(), 86u);
        // The growth runs 36, 49, 66, 89 with whole-number division; for example (66 + 1) × 4 / 3
        // = 89, the first size that holds 86.
        EXPECT_EQ(atlas->capacity(), 89u);
        // A copy is needed because the edits below rewrite the atlas's quads in place; a pointer
        // would compare the quads with themselves.
        const std::vector<ccV3F_C4B_T2F_Quad> built(atlas->quads(), atlas->quads() + atlas->totalQuads());
        for (int i = 0; i < side * side; ++i) {
            // Setting a number on an empty cell would insert a quad and change the count, so only
            // occupied cells are rewritten.
            if (tiles[size_t(i)] == 0) continue;
            const gfx::Point cell{float(i % side), float(i / side)};
            // Setting the number a cell already has does nothing, so each tile first goes to a
            // different one (1 to 2, 4 to 1) and then back. Both calls then really rewrite the
            // quad.
            layer->setTileGID(tiles[size_t(i)] % 4 + 1, cell);
            layer->setTileGID(tiles[size_t(i)], cell);
        }
        // Stops the test on a different count, since the loop below indexes both sets of quads by
        // the same q.
        ASSERT_EQ(atlas->totalQuads(), built.size());
        for (size_t q = 0; q < built.size(); ++q) {
            SCOPED_TRACE("quad " + std::to_string(q));
            // Compares bytes rather than values with a tolerance, so even the smallest rounding
            // difference between the two ways of writing a quad fails.
            EXPECT_EQ(std::memcmp(&atlas->quads()[q], &built[q], sizeof built[q]), 0);
        }
    }
}

TEST_F(TmxMapTest, ALayerDrawsEveryTileInOneCall) {
    core::Ref<CCTMXTiledMap> map = loadLayer(2, 2, {1, 2, 3, 4});
    // The counter is shared by all atlases and keeps running, so only its growth across the render
    // says anything about this layer.
    const uint64_t before = CCTextureAtlas::drawCallCount();
    render(map.get());
    EXPECT_EQ(CCTextureAtlas::drawCallCount() - before, 1u);
    EXPECT_TRUE(spritetest::near(tilePixel(0, 0, 2), color(1)));
    EXPECT_TRUE(spritetest::near(tilePixel(1, 0, 2), color(2)));
    EXPECT_TRUE(spritetest::near(tilePixel(0, 1, 2), color(3)));
    EXPECT_TRUE(spritetest::near(tilePixel(1, 1, 2), color(4)));
    // Four tiles of 32 × 32 cover 64 × 64 pixels; a larger count would mean something was drawn
    // outside them.
    EXPECT_EQ(coverage(0, 0, 320, 480), 64 * 64);
}

TEST_F(TmxMapTest, SettingTilesKeepsTheAtlasInOrderAndSpritesOnTheirTiles) {
    core::Ref<CCTMXTiledMap> map = loadLayer(4, 1, {1, 0, 0, 3});
    CCTMXLayer* layer = map->layerNamed("l");
    // Asking for the sprite now makes this tile one with a live sprite, whose atlas index must
    // follow each insertion and removal below. The tile at x = 0 deliberately stays without one.
    CCSprite* right = layer->tileAt(gfx::Point{3, 0});
    ASSERT_NE(right, nullptr);
    // Holds a reference so that the sprite can still be inspected after removeTileAt has detached
    // it from the layer.
    const core::Ref<CCSprite> holdRight = core::keepAlive(right);
    EXPECT_EQ(right->atlasIndex(), 1u);

    layer->setTileGID(2, gfx::Point{1, 0});  // inserted between its neighbours
    EXPECT_EQ(atlasZs(layer), (std::vector<uint32_t>{0, 1, 3}));
    EXPECT_EQ(layer->textureAtlas()->totalQuads(), 3u);
    // The new quad took index 1, so the sprite's quad moved from 1 to 2. A stale index would make
    // later edits through the sprite hit the neighbour's quad.
    EXPECT_EQ(right->atlasIndex(), 2u);
    EXPECT_EQ(layer->tileGIDAt(gfx::Point{1, 0}), 2u);

    const auto quadsBefore =
        std::vector<ccV3F_C4B_T2F_Quad>(layer->textureAtlas()->quads(), layer->textureAtlas()->quads() + 3);
    layer->setTileGID(2, gfx::Point{1, 0});  // the same number: nothing changes
    EXPECT_EQ(
        std::vector<ccV3F_C4B_T2F_Quad>(layer->textureAtlas()->quads(), layer->textureAtlas()->quads() + 3),
        quadsBefore);

    layer->setTileGID(4, gfx::Point{0, 0});  // replaced without a sprite: its quad is rewritten
    layer->setTileGID(1, gfx::Point{3, 0});  // replaced through its sprite
    render(map.get());
    EXPECT_TRUE(spritetest::near(tilePixel(0, 0, 1), color(4)));
    EXPECT_TRUE(spritetest::near(tilePixel(1, 0, 1), color(2)));
    EXPECT_EQ(tilePixel(2, 0, 1), 0u);
    EXPECT_TRUE(spritetest::near(tilePixel(3, 0, 1), color(1)));

    layer->setTileGID(0, gfx::Point{0, 0});  // removed
    // Removing cell 0 moves the remaining quads down by one, and the live sprite's index drops
    // from 2 back to 1 with them.
    EXPECT_EQ(atlasZs(layer), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(right->atlasIndex(), 1u);
    layer->removeTileAt(gfx::Point{3, 0});  // removed with its sprite
    EXPECT_EQ(right->parent(), nullptr);
    EXPECT_EQ(atlasZs(layer), (std::vector<uint32_t>{1}));
    EXPECT_EQ(layer->textureAtlas()->totalQuads(), 1u);
    layer->removeTileAt(gfx::Point{2, 0});  // already empty: nothing
    render(map.get());
    EXPECT_EQ(tilePixel(0, 0, 1), 0u);
    // The surviving tile is now quad 0 but must still be drawn at its own cell.
    EXPECT_TRUE(spritetest::near(tilePixel(1, 0, 1), color(2)));
    EXPECT_EQ(tilePixel(3, 0, 1), 0u);
}

TEST_F(TmxMapTest, TileSpritesAreMadeOnceAndRemovingThemClearsTheirTile) {
    core::Ref<CCTMXTiledMap> map = loadLayer(3, 1, {1, 0, 2});
    CCTMXLayer* layer = map->layerNamed("l");
    CCSprite* first = layer->tileAt(gfx::Point{0, 0});
    // A second lookup answers the same sprite; two sprites for one quad could disagree about its
    // index and contents.
    EXPECT_EQ(layer->tileAt(gfx::Point{0, 0}), first);
    EXPECT_EQ(first->tag(), 0);
    EXPECT_EQ(layer->tileAt(gfx::Point{1, 0}), nullptr);
    CCSprite* last = layer->tileAt(gfx::Point{2, 0});
    // The tag is the cell number, 2 + 0 × 3 = 2, while the atlas index is 1 because the empty
    // middle cell takes no quad.
    EXPECT_EQ(last->tag(), 2);
    EXPECT_EQ(last->atlasIndex(), 1u);
    EXPECT_EQ(layer->textureAtlas()->totalQuads(), 2u);  // sprites share the existing quads

    // Removing the sprite as a child must also clear the cell and drop the quad, just as
    // removeTileAt does. The pointer `first` is not held by a reference, so it is not used after
    // this call.
    layer->removeChild(first, true);
    EXPECT_EQ(layer->tileGIDAt(gfx::Point{0, 0}), 0u);
    EXPECT_EQ(last->atlasIndex(), 0u);
    EXPECT_EQ(atlasZs(layer), (std::vector<uint32_t>{2}));
    layer->removeChild(nullptr, true);  // nothing
}

// Tags are given in order to the visible layers only: "second" is skipped, so "third" gets tag and
// z order 1, not 2. The object group is no child node either, which is why two children are
// expected.
TEST_F(TmxMapTest, InvisibleLayersTakeNoTagAndLookupsAnswerNone) {
    const std::string body =
        "<properties><property name=\"music\" value=\"theme\"/></properties>\n" +
        tilesetXml(1, "tiles.png",
                   "<tile id=\"1\"><properties><property name=\"k\" value=\"v\"/></properties></tile>") +
        layerXml("first", 2, 2, filled(2, 2, 1)) +
        layerXml("second", 2, 2, filled(2, 2, 2), "visible=\"0\"") +
        layerXml("third", 2, 2, filled(2, 2, 3)) + "<objectgroup name=\"things\"/>\n";
    core::Ref<CCTMXTiledMap> map = load(mapXml("orthogonal", 2, 2, 32, 32, body));
    ASSERT_EQ(map->children()->count(), 2u);
    EXPECT_EQ(map->getChildByTag(0), map->layerNamed("first"));
    EXPECT_EQ(map->getChildByTag(1), map->layerNamed("third"));
    EXPECT_EQ(map->layerNamed("third")->zOrder(), 1);
    EXPECT_EQ(map->layerNamed("second"), nullptr);
    EXPECT_EQ(map->objectGroupNamed("things"), map->groupNamed("things"));
    // Needed beside the comparison above, which would also hold if both lookups answered null.
    EXPECT_NE(map->objectGroupNamed("things"), nullptr);
    EXPECT_EQ(map->objectGroupNamed("nothing"), nullptr);
    ASSERT_NE(map->propertyNamed("music"), nullptr);
    EXPECT_EQ(*map->propertyNamed("music"), "theme");
    EXPECT_EQ(map->propertyNamed("sound"), nullptr);
    // Tile ids in a tileset count from 0, so id 1 with first number 1 is map number 2. Number 3 is
    // a real tile without properties and answers null.
    ASSERT_NE(map->propertiesForGID(2), nullptr);
    EXPECT_EQ(map->propertiesForGID(2)->at("k"), "v");
    EXPECT_EQ(map->propertiesForGID(3), nullptr);
}

TEST_F(TmxMapTest, LayerCallsOutsideTheLayerOrAfterReleaseAreRefused) {
    core::Ref<CCTMXTiledMap> map = loadLayer(3, 2, filled(3, 2, 1));
    CCTMXLayer* layer = map->layerNamed("l");
    // The four calls that take a cell are listed once and run through the same checks, first for
    // bad positions and later for a released map. A new call that takes a cell belongs in this
    // list.
    const std::vector<std::function<void(gfx::Point)>> calls = {
        [&](gfx::Point p) { layer->tileGIDAt(p); },
        [&](gfx::Point p) { layer->tileAt(p); },
        [&](gfx::Point p) { layer->setTileGID(2, p); },
        [&](gfx::Point p) { layer->removeTileAt(p); },
    };
    for (const auto& call : calls)
        for (gfx::Point p : {gfx::Point{-1, 0}, gfx::Point{0, -1}, gfx::Point{3, 0}, gfx::Point{0, 2}})
            expectAssertion([&] { call(p); }, "TMXLayer: invalid position");

    // The tileset ends at 4, so 5 is the first number past it. The next call has tile 1 with the
    // top bit set, which is refused rather than stripped of the bit.
    expectAssertion([&] { layer->setTileGID(5, gfx::Point{0, 0}); }, "TMXLayer: invalid gid");
    expectAssertion([&] { layer->setTileGID(0x80000001u, gfx::Point{0, 0}); }, "TMXLayer: invalid gid");
    // The stranger uses the layer's own texture, so its refusal cannot come from a texture
    // mismatch.
    core::Ref<CCSprite> stranger = CCSprite::spriteWithTexture(layer->texture());
    expectAssertion([&] { layer->addChild(stranger.get(), 0, 0); },
                    "addChild: is not supported on CCTMXLayer. Instead use setTileGID:at:/tileAt:");
    expectAssertion([&] { layer->removeChild(stranger.get(), true); }, "Tile does not belong to TMXLayer");

    layer->releaseMap();
    for (const auto& call : calls)
        expectAssertion([&] { call(gfx::Point{0, 0}); }, "TMXLayer: the tiles map has been released");
    render(map.get());  // the quads still draw
    EXPECT_TRUE(spritetest::near(tilePixel(0, 0, 2), color(1)));
}

TEST_F(TmxMapTest, BadMapsAreRefusedByAssertion) {
    core::testing::expectLog("not a PNG, JPEG or GIF image");
    core::testing::expectLog("broken.png");
    // The first tileset covers numbers 1 to 4 and the second starts at 5, so a layer with 1 and 5
    // draws from both images, which one atlas cannot serve.
    const std::string two = tilesetXml(1) + tilesetXml(5);
    const struct {
        const char* what;
        std::string xml;
        const char* message;
    } cases[] = {
        {"no tileset", mapXml("orthogonal", 1, 1, 32, 32, ""),
         "TMXTiledMap: Map not found. Please check the filename."},
        {"two tilesets in a layer", mapXml("orthogonal", 2, 1, 32, 32, two + layerXml("l", 2, 1, {1, 5})),
         "TMX: Only 1 tilset per layer is supported"},
        {"hexagonal offset",
         mapXml("hexagonal", 1, 1, 32, 32, tilesetXml() + layerXml("l", 1, 1, {1}, "x=\"1\"")),
         "offset for hexagonal map not implemented yet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectAssertion([&] { load(c.xml); }, c.message);
    }
    expectAssertion([&] { CCTMXTiledMap::tiledMapWithTMXFile(file("absent.tmx")); },
                    "TMXTiledMap: Map not found. Please check the filename.");
    expectAssertion([&] { CCTMXTiledMap::tiledMapWithTMXFile(""); },
                    "TMXTiledMap: tmx file should not bi nil");
    // The file exists but holds no image, so the failure comes from decoding and not from a
    // missing file.
    testassets::writeText(file("broken.png"), "not a picture");
    expectAssertion(
        [&] {
            load(mapXml("orthogonal", 1, 1, 32, 32, tilesetXml(1, "broken.png") + layerXml("l", 1, 1, {1})));
        },
        "TMX: cannot load the tileset image '" + file("broken.png") + "'");
}

TEST_F(TmxMapTest, LayersWithoutDataOrTilesAreEmptyLayers) {
    core::testing::expectLog("TMX: TMXTiledMap: decode data error");  // the undecodable layer
    // A layer whose data decodes to nothing, and one with no data element:
    // both must read as empty, not through a missing buffer.
    const std::string body =
        tilesetXml() +
        "<layer name=\"undecodable\" width=\"2\" height=\"2\"><data encoding=\"base64\">!!</data></layer>\n" +
        "<layer name=\"nodata\" width=\"2\" height=\"2\"/>\n" + layerXml("zeros", 2, 2, filled(2, 2, 0));
    core::Ref<CCTMXTiledMap> map = load(mapXml("orthogonal", 2, 2, 32, 32, body));
    for (const char* name : {"undecodable", "nodata", "zeros"}) {
        SCOPED_TRACE(name);
        CCTMXLayer* layer = map->layerNamed(name);
        ASSERT_NE(layer, nullptr);
        // With no tile to choose one by, the layer has no tileset, even though the map does. Code
        // that uses a layer's tileset must allow for null.
        EXPECT_EQ(layer->tileset(), nullptr);
        EXPECT_EQ(layer->tileGIDAt(gfx::Point{1, 1}), 0u);
        EXPECT_EQ(layer->tileAt(gfx::Point{1, 1}), nullptr);
        EXPECT_EQ(layer->textureAtlas()->totalQuads(), 0u);
        // Without a tileset there is nothing to draw a new tile from.
        expectAssertion([&] { layer->setTileGID(1, gfx::Point{0, 0}); }, "TMXLayer: invalid gid");
    }
    render(map.get());
    EXPECT_EQ(coverage(0, 0, 320, 480), 0);
}

TEST_F(TmxMapTest, TileNumbersTheTilesetDoesNotHaveAreLeftEmpty) {
    // Tile 9 lies past the four tiles of the image; the other carries a flag bit.
    core::LogCapture logs{"uses tile numbers its tileset does not have; left empty"};
    // The good tiles stand at both ends, so the refused numbers between them must neither shift
    // nor drop the last one.
    core::Ref<CCTMXTiledMap> map = loadLayer(4, 1, {1, 9, 0x80000002u, 4});
    CCTMXLayer* layer = map->layerNamed("l");
    EXPECT_EQ(layer->tileGIDAt(gfx::Point{1, 0}), 0u);
    EXPECT_EQ(layer->tileGIDAt(gfx::Point{2, 0}), 0u);
    EXPECT_EQ(atlasZs(layer), (std::vector<uint32_t>{0, 3}));
    // The refused 9 and the flagged number do not count towards the layer's range; its highest
    // number is 4.
    EXPECT_EQ(layer->maxGID(), 4u);
    EXPECT_TRUE(logs.contains("layer 'l' uses tile numbers its tileset does not have; left empty"));
    render(map.get());
    // Pixels 32 to 96 across are the second and third cells, which must stay blank over the full
    // height.
    EXPECT_EQ(coverage(32, 0, 96, 480), 0);
    EXPECT_TRUE(spritetest::near(tilePixel(3, 0, 1), color(4)));
}

// A layer made only of such numbers is an empty layer, like one of zeros:
// no tile is drawn from outside the image, and the map still loads.
TEST_F(TmxMapTest, ALayerOfOnlyTileNumbersTheTilesetDoesNotHaveIsEmpty) {
    core::LogCapture logs{"uses tile numbers its tileset does not have; left empty"};
    // One number is past the end of the tileset and the other carries a flag bit, so both reasons
    // for refusal meet in a layer with no good tile.
    core::Ref<CCTMXTiledMap> map = loadLayer(2, 1, {9, 0x80000002u});
    ASSERT_TRUE(map);
    CCTMXLayer* layer = map->layerNamed("l");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->tileGIDAt(gfx::Point{0, 0}), 0u);
    EXPECT_EQ(layer->tileGIDAt(gfx::Point{1, 0}), 0u);
    EXPECT_EQ(layer->textureAtlas()->totalQuads(), 0u);
    EXPECT_TRUE(logs.contains("layer 'l' uses tile numbers its tileset does not have; left empty"));
    render(map.get());
    EXPECT_EQ(coverage(0, 0, 320, 480), 0);
}

// Nor do those numbers choose the layer's tileset: a flipped tile's flag bit
// makes its number larger than every tileset's first one, which would pick
// the last tileset and refuse the tiles of the first.
TEST_F(TmxMapTest, TileNumbersWithFlagBitsDoNotChooseTheLayersTileset) {
    core::testing::expectLog(
        "layer 'l' uses tile numbers its tileset does not have; left empty");  // the flagged tile
    // Counted as a plain number, 0x80000002 would be above 5 and point to the second tileset. Only
    // the 1 may decide, so the first tileset is expected.
    core::Ref<CCTMXTiledMap> map = load(mapXml(
        "orthogonal", 2, 1, 32, 32, tilesetXml(1) + tilesetXml(5) + layerXml("l", 2, 1, {1, 0x80000002u})));
    ASSERT_TRUE(map);
    CCTMXLayer* layer = map->layerNamed("l");
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->tileset(), nullptr);
    EXPECT_EQ(layer->tileset()->firstGid(), 1u);
    EXPECT_EQ(layer->tileGIDAt(gfx::Point{0, 0}), 1u);
    EXPECT_EQ(layer->tileGIDAt(gfx::Point{1, 0}), 0u);
}

// The lowest number of a layer is found from its tiles, whatever the size
// of the tileset's first number: a map whose earlier tilesets hold more than
// 100,000 tiles still loads.
TEST_F(TmxMapTest, TilesetsStartingPastOneHundredThousandLoad) {
    // The four tiles are numbered 200001 to 200004. The layer uses the first and the last, so its
    // lowest and highest numbers span the whole tileset.
    core::Ref<CCTMXTiledMap> map =
        load(mapXml("orthogonal", 2, 1, 32, 32, tilesetXml(200001) + layerXml("l", 2, 1, {200001, 200004})));
    ASSERT_TRUE(map);
    CCTMXLayer* layer = map->layerNamed("l");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->minGID(), 200001u);
    EXPECT_EQ(layer->maxGID(), 200004u);
    render(map.get());
    EXPECT_TRUE(spritetest::near(tilePixel(0, 0, 1), color(1)));
    // 200004 - 200001 = 3 is the fourth tile of the image, so white here shows that the first
    // number is subtracted before the tile is looked up.
    EXPECT_TRUE(spritetest::near(tilePixel(1, 0, 1), color(4)));
}

// A map as current editors save it: the tileset in its own file, which has
// no firstgid (the map's element gives it), and zlib-compressed layer data
// named "zlib". Tiles 5..8 are the tileset's tiles 0..3.
TEST_F(TmxMapTest, AMapFromACurrentEditorUsesTheMapsFirstGidAndZlibData) {
    // Written before the map is loaded, because loading the map follows its source attribute to
    // this file.
    write("ext.tsx",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.10\" name=\"ext\" "
          "tilewidth=\"32\" tileheight=\"32\" tilecount=\"4\" columns=\"2\">\n <image source=\"tiles.png\" "
          "width=\"64\" height=\"64\"/>\n</tileset>\n");
    // The header is spelled out instead of using mapXml, which cannot write the extra attributes.
    // The parser has to accept them along with the layer's id.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
        "renderorder=\"right-down\" width=\"2\" height=\"2\" tilewidth=\"32\" tileheight=\"32\" "
        "infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n <tileset firstgid=\"5\" "
        "source=\"ext.tsx\"/>\n" +
        layerXml("l", 2, 2, {8, 7, 6, 5}, "id=\"1\"", "", Encoding::ZlibNamed) + "</map>\n";
    core::Ref<CCTMXTiledMap> map = load(xml);
    ASSERT_TRUE(map);
    CCTMXLayer* layer = map->layerNamed("l");
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->tileset(), nullptr);
    EXPECT_EQ(layer->tileset()->firstGid(), 5u);
    // The numbers run backwards from 8 to 5, so each cell differs from what a simple count would
    // give. The top left cell is tile 8 - 5 = 3 of the image, the white one, as the pixels below
    // confirm.
    EXPECT_EQ(layer->tileGIDAt(gfx::Point{0, 0}), 8u);
    EXPECT_EQ(layer->tileGIDAt(gfx::Point{1, 0}), 7u);
    EXPECT_EQ(layer->tileGIDAt(gfx::Point{0, 1}), 6u);
    EXPECT_EQ(layer->tileGIDAt(gfx::Point{1, 1}), 5u);
    render(map.get());
    EXPECT_TRUE(spritetest::near(tilePixel(0, 0, 2), color(4)));
    EXPECT_TRUE(spritetest::near(tilePixel(1, 0, 2), color(3)));
    EXPECT_TRUE(spritetest::near(tilePixel(0, 1, 2), color(2)));
    EXPECT_TRUE(spritetest::near(tilePixel(1, 1, 2), color(1)));
}

}  // namespace
}  // namespace tilemaptest
