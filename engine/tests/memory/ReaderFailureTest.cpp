// The engine's readers of outside input under memory exhaustion: TGA and
// PVR pictures, TMX maps and bitmap font descriptions, each with its 1st,
// 2nd, ... allocation failing in turn (readsWholeOrReportsEachFailedAllocation):
// refused or std::bad_alloc, never a result in part, nothing leaked (the
// suite runs under LeakSanitizer), and a normal read right after whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/labels/CCBitmapFontAtlas.h"
#include "engine/support/PVRTC.h"
#include "engine/support/TGAlib.h"
#include "engine/testing/SpriteTestSupport.h"
#include "engine/tilemaps/CCTMXXMLParser.h"
#include "platform/core/testing/ReaderUnderFailingAllocations.h"
#include "platform/core/testing/TempDir.h"
#include "platform/gfx/testing/AssetMaker.h"

namespace {

using core::testing::ReadOutcome;

// Feeds small generated inputs to each reader inside a lambda that
// readsWholeOrReportsEachFailedAllocation runs again for each failing allocation. A reader that
// declines makes the lambda return Refused; a result that was returned goes through outcome(),
// where a full match is Whole and anything missing or altered is Wrong. Inputs, and in all but the
// PVR test a reference reading, are made before the lambda, so no failing allocation touches them.
// Since the lambda runs repeatedly, it must release what it reads and leave the shared reference
// unchanged.
ReadOutcome outcome(bool whole) {
    return whole ? ReadOutcome::Whole : ReadOutcome::Wrong;
}

TEST(ReaderFailure, TgaPicturesOfEachKind) {
    core::testing::TempDir dir;
    // Red and alpha vary with x and green with y, so a shifted or swapped pixel fails the
    // comparison. The largest values, 4 * 50 = 200 and 2 * 80 = 160, still fit a byte.
    const assets::Bytes pixels = assets::pattern(5, 3, [](int x, int y) {
        return assets::Rgba{uint8_t(x * 50), uint8_t(y * 80), 7, uint8_t(255 - x)};
    });
    const struct {
        const char* name;
        assets::TgaOptions options;
    } cases[] = {{"true colour", {2, 32, false, "an image ID"}}, {"run-length", {10, 24, true, ""}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".tga");
        assets::writeFile(path, assets::encodeTga(pixels, 5, 3, c.options));
        sImageTGA* whole = tgaLoad(path.c_str());
        ASSERT_TRUE(whole && whole->status == TGA_OK);
        // The length follows the depth the reader reports: 5 × 3 pixels take 60 bytes at 32 bits
        // and 45 at 24.
        const size_t bytes = size_t(whole->width) * size_t(whole->height) * (whole->pixelDepth / 8u);
        EXPECT_TRUE(core::testing::readsWholeOrReportsEachFailedAllocation([&] {
            sImageTGA* tga = tgaLoad(path.c_str());
            // A refusal has two forms, null or a picture whose status is not TGA_OK. The second is
            // still an object that must be destroyed, or the run would leak.
            if (!tga || tga->status != TGA_OK) {
                tgaDestroy(tga);
                return ReadOutcome::Refused;
            }
            // Width and height are compared first because the byte count comes from the reference:
            // a picture of other dimensions must not reach memcmp.
            const bool same = tga->width == whole->width && tga->height == whole->height &&
                              std::memcmp(tga->imageData, whole->imageData, bytes) == 0;
            // Destroyed only after the comparison, which reads its pixels. The reference has to
            // outlive every run, so it goes after the whole check.
            tgaDestroy(tga);
            return outcome(same);
        }));
        tgaDestroy(whole);
    }
}

TEST(ReaderFailure, PvrContainersOfEveryLevel) {
    std::vector<assets::Bytes> levels;
    // The sides run 32, 16, 8, 4, 2, 1, which makes six levels; the break ends the loop, since
    // halving 1 would give 0 and never stop. Each level is filled with its own side as the byte
    // value, so a level in another's place is noticed even if their sizes agree.
    for (uint32_t side = 32;; side /= 2) {
        levels.push_back(assets::Bytes(pvrtcLevelSize(side, side, 4), uint8_t(side)));
        if (side == 1) break;
    }
    const assets::Bytes file = assets::encodePvr(32, 32, levels);
    EXPECT_TRUE(core::testing::readsWholeOrReportsEachFailedAllocation([&] {
        PVRContents contents;
        std::string error;
        // A refusal must say why: false with an empty error counts as Wrong. The string is new in
        // each run, so a message from an earlier one cannot satisfy this.
        if (!pvrUnpack(file.data(), file.size(), &contents, &error))
            return error.empty() ? ReadOutcome::Wrong : ReadOutcome::Refused;
        // The number of levels is checked before std::equal, which steps through contents.levels
        // for as many entries as the expected list has and would run past the end of a shorter
        // one. The inner comparison checks each level's size first for the same reason.
        return outcome(
            contents.width == 32 && contents.height == 32 && contents.levels.size() == levels.size() &&
            std::equal(levels.begin(), levels.end(), contents.levels.begin(),
                       [](const assets::Bytes& a, const std::vector<uint8_t>& b) {
                           return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
                       }));
    }));
}

// A map with a tileset, properties, a layer in each encoding and an object group.
TEST(ReaderFailure, TmxMaps) {
    core::testing::TempDir dir;
    const std::string path = dir.file("m.tmx");
    const std::string tmx =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<map version=\"1.0\" orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"16\" "
        "tileheight=\"16\">\n"
        " <properties><property name=\"a map property long enough\" value=\"and its value, long "
        "too\"/></properties>\n"
        " <tileset firstgid=\"1\" name=\"tiles of the map\" tilewidth=\"16\" tileheight=\"16\">\n"
        "  <image source=\"tiles.png\"/>\n"
        "  <tile id=\"1\"><properties><property name=\"kind\" value=\"water\"/></properties></tile>\n"
        " </tileset>\n"
        " <layer name=\"compressed\" width=\"2\" height=\"2\"><data encoding=\"base64\" "
        "compression=\"zlib\">eJxjZGBgYAJiRigNAABIAAc=</data></layer>\n"
        " <layer name=\"in base64\" width=\"2\" height=\"2\"><data encoding=\"base64\">"
        "AQAAAAIAAAABAAAAAgAAAA==</data></layer>\n"
        " <objectgroup name=\"things\"><object name=\"one\" x=\"4\" y=\"8\" width=\"2\" height=\"2\">"
        "<properties><property name=\"p\" value=\"q\"/></properties></object></objectgroup>\n"
        "</map>\n";
    assets::writeFile(path, assets::Bytes(tmx.begin(), tmx.end()));
    // 32 × 16 pixels hold two 16 × 16 tiles, so the tile with id 1 that carries a property has a
    // place in the picture.
    assets::writeFile(dir.file("tiles.png"),
                      assets::encodePng(assets::solid(32, 16, assets::Rgba{1, 2, 3, 255}), 32, 16));
    const core::Ref<CCTMXMapInfo> whole = CCTMXMapInfo::formatWithTMXFile(path);
    ASSERT_TRUE(whole);
    // Both layers, compressed and plain base64, must be read here with nothing failing; otherwise
    // the runs below would be measured against a poor reference.
    ASSERT_EQ(whole->layers().size(), 2u);
    EXPECT_TRUE(core::testing::readsWholeOrReportsEachFailedAllocation([&] {
        const core::Ref<CCTMXMapInfo> info = CCTMXMapInfo::formatWithTMXFile(path);
        if (!info) return ReadOutcome::Refused;
        // Layers, tilesets and object groups are checked by count, the map size and both property
        // tables by value against the reference. A property dropped when its allocation failed
        // therefore gives Wrong, even though a map was returned.
        return outcome(info->layers().size() == 2 && info->mapSize() == whole->mapSize() &&
                       info->tilesets().size() == 1 && info->objectGroups().size() == 1 &&
                       info->tileProperties() == whole->tileProperties() &&
                       info->properties() == whole->properties());
    }));
}

// The description is read against the GL context's largest texture.
class ReaderFailureOnGl : public spritetest::GLTest {};

TEST_F(ReaderFailureOnGl, BitmapFontDescriptions) {
    core::testing::TempDir dir;
    const std::string fnt =
        "info face=\"Blocks\" size=16 bold=0 italic=0\n"
        "common lineHeight=16 base=12 scaleW=64 scaleH=32 pages=1 packed=0\n"
        "page id=0 file=\"blocks.png\"\n"
        "chars count=2\n"
        "char id=65 x=0  y=0 width=8 height=10 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=0\n"
        "char id=66 x=8  y=0 width=6 height=12 xoffset=0 yoffset=0 xadvance=8  page=0 chnl=0\n"
        "kernings count=1\n"
        "kerning first=65 second=66 amount=-2\n";
    const std::string path = dir.file("blocks.fnt");
    assets::writeFile(path, assets::Bytes(fnt.begin(), fnt.end()));
    assets::writeFile(dir.file("blocks.png"),
                      assets::encodePng(assets::solid(64, 32, assets::Rgba{1, 2, 3, 255}), 64, 32));
    const core::Ref<CCBitmapFontConfiguration> whole =
        CCBitmapFontConfiguration::configurationWithFNTFile(path);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(core::testing::readsWholeOrReportsEachFailedAllocation([&] {
        const core::Ref<CCBitmapFontConfiguration> font =
            CCBitmapFontConfiguration::configurationWithFNTFile(path);
        if (!font) return ReadOutcome::Refused;
        // 66 is the second glyph, so a table that ended after the first would give null here,
        // which is tested before the rect is used. Its width of 6 also tells it from glyph 65,
        // which is 8 wide.
        const ccBitmapFontDef* b = font->definition(66);
        // The kerning pair stands on the last line of the description, so −2 shows that reading
        // got to the end. The atlas name is compared with the reference because it holds a full
        // path, which depends on the temporary directory.
        return outcome(font->commonHeight() == 16 && font->atlasName() == whole->atlasName() &&
                       font->kerningAmount(65, 66) == -2 && b && b->rect.width() == 6);
    }));
}

}  // namespace
