// Bitmap-font labels: the description format (values by position, skipped
// lines, kerning, line ends), the configuration cache and its purge, layout
// and sprite reuse, malformed descriptions, the page image found next to its
// description, and a DejaVu font's text on screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/director/EngineServices.h"
#include "engine/director/PurgeRegistry.h"
#include "engine/labels/CCBitmapFontAtlas.h"
#include "engine/testing/SpriteTestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/core/testing/LogExpectations.h"

namespace {

using spritetest::rgba;

// A font of flat blocks: 'A' red 8 × 10, 'B' green 6 × 12, 'C' blue 4 × 4,
// line height 16; kerning A→B −2, and a pair starting with 65535.
const char* kBlocks =
    "info face=\"Blocks\" size=16 bold=0 italic=0\n"
    "common lineHeight=16 base=12 scaleW=64 scaleH=32 pages=1 packed=0\n"
    "page id=0 file=\"blocks.png\"\n"
    "chars count=3\n"
    "char id=65 x=0  y=0 width=8 height=10 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=0\n"
    "char id=66 x=8  y=0 width=6 height=12 xoffset=0 yoffset=0 xadvance=8  page=0 chnl=0\n"
    "char id=67 x=16 y=0 width=4 height=4  xoffset=2 yoffset=6 xadvance=6  page=0 chnl=0\n"
    "kernings count=3\n"
    "kerning first=65 second=66 amount=-2\n"
    "kerning first=65535 second=67 amount=5\n"
    "kerning first=65 second=66 amount=-7\n";

// Checks bitmap-font labels from the description file through to pixels on the screen. The fixture
// writes a small block font and its page image into the test's folder, so positions and colours
// can be worked out by hand. Loading a label reads the description into a configuration that
// labels of the same font share through a cache; setString then lays out one child sprite per
// character. Tests inspect the configuration, the sprite positions or the rendered pixels. The
// cache is emptied after each test, since it would otherwise outlive the files it was read from.
class BitmapFont : public spritetest::GLTest {
protected:
    void SetUp() override {
        spritetest::GLTest::SetUp();
        engine::installEngineServices();  // the purge hooks, as the director installs them
        writeBlocks(dir_.path(), "blocks", kBlocks, {255, 0, 0, 255});
    }
    void TearDown() override {
        // The purge comes before the base class takes down what it set up, so the next test starts
        // by reading its own files.
        CCBitmapFontAtlas::purgeCachedData();
        spritetest::GLTest::TearDown();
    }
    static void writeBlocks(const std::string& dir, const std::string& base, const std::string& fnt,
                            assets::Rgba aColour) {
        testassets::writeText(dir + "/" + base + ".fnt", fnt);
        // The three blocks repeat the rectangles of the description: A covers x 0 to 7 and y 0 to
        // 9, B x 8 to 13 and y 0 to 11, C x 16 to 19 and y 0 to 3. Changing a char line in kBlocks
        // means changing the matching block here. The colour of A is a parameter so that two pages
        // with the same layout can be told apart.
        const assets::Bytes page = assets::pattern(64, 32, [&](int x, int y) {
            if (x < 8 && y < 10) return aColour;
            if (x >= 8 && x < 14 && y < 12) return assets::Rgba{0, 255, 0, 255};
            if (x >= 16 && x < 20 && y < 4) return assets::Rgba{0, 0, 255, 255};
            return assets::Rgba{0, 0, 0, 0};
        });
        assets::writeFile(dir + "/" + base + ".png", assets::encodePng(page, 64, 32));
    }
    // A character's sprite carries its index in the text as its tag. The label must have a child
    // with that tag, as the result is used without a check.
    static gfx::Point charPosition(CCBitmapFontAtlas* l, int i) { return l->getChildByTag(i)->position(); }
};

TEST_F(BitmapFont, TheDescriptionIsReadByPosition) {
    CCBitmapFontConfiguration* c = FNTConfigLoadFile("blocks.fnt");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->commonHeight(), 16u);
    EXPECT_EQ(c->atlasName(), file("blocks.png"));
    const ccBitmapFontDef* a = c->definition('A');
    EXPECT_EQ(a->charID, 65u);
    EXPECT_EQ(a->rect, gfx::makeRect(0, 0, 8, 10));
    EXPECT_EQ(a->xOffset, 1);
    EXPECT_EQ(a->yOffset, 2);
    EXPECT_EQ(a->xAdvance, 10);
    // "chars count=3" is not a definition of character 3.
    EXPECT_EQ(c->definition(3)->rect, gfx::kRectZero);
    // The table ends at character 2047; asking beyond it gives null, while an undefined character
    // inside it has an empty rectangle.
    EXPECT_EQ(c->definition(2048), nullptr);
    // A pair listed twice keeps its first amount; keys from 65535 are fine.
    EXPECT_EQ(c->kerningCount(), 2u);
    // The first of the two lines for this pair says −2, the later one −7. A pair applies in one
    // direction, so the reversed pair below gives 0.
    EXPECT_EQ(c->kerningAmount(65, 66), -2);
    EXPECT_EQ(c->kerningAmount(65535, 67), 5);
    EXPECT_EQ(c->kerningAmount(66, 65), 0);
    EXPECT_NE(c->description().find("| Kernings:2 | Image = blocks.png>"), std::string::npos)
        << c->description();

