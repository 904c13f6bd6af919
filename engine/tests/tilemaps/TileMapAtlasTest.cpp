// The TGA tile map: quads in column order, texture cells from red values,
// cell reads and edits, and refusal of maps and cells it cannot read safely.
#include <cstdio>
#include <stdexcept>

#include "engine/testing/HostileTileMaps.h"
#include "engine/tests/tilemaps/TileMapTestSupport.h"
#include "engine/tilemaps/CCTileMapAtlas.h"
#include "platform/core/testing/Isolated.h"

namespace tilemaptest {
namespace {

// Supplies maps in which a cell's red value is its tile number and red 0 means an empty cell.
class TileMapAtlasTest : public TileMapTest {
protected:
    // A width × height map whose cell (x, y) has colour f(x, y); row 0 is
    // the image's bottom row.
    template <class F>
    std::string writeMap(const std::string& name, int width, int height, F f, int depth = 24, int type = 2) {
        // The pattern counts rows from the top and f from the bottom, hence the flip: in a map of
        // height 2, image row 0 is filled from f(x, 1).
        const assets::Bytes rgba =
            assets::pattern(width, height, [&](int x, int row) { return f(x, height - 1 - row); });
        assets::TgaOptions o;
        // Type 2 is plain true colour; the tests below also write 3, grey, and 10, run-length
        // encoded true colour.
        o.type = type;
        o.depth = depth;
        assets::writeFile(file(name), assets::encodeTga(rgba, width, height, o));
        return file(name);
    }
    // Red 0, 1 in row 0 and 2, 0 in row 1; green and blue carry the cell.
    std::string writeSmallMap() {
        // The table is indexed row first: cell (1, 0) holds tile 1, cell (0, 1) holds tile 2 and
        // the two others are empty.
        return writeMap("map.tga", 2, 2, [](int x, int y) {
            const uint8_t red[2][2] = {{0, 1}, {2, 0}};
            return assets::Rgba{red[y][x], uint8_t(10 + x), uint8_t(20 + y), 255};
        });
    }
};

TEST_F(TileMapAtlasTest, NonEmptyCellsBecomeQuadsColumnByColumn) {
    core::Ref<CCTileMapAtlas> atlas =
        CCTileMapAtlas::tileMapAtlasWithTileFile(file("tiles.png"), writeSmallMap(), 32, 32);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->itemsToRender(), 2);
    EXPECT_EQ(atlas->textureAtlas()->totalQuads(), 2u);
    // Column 0 comes first, so cell (0, 1) gets quad 0 and cell (1, 0) quad 1. Going row by row
    // would swap them. The empty cells have no entry.
    EXPECT_EQ(*atlas->posToAtlasIndex(), (std::map<std::string, uint32_t>{{"0,1", 0}, {"1,0", 1}}));
    EXPECT_EQ(atlas->contentSize(), (gfx::Size{64, 64}));

    // Quad 0 is cell (0, 1) showing tile 2: image cell (0, 1), drawn one row up.
    const ccV3F_C4B_T2F_Quad& q = atlas->textureAtlas()->quads()[0];
    EXPECT_EQ(q.bl.vertices, (ccVertex3F{0, 32, 0}));
    EXPECT_EQ(q.tr.vertices, (ccVertex3F{32, 64, 0}));
    // A 64-pixel image holds two 32-pixel tiles per row, so tile 2 is column 0 of row 1: 0 to 0.5
    // across and 0.5 to 1 down. Texture rows count from the top, vertices from the bottom.
    EXPECT_EQ(q.tl.texCoords, (ccTex2F{0, 0.5f}));
    EXPECT_EQ(q.br.texCoords, (ccTex2F{0.5f, 1}));

