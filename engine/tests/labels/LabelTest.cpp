// TrueType text labels: sized to their text or to a fixed box, a new texture
// for every string, the forbidden plain init, and text drawn where the label
// is.
#include <gtest/gtest.h>

#include "engine/labels/CCLabel.h"
#include "engine/testing/SpriteTestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"

namespace {

class Label : public spritetest::GLTest {};

TEST_F(Label, SizesItselfToItsTextOrKeepsItsBox) {
    core::Ref<CCLabel> l = CCLabel::labelWithString("Hi", "Helvetica", 24);
    ASSERT_TRUE(l);
    const gfx::Size small = l->contentSize();
    EXPECT_GT(small.width, 10);
    EXPECT_GE(small.height, 24);
    EXPECT_EQ(l->textureRect(), (gfx::Rect{gfx::kPointZero, l->texture()->contentSize()}));
    // Each texture is kept while it is compared: a texture let go may give
    // its GL name to the next one.
    core::Ref<CCTexture2D> first(l->texture());

    l->setString("Hello, wide world");
    EXPECT_GT(l->contentSize().width, small.width * 3);
    EXPECT_EQ(l->contentSize().height, small.height);
    EXPECT_NE(l->texture(), first.get());
    EXPECT_NE(l->texture()->name(), first->name());

    // The same string again renders a new texture all the same.
    core::Ref<CCTexture2D> before(l->texture());
    l->setString("Hello, wide world");
    EXPECT_NE(l->texture(), before.get());
    EXPECT_NE(l->texture()->name(), before->name());

    core::Ref<CCLabel> boxed =
        CCLabel::labelWithString("a long line of words that cannot fit in the box", gfx::Size{100, 80},
                                 gfx::TextAlignment::Left, "Helvetica", 16);
    ASSERT_TRUE(boxed);
    EXPECT_EQ(boxed->contentSize(), (gfx::Size{100, 80}));
    boxed->setString("short");
    EXPECT_EQ(boxed->contentSize(), (gfx::Size{100, 80}));
    EXPECT_NE(l->description().find("| FontName = Helvetica, FontSize = 24.0>"), std::string::npos)
        << l->description();
}

TEST_F(Label, PlainInitIsRefused) {
    // Through a label made properly, whose init() is then called again.
    core::Ref<CCLabel> l = CCLabel::labelWithString("x", "Helvetica", 12);
    core::testing::expectException([&] { l->init(); }, "LabelInit",
                                   "Use initWithString:dimensions:aligment:fontName:font instead");
}

TEST_F(Label, TextIsDrawnInsideTheLabel) {
    core::Ref<CCLabel> l = CCLabel::labelWithString("WWW", "Helvetica", 32);
    l->setPosition({160, 240});
    l->setColor(ccc3(255, 0, 0));
    render(l.get());
    const gfx::Size s = l->contentSize();
    const int x0 = int(160 - s.width / 2), x1 = int(160 + s.width / 2 + 1);
    const int y0 = int(240 - s.height / 2), y1 = int(240 + s.height / 2 + 1);
    const int inside = coverage(x0, y0, x1, y1);
    EXPECT_GT(inside, 200);
    EXPECT_EQ(coverage(0, 0, 320, 480), inside);
    // Red ink: somewhere a fully covered pixel is pure red.
    bool red = false;
    for (int y = y0; y < y1 && !red; ++y)
        for (int x = x0; x < x1 && !red; ++x) red = pixel(x, y) == spritetest::rgba(255, 0, 0);
    EXPECT_TRUE(red);
}

}  // namespace