    // Windows line ends read the same.
    std::string crlf;
    // The page line ends in the quoted file name, so with these line ends a carriage return
    // directly follows the closing quote and must not become part of the name.
    for (char ch : std::string(kBlocks)) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    testassets::writeText(file("crlf.fnt"), crlf);
    CCBitmapFontConfiguration* d = FNTConfigLoadFile("crlf.fnt");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->atlasName(), file("blocks.png"));
    EXPECT_EQ(d->definition('C')->rect, c->definition('C')->rect);
    EXPECT_EQ(d->kerningAmount(65, 66), -2);
}

TEST_F(BitmapFont, CharactersArePlacedWithOffsetsAdvancesAndKerning) {
    core::Ref<CCBitmapFontAtlas> l = CCBitmapFontAtlas::bitmapFontAtlasWithString("AB", "blocks.fnt");
    ASSERT_TRUE(l);
    // A position is the centre of the sprite: x is the sum of earlier advances plus offset, half
    // the width and kerning, y is the line height less offset and half the height.
    EXPECT_EQ(charPosition(l.get(), 0), (gfx::Point{5, 9}));        // 0 + 1 + 8/2, 16 − 2 − 10/2
    EXPECT_EQ(charPosition(l.get(), 1), (gfx::Point{13 - 2, 10}));  // 10 + 0 + 6/2, kerned by −2
    // The width adds the advances and the kerning, 10 + 8 − 2 = 16. The height is the line height,
    // whatever the characters measure.
    EXPECT_EQ(l->contentSize(), (gfx::Size{10 + 8 - 2, 16}));
    EXPECT_EQ(l->anchorPoint(), (gfx::Point{0.5f, 0.5f}));

    struct Case {
        const char* text;
        std::vector<gfx::Point> positions;
        float width;
    } cases[] = {
        {"C", {{2 + 2 + 5, 16 - 6 - 2}}, 6 + 5},  // the pair (65535, C) applies to a first C
        {"AC", {{5, 9}, {10 + 2 + 2, 8}}, 16},
        {"AZ", {{5, 9}, {10, 16}}, 10},  // an undefined character: empty, no advance
    };
    // One label runs through all the texts, so each setString also has to start again from an
    // empty width. The kerning of a first C counts toward the width: 6 + 5 = 11.
    for (const Case& c : cases) {
        l->setString(c.text);
        for (size_t i = 0; i < c.positions.size(); ++i)
            EXPECT_EQ(charPosition(l.get(), int(i)), c.positions[i]) << c.text;
        EXPECT_EQ(l->contentSize().width, c.width) << c.text;
    }

    // Shortening reuses the sprites and hides the rest.
    l->setString("ABCAB");
    // Five characters need five sprites. After the change to two the count stays 5, so the number
    // of children says nothing about the length of the text; the visible ones have to be counted.
    ASSERT_EQ(l->children()->count(), 5u);
    l->setString("BA");
    EXPECT_EQ(l->children()->count(), 5u);
    int visible = 0;
    for (CCNode* n : l->children()->objectsAs<CCNode>()) visible += n->visible() ? 1 : 0;
    EXPECT_EQ(visible, 2);

    // On screen: centred on its position.
    l->setString("AB");
    l->setPosition({100, 100});
    render(l.get());
    // The label is 16 by 16 and centred on (100, 100), so its lower left corner is at (92, 92).
    // Adding the sprite centres (5, 9) and (11, 10) hits the middle of A and of B.
    EXPECT_EQ(pixel(100 - 8 + 5, 100 - 8 + 9), rgba(255, 0, 0));
    EXPECT_EQ(pixel(100 - 8 + 11, 100 - 8 + 10), rgba(0, 255, 0));
    // A reaches from y = 4 to y = 14 inside the label, so this pixel just above it is bare
    // background.
    EXPECT_EQ(pixel(100 - 8 + 5, 100 - 8 + 15), 0u);
    l->setColor(ccc3(0, 0, 255));
    render(l.get());
    // The product has no colour left but is still opaque, which sets it apart from the 0 of the
    // background.
    EXPECT_EQ(pixel(100 - 8 + 11, 100 - 8 + 10), 0x000000FFu);  // green × blue
    EXPECT_EQ(l->color(), ccc3(0, 0, 255));
}

