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
            const std::string name = "Ёж 山田さくら 王小明 김민준";
            EXPECT_EQ(
                gfx::testing::charactersDrawnAsBoxes(name,
                                                     [&](gfx::BitmapContext& canvas, const std::string& one) {
                                                         font->draw(canvas, one, 4, 22, gfx::Color::black());
                                                     }),
                U"");
            for (char32_t c : gfx::decodeUtf8(name)) {  // measured with the face that draws it
                std::string one;
                gfx::appendUtf8(c, one);
                EXPECT_GE(font->textWidth(one), c >= 0x3000 ? 18 : c == ' ' ? 4 : 8) << uint32_t(c);
            }
        }
    }
}

}  // namespace
