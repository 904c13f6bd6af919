// A keystroke in a text view holding kBytes of wrapped text: our TextView
// takes the character (delegate-free), re-wraps its label, places its
// caret and sets its content size; the baseline inserts the character into
// a string and measures the wrapped text once, as any editor must. Both
// then take the character back so the text keeps its length. Each side
// witnesses its work (bench::witnessWork): the changes that reached the text
// (ours) or were measured (the baseline).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/common/BenchSupport.h"
#include "bench/common/CountingNew.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/text/TextView.h"

namespace {

constexpr size_t kBytes = 4096;
constexpr float kWidth = 280;

// Words and now and then a line break, kBytes long.
std::string sampleText() {
    static const char* kWords[] = {"road ", "kilometre ", "bridge ", "traffic ", "score\n", "night "};
    std::string text;
    for (size_t i = 0; text.size() < kBytes; ++i) text += kWords[i % 6];
    text.resize(kBytes);
    return text;
}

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

BENCHMARK(TextViewKeystroke_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextViewKeystroke_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"keystroke and Backspace in 4 KB", "TextViewKeystroke_Ours", "TextViewKeystroke_Baseline"}},
        "(time per pair of changes)");
}