    render(atlas.get());
    // The centre of each cell: the two tiles show their colours and the two empty cells stay
    // clear.
    EXPECT_TRUE(spritetest::near(pixel(16, 48), spritetest::rgba(kTileColors[2])));
    EXPECT_TRUE(spritetest::near(pixel(48, 16), spritetest::rgba(kTileColors[1])));
    EXPECT_EQ(pixel(16, 16), 0u);
    EXPECT_EQ(pixel(48, 48), 0u);
}

TEST_F(TileMapAtlasTest, TileNumbersPickTheirCellOfTheTileImage) {
    // 16-pixel tiles of a 64-pixel image: 4 per row, so 5 is column 1 of row 1.
    const std::string map = writeMap("one.tga", 1, 1, [](int, int) { return assets::Rgba{5, 0, 0, 255}; });
    core::Ref<CCTileMapAtlas> atlas =
        CCTileMapAtlas::tileMapAtlasWithTileFile(file("tiles.png"), map, 16, 16);
    const ccV3F_C4B_T2F_Quad& q = atlas->textureAtlas()->quads()[0];
    // One tile spans 16 / 64 = 0.25 of the image, so column 1 and row 1 both run from 0.25 to 0.5.
    EXPECT_EQ(q.tl.texCoords, (ccTex2F{0.25f, 0.25f}));
    EXPECT_EQ(q.br.texCoords, (ccTex2F{0.5f, 0.5f}));
}

TEST_F(TileMapAtlasTest, CellsAreReadAndChangedButNeverFilledOrEmptied) {
    core::Ref<CCTileMapAtlas> atlas =
        CCTileMapAtlas::tileMapAtlasWithTileFile(file("tiles.png"), writeSmallMap(), 32, 32);
    // Green is 10 + x and blue 20 + y, so a mix-up of cells or axes would show in the result.
    EXPECT_EQ(atlas->tileAt(ccg(1, 0)), ccc3(1, 11, 20));
    EXPECT_EQ(atlas->tileAt(ccg(0, 1)), ccc3(2, 10, 21));

    atlas->setTile(ccc3(3, 7, 8), ccg(1, 0));
    EXPECT_EQ(atlas->tileAt(ccg(1, 0)), ccc3(3, 7, 8));
    // Quad 1 belongs to cell (1, 0). Tile 3 is column 1 of row 1, so its top left corner is at
    // (0.5, 0.5).
    EXPECT_EQ(atlas->textureAtlas()->quads()[1].tl.texCoords, (ccTex2F{0.5f, 0.5f}));

    atlas->setTile(ccc3(3, 0, 0), ccg(0, 0));  // empty: stays empty
    // The green and blue of the file are still there, so the refused edit changed no part of the
    // cell.
    EXPECT_EQ(atlas->tileAt(ccg(0, 0)), ccc3(0, 10, 20));
    EXPECT_EQ(atlas->textureAtlas()->totalQuads(), 2u);
    // Red 0 would mark the cell empty while its quad is still there, so it is refused and the cell
    // keeps tile 3, as the drawing below shows.
    expectAssertion([&] { atlas->setTile(ccc3(0, 1, 1), ccg(1, 0)); }, "R component must be non 0");

    render(atlas.get());
    EXPECT_TRUE(spritetest::near(pixel(48, 16), spritetest::rgba(kTileColors[3])));
}

TEST_F(TileMapAtlasTest, CellsOutsideTheMapAndCallsAfterReleaseAreRefused) {
    core::Ref<CCTileMapAtlas> atlas =
        CCTileMapAtlas::tileMapAtlasWithTileFile(file("tiles.png"), writeSmallMap(), 32, 32);
    // One step outside the 2 × 2 map on each side; 2 is the first index past the end.
    const struct {
        ccGridSize cell;
        const char* message;
    } cases[] = {{{-1, 0}, "Invalid position.x"},
                 {{2, 0}, "Invalid position.x"},
                 {{0, -1}, "Invalid position.y"},
                 {{0, 2}, "Invalid position.y"}};
    for (const auto& c : cases) {
        expectAssertion([&] { atlas->tileAt(c.cell); }, c.message);
        expectAssertion([&] { atlas->setTile(ccc3(1, 0, 0), c.cell); }, c.message);
    }
    // Releasing drops the map and the cell index, which reads and edits need. The quads belong to
    // the texture atlas and remain.
    atlas->releaseMap();
    EXPECT_EQ(atlas->tgaInfo(), nullptr);
    EXPECT_EQ(atlas->posToAtlasIndex(), nullptr);
    expectAssertion([&] { atlas->tileAt(ccg(0, 0)); }, "tgaInfo must not be nil");
    expectAssertion([&] { atlas->setTile(ccc3(1, 0, 0), ccg(0, 0)); }, "tgaInfo must not be nil");
    render(atlas.get());  // the quads still draw
    EXPECT_TRUE(spritetest::near(pixel(48, 16), spritetest::rgba(kTileColors[1])));
}

TEST_F(TileMapAtlasTest, MapsThatAreNotReadable24BitImagesRaise) {
    auto red = [](int x, int) { return assets::Rgba{uint8_t(x), 0, 0, 255}; };
    // Filling the table writes the files, the text one through a comma expression, so each path
    // but the absent one exists before the loop starts.
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing", file("absent.tga")},
        {"8-bit grey", writeMap("grey.tga", 4, 4, red, 8, 3)},
        {"32-bit", writeMap("rgba.tga", 4, 4, red, 32, 2)},
        {"not a TGA", (testassets::writeText(file("text.tga"), "hello"), file("text.tga"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An unusable file raises a named exception that callers can catch, while an empty path
        // below is a caller's mistake and fails an assertion.
        expectException([&] { CCTileMapAtlas::tileMapAtlasWithTileFile(file("tiles.png"), c.path, 32, 32); },
                        "TileMapAtlasLoadTGA", "TileMapAtas cannot load TGA file");
    }
    expectAssertion([&] { CCTileMapAtlas::tileMapAtlasWithTileFile(file("tiles.png"), "", 32, 32); },
                    "file must be non-nil");
}

TEST_F(TileMapAtlasTest, RunLengthEncodedMapsLoadLikePlainOnes) {
    // Reds 0, 1 and 2 in one row: the first cell is empty, which leaves the two quads counted
    // below.
    const std::string map = writeMap(
        "rle.tga", 3, 1,
        [](int x, int) {
            return assets::Rgba{uint8_t(x), 0, 0, 255};
        },
        24, 10);
    core::Ref<CCTileMapAtlas> atlas =
        CCTileMapAtlas::tileMapAtlasWithTileFile(file("tiles.png"), map, 32, 32);
    EXPECT_EQ(atlas->itemsToRender(), 2);
    EXPECT_EQ(atlas->tileAt(ccg(2, 0)), ccc3(2, 0, 0));
}

// Each case in a child process: refused with its reason, within the time and
// memory of the isolated run (the map is refused before any drawing set-up).
TEST_F(TileMapAtlasTest, HostileMapsAreRefusedWithinLimits) {
    for (const enginetest::HostileTmx& c : enginetest::hostileTileMapAtlases()) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same file, so the isolated run has to finish before the next
        // turn writes it.
        const std::string path = file("hostile.tga");
        assets::writeFile(path, assets::Bytes(c.bytes.begin(), c.bytes.end()));
        // Returning normally means the case passed. Loading the map, or refusing it for another
        // reason, prints what happened and ends in the throw.
        EXPECT_TRUE(core::testing::runsWithinLimits([&] {
            try {
                CCTileMapAtlas::tileMapAtlasWithTileFile(file("tiles.png"), path, 32, 32);
                std::fprintf(stderr, "%s: loaded\n", c.name.c_str());
            } catch (const core::Exception& e) {
                // Both the name and the exact reason must match, so a map refused by some other
                // check does not pass.
                if (e.name() == "TileMapAtlasLoadTGA" && e.reason() == c.refusal) return;
                std::fprintf(stderr, "%s: %s\n", c.name.c_str(), e.reason().c_str());
            }
            throw std::runtime_error("unexpected outcome");
        }));
    }
}

}  // namespace
}  // namespace tilemaptest
