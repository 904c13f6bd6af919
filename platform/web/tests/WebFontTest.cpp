// A page's text in any script: characters the page's face lacks come from
// an installed face that has them, as in the rest of the program's text.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/testing/TextInk.h"
#include "platform/web/WebFont.h"

namespace {

TEST(WebFont, AMixedNameDrawsWithoutReplacementBoxesInEveryFamily) {
    for (const char* family : {"sans-serif", "\"Times New Roman\", serif", "monospace"}) {
        for (const int weight : {400, 700}) {
            SCOPED_TRACE(::testing::Message() << family << " " << weight);
            std::unique_ptr<web::WebFont> font = web::WebFont::make(family, 20, weight, false, 0);
            ASSERT_TRUE(font);
            auto drawn = [&](const std::string& text) {
                return gfx::testing::inkOf(40, 30, [&](gfx::BitmapContext& canvas) {
                    font->draw(canvas, text, 4, 22, gfx::Color::black());
                });
            };
            std::string box;
            gfx::appendUtf8(gfx::testing::kCodePointNoFaceHas, box);
            const std::vector<uint8_t> boxInk = drawn(box);
            ASSERT_TRUE(gfx::testing::hasInk(boxInk));
            for (char32_t c : gfx::decodeUtf8("Ёж 山田さくら 王小明 김민준")) {
                if (c == ' ') continue;
                SCOPED_TRACE(uint32_t(c));
                std::string one;
                gfx::appendUtf8(c, one);
                const std::vector<uint8_t> ink = drawn(one);
                EXPECT_TRUE(gfx::testing::hasInk(ink));
                EXPECT_NE(ink, boxInk) << "drawn as a replacement box";
                EXPECT_GE(font->textWidth(one), c >= 0x3000 ? 18 : 8)
                    << "measured with the face that draws it";
            }
        }
    }
}

}  // namespace