TEST_F(BitmapFont, AnEmptyTextMakesALabelThatGrowsLater) {
    core::Ref<CCBitmapFontAtlas> l = CCBitmapFontAtlas::bitmapFontAtlasWithString("", "blocks.fnt");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->contentSize(), gfx::kSizeZero);
    // The atlas has room for at least one quad even with no text, and drawing it with none must
    // work. The longer text then has to make it grow.
    EXPECT_GE(l->textureAtlas()->capacity(), 1u);
    render(l.get());
    l->setString("ABC");
    EXPECT_EQ(l->children()->count(), 3u);
    // The width is 10 + 8 − 2 + 6 = 22; B and C have no kerning between them.
    EXPECT_EQ(l->contentSize(), (gfx::Size{10 + 8 - 2 + 6, 16}));
}

TEST_F(BitmapFont, LabelsShareOneConfigurationUntilThePurge) {
    core::Ref<CCBitmapFontAtlas> a = CCBitmapFontAtlas::bitmapFontAtlasWithString("A", "blocks.fnt");
    core::Ref<CCBitmapFontAtlas> b = CCBitmapFontAtlas::bitmapFontAtlasWithString("B", "blocks.fnt");
    EXPECT_EQ(a->configuration(), b->configuration());
    // The purge goes through the registry and so depends on the hooks installed in SetUp, unlike
    // the direct call in TearDown.
    engine::PurgeRegistry::purge(engine::Purge::BitmapFontCache);
    core::Ref<CCBitmapFontAtlas> c = CCBitmapFontAtlas::bitmapFontAtlasWithString("C", "blocks.fnt");
    // The first label still holds the old configuration, so a new one cannot have been given the
    // same address and the comparison is reliable.
    EXPECT_NE(c->configuration(), a->configuration());
    a->setString("AB");  // a still has its own
    // A width of 16 includes the kerning of −2, so the old configuration still supplies both its
    // definitions and its pairs.
    EXPECT_EQ(a->contentSize().width, 16);
}

