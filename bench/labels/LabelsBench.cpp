// A table row's label, measured and drawn into a 320 × 44 bitmap as the
// platform's labels do (gfx::sizeWithFont, gfx::drawAtPoint), beside the
// other path on the same text:
//   Latin  a Latin name takes the character-by-character path; the baseline
//          forces it through shaping and ordering (FontShaping.h), what
//          every label would pay if all text were shaped.
//   Mixed  names in Latin, Arabic, Hebrew, Thai and Chinese letters take
//          the shaped path; the baseline lays the same characters out one
//          by one, as labels drew them before shaping came (wrongly: Arabic
//          unjoined, right-to-left text left to right).
//   Wrapped a Latin paragraph word-wrapped at its break opportunities
//          (blanks, found by the ASCII fast path), beside the same layout
//          cut where the width runs out (character wrap: no opportunity
//          looked for), so the ratio is what finding breaks adds; a Thai
//          paragraph the same way (its words found by ICU's dictionary).
//   Marks  one Arabic letter under 100,000 combining marks drawn in a
//          one-line label (a player's name), beside the same letter under
//          the 30 the bound keeps.
//   Parted one Arabic letter under 10,000 pairs of a mark and a zero-width
//          non-joiner (marks an invisible character parts), measured
//          wrapped and drawn in a multi-line label, beside the letter under
//          the 15 pairs its cluster keeps.
//   Field  the text of an editing field redrawn after a keystroke, as the
//          field does it (centred: measured for its place, drawn, measured
//          again and the caret placed) from one gfx::LaidOutText, beside the
//          same four asks each laying the string out anew (the field's
//          path before: an Arabic name shaped five times), in Arabic and
//          in Latin letters.
// Each side witnesses its work (bench::witnessWork): the measures that gave
// the text a size (or glyphs), the canvas pixels inked.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/FontShaping.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/gfx/testing/HostileText.h"

