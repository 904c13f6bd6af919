// Lines filled on real prose in Khmer, Burmese, Thai, Chinese and Japanese
// at many widths: every character on one line in order, a word cut only
// when wider than a line and then between graphemes, no line that could
// have taken its next piece, and the measure and the drawing of one box
// counting the same lines.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/gfx/testing/ProseLines.h"

namespace {

TEST(ProseLines, LinesFillToTheirLastOpportunityAndTheMeasureCountsTheDrawnLines) {
    for (const float pointSize : {17.0f, 12.0f}) {
        core::Ref<gfx::SystemFont> font = gfx::SystemFont::systemFontOfSize(pointSize);
        const float lineHeight = font->lineHeight();
        for (const gfx::testing::ProseSample& sample : gfx::testing::kProse) {
            for (float width = 30; width <= 420; width += 6.5f) {
                SCOPED_TRACE(testing::Message()
                             << sample.script << " at " << pointSize << " in " << width << " points");
                const gfx::FilledText filled =
                    gfx::filledLines(sample.text, font.get(), {width, FLT_MAX}, gfx::LineBreakMode::WordWrap);
                std::vector<gfx::testing::FilledLine> lines;
                for (const auto& [begin, end] : filled.lines) lines.push_back({begin, end});
                EXPECT_EQ(gfx::testing::lineFillingFault(filled.text, filled.advances, lines, width), "");
                // A label sized by the measure draws its lines in that box: all of them.
                const gfx::Size measured = gfx::sizeWithFont(sample.text, font.get(), {width, FLT_MAX});
                EXPECT_EQ(std::lround(measured.height / lineHeight), long(lines.size()));
                const gfx::Size drawn =
                    gfx::drawInRect(sample.text, {{0, 0}, {width, measured.height}}, font.get());
                EXPECT_EQ(std::ceil(drawn.height), measured.height);
                const gfx::FilledText inBox = gfx::filledLines(
                    sample.text, font.get(), {width, measured.height}, gfx::LineBreakMode::WordWrap);
                EXPECT_EQ(inBox.lines.size(), lines.size());
            }
        }
    }
}

}  // namespace
