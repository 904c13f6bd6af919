// Text in any script: a character the asked face lacks is drawn from the
// first installed face that has it, and a character it has keeps its face.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/gfx/testing/TextInk.h"

namespace {

// A player's name in Latin, Cyrillic, Japanese (kanji and kana), Chinese and
// Korean letters.
constexpr const char* kMixedName = "Ann Ёжикова 山田さくら 王小明 김민준";

bool isCjk(char32_t c) {
    return c >= 0x3000;
}

// Every named face the game uses, regular and not: each finds a face for
// each character of the name, and keeps its own for those it has.
TEST(TextFallback, EveryCharacterOfAMixedNameComesFromAFaceWhoseCharmapHasIt) {
    for (const char* name : {".SystemFont", ".SystemFont-Bold", ".SystemFont-Italic", "Helvetica-BoldOblique",
                             "Courier", "Marker Felt", "NoSuchFamily"}) {
        SCOPED_TRACE(name);
        core::Ref<gfx::Font> font = gfx::SystemFont::fontForName(name);
        ASSERT_TRUE(font);
        for (char32_t c : gfx::decodeUtf8(kMixedName)) {
            if (c == ' ') continue;
            SCOPED_TRACE(uint32_t(c));
            const gfx::FaceGlyph found = font->glyphWithFallback(c);
            ASSERT_NE(found.font, nullptr);
            ASSERT_NE(found.glyph, 0) << "no face drew it";
            EXPECT_EQ(found.font->glyphForCodePoint(c), found.glyph) << "the face's own charmap has it";
            if (font->glyphForCodePoint(c) != 0) {
                EXPECT_EQ(found.font, font.get()) << "a character the face has keeps the face";
            }
            if (isCjk(c)) {
                EXPECT_NE(found.font, font.get()) << "none of the named faces has CJK letters";
            }
            EXPECT_EQ(font->glyphWithFallback(c), found) << "the same answer again";
        }
        EXPECT_EQ(font->glyphWithFallback(gfx::testing::kCodePointNoFaceHas), (gfx::FaceGlyph{font.get(), 0}))
            << "what no face has is the face's own box";
        EXPECT_EQ(font->glyphWithFallback('\n'), (gfx::FaceGlyph{font.get(), 0})) << "never drawn";
    }
}

// Each character drawn alone leaves ink, and not the box a face draws for a
// character it lacks.
TEST(TextFallback, AMixedNameDrawsWithoutReplacementBoxes) {
    core::Ref<gfx::SystemFont> font = gfx::SystemFont::systemFontOfSize(20);
    ASSERT_TRUE(font);
    EXPECT_EQ(gfx::testing::charactersDrawnAsBoxes(kMixedName,
                                                   [&](gfx::BitmapContext& canvas, const std::string& one) {
                                                       gfx::pushContext(&canvas);
                                                       gfx::drawAtPoint(one, gfx::Point{4, 2}, font.get());
                                                       gfx::popContext();
                                                   }),
              U"");
    // The whole name is as wide as its characters: CJK ones a full em each.
    const gfx::Size size = gfx::sizeWithFont(kMixedName, font.get());
    EXPECT_GE(size.width, 11 * 20.0f * 0.9f);
}

}  // namespace
