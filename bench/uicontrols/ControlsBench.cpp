// A keystroke in a text view holding 4 KB of wrapped text: our TextView
// takes the character (delegate-free), re-wraps its label, places its
// caret and sets its content size; the baseline inserts the character into
// a string and measures the wrapped text once, as any editor must. Both
// then take the character back so the text keeps its length. The same at
// the view's cap, 64 KB, with the label redrawn after each change as the
// screen shows it (its lines laid out and drawn, into a canvas of the
// view's height at the caret), beside the one measure per change. Each side
// witnesses its work (bench::witnessWork): the changes that reached the text
// (ours) or were measured (the baseline).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/common/BenchSupport.h"
#include "bench/common/CountingNew.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/text/TextView.h"

namespace {

constexpr size_t kBytes = 4096;
constexpr size_t kCapBytes = ui::TextView::kMaxBytes - 1;  // room for the key
constexpr float kWidth = 280;
constexpr float kHeight = 200;

// Words and now and then a line break, `bytes` long.
std::string sampleText(size_t bytes = kBytes) {
    static const char* kWords[] = {"road ", "kilometre ", "bridge ", "traffic ", "score\n", "night "};
    std::string text;
    for (size_t i = 0; text.size() < bytes; ++i) text += kWords[i % 6];
    text.resize(bytes);
    return text;
}

// The view's content label redrawn into a canvas of the view's size, its
// part around the caret (the label draws all its lines; the canvas holds
// those the screen shows).
struct LabelRedraw {
    core::Ref<gfx::BitmapContext> canvas =
        gfx::BitmapContext::create(nullptr, int(kWidth), int(kHeight), 8, int(kWidth) * 4,
                                   gfx::ColorSpace::RGB, gfx::AlphaInfo::PremultipliedLast);
    ui::Label* label = nullptr;
    explicit LabelRedraw(ui::TextView& view) {
        for (const auto& subview : view.subviews())
            if (auto* l = dynamic_cast<ui::Label*>(subview.get())) label = l;
    }
    void operator()(const ui::TextView& view) {
        canvas->saveGState();
        canvas->translateCTM(0, kHeight);
        canvas->scaleCTM(1, -1);
        canvas->translateCTM(0, -(view.caretRect().origin.y - kHeight / 2));
        gfx::pushContext(canvas.get());
        label->drawRect(label->bounds());
        gfx::popContext();
        canvas->restoreGState();
    }
};

void TextViewKeystroke_Ours(benchmark::State& state) {
    core::Ref<ui::TextView> view = ui::TextView::textViewWithFrame(gfx::makeRect(0, 0, kWidth, 200));
    view->setFont(gfx::SystemFont::systemFontOfSize(14).get());
    view->setText(sampleText());
    double changes = 0;
    {
        bench::AllocationCounter counter(state);
        for (auto _ : state) {
            view->insertText("a");
            changes += view->text().size() == kBytes + 1;
            view->deleteBackward();
            changes += view->text().size() == kBytes;
        }
    }
    benchmark::DoNotOptimize(view->contentSize());
    bench::witnessWork(state, view->contentSize().height > 0 ? changes : 0);
}

void TextViewKeystroke_Baseline(benchmark::State& state) {
    core::Ref<gfx::SystemFont> font = gfx::SystemFont::systemFontOfSize(14);
    std::string text = sampleText();
    const float width = kWidth - 2 * ui::TextView::kMargin;
    double changes = 0;
    {
        bench::AllocationCounter counter(state);
        for (auto _ : state) {
            text.push_back('a');
            const gfx::Size grown = gfx::sizeWithFont(text, font.get(), {width, 1e9f});
            benchmark::DoNotOptimize(grown);
            text.pop_back();
            const gfx::Size back = gfx::sizeWithFont(text, font.get(), {width, 1e9f});
            benchmark::DoNotOptimize(back);
            changes += (grown.height > 0) + (back.height > 0);
        }
    }
    bench::witnessWork(state, changes);
}

void TextViewKeystrokeAtCap_Ours(benchmark::State& state) {
    core::Ref<ui::TextView> view = ui::TextView::textViewWithFrame(gfx::makeRect(0, 0, kWidth, kHeight));
    view->setFont(gfx::SystemFont::systemFontOfSize(14).get());
    view->setText(sampleText(kCapBytes));
    view->setSelection(kCapBytes / 2, kCapBytes / 2);  // typing mid-text
    LabelRedraw redraw(*view);
    redraw(*view);
    double changes = 0;
    for (auto _ : state) {
        view->insertText("a");
        redraw(*view);
        changes += view->text().size() == kCapBytes + 1;
        view->deleteBackward();
        redraw(*view);
        changes += view->text().size() == kCapBytes;
    }
    bench::witnessWork(state, view->contentSize().height > 0 && redraw.label ? changes : 0);
}

void TextViewKeystrokeAtCap_Baseline(benchmark::State& state) {
    core::Ref<gfx::SystemFont> font = gfx::SystemFont::systemFontOfSize(14);
    std::string text = sampleText(kCapBytes);
    const float width = kWidth - 2 * ui::TextView::kMargin;
    double changes = 0;
    for (auto _ : state) {
        text.insert(kCapBytes / 2, "a");
        const gfx::Size grown = gfx::sizeWithFont(text, font.get(), {width, 1e9f});
        benchmark::DoNotOptimize(grown);
        text.erase(kCapBytes / 2, 1);
        const gfx::Size back = gfx::sizeWithFont(text, font.get(), {width, 1e9f});
        benchmark::DoNotOptimize(back);
        changes += (grown.height > 0) + (back.height > 0);
    }
    bench::witnessWork(state, changes);
}

BENCHMARK(TextViewKeystroke_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextViewKeystroke_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextViewKeystrokeAtCap_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(TextViewKeystrokeAtCap_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"keystroke and Backspace in 4 KB", "TextViewKeystroke_Ours", "TextViewKeystroke_Baseline"},
         {"keystroke and Backspace in 64 KB, label redrawn (vs measured once)", "TextViewKeystrokeAtCap_Ours",
          "TextViewKeystrokeAtCap_Baseline"}},
        "(time per pair of changes)");
}
