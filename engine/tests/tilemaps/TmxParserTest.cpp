// Reading TMX maps into records: layer data encodings, external tilesets,
// objects, properties, attribute quirks, and malformed input.
#include <cstdio>

#include "engine/testing/HostileTileMaps.h"
#include "engine/tests/tilemaps/TileMapTestSupport.h"
#include "engine/tilemaps/CCTMXXMLParser.h"
#include "platform/core/Log.h"
#include "platform/core/testing/Isolated.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"

namespace tilemaptest {
namespace {

using TmxParserTest = TileMapTest;

// Copies the decoded ids by pointer and cellCount, so the layer must have tiles. One whose data
// failed to decode has a null tiles(), and the range built here would start from null; check such
// a layer with tiles() directly.
std::vector<uint32_t> tilesOf(const CCTMXLayerInfo* layer) {
    return std::vector<uint32_t>(layer->tiles(), layer->tiles() + layer->cellCount());
}

// The same four ids go through each encoding, and every round overwrites m.tmx. The expectations
// don't depend on the encoding, so a difference between the decoding paths shows up as a failure
// in just that round.
TEST_F(TmxParserTest, EveryEncodingYieldsTheSameTilesTopRowFirst) {
    for (Encoding encoding : {Encoding::Base64, Encoding::Gzip, Encoding::Zlib, Encoding::ZlibNamed}) {
        SCOPED_TRACE(int(encoding));
        const std::string path =
            write("m.tmx", mapXml("orthogonal", 2, 2, 32, 32,
                                  tilesetXml() + layerXml("ground", 2, 2, {1, 2, 3, 4}, "", "", encoding)));
        core::Ref<CCTMXMapInfo> info = CCTMXMapInfo::formatWithTMXFile(path);
        // The fatal ASSERT forms matter here: the next lines dereference info and index
        // layers()[0], which would crash the run instead of failing the test.
        ASSERT_TRUE(info);
        ASSERT_EQ(info->layers().size(), 1u);
        const CCTMXLayerInfo* layer = info->layers()[0].get();
        EXPECT_EQ(layer->name(), "ground");
        EXPECT_EQ(layer->layerSize(), (gfx::Size{2, 2}));
        EXPECT_EQ(tilesOf(layer), (std::vector<uint32_t>{1, 2, 3, 4}));
        EXPECT_TRUE(layer->ownTiles());
        EXPECT_EQ(info->mapSize(), (gfx::Size{2, 2}));
        EXPECT_EQ(info->tileSize(), (gfx::Size{32, 32}));
        ASSERT_EQ(info->tilesets().size(), 1u);
        // The image name is expected in resolved form, as the path file() gives.
        EXPECT_EQ(info->tilesets()[0]->sourceImage(), file("tiles.png"));
        EXPECT_EQ(info->tilesets()[0]->firstGid(), 1u);
    }
}

TEST_F(TmxParserTest, OrientationNamesAndUnknownOrientationStaysOrthogonal) {
    // Declared before the loop because the line is logged while the last case is being parsed. The
    // unknown name is not fatal: parsing carries on with the orthogonal value.
    core::testing::expectLog("unsupported orientation: oblique");
    // ("staggered" is refused: see HostileMapsAreRefusedWithinLimits.)
    const struct {
        const char* name;
        int32_t expected;
    } cases[] = {{"orthogonal", CCTMXOrientationOrtho},
                 {"isometric", CCTMXOrientationIso},
                 {"hexagonal", CCTMXOrientationHex},
                 {"oblique", CCTMXOrientationOrtho}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The map has a tileset but no layers, as the orientation is read from the map element
        // alone.
        const std::string path = write("m.tmx", mapXml(c.name, 1, 1, 32, 32, tilesetXml()));
        EXPECT_EQ(CCTMXMapInfo::formatWithTMXFile(path)->orientation(), c.expected);
    }
}

TEST_F(TmxParserTest, LayerVisibilityAndOpacityAttributes) {
    // Opacity is scaled by 255 and cut to a whole number, not rounded: 0.5 gives 127.5 and so 127,
    // 0.25 gives 63.75 and so 63. Too large a value wraps, but a negative one stops at 0: wrapping
    // -255 to its low 8 bits would have given 1.
    const struct {
        const char* attributes;
        bool visible;
        uint8_t opacity;
    } cases[] = {
        {"", true, 255},
        {"visible=\"0\"", false, 255},
        {"visible=\"false\"", true, 255},  // only "0" hides
        {"opacity=\"1\"", true, 255},
        {"opacity=\"0.5\"", true, 127},
        {"opacity=\"0.25\"", true, 63},
        {"opacity=\"2\"", true, 254},  // 510 keeps its low 8 bits
        {"opacity=\"-1\"", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        const std::string path =
            write("m.tmx",
                  mapXml("orthogonal", 1, 1, 32, 32, tilesetXml() + layerXml("l", 1, 1, {1}, c.attributes)));
        core::Ref<CCTMXMapInfo> info = CCTMXMapInfo::formatWithTMXFile(path);
        const CCTMXLayerInfo* layer = info->layers()[0].get();
        EXPECT_EQ(layer->visible(), c.visible);
        EXPECT_EQ(layer->opacity(), c.opacity);
    }
}

TEST_F(TmxParserTest, ExternalTilesetTakesItsFirstGidFromTheMapAndTheRestFromItsFile) {
    // The subdirectory has to exist before the tileset file is written into it. Keeping the file
    // out of the map's own directory also lets the image check below tell the two directories
    // apart.
    std::filesystem::create_directories(file("sets"));
    // The firstgid of 5 in this file is there to be overruled. It differs from the map's 99 so
    // that each later expectation can tell which of the two was used.
    write("sets/ext.tsx",
          "<?xml version=\"1.0\"?>\n<tileset name=\"ext\" firstgid=\"5\" tilewidth=\"16\" tileheight=\"8\" "
          "spacing=\"2\" margin=\"1\">\n <image source=\"tiles.png\"/>\n <tile id=\"3\">\n  "
          "<properties><property "
          "name=\"kind\" value=\"water\"/></properties>\n </tile>\n</tileset>\n");
    const std::string path = write(
        "m.tmx", mapXml("orthogonal", 1, 1, 32, 32, "<tileset firstgid=\"99\" source=\"sets/ext.tsx\"/>\n"));
    core::Ref<CCTMXMapInfo> info = CCTMXMapInfo::formatWithTMXFile(path);
    ASSERT_EQ(info->tilesets().size(), 1u);
    const CCTMXTilesetInfo* tileset = info->tilesets()[0].get();
    EXPECT_EQ(tileset->name(), "ext");
    EXPECT_EQ(tileset->firstGid(), 99u);  // the referring element's, not the file's
    EXPECT_EQ(tileset->tileSize(), (gfx::Size{16, 8}));
    EXPECT_EQ(tileset->spacing(), 2u);
    EXPECT_EQ(tileset->margin(), 1u);
    // The image is named inside sets/ext.tsx, yet the expected path is beside the map and not
    // under sets/. Image names in an external tileset are thus resolved from the map's directory.
    EXPECT_EQ(tileset->sourceImage(), file("tiles.png"));
    // Tile properties are keyed by global id, the first gid plus the local tile id: 99 + 3 = 102.
    // The count is asserted first because at() throws on a missing key.
    ASSERT_TRUE(info->tileProperties().count(102));
    EXPECT_EQ(info->tileProperties().at(102).at("kind"), "water");
    // 8 would be 5 + 3, the key that results if the tileset file's own firstgid were used for its
    // tiles.
    EXPECT_FALSE(info->tileProperties().count(8));
}

TEST_F(TmxParserTest, TilesetFilesReferringToTilesetFilesAreNotFollowed) {
    // Each file names itself or the other: read naively, this never ends.
    write("a.tsx",
          "<tileset name=\"a\" firstgid=\"1\" tilewidth=\"32\" tileheight=\"32\"><tileset source=\"a.tsx\"/>"
          "<tileset source=\"b.tsx\"/><image source=\"tiles.png\"/></tileset>");
    // Following this reference would lead back to a.tsx, so the two files cover both a file naming
    // itself and a cycle through a second one.
    write("b.tsx", "<tileset source=\"a.tsx\"/>");
    const std::string path =
        write("m.tmx", mapXml("orthogonal", 1, 1, 32, 32, "<tileset source=\"a.tsx\"/>\n"));
    // The capture has to be in place before parsing starts, since the ignored references are
    // logged during the parse.
    core::LogCapture logs{"inside a tileset file"};
    core::Ref<CCTMXMapInfo> info = CCTMXMapInfo::formatWithTMXFile(path);
    // One tileset means that the ignored nested elements add no records of their own.
    ASSERT_EQ(info->tilesets().size(), 1u);
    EXPECT_EQ(info->tilesets()[0]->name(), "a");
    // The image element comes after both ignored references, so this shows that skipping them
    // neither ends the tileset nor redirects what follows it.
    EXPECT_EQ(info->tilesets()[0]->sourceImage(), file("tiles.png"));
    EXPECT_TRUE(logs.contains("TMX: ignoring tileset source 'b.tsx' inside a tileset file"));
}

TEST_F(TmxParserTest, ObjectsAreFlippedToABottomLeftOriginWithTheGroupOffset) {
    const std::string body =
        tilesetXml() +
        "<objectgroup name=\"plain\">\n"
        " <properties><property name=\"layer\" value=\"top\"/></properties>\n"
        " <object name=\"door\" type=\"exit\" x=\"10\" y=\"20\" width=\"8\" height=\"16\">\n"
        "  <properties><property name=\"locked\" value=\"yes\"/></properties>\n"
        " </object>\n"
        " <object x=\"3\" y=\"4\"/>\n"
        " <properties><property name=\"afterObjects\" value=\"lost\"/></properties>\n"
        "</objectgroup>\n"
        "<objectgroup name=\"shifted\" x=\"1\" y=\"2\">\n"
        " <object name=\"o\" x=\"10\" y=\"20\" height=\"16\"/>\n"
        "</objectgroup>\n";
    // The map is 10 tiles of 32 pixels high, 320 in all. An object's y is flipped as 320 - (y +
    // group offset) - height, which turns a top-left corner measured downwards into a bottom-left
    // corner measured upwards.
    core::Ref<CCTMXMapInfo> info =
        CCTMXMapInfo::formatWithTMXFile(write("m.tmx", mapXml("orthogonal", 10, 10, 32, 32, body)));
    ASSERT_EQ(info->objectGroups().size(), 2u);
    const CCTMXObjectGroup* plain = info->objectGroups()[0].get();
    EXPECT_EQ(plain->groupName(), "plain");
    EXPECT_EQ(plain->positionOffset(), gfx::kPointZero);
    ASSERT_EQ(plain->objects().size(), 2u);
    const core::Value::Dictionary* door = plain->objectNamed("door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->at("type").asString(), "exit");
    EXPECT_EQ(door->at("x").asInteger(), 10);
    // 320 - 20 - 16 = 284, the lower edge of the door. Leaving out the height would give 300, its
    // upper edge.
    EXPECT_EQ(door->at("y").asInteger(), 320 - 20 - 16);
    // Only x and y are turned into integers, because they are computed. Width and height stay as
    // the text of the attribute.
    EXPECT_EQ(door->at("width").asString(), "8");
    EXPECT_EQ(door->at("height").asString(), "16");
    EXPECT_EQ(door->at("locked").asString(), "yes");
    // This object has no name, so it can only be reached by its index. Attributes the element
    // lacks get no entry at all, and a missing height counts as 0 in the flip: 320 - 4 = 316.
    const core::Value::Dictionary& unnamed = plain->objects()[1];
    EXPECT_FALSE(unnamed.contains("name"));
    EXPECT_FALSE(unnamed.contains("height"));
    EXPECT_EQ(unnamed.at("y").asInteger(), 320 - 4);
    ASSERT_NE(plain->propertyNamed("layer"), nullptr);
    EXPECT_EQ(*plain->propertyNamed("layer"), "top");
    EXPECT_EQ(plain->objectNamed("window"), nullptr);
    // The end of an object closes the group for properties.
    EXPECT_EQ(plain->propertyNamed("afterObjects"), nullptr);

    const CCTMXObjectGroup* shifted = info->objectGroups()[1].get();
    // A group's x and y are counted in tiles while an object's are in pixels: 1 * 32 = 32 and 2 *
    // 32 = 64.
    EXPECT_EQ(shifted->positionOffset(), (gfx::Point{32, 64}));
    EXPECT_EQ(shifted->objects()[0].at("x").asInteger(), 10 + 32);
    // The offset is added before the flip, so a positive one moves the object down: 320 - 84 - 16
    // = 220, against 284 without it.
    EXPECT_EQ(shifted->objects()[0].at("y").asInteger(), 320 - (20 + 64) - 16);
}

TEST_F(TmxParserTest, PropertiesBelongToTheElementLastOpened) {
    // The order of the elements is what is tested, as each property goes to whatever was opened
    // last before it. Moving a block changes its owner. On the map itself, a property without a
    // value leaves no entry, so noValue is missing from the expected set.
    const std::string body =
        "<properties><property name=\"mapProp\" value=\"1\"/><property name=\"noValue\"/></properties>\n" +
        tilesetXml(1, "tiles.png",
                   "  <tile id=\"0\"><properties><property name=\"solid\" value=\"1\"/></properties></tile>\n"
                   "  <tile id=\"2\"><properties><property name=\"empty\"/></properties></tile>\n"
                   "  <properties><property name=\"afterTiles\" value=\"x\"/></properties>\n") +
        layerXml("l", 1, 1, {1}, "",
                 "<properties><property name=\"cc_vertexz\" value=\"-5\"/></properties>\n  ") +
        "<properties><property name=\"afterLayer\" value=\"y\"/></properties>\n";
    core::Ref<CCTMXMapInfo> info =
        CCTMXMapInfo::formatWithTMXFile(write("m.tmx", mapXml("orthogonal", 1, 1, 32, 32, body)));
    // A property after the end of a layer belongs to nothing.
    EXPECT_EQ(info->properties(), (CCTMXProperties{{"mapProp", "1"}}));
    // With a first gid of 1, local tiles 0 and 2 are stored under 1 and 3.
    EXPECT_EQ(info->tileProperties().at(1), (CCTMXProperties{{"solid", "1"}}));
    // A property after the tiles belongs to the last tile; one without a
    // value on a tile is kept empty.
    EXPECT_EQ(info->tileProperties().at(3), (CCTMXProperties{{"empty", ""}, {"afterTiles", "x"}}));
    // Property values are kept as text, so the number -5 stays the string "-5".
    EXPECT_EQ(info->layers()[0]->properties(), (CCTMXProperties{{"cc_vertexz", "-5"}}));
}

TEST(TmxTilesetTest, RectForGIDWithMarginAndSpacing) {
    core::Ref<CCTMXTilesetInfo> tileset = CCTMXTilesetInfo::tilesetInfo();
    tileset->setTileSize(gfx::Size{32, 32});
    tileset->setSpacing(2);
    tileset->setMargin(1);
    tileset->setFirstGid(1);
    // 101 pixels is one short of three columns. The third would start at 1 + 2 * 34 = 69 and end
    // at 101, leaving no room for the margin of 1 on the far side, so two columns are counted. The
    // same holds for the rows, which makes four tiles.
    tileset->setImageSize(gfx::Size{101, 101});
    EXPECT_EQ(tileset->columns(), 2u);
    EXPECT_EQ(tileset->tileCount(), 4u);
    EXPECT_EQ(tileset->rectForGID(1), gfx::makeRect(1, 1, 32, 32));
    // Gid 4 is index 3, so column 1 and row 1 of a two-column image. Each tile advances by 32 + 2,
    // and the margin comes on top: 1 + 34 = 35.
    EXPECT_EQ(tileset->rectForGID(4), gfx::makeRect(35, 35, 32, 32));
    // With four tiles from gid 1 the valid range is 1 to 4. The checks take the last id inside it
    // and the nearest ones outside on both ends.
    EXPECT_TRUE(tileset->containsGID(4));
    EXPECT_FALSE(tileset->containsGID(5));
    EXPECT_FALSE(tileset->containsGID(0));
    EXPECT_FALSE(tileset->containsGID(0x80000001u));  // a flag bit set
}

TEST(TmxTilesetTest, AnImageNarrowerThanOneTileIsRefusedInsteadOfDividingByZero) {
    core::Ref<CCTMXTilesetInfo> tileset = CCTMXTilesetInfo::tilesetInfo();
    tileset->setTileSize(gfx::Size{32, 32});
    tileset->setFirstGid(1);
    // Only the width is too small, as the height has room for two rows. Splitting an index into
    // row and column divides by the column count, which is 0 here, so rectForGID has to refuse
    // first.
    tileset->setImageSize(gfx::Size{16, 64});
    EXPECT_EQ(tileset->columns(), 0u);
    expectAssertion([&] { tileset->rectForGID(1); }, "TMX: the tileset image is narrower than one tile");
}

TEST_F(TmxParserTest, ShortLayerDataIsCompletedWithEmptyTiles) {
    // Three numbers for a 2 × 2 layer: the fourth must not be read past the data.
    const std::string layer =
        "<layer name=\"l\" width=\"2\" height=\"2\">" + dataXml({7, 8, 9}, Encoding::Gzip) + "</layer>";
    core::LogCapture logs{"has 3 of 4 tiles; the rest are empty"};
    core::Ref<CCTMXMapInfo> info = CCTMXMapInfo::formatWithTMXFile(
        write("m.tmx", mapXml("orthogonal", 2, 2, 32, 32, tilesetXml() + layer)));
    // tilesOf reads all four cells, so the array must have the full size of the layer, with 0 in
    // the cell that got no data.
    EXPECT_EQ(tilesOf(info->layers()[0].get()), (std::vector<uint32_t>{7, 8, 9, 0}));
    EXPECT_TRUE(logs.contains("TMX: layer 'l' has 3 of 4 tiles; the rest are empty"));
}

TEST_F(TmxParserTest, MalformedMapsFailWithAClearAssertion) {
    // The cases that write out a bare map element give no orientation, which is logged with
    // nothing after the colon before the parse fails.
    core::testing::expectLog("TMX: unsupported orientation:");
    const std::string ts = tilesetXml();
    const std::string kTiles = "tilewidth=\"32\" tileheight=\"32\"";  // a map needs a tile size
    // The first four cases break the XML itself and share the general parse error. The others are
    // well-formed and fail on their layer, each with its own message. The huge size multiplies to
    // 10,000,000,000 cells, more than 32 bits can count.
    const struct {
        const char* what;
        std::string text;
        std::string message;  // "" = the parse error message for the file
    } cases[] = {
        {"not XML", "this is not a map", ""},
        {"unclosed element", "<map " + kTiles + "><layer>", ""},
        {"mismatched tags", "<map " + kTiles + "></layer>", ""},
        {"external entity",
         "<!DOCTYPE map [<!ENTITY e SYSTEM \"/etc/passwd\">]><map " + kTiles + ">&e;</map>", ""},
        {"plain XML tiles",
         mapXml("orthogonal", 1, 1, 32, 32,
                ts + "<layer width=\"1\" height=\"1\"><data><tile gid=\"1\"/></data></layer>"),
         "TMX: plain XML layer data (<tile> elements) is not supported"},
        {"CSV tiles",
         mapXml("orthogonal", 1, 1, 32, 32,
                ts + "<layer width=\"1\" height=\"1\"><data encoding=\"csv\">1</data></layer>"),
         "TMX: csv layer data is not supported"},
        {"other encoding",
         mapXml("orthogonal", 1, 1, 32, 32,
                ts + "<layer width=\"1\" height=\"1\"><data encoding=\"hex\">01</data></layer>"),
         "TMX tile map: Only base64 and/or gzip maps are supported"},
        {"other compression",
         mapXml("orthogonal", 1, 1, 32, 32,
                ts + "<layer width=\"1\" height=\"1\"><data encoding=\"base64\" "
                     "compression=\"zstd\">AQAAAA==</data></layer>"),
         "TMX: unsupported compression method"},
        {"negative size", mapXml("orthogonal", 1, 1, 32, 32, ts + "<layer width=\"-3\" height=\"2\"/>"),
         "TMX: invalid layer size"},
        {"huge size", mapXml("orthogonal", 1, 1, 32, 32, ts + "<layer width=\"100000\" height=\"100000\"/>"),
         "TMX: invalid layer size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write("bad.tmx", c.text);
        // The parse error contains the path, which is known only once the file is written, so the
        // table cannot hold it and marks it with an empty message.
        const std::string message = c.message.empty() ? "Error parsing file: " + path + "." : c.message;
        expectAssertion([&] { CCTMXMapInfo::formatWithTMXFile(path); }, message);
    }
}

TEST_F(TmxParserTest, UndecodableDataLeavesTheLayerWithoutTilesAndParsingGoesOn) {
    // Two stages can fail, base64 decoding and inflating, and each logs its own line. Neither
    // raises an assertion, unlike an encoding or compression the parser doesn't know.
    core::testing::expectLog("TMX: TMXTiledMap: decode data error");
    core::testing::expectLog("TMX: inflateMemory failed");
    const struct {
        const char* what;
        const char* data;
    } cases[] = {
        {"empty", "<data encoding=\"base64\"></data>"},
        {"not base64", "<data encoding=\"base64\">!!!!</data>"},
        {"not gzip", "<data encoding=\"base64\" compression=\"gzip\">AQAAAAIAAAA=</data>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The intact layer b comes after the broken one to show that nothing left over from the
        // failure spoils the next layer's data.
        const std::string body = tilesetXml() + "<layer name=\"a\" width=\"1\" height=\"1\">" + c.data +
                                 "</layer>" + layerXml("b", 1, 1, {2});
        core::Ref<CCTMXMapInfo> info =
            CCTMXMapInfo::formatWithTMXFile(write("m.tmx", mapXml("orthogonal", 1, 1, 32, 32, body)));
        ASSERT_EQ(info->layers().size(), 2u);
        // The broken layer keeps its place in the list, so later layers keep their indices, but
        // its tiles are null. Code that walks the layers must check for that.
        EXPECT_EQ(info->layers()[0]->tiles(), nullptr);
        EXPECT_EQ(tilesOf(info->layers()[1].get()), (std::vector<uint32_t>{2}));
    }
}

TEST_F(TmxParserTest, AMissingFileParsesAsNothing) {
    core::Ref<CCTMXMapInfo> info = CCTMXMapInfo::formatWithTMXFile(file("absent.tmx"));
    // The result is an empty record and not null, so testing the pointer doesn't tell a caller
    // that the file was missing.
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->tilesets().empty());
    EXPECT_TRUE(info->layers().empty());
}

TEST_F(TmxParserTest, ElementsOutOfPlaceAreIgnoredSafely) {
    // Tiles, images, data and objects with no tileset, layer or group to go to.
    const std::string body =
        "<tile id=\"1\"/><image source=\"x.png\"/><object x=\"1\" y=\"2\"/>"
        "<data encoding=\"base64\">AQAAAA==</data><property name=\"p\" value=\"v\"/>";
    core::Ref<CCTMXMapInfo> info =
        CCTMXMapInfo::formatWithTMXFile(write("m.tmx", mapXml("orthogonal", 1, 1, 32, 32, body)));
    // The data element had no layer to fill, and none was created for it.
    EXPECT_TRUE(info->layers().empty());
    // The tile counts from 0; the end of the object closed it for properties.
    EXPECT_EQ(info->tileProperties().at(1), CCTMXProperties{});
    EXPECT_TRUE(info->properties().empty());
}

// Every case in a child process: a clear refusal (or a load, for valid
// ones), within the time and memory of the isolated run.
TEST(TmxHostileTest, HostileMapsAreRefusedWithinLimits) {
    // This test doesn't use the fixture, so it makes its own directory. All cases write to the
    // same path in turn.
    core::testing::TempDir dir;
    for (const enginetest::HostileTmx& c : enginetest::hostileTmxMaps()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("hostile.tmx");
        assets::writeFile(path, assets::Bytes(c.bytes.begin(), c.bytes.end()));
        // The child's lines come back: a refusal's assertion line, and the
        // tileset picture the maps name, which is not there.
        core::LogCapture log{"*** Assertion failure in ", "'tiles.png' (named in "};
        // The body runs in the child, where a failed expectation would not reach this process. It
        // reports its outcome by returning for success or throwing for failure, and prints the
        // reason to stderr.
        EXPECT_TRUE(core::testing::runsWithinLimits([&] {
            try {
                core::Ref<CCTMXMapInfo> info = CCTMXMapInfo::formatWithTMXFile(path);
                // An empty refusal marks a map that has to load. A map that loads although it
                // should be refused, or a null result, falls through to the message and the throw.
                if (c.refusal.empty() && info) return;
                std::fprintf(stderr, "%s: loaded, expected \"%s\"\n", c.name.c_str(), c.refusal.c_str());
            } catch (const core::AssertionFailure& e) {
                // The text must match exactly, so a map stopped by some other assertion than the
                // intended one counts as a failure.
                if (e.message() == c.refusal) return;
                std::fprintf(stderr, "%s: refused with \"%s\"\n", c.name.c_str(), e.message().c_str());
            }
            throw std::runtime_error("unexpected outcome");
        }));
        if (!c.refusal.empty()) {
            // The parent looks for the refusal in the lines that came back from the child, after
            // the colon that ends the location part.
            EXPECT_TRUE(log.contains(": " + c.refusal)) << "the refusal was logged";
        }
    }
}

TEST_F(TmxParserTest, ObjectPositionsOutsideTheIntRangeAreClamped) {
    // The map is 2^62 pixels high and the group's offset -2^62: the flipped y
    // adds up past the 64-bit range before it is clamped.
    const std::string xml =
        "<map orientation=\"orthogonal\" width=\"1\" height=\"2147483647\" tilewidth=\"32\" "
        "tileheight=\"2147483647\"><objectgroup name=\"g\" x=\"-2147483648\" y=\"-2147483648\">"
        "<object x=\"-2147483648\" y=\"-2147483648\" height=\"-2147483648\"/>"
        "<object x=\"2147483647\" y=\"3\"/></objectgroup></map>";
    // Both corners of the range are reached through the offset: the group's x is -2^31 tiles of 32
    // pixels, which is -2^36, and its y is about -2^62.
    core::Ref<CCTMXMapInfo> info = CCTMXMapInfo::formatWithTMXFile(write("m.tmx", xml));
    ASSERT_EQ(info->objectGroups().size(), 1u);
    const auto& objects = info->objectGroups()[0]->objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].at("x").asInteger(), INT32_MIN);
    // Flipping subtracts the negative offset from the map height, so two amounts of about 2^62 add
    // up and the result is held at the top of the range.
    EXPECT_EQ(objects[0].at("y").asInteger(), INT32_MAX);
    // This is the x check that tells clamping from wrapping. Cut to 32 bits, the sum would come
    // out as 2^31 - 1, while the first object's x gives INT32_MIN either way.
    EXPECT_EQ(objects[1].at("x").asInteger(), INT32_MIN);  // 2^31 - 1 plus an offset of -2^36
}

}  // namespace
}  // namespace tilemaptest
