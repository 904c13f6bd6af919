// A page's text in any script: characters the page's face lacks come from
// an installed face that has them, as in the rest of the program's text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Utf8.h"
#include "platform/gfx/FontShaping.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/gfx/testing/TextInk.h"
#include "platform/web/WebFont.h"

namespace {

TEST(WebFont, AMixedNameDrawsWithoutReplacementBoxesInEveryFamily) {
    for (const char* family : {"sans-serif", "\"Times New Roman\", serif", "monospace"}) {
        for (const int weight : {400, 700}) {
            SCOPED_TRACE(::testing::Message() << family << " " << weight);
            std::unique_ptr<web::WebFont> font = web::WebFont::make(family, 20, weight, false, 0);
            ASSERT_TRUE(font);
            const std::string name = "Ёж 山田さくら 王小明 김민준";
            EXPECT_EQ(
                gfx::testing::charactersDrawnAsBoxes(name,
                                                     [&](gfx::BitmapContext& canvas, const std::string& one) {
                                                         font->draw(canvas, one, 4, 22, gfx::Color::black());
                                                     }),
                U"");
            for (char32_t c : gfx::decodeUtf8(name)) {  // measured with the face that draws it
                std::string one;
                core::appendUtf8(c, one);
                EXPECT_GE(font->textWidth(one), c >= 0x3000 ? 18 : c == ' ' ? 4 : 8) << uint32_t(c);
            }
        }
    }
}

// A word of a page in Arabic, Hebrew or Thai letters is measured and drawn
// as the labels shape it: joined, right to left, marks placed.
TEST(WebFont, AWordThatNeedsShapingIsMeasuredAndDrawnShaped) {
    std::unique_ptr<web::WebFont> font = web::WebFont::make("sans-serif", 20, 400, false, 0);
    ASSERT_TRUE(font);
    core::Ref<gfx::Font> face = gfx::SystemFont::fontForName(font->platformName());
    ASSERT_TRUE(face);
    for (const char* word : {"سارة", "שרה", "สมชาย"}) {
        SCOPED_TRACE(word);
        const std::u32string text = gfx::decodeUtf8(word);
        gfx::ShapedLine line = gfx::shapeLine(*face, text, 20, gfx::paragraphDirection(text));
        EXPECT_EQ(font->textWidth(word), int(std::ceil(line.width - 0.001f)));
        ASSERT_TRUE(gfx::needsShaping(text));
        const std::vector<uint8_t> drawn = gfx::testing::inkOf(120, 30, [&](gfx::BitmapContext& canvas) {
            font->draw(canvas, word, 4, 22, gfx::Color::black());
        });
        EXPECT_EQ(drawn, gfx::testing::inkOf(120, 30, [&](gfx::BitmapContext& canvas) {
                      for (gfx::Point& p : line.positions) p = gfx::Point{4 + p.x, 22 + p.y};
                      canvas.setTextMatrix(gfx::AffineTransform{1, 0, 0, -1, 0, 0});
                      canvas.setFont(face.get());
                      canvas.setFontSize(20);
                      canvas.showGlyphsAtPositions(line.glyphs.data(), line.positions.data(),
                                                   line.glyphs.size());
                  }));
    }
}

}  // namespace
