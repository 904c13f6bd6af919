// Character-map labels and their atlas-node base: cells for characters,
// wrapping below the start character, shorter strings, colour, refusal of
// cells larger than the map, empty strings, and pixels on screen.
#include <gtest/gtest.h>

#include "engine/labels/CCLabelAtlas.h"
#include "engine/testing/SpriteTestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"

namespace {

using spritetest::rgba;
using testassets::digitColor;

// Checks labels drawn from digits.png in two ways: by reading the quads, sizes and colours a label
// holds, and by rendering it and sampling pixels. The fixture's labels use 16 × 24 cells starting
// at '0', so digit d is cell d of a 256 × 32 texture, and the expected numbers follow from that.
// setString changes a living label, so a test has to render again before it samples the new text.
class LabelAtlas : public spritetest::GLTest {
protected:
    core::Ref<CCLabelAtlas> label(const std::string& text) {
        return CCLabelAtlas::labelAtlasWithString(text, "digits.png", testassets::kCharCellWidth,
                                                  testassets::kCharCellHeight, '0');
    }
};

TEST_F(LabelAtlas, EachCharacterShowsItsCell) {
    core::Ref<CCLabelAtlas> l = label("10");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->contentSize(), (gfx::Size{32, 24}));
    // 256 / 16 gives 16 cells in a row, and 32 / 24 rounds down to one full row.
    EXPECT_EQ(l->itemsPerRow(), 16);
    EXPECT_EQ(l->itemsPerColumn(), 1);
    const ccV3F_C4B_T2F_Quad* q = l->textureAtlas()->quads();
    EXPECT_EQ(q[0].bl.vertices, (ccVertex3F{0, 0, 0}));
    EXPECT_EQ(q[0].tr.vertices, (ccVertex3F{16, 24, 0}));
    EXPECT_EQ(q[1].bl.vertices, (ccVertex3F{16, 0, 0}));
    EXPECT_EQ(q[0].tl.texCoords, (ccTex2F{16 / 256.f, 0}));  // cell 1
    EXPECT_EQ(q[1].tl.texCoords, (ccTex2F{0, 0}));           // cell 0
    EXPECT_EQ(q[1].br.texCoords, (ccTex2F{16 / 256.f, 24 / 32.f}));

    // The label now covers x 50 to 82 and y 50 to 74. The samples at x 58 and 74 fall inside the
    // first and second cell, while x 84 and y 76 lie just outside.
    l->setPosition({50, 50});
    render(l.get());
    EXPECT_EQ(pixel(58, 60), rgba(digitColor(1)));
    EXPECT_EQ(pixel(74, 60), rgba(digitColor(0)));
    EXPECT_EQ(pixel(84, 60), 0u);
    EXPECT_EQ(pixel(58, 76), 0u);

    // A shorter string draws only its own characters.
    l->setString("7");
    EXPECT_EQ(l->contentSize(), (gfx::Size{16, 24}));
    render(l.get());
    EXPECT_EQ(pixel(58, 60), rgba(digitColor(7)));
    EXPECT_EQ(pixel(74, 60), 0u);

    // A longer one grows the atlas.
    l->setString("0123456789");
    render(l.get());
    EXPECT_GE(l->textureAtlas()->capacity(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(pixel(58 + 16 * i, 60), rgba(digitColor(i))) << i;
}

TEST_F(LabelAtlas, BytesBelowTheStartWrapAround) {
    core::Ref<CCLabelAtlas> l = label("/");  // '/' is '0' − 1: cell 255
    const float stepX = 16 / 256.f, stepY = 24 / 32.f;
    // The offset −1 wraps as a byte to 255, which splits into column 255 % 16 = 15 and row 255 /
    // 16 = 15. The texture has no such row, so the coordinates are checked and nothing is
    // rendered.
    EXPECT_EQ(l->textureAtlas()->quads()[0].tl.texCoords, (ccTex2F{15 * stepX, 15 * stepY}));
}

TEST_F(LabelAtlas, ColourOpacityAndTint) {
    core::Ref<CCLabelAtlas> l = label("5");
    ASSERT_TRUE(l->doesOpacityModifyRGB());
    l->setOpacity(128);
    // Opacity scales what is drawn, while color() keeps reporting the colour that was set.
    EXPECT_EQ(l->color(), ccc3(255, 255, 255));
    l->setColor(ccc3(255, 0, 0));
    EXPECT_EQ(l->color(), ccc3(255, 0, 0));
    l->setPosition({10, 10});
    render(l.get());
    const assets::Rgba c = digitColor(5);
    // Red is scaled by 128 / 255 along with alpha, and the red tint removes green and blue.
    EXPECT_TRUE(spritetest::near(pixel(18, 20), rgba(c.r * 128 / 255, 0, 0, 128)));
    l->setOpacityModifyRGB(false);
    EXPECT_EQ(l->color(), ccc3(255, 0, 0));
}

TEST_F(LabelAtlas, EmptyTextsAndOversizedCells) {
    core::Ref<CCLabelAtlas> empty = label("");
    ASSERT_TRUE(empty);
    // Even without characters the atlas has room for one quad, so "42" below makes it grow.
    EXPECT_EQ(empty->textureAtlas()->capacity(), 1u);
    EXPECT_EQ(empty->contentSize(), (gfx::Size{0, 24}));
    render(empty.get());
    empty->setString("42");
    EXPECT_EQ(empty->contentSize(), (gfx::Size{32, 24}));

    // A cell 300 wide exceeds the 256 of the texture and asserts, whereas a missing map just gives
    // null.
    core::testing::expectAssertion(
        [] { CCLabelAtlas::labelAtlasWithString("1", "digits.png", 300, 24, '0'); },
        "CCAtlasNode: the cell is larger than the image");
    EXPECT_FALSE(CCLabelAtlas::labelAtlasWithString("1", "no-such-map.png", 16, 24, '0'));

    core::Ref<CCAtlasNode> base = CCAtlasNode::atlasWithTileFile("digits.png", 16, 24, 4);
    core::testing::expectException([&] { base->updateAtlasValues(); }, "CCAtlasNode:Abstract",
                                   "updateAtlasValue not overriden");
}

}  // namespace
