// Text in every script a player may write in: a greeting in each is drawn
// by a label, a text field and a web page without one replacement box, each
// letter from an installed face that has it (the faces scripts/packages.txt
// installs; docs/pictures-and-text.md lists the scripts).
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/FontShaping.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/gfx/testing/TextInk.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/TextField.h"
#include "platform/web/tests/DrawnPage.h"

namespace {

struct Sample {
    const char* script;
    const char* line;
};

// A greeting in each covered script.
constexpr Sample kSamples[] = {
    {"Latin", "Grüße, Łódź"},
    {"Greek", "Καλημέρα"},
    {"Cyrillic", "Здравствуйте"},
    {"Armenian", "Բարև ձեզ"},
    {"Georgian", "გამარჯობა"},
    {"Hebrew", "שלום עולם"},
    {"Arabic", "مرحبا بالعالم"},
    {"Urdu", "یہ اچھا ہے"},
    {"Pashto", "ښه نجلۍ"},
    {"Punjabi (Shahmukhi)", "ساݨا"},
    {"Sindhi", "ڀلي ڪري آيا"},
    {"Devanagari", "नमस्ते दुनिया"},
    {"Bengali", "নমস্কার বন্ধু"},
    {"Gurmukhi", "ਸਤ ਸ੍ਰੀ ਅਕਾਲ"},
    {"Gujarati", "નમસ્તે મિત્ર"},
    {"Odia", "ନମସ୍କାର"},
    {"Tamil", "வணக்கம் நண்பா"},
    {"Telugu", "నమస్కారం"},
    {"Kannada", "ನಮಸ್ಕಾರ"},
    {"Malayalam", "നമസ്കാരം"},
    {"Sinhala", "ආයුබෝවන්"},
    {"Thai", "สวัสดีครับ"},
    {"Lao", "ສະບາຍດີ"},
    {"Tibetan", "བཀྲ་ཤིས་བདེ་ལེགས།"},
    {"Myanmar", "မင်္ဂလာပါ"},
    {"Khmer", "សួស្តី ពិភពលោក"},
    {"Ethiopic", "ሰላም ለዓለም"},
    {"Chinese", "你好，世界"},
    {"Japanese", "こんにちは、カタカナ"},
    {"Korean", "안녕하세요"},
};

// The label and the field are drawn 12 points in, so that a mark alone,
// which hangs left of where its letter would stand, is on the canvas.
void drawInLabel(gfx::BitmapContext& canvas, const std::string& text) {
    core::Ref<ui::Label> label = ui::Label::labelWithFrame(gfx::makeRect(0, 0, 28, 30));
    label->setFont(gfx::SystemFont::systemFontOfSize(20).get());
    label->setText(text);
    canvas.translateCTM(12, 0);
    gfx::pushContext(&canvas);
    label->drawRect(label->bounds());
    gfx::popContext();
}

void drawInField(gfx::BitmapContext& canvas, const std::string& text) {
    core::Ref<ui::TextField> field = ui::TextField::textFieldWithFrame(gfx::makeRect(0, 0, 28, 30));
    field->setFont(gfx::SystemFont::systemFontOfSize(20));
    field->setText(text);
    canvas.translateCTM(12, 0);
    gfx::pushContext(&canvas);
    field->drawRect(field->bounds());
    gfx::popContext();
}

void drawInPage(gfx::BitmapContext& canvas, const std::string& text) {
    web::WebDocument::Options options;
    options.charset = "utf-8";
    std::unique_ptr<web::WebDocument> page =
        webtest::parsed("<body style='margin:2px 12px;font-size:20px'>" + text + "</body>", options);
    if (page) page->draw(canvas, gfx::Rect{{0, 0}, {40, 30}});
}

// Each letter alone leaves ink that is not the box, in each of the three;
// the whole line shapes to glyphs every one of which its face has.
TEST(EveryScript, AGreetingInEachScriptDrawsWithoutReplacementBoxes) {
    core::Ref<gfx::SystemFont> font = gfx::SystemFont::systemFontOfSize(20);
    ASSERT_TRUE(font);
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.script);
        EXPECT_EQ(gfx::testing::charactersDrawnAsBoxes(s.line, drawInLabel), U"") << "label";
        EXPECT_EQ(gfx::testing::charactersDrawnAsBoxes(s.line, drawInField), U"") << "text field";
        EXPECT_EQ(gfx::testing::charactersDrawnAsBoxes(s.line, drawInPage), U"") << "web page";
        const std::u32string text = gfx::decodeUtf8(s.line);
        const gfx::ShapedLine shaped = gfx::shapeLine(*font->font(), text, 20, gfx::paragraphDirection(text));
        for (const gfx::FaceGlyph& g : shaped.glyphs) EXPECT_NE(g.glyph, 0) << "a glyph no face has";
    }
}

}  // namespace
