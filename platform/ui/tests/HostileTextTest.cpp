// Text another player supplies reaches the shaper bounded in every view
// that lays text out, whatever invisible characters part its marks.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/FontShaping.h"
#include "platform/gfx/testing/HostileText.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"

namespace {

using gfx::makeRect;

// `view` drawn into a bitmap of its bounds, as its backing store is.
void draw(ui::View& view) {
    const int w = int(view.bounds().size.width), h = int(view.bounds().size.height);
    auto c = gfx::BitmapContext::create(nullptr, w, h, 8, w * 4, gfx::ColorSpace::RGB,
                                        gfx::AlphaInfo::PremultipliedLast);
    c->translateCTM(0, float(h));
    c->scaleCTM(1, -1);
    gfx::pushContext(c.get());
    view.drawRect(view.bounds());
    gfx::popContext();
}

// A letter under 40,000 pairs of a mark and each kind of invisible
// character: a wrapped label (measured and drawn), a field (drawn, its
// caret at the end) and a text view (laid out, its caret at the end)
// hand the shaper a few texts of at most 31 characters (the letter's
// cluster, bounded), not the 80,001 written.
TEST(HostileText, MarksPartedByInvisibleCharactersReachTheShaperBoundedInEveryView) {
    struct Sink {
        const char* name;
        void (*layOut)(const std::string& text);
    };
    const Sink sinks[] = {
        {"label",
         [](const std::string& text) {
             core::Ref<ui::Label> label = ui::Label::labelWithFrame(makeRect(0, 0, 200, 300));
             label->setFont(gfx::SystemFont::systemFontOfSize(17).get());
             label->setNumberOfLines(0);
             label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
             label->setText(text);
             label->sizeThatFitsText({200, 0});
             draw(*label);
         }},
        {"field",
         [](const std::string& text) {
             core::Ref<ui::TextField> field = ui::TextField::textFieldWithFrame(makeRect(0, 0, 200, 30));
             field->setFont(gfx::SystemFont::systemFontOfSize(17));
             field->setText(text);
             field->setCaretPosition(text.size());
             draw(*field);
         }},
        {"text view",
         [](const std::string& text) {
             core::Ref<ui::TextView> view = ui::TextView::textViewWithFrame(makeRect(0, 0, 200, 300));
             view->setText(text);
             view->layoutSubviews();
         }},
    };
    for (const Sink& sink : sinks) {
        for (const gfx::testing::PartingCharacter& parting : gfx::testing::kPartingCharacters) {
            gfx::shapingWorkOnThisThread() = {};
            sink.layOut(gfx::testing::marksPartedBy(parting.utf8, 40000));
            EXPECT_GT(gfx::shapingWorkOnThisThread().texts, 0u) << sink.name << ", " << parting.name;
            EXPECT_LE(gfx::shapingWorkOnThisThread().characters, 16 * gfx::testing::kLongestCluster)
                << sink.name << ", " << parting.name;
        }
    }
}

}  // namespace