// Two kinds of failure are told apart: a bad description ends in an assertion, while a sound
// description whose page image is missing gives a null label and log messages. The last check uses
// a text with the euro sign, character 8364, well beyond the table of 2048.
TEST_F(BitmapFont, MalformedDescriptionsAreRefusedWithTheirMessages) {
    core::testing::expectLog("names no page image");
    core::testing::expectLog("'nothing-here.png' (named in");
    core::testing::expectLog("cannot load the page image");
    // Replaces the first occurrence of a piece of the block font's description and leaves the rest
    // valid, so a case fails for that one change. The piece must occur in the text, otherwise
    // replace throws for a position out of range.
    auto variant = [](const std::string& from, const std::string& to) {
        std::string text = kBlocks;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The messages are matched against the text of the assertion, so their spelling has to stay as
    // it is.
    struct Case {
        const char* name;
        std::string fnt;
        const char* message;
    } cases[] = {
        {"twopages", variant("pages=1", "pages=2"), "CCBitfontAtlas: only supports 1 page"},
        {"wide", variant("scaleW=64", "scaleW=99999"),
         "CCBitmapFontAtlas: page can't be larger than supported"},
        {"tall", variant("scaleH=32", "scaleH=99999"),
         "CCBitmapFontAtlas: page can't be larger than supported"},
        {"bigid", variant("char id=67", "char id=2048"), "BitmpaFontAtlas: CharID bigger than supported"},
        {"negativeid", variant("char id=67", "char id=-1"), "BitmpaFontAtlas: CharID bigger than supported"},
        {"page1", variant("page id=0", "page id=1"), "XXX: BitmapFontAtlas only supports 1 page"},
        {"nofile", variant("file=\"blocks.png\"", "file=blocks.png"),
         "BitmapFontAtlas file could not be found"},
        {"emptyfile", variant("file=\"blocks.png\"", "file=\"\""), "BitmapFontAtlas file could not be found"},
        {"nopage", variant("page id=0 file=\"blocks.png\"\n", ""),
         "Error creating config for BitmapFontAtlas"},
        {"garbage", "\x01\x02 not a font =\n=\n==", "Error creating config for BitmapFontAtlas"},
    };
    for (const Case& c : cases) {
        // Every case writes a file under its own name, which keeps a configuration cached by one
        // case from serving another.
        testassets::writeText(file(std::string(c.name) + ".fnt"), c.fnt);
        core::testing::expectAssertion(
            [&] { CCBitmapFontAtlas::bitmapFontAtlasWithString("A", std::string(c.name) + ".fnt"); },
            c.message);
    }
    {
        // A missing file is reported in the log with its name, while the assertion carries just
        // the general message; the capture lasts to the end of this block.
        core::LogCapture log{"cannot read the font description missing.fnt"};
        core::testing::expectAssertion(
            [] { CCBitmapFontAtlas::bitmapFontAtlasWithString("A", "missing.fnt"); },
            "Error creating config for BitmapFontAtlas");
        EXPECT_TRUE(log.contains("cannot read the font description missing.fnt"));
    }
    // The name is replaced inside its quotes, so the description still reads well and loading gets
    // as far as the image.
    testassets::writeText(file("noimage.fnt"), variant("blocks.png", "nothing-here.png"));
    EXPECT_FALSE(CCBitmapFontAtlas::bitmapFontAtlasWithString("A", "noimage.fnt"));
    // A character beyond the table in the text.
    core::testing::expectAssertion(
        [] { CCBitmapFontAtlas::bitmapFontAtlasWithString("A\xE2\x82\xAC", "blocks.fnt"); },
        "BitmapFontAtlas: character outside bounds");
}

TEST_F(BitmapFont, ThePageImageIsTheOneNextToTheDescription) {
    // Same image name at the bundle's root (red 'A') and in fonts/ (white 'A').
    std::filesystem::create_directories(file("fonts"));
    // Both pages have the same layout and the same file name, so the colour of A is what shows
    // which image was loaded.
    writeBlocks(file("fonts"), "blocks", kBlocks, {255, 255, 255, 255});
    core::Ref<CCBitmapFontAtlas> l = CCBitmapFontAtlas::bitmapFontAtlasWithString("A", "fonts/blocks.fnt");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->configuration()->atlasName(), file("fonts/blocks.png"));
    l->setPosition({50, 50});
    render(l.get());
    // The label for A is 10 wide and 16 high, so its corner is at (45, 42) and this is the centre
    // of the glyph. Red here would mean the page from the root.
    EXPECT_EQ(pixel(50 - 5 + 5, 50 - 8 + 9), rgba(255, 255, 255));
}

TEST_F(BitmapFont, DejaVuTextAppearsWhereItIsLaidOut) {
    const testassets::BitmapFontAsset asset = testassets::writeBitmapFont(dir_.path(), "dejavu");
    core::Ref<CCBitmapFontAtlas> l = CCBitmapFontAtlas::bitmapFontAtlasWithString("AV", "dejavu.fnt");
    ASSERT_TRUE(l);
    CCBitmapFontConfiguration* c = l->configuration();
    EXPECT_EQ(c->kerningAmount('A', 'V'), -3);
    // The expected width is built from the font's own advances, so the test does not depend on
    // their values, apart from the kerning of −3.
    EXPECT_EQ(l->contentSize().width, float(c->definition('A')->xAdvance + c->definition('V')->xAdvance - 3));
    EXPECT_EQ(l->contentSize().height, float(asset.lineHeight));

    l->setString("Hello");
    l->setPosition({160, 240});
    render(l.get());
    const gfx::Size size = l->contentSize();
    // The box is the label's rectangle around (160, 240), with one more pixel on the far sides
    // because the conversion to int cuts off fractions.
    const int x0 = int(160 - size.width / 2), x1 = int(160 + size.width / 2 + 1);
    const int y0 = int(240 - size.height / 2), y1 = int(240 + size.height / 2 + 1);
    const int inside = spritetest::GLTest::coverage(x0, y0, x1, y1);
    EXPECT_GT(inside, 150);                       // five glyphs of ink
    // The whole 320 by 480 screen holds as much ink as the box, so no glyph was drawn outside the
    // label's rectangle.
    EXPECT_EQ(coverage(0, 0, 320, 480), inside);  // and nothing elsewhere
    // The 'H' is at the left, the 'o' at the right, each of white ink.
    EXPECT_GT(coverage(x0, y0, x0 + 14, y1), 20);
    EXPECT_GT(coverage(x1 - 14, y0, x1, y1), 20);
}

}  // namespace