namespace {

constexpr const char* kLatin = "Ann Marta Lindqvist";
constexpr const char* kMixed = "Ann سارة שרה สมชาย 山田";
constexpr const char* kArabicName = "سارة حداد من القاهرة";
constexpr float kPointSize = 17;
constexpr const char* kLatinParagraph =
    "Ann Marta Lindqvist raced the coastal track again this morning, and her best lap, a clean "
    "one through the hairpins above the harbour, took the lead from Bob by two tenths. She says "
    "the new tyres grip better in the wet; Bob says the wind was on her side. Either way, the "
    "weekly cup closes on Sunday at noon, so there is still time for one more try.";
constexpr const char* kThaiParagraph =
    "วันนี้แอนน์ขับรถในสนามริมทะเลอีกครั้งและทำเวลาดีที่สุดในรอบที่ผ่านโค้งหักศอกเหนือท่าเรือ"
    "เธอบอกว่ายางใหม่เกาะถนนได้ดีกว่าเดิมเมื่อถนนเปียกส่วนบ็อบบอกว่าลมช่วยเธอ";

std::string markedLetter(int marks) {
    std::string word = "\u0628";  // beh, under fathas
    for (int i = 0; i < marks; ++i) word += "\u064E";
    return word;
}

struct LabelCanvas {
    core::Ref<gfx::SystemFont> font = gfx::SystemFont::systemFontOfSize(kPointSize);
    core::Ref<gfx::BitmapContext> context = gfx::BitmapContext::create(
        nullptr, 320, 44, 8, 320 * 4, gfx::ColorSpace::RGB, gfx::AlphaInfo::PremultipliedLast);
    LabelCanvas() {
        context->translateCTM(0, 44);
        context->scaleCTM(1, -1);
        context->setFillColor(gfx::Color::black());
        gfx::sizeWithFont(kMixed, font.get());  // fallback faces loaded before timing
    }
    void show(const std::vector<gfx::FaceGlyph>& glyphs, const std::vector<gfx::Point>& positions) {
        context->saveGState();
        context->setTextMatrix(gfx::AffineTransform{1, 0, 0, -1, 0, 0});
        context->setFont(font->font());
        context->setFontSize(kPointSize);
        context->showGlyphsAtPositions(glyphs.data(), positions.data(), glyphs.size());
        context->restoreGState();
    }
    // Witnesses drawing that left the canvas (cleared first) like this: the
    // pixels inked, once per iteration.
    void witnessPixelsInked(benchmark::State& state) const {
        double inked = 0;
        for (size_t i = 3; i < size_t(320) * 44 * 4; i += 4) inked += context->data()[i] != 0;
        bench::witnessWork(state, inked * double(state.iterations()));
    }
};

// Witnesses measures: those that gave the text a width (or height).
template <class Measure>
void witnessMeasures(benchmark::State& state, Measure measure) {
    double measured = 0;
    for (auto _ : state) {
        const gfx::Size size = measure();
        benchmark::DoNotOptimize(size);
        measured += size.width > 0 && size.height > 0;
    }
    bench::witnessWork(state, measured);
}

// The label's own path.
void measured(benchmark::State& state, const char* text) {
    LabelCanvas canvas;
    witnessMeasures(state, [&] { return gfx::sizeWithFont(text, canvas.font.get()); });
}
void drawn(benchmark::State& state, const char* text) {
    LabelCanvas canvas;
    for (auto _ : state) {
        canvas.context->clearRect(gfx::makeRect(0, 0, 320, 44));
        gfx::pushContext(canvas.context.get());
        benchmark::DoNotOptimize(gfx::drawAtPoint(text, gfx::Point{8, 12}, canvas.font.get()));
        gfx::popContext();
    }
    canvas.witnessPixelsInked(state);
}

// What a label adds for Latin text: the look for a character that needs
// shaping (printed in the benchmark's own table, no row).
void scanned(benchmark::State& state, const char* text) {
    const std::u32string chars = gfx::decodeUtf8(text);
    for (auto _ : state) benchmark::DoNotOptimize(gfx::needsShaping(chars));
}

// Shaped and ordered, whatever the text.
void shapedMeasured(benchmark::State& state, const char* text) {
    LabelCanvas canvas;
    std::vector<float> advances;
    double measured = 0;
    for (auto _ : state) {
        advances.clear();
        gfx::shapedAdvances(*canvas.font->font(), gfx::decodeUtf8(text), kPointSize, &advances);
        benchmark::DoNotOptimize(advances.data());
        measured += !advances.empty();
    }
    bench::witnessWork(state, measured);
}
void shapedDrawn(benchmark::State& state, const char* text) {
    LabelCanvas canvas;
    for (auto _ : state) {
        canvas.context->clearRect(gfx::makeRect(0, 0, 320, 44));
        const std::u32string chars = gfx::decodeUtf8(text);
        gfx::ShapedLine line =
            gfx::shapeLine(*canvas.font->font(), chars, kPointSize, gfx::paragraphDirection(chars));
        for (gfx::Point& p : line.positions) p = gfx::Point{8 + p.x, 12 + canvas.font->ascender() + p.y};
        canvas.show(line.glyphs, line.positions);
    }
    canvas.witnessPixelsInked(state);
}

// One glyph per character, side by side, whatever the text.
void characterMeasured(benchmark::State& state, const char* text) {
    LabelCanvas canvas;
    std::vector<gfx::FaceGlyph> glyphs;
    std::vector<float> advances;
    double measured = 0;
    for (auto _ : state) {
        glyphs.clear();
        advances.clear();
        gfx::glyphsWithFallback(*canvas.font->font(), gfx::decodeUtf8(text), kPointSize, &glyphs, &advances);
        benchmark::DoNotOptimize(advances.data());
        measured += !advances.empty();
    }
    bench::witnessWork(state, measured);
}
void characterDrawn(benchmark::State& state, const char* text) {
    LabelCanvas canvas;
    std::vector<gfx::FaceGlyph> glyphs;
    std::vector<float> advances;
    std::vector<gfx::Point> positions;
    for (auto _ : state) {
        canvas.context->clearRect(gfx::makeRect(0, 0, 320, 44));
        glyphs.clear();
        advances.clear();
        positions.clear();
        gfx::glyphsWithFallback(*canvas.font->font(), gfx::decodeUtf8(text), kPointSize, &glyphs, &advances);
        float pen = 8;
        for (float a : advances) {
            positions.push_back({pen, 12 + canvas.font->ascender()});
            pen += a;
        }
        canvas.show(glyphs, positions);
    }
    canvas.witnessPixelsInked(state);
}

// A paragraph wrapped in a 300-point column.
void wrapped(benchmark::State& state, const char* text, gfx::LineBreakMode mode) {
    LabelCanvas canvas;
    witnessMeasures(state, [&] {
        return gfx::sizeWithFont(text, canvas.font.get(), gfx::Size{300, 10000}, mode);
    });
}

// A one-line label of one letter under `marks` marks, drawn.
void markedDrawn(benchmark::State& state, int marks) {
    LabelCanvas canvas;
    const std::string word = markedLetter(marks);
    for (auto _ : state) {
        canvas.context->clearRect(gfx::makeRect(0, 0, 320, 44));
        gfx::pushContext(canvas.context.get());
        benchmark::DoNotOptimize(gfx::drawAtPoint(word, gfx::Point{8, 12}, canvas.font.get()));
        gfx::popContext();
    }
    canvas.witnessPixelsInked(state);
}

// A multi-line label of one letter under `pairs` pairs of a mark and a
// zero-width non-joiner, measured wrapped in its 300-point width and drawn.
void partedMarksLaidOut(benchmark::State& state, int pairs) {
    LabelCanvas canvas;
    const std::string text = gfx::testing::marksPartedBy("\u200C", size_t(pairs));
    for (auto _ : state) {
        canvas.context->clearRect(gfx::makeRect(0, 0, 320, 44));
        gfx::pushContext(canvas.context.get());
        const gfx::LaidOutText laid(text, canvas.font.get());
        benchmark::DoNotOptimize(laid.size(gfx::Size{300, 10000}, gfx::LineBreakMode::WordWrap));
        laid.drawInRect(gfx::makeRect(8, 12, 300, 30), gfx::LineBreakMode::WordWrap);
        gfx::popContext();
    }
    canvas.witnessPixelsInked(state);
}

// An editing field's text redrawn in a 200-point box, centred, the caret
// at its end, a new text each time (as after a keystroke): `redraw` finds
// where the text starts (its width), draws it, and places the caret (the
// width again and the width before the caret), as the field's redraw does.
constexpr float kFieldWidth = 200;
float centredX(float textWidth) {
    return (kFieldWidth - std::min(textWidth, kFieldWidth)) / 2;
}
gfx::Rect fieldBox(float x, const gfx::SystemFont* font) {
    return gfx::makeRect(x, 12, kFieldWidth - x, font->lineHeight());
}
template <class Redraw>
void fieldRedraws(benchmark::State& state, const char* text, Redraw redraw) {
    LabelCanvas canvas;
    const std::string display = text;
    for (auto _ : state) {
        canvas.context->clearRect(gfx::makeRect(0, 0, 320, 44));
        gfx::pushContext(canvas.context.get());
        benchmark::DoNotOptimize(redraw(display, canvas.font.get()));
        gfx::popContext();
    }
    canvas.witnessPixelsInked(state);
}
void fieldRedrawn(benchmark::State& state, const char* text) {
    fieldRedraws(state, text, [](const std::string& display, const gfx::SystemFont* font) {
        const gfx::LaidOutText laid(display, font);
        const float x = centredX(laid.size().width);
        laid.drawInRect(fieldBox(x, font), gfx::LineBreakMode::Clip);
        return centredX(laid.size().width) + laid.widthBefore(display.size());
    });
}
void fieldRedrawnEachAskAnew(benchmark::State& state, const char* text) {
    fieldRedraws(state, text, [](const std::string& display, const gfx::SystemFont* font) {
        const float x = centredX(gfx::sizeWithFont(display, font).width);
        gfx::drawInRect(display, fieldBox(x, font), font, gfx::LineBreakMode::Clip);
        return centredX(gfx::sizeWithFont(display, font).width) +
               gfx::widthBefore(display, display.size(), font);
    });
}

BENCHMARK_CAPTURE(measured, Latin, kLatin)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(shapedMeasured, Latin, kLatin)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawn, Latin, kLatin)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(shapedDrawn, Latin, kLatin)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(scanned, Latin, kLatin);
BENCHMARK_CAPTURE(measured, Mixed, kMixed)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(characterMeasured, Mixed, kMixed)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawn, Mixed, kMixed)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(characterDrawn, Mixed, kMixed)->Unit(benchmark::kMicrosecond);
// A label's paragraph of `bytes` of Arabic letters with no break
// opportunity between them, measured in the label's 320 × 480 box and
// drawn, as a multi-line label does (its lines cut where they fill); the
// baseline shapes the same bytes once as one line, as any layout of them
// must.
std::string unbreakable(size_t bytes) {
    std::string text;
    text.reserve(bytes);
    while (text.size() + 2 <= bytes) text += "\u0628";  // beh: 2 bytes, no break between two
    return text;
}
void unbreakableLaidOut(benchmark::State& state) {
    LabelCanvas canvas;
    const std::string text = unbreakable(size_t(state.range(0)));
    const gfx::Size box{320, 480};
    double measured = 0;
    for (auto _ : state) {
        gfx::pushContext(canvas.context.get());
        const gfx::LaidOutText laid(text, canvas.font.get());
        const gfx::Size size = laid.size(box, gfx::LineBreakMode::WordWrap);
        laid.drawInRect(gfx::Rect{{0, 0}, box}, gfx::LineBreakMode::WordWrap);
        gfx::popContext();
        measured += size.height > 0;
    }
    bench::witnessWork(state, measured);
}
void unbreakableShapedOnce(benchmark::State& state) {
    LabelCanvas canvas;
    const std::string text = unbreakable(size_t(state.range(0)));
    double measured = 0;
    for (auto _ : state) {
        const gfx::ShapedText shaped =
            gfx::shapeText(*canvas.font->font(), gfx::decodeUtf8(text), kPointSize);
        benchmark::DoNotOptimize(shaped.advances.data());
        measured += shaped.line.width > 0;
    }
    bench::witnessWork(state, measured);
}

