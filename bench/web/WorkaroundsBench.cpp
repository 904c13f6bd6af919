// The layout engine's workarounds (platform/web/EngineWorkarounds.h) over
// many siblings, through WebDocument directly (no view), each against the
// same page made of the engine's own blocks, which it lays out without them:
//
// EmptyBlocks: 19,000 empty paragraphs in one div (129 KB), laid out at
// another width each pass (the margins of each collapse through it),
// against 19,000 empty blocks of the engine's own with the paragraphs'
// margins (`font` made a block).
// BreakLines: 19,900 lines of a div ended by `br` (each noted as following
// a break or not), parsed and laid out, against the lines ended by the
// engine's own empty blocks. LongWords: one paragraph of 30,000 words of 60
// letters under `overflow-wrap: break-word` (1.8 MB), laid out at another
// width each pass (every word made whole and split again), against the
// same paragraph without `overflow-wrap`, its words broken by the page into
// pieces of about a line (a zero-width space after every 20 letters).
// Goals: empty blocks and lines at most 2.5 times their baseline, long words
// at most 5 times (two layouts a pass, the second of three times the words,
// and the words split and joined;
// before, a walk over the siblings for each sibling: 6.98 s, 39.3 s and
// some 60 s a pass).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/common/BenchSupport.h"
#include "platform/web/WebDocument.h"

namespace {

std::string repeated(const std::string& piece, int n) {
    std::string out;
    out.reserve(piece.size() * size_t(n));
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

constexpr int kEmptyBlocks = 19000, kBreakLines = 19900, kLongWords = 30000;

std::unique_ptr<web::WebDocument> built(const std::string& html) {
    web::WebDocument::Options options;
    options.limits.maxElements = 40000;
    options.limits.maxTextRuns = 1000000;
    std::string why;
    auto page = web::WebDocument::parse(html, "https://api.zz.test/bench.html", options, &why);
    if (!page) std::fprintf(stderr, "bench: the page was refused: %s\n", why.c_str());
    return page;
}

// A pass lays `html` out at the other of two widths; witnesses `pieces` a pass.
void layoutsAtAnotherWidth(benchmark::State& state, const std::string& html, int pieces) {
    const auto page = built(html);
    if (!page) return;
    page->layout(320);
    int width = 320;
    for (auto _ : state) {
        width = width == 320 ? 300 : 320;
        page->layout(width);
        benchmark::DoNotOptimize(page->contentSize());
    }
    bench::witnessWork(state, double(pieces) * double(state.iterations()));
}

// A pass parses `html` and lays it out; witnesses `pieces` a pass.
void parsesAndLaysOut(benchmark::State& state, const std::string& html, int pieces) {
    int made = 0;
    for (auto _ : state) {
        const auto page = built(html);
        if (!page) return;
        page->layout(320);
        benchmark::DoNotOptimize(page->contentSize());
        made += pieces;
    }
    bench::witnessWork(state, made);
}

const std::string& emptyBlocks(const char* block) {
    static std::string paragraphs, own;
    std::string& html = *block == 'p' ? paragraphs : own;
    if (html.empty())
        html = "<html><body><div><p>a</p>" +
               repeated(
                   *block == 'p' ? "<p></p>\n" : "<font style=\"display: block; margin: 1.12em 0\"></font>\n",
                   kEmptyBlocks) +
               "<p>b</p></div></body></html>";
    return html;
}

void EmptyBlocks_Ours(benchmark::State& state) {
    layoutsAtAnotherWidth(state, emptyBlocks("p"), kEmptyBlocks);
}

void EmptyBlocks_Baseline(benchmark::State& state) {
    layoutsAtAnotherWidth(state, emptyBlocks("font"), kEmptyBlocks);
}

void BreakLines_Ours(benchmark::State& state) {
    parsesAndLaysOut(state,
                     "<html><body><div>" + repeated("line<br>\n", kBreakLines) + "</div></body></html>",
                     kBreakLines);
}

void BreakLines_Baseline(benchmark::State& state) {
    parsesAndLaysOut(state,
                     "<html><body><div>" +
                         repeated("line<font style=\"display: block\"></font>\n", kBreakLines) +
                         "</div></body></html>",
                     kBreakLines);
}

std::string longWords(const char* style, const std::string& word) {
    return "<html><body><p style=\"" + std::string(style) + "\">" + repeated(word + " ", kLongWords) +
           "</p></body></html>";
}

void LongWords_Ours(benchmark::State& state) {
    layoutsAtAnotherWidth(state, longWords("overflow-wrap: break-word", std::string(60, 'w')), kLongWords);
}

// The same words broken by the page itself, a zero-width space after every
// 20 letters: pieces of about a line (some 25 letters) for the engine to
// lay out, none made or joined by us.
void LongWords_Baseline(benchmark::State& state) {
    const std::string piece = std::string(20, 'w') + "\u200B";
    layoutsAtAnotherWidth(state, longWords("", piece + piece + std::string(20, 'w')), kLongWords);
}

BENCHMARK(EmptyBlocks_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyBlocks_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BreakLines_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BreakLines_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(LongWords_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(LongWords_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"19,000 empty paragraphs: a layout at another width", "EmptyBlocks_Ours", "EmptyBlocks_Baseline"},
         {"19,900 lines ended by br: parse and lay out", "BreakLines_Ours", "BreakLines_Baseline"},
         {"30,000 long words, overflow-wrap: a layout at another width", "LongWords_Ours",
          "LongWords_Baseline"}},
        "(320 and 300 px wide; goals: empty blocks and lines at most 2.5 x the engine's own blocks, long "
        "words at "
        "most 5 x the page's own pieces)");
}