BENCHMARK_CAPTURE(wrapped, Latin, kLatinParagraph, gfx::LineBreakMode::WordWrap)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wrapped, LatinCut, kLatinParagraph, gfx::LineBreakMode::CharacterWrap)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wrapped, Thai, kThaiParagraph, gfx::LineBreakMode::WordWrap)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wrapped, ThaiCut, kThaiParagraph, gfx::LineBreakMode::CharacterWrap)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(unbreakableLaidOut)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(unbreakableShapedOnce)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(markedDrawn, Marks100000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(markedDrawn, Marks30, 30)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(partedMarksLaidOut, Pairs10000, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(partedMarksLaidOut, Pairs15, 15)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fieldRedrawn, Arabic, kArabicName)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fieldRedrawnEachAskAnew, Arabic, kArabicName)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fieldRedrawn, Latin, kLatin)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fieldRedrawnEachAskAnew, Latin, kLatin)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"Latin name measured (label vs shaped)", "measured/Latin", "shapedMeasured/Latin"},
         {"Latin name drawn (label vs shaped)", "drawn/Latin", "shapedDrawn/Latin"},
         {"mixed names measured (label, shaped, vs one by one)", "measured/Mixed", "characterMeasured/Mixed"},
         {"mixed names drawn (label, shaped, vs one by one)", "drawn/Mixed", "characterDrawn/Mixed",
          bench::kOwnUnits},
         {"Latin paragraph wrapped (breaks vs cut)", "wrapped/Latin", "wrapped/LatinCut"},
         {"Thai paragraph wrapped (breaks vs cut)", "wrapped/Thai", "wrapped/ThaiCut"},
         {"letter under 100,000 marks drawn (vs 30)", "markedDrawn/Marks100000", "markedDrawn/Marks30"},
         {"letter under 10,000 marks parted by joiners laid out (vs 15)", "partedMarksLaidOut/Pairs10000",
          "partedMarksLaidOut/Pairs15"},
         {"1 MB paragraph with no break opportunity in a label (vs shaped once)",
          "unbreakableLaidOut/1048576", "unbreakableShapedOnce/1048576"},
         {"2 MB paragraph with no break opportunity in a label (vs shaped once)",
          "unbreakableLaidOut/2097152", "unbreakableShapedOnce/2097152"},
         {"Arabic field redrawn (laid out once vs each ask)", "fieldRedrawn/Arabic",
          "fieldRedrawnEachAskAnew/Arabic"},
         {"Latin field redrawn (laid out once vs each ask)", "fieldRedrawn/Latin",
          "fieldRedrawnEachAskAnew/Latin"}},
        "(time per label)");
}
