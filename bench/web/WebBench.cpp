// The web view's cost over plain drawing.
//
// Load: a page's HTML parsed (limits checked), laid out 320 pixels wide and
// drawn into a new store as tall as the page (up to the web view's cut at
// 8,192 points, as the view draws it), against drawing the same words with
// the same fonts straight into a new store of the same size, at positions a
// plain greedy line breaker worked out beforehand (the user-agent style
// sheet's sizes and margins). Two pages: the help page (goal: at most 1.5
// times the baseline) and a page of 200 paragraphs, some 40,000 pixels
// tall, built and laid out as the view does, down to its cut, and drawn
// down to the cut (goal: at most 2 times). Beside each, the layout engine
// alone parsing and laying out what the view builds of the page over a
// container that does no work (bench/web/IdleContainer.h), against the
// same plain drawing: the view does that and draws, so one plus that
// ratio is the view's floor.
//
// Scroll: the long page in a 320 x 480 web view scrolled 7 points a frame and
// composed, against a scroll view over a picture of the same size scrolled
// and composed the same way (goal: at most 1.3 times the baseline).
//
// Pages in turn: the long page and the help page loaded one after the other
// into one web view and composed, the view's store kept across pages,
// against the same with each page's store and texture made at its size
// (kept stores off; goal: at most 1 times, and no store made after the first
// pages: made_MB/load 0).
//
// Hostile style sheet: a page linking a 512 KB sheet of `@media ` repeated
// (rules that never end) parsed and laid out, against the same page whose
// sheet is a comment of the same size (goal: at most 2 times).
//
// Each side witnesses its work (bench::witnessWork): the store pixels it
// inked, the bytes laid out to a height, the sheets read, the frames
// composed; PageBench.cpp's loads, the layouts they made.
//
// Whole pages through the view and the network: PageBench.cpp.
//
// Sections: the pages and plain drawing · loading, laying out and drawing · the hostile sheet ·
//     scrolling · pages in turn · the rows
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "bench/common/UiWitnesses.h"
#include "bench/web/IdleContainer.h"
#include "bench/web/WebBenchDriver.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gl/Display.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/render/Compositor.h"
#include "platform/ui/tables/ScrollView.h"
#include "platform/ui/views/Window.h"
#include "platform/web/UserAgentStyle.h"
#include "platform/web/WebDocument.h"
#include "platform/web/WebFont.h"
#include "platform/web/WebView.h"
#include "platform/web/testing/HostileStyleSheets.h"
#include "platform/web/testing/SamplePages.h"

namespace {

// --- the pages and plain drawing -----------------------------------------------------------------

constexpr int kWidth = 320;
constexpr int kLongPageParagraphs = 200;
constexpr float kScrollStep = 7;

using web::testing::SampleBlock;

// A page's store is as tall as the page, up to the web view's cut.
int storeHeight(float pageHeight) {
    return int(std::ceil(std::min(pageHeight, web::WebView::kMaxPageHeight)));
}

core::Ref<gfx::BitmapContext> storeOfHeight(int height) {
    auto c = gfx::BitmapContext::create(nullptr, kWidth, height, 8, kWidth * 4, gfx::ColorSpace::RGB,
                                        gfx::AlphaInfo::PremultipliedLast);
    c->translateCTM(0, float(height));  // y down, as a view's store
    c->scaleCTM(1, -1);
    return c;
}

// One word to draw: its font, baseline and colour.
struct Run {
    const web::WebFont* font;
    std::string text;
    float x, baseline;
    gfx::Color colour;
};

// The words of the blocks placed by a greedy line breaker with the
// user-agent style sheet's sizes and margins (body 8 px, line height 1.2).
struct PlainLayout {
    explicit PlainLayout(const std::vector<SampleBlock>& blocks) {
        regular = web::WebFont::make("Helvetica", 16, 400, false, 0);
        link = web::WebFont::make("Helvetica", 16, 400, false, 1);
        h1 = web::WebFont::make("Helvetica", 32, 700, false, 0);
        h2 = web::WebFont::make("Helvetica", 24, 700, false, 0);
        float y = 8;
        for (const SampleBlock& block : blocks) {
            const web::WebFont* font = block.tag == "h1"   ? h1.get()
                                       : block.tag == "h2" ? h2.get()
                                       : block.tag == "li" ? link.get()
                                                           : regular.get();
            const float margin = block.tag == "li" ? 4 : std::round(float(font->size()) * 0.7f);
            const float left = block.tag == "li" ? 48 : 8;
            const gfx::Color colour = block.tag == "li"   ? gfx::Color{0, 0, 0.93f, 1}
                                      : block.tag == "h2" ? gfx::Color{0.125f, 0.25f, 0.5f, 1}
                                                          : gfx::Color{0, 0, 0, 1};
            const float lineHeight = std::round(float(font->size()) * 1.2f);
            const float space = float(font->textWidth(" "));
            y += margin;
            float x = left;
            size_t start = 0;
            while (start < block.text.size()) {
                size_t end = block.text.find(' ', start);
                if (end == std::string::npos) end = block.text.size();
                std::string word = block.text.substr(start, end - start);
                const float width = float(font->textWidth(word));
                if (x > left && x + width > kWidth - 8) {
                    x = left;
                    y += lineHeight;
                }
                runs.push_back({font, std::move(word), x, y + float(font->ascent()), colour});
                x += width + space;
                start = end + 1;
            }
            y += lineHeight + margin;
        }
        height = int(std::ceil(y + 8));
    }
    std::unique_ptr<web::WebFont> regular, link, h1, h2;
    std::vector<Run> runs;
    int height = 0;
};

const std::string& helpHtml() {
    static const std::string html = web::testing::samplePageHtml("Help", web::testing::helpPageBlocks());
    return html;
}

const std::string& longHtml() {
    static const std::string html =
        web::testing::samplePageHtml("Release notes", web::testing::longPageBlocks(kLongPageParagraphs));
    return html;
}

// `html` parsed and laid out as the view builds a page: down to its cut;
// null, with the reason, when refused.
std::unique_ptr<web::WebDocument> builtAsTheViewBuildsIt(const std::string& html, std::string* refusal) {
    web::WebDocument::Options options;
    options.shownHeight = int(web::WebView::kMaxPageHeight);
    auto page = web::WebDocument::parse(html, "https://api.zz.test/help.iphone", options, refusal);
    if (page) page->layout(kWidth, options.shownHeight);
    return page;
}

// Both sides draw into a store made once, before the timed loop, and
// cleared at each pass: the long page's store is 10.5 MB, which the heap
// maps afresh at each allocation, so a store made in the loop would time
// the kernel's page faults (varying with the machine's load) rather than
// the page.
void clearStore(gfx::BitmapContext& store) {
    std::memset(store.data(), 0, size_t(store.bytesPerRow()) * size_t(store.height()));
}

// Witnesses drawing that left `store` (cleared first) like this: the pixels
// it inked, once per iteration.
void witnessPixelsInked(benchmark::State& state, const gfx::BitmapContext& store) {
    double inked = 0;
    const size_t bytes = size_t(store.bytesPerRow()) * size_t(store.height());
    for (size_t i = 3; i < bytes; i += 4) inked += store.data()[i] != 0;
    bench::witnessWork(state, inked * double(state.iterations()));
}

// --- loading, laying out and drawing -------------------------------------------------------------

void loadLayOutAndDraw(benchmark::State& state, const std::string& html) {
    std::string refusal;
    const auto first = builtAsTheViewBuildsIt(html, &refusal);
    if (!first) {
        state.SkipWithError(refusal.c_str());
        return;
    }
    const int height = storeHeight(first->contentSize().height);
    const auto store = storeOfHeight(height);
    for (auto _ : state) {
        auto page = builtAsTheViewBuildsIt(html, &refusal);
        clearStore(*store);
        page->draw(*store, gfx::Rect{{0, 0}, {float(kWidth), float(height)}});
        benchmark::DoNotOptimize(store->data());
    }
    state.counters["height_px"] = height;
    witnessPixelsInked(state, *store);
}

void drawPlainRuns(benchmark::State& state, const std::vector<SampleBlock>& blocks) {
    const PlainLayout layout(blocks);
    const int height = storeHeight(float(layout.height));
    const auto store = storeOfHeight(height);
    for (auto _ : state) {
        clearStore(*store);
        for (const Run& run : layout.runs) {
            if (run.baseline - float(run.font->ascent()) >= float(height)) break;  // below the store
            run.font->draw(*store, run.text, run.x, run.baseline, run.colour);
        }
        benchmark::DoNotOptimize(store->data());
    }
    state.counters["height_px"] = height;
    witnessPixelsInked(state, *store);
}

void Help_Ours(benchmark::State& state) {
    loadLayOutAndDraw(state, helpHtml());
}
void Help_Baseline(benchmark::State& state) {
    drawPlainRuns(state, web::testing::helpPageBlocks());
}

// The engine's own parse, style and layout of what the view builds of
// `html` (the whole help page; the long page's part down to its cut), over
// a container that measures and draws nothing.
void engineAlone(benchmark::State& state, const std::string& html) {
    std::string refusal;
    auto page = builtAsTheViewBuildsIt(html, &refusal);
    if (!page) {
        state.SkipWithError(refusal.c_str());
        return;
    }
    const std::string part = page->source().substr(0, page->builtBytes());
    litehtml::context context;
    context.load_master_stylesheet(web::userAgentStyleSheet());
    double laidOut = 0;
    for (auto _ : state) {
        web::bench::IdleContainer container;
        litehtml::document::ptr document =
            litehtml::document::createFromUTF8(part.c_str(), &container, &context);
        document->render(kWidth);
        benchmark::DoNotOptimize(document->height());
        if (document->height() > 0) laidOut += double(part.size());
    }
    state.counters["built_KB"] = double(part.size()) / 1024;
    bench::witnessWork(state, laidOut);
}

void HelpEngine_Ours(benchmark::State& state) {
    engineAlone(state, helpHtml());
}
void LongEngine_Ours(benchmark::State& state) {
    engineAlone(state, longHtml());
}
void Long_Ours(benchmark::State& state) {
    loadLayOutAndDraw(state, longHtml());
}
void Long_Baseline(benchmark::State& state) {
    drawPlainRuns(state, web::testing::longPageBlocks(kLongPageParagraphs));
}

// --- the hostile sheet ---------------------------------------------------------------------------

// Every style sheet the page links is the one given; there are no pictures.
class OneSheet : public web::WebResources {
public:
    explicit OneSheet(std::string sheet) : sheet_(std::move(sheet)) {}
    const gfx::Image* image(const std::string&) override { return nullptr; }
    const std::string* styleSheet(const std::string&) override { return &sheet_; }
    void want(const std::string&, Kind) override {}

private:
    std::string sheet_;
};

constexpr size_t kHostileSheetBytes = 512 * 1024;

// A short page linking `sheet`, parsed (its sheet's media decided) and laid out.
void pageWithSheet(benchmark::State& state, const std::string& sheet) {
    OneSheet resources(sheet);
    const std::string html =
        "<html><head><link rel=\"stylesheet\" href=\"site.css\"></head><body><h1>Help</h1><p>Pick a "
        "topic.</p></body></html>";
    double sheetsRead = 0;
    for (auto _ : state) {
        web::WebDocument::Options options;
        options.resources = &resources;
        std::string refusal;
        auto page = web::WebDocument::parse(html, "https://api.zz.test/help.iphone", options, &refusal);
        if (!page) {
            state.SkipWithError(refusal.c_str());
            return;
        }
        page->layout(kWidth);
        benchmark::DoNotOptimize(page->contentSize());
        if (page->contentSize().height > 0) ++sheetsRead;
    }
    state.counters["sheet_KB"] = double(sheet.size()) / 1024;
    bench::witnessWork(state, sheetsRead);
}

void HostileSheet_Ours(benchmark::State& state) {
    pageWithSheet(state, web::testing::hostileStyleSheets(kHostileSheetBytes).front().css);
}
void HostileSheet_Baseline(benchmark::State& state) {
    pageWithSheet(state, web::testing::commentSheet(kHostileSheetBytes));
}

// --- scrolling -----------------------------------------------------------------------------------

using web::bench::driver;

// Scrolls `scroll` down kScrollStep points a frame (back to the top at the
// end) and composes each frame.
void scrollFrames(benchmark::State& state, ui::Window& window, ui::ScrollView& scroll) {
    ui::Compositor& compositor = driver().compositor();
    const float end = scroll.contentSize().height - window.bounds().size.height;
    if (end <= 0) {
        state.SkipWithError("nothing to scroll");
        return;
    }
    float y = 0;
    auto frame = [&] {
        y = y + kScrollStep > end ? 0 : y + kScrollStep;
        scroll.setContentOffset({0, y});
        window.layoutIfNeeded();
        compositor.compose();
    };
    for (int i = 0; i < 100; ++i) frame();  // warm: the page's store is drawn and uploaded
    const bench::ComposedFrames frames;
    for (auto _ : state) frame();
    compositor.finishFrames();
    state.counters["page_px"] = scroll.contentSize().height;
    bench::witnessWork(state, frames.total());
}

void Scroll_Ours(benchmark::State& state) {
    driver();
    core::Ref<ui::Window> window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, kWidth, 480));
    window->makeKeyAndVisible();
    core::Ref<web::WebView> view = web::WebView::webViewWithFrame(window->bounds());
    window->addSubview(view.get());
    view->loadHTMLString(longHtml(), "https://api.zz.test/notes.iphone");
    if (!core::RunLoop::current()->runUntil([&] { return !view->isLoading(); }, 30) || !view->document()) {
        state.SkipWithError("the page did not load");
        return;
    }
    scrollFrames(state, *window, *view->scrollView());
    window->setHidden(true);
}

// The page drawn once into a picture; a scroll view over an image view of it.
void Scroll_Baseline(benchmark::State& state) {
    driver();
    std::string refusal;
    auto page = web::WebDocument::parse(longHtml(), "https://api.zz.test/notes.iphone", {}, &refusal);
    page->layout(kWidth);
    const int height = storeHeight(page->contentSize().height);
    auto store = storeOfHeight(height);
    page->draw(*store, gfx::Rect{{0, 0}, {float(kWidth), float(height)}});
    core::Ref<ui::Window> window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, kWidth, 480));
    window->makeKeyAndVisible();
    core::Ref<ui::ScrollView> scroll = ui::ScrollView::scrollViewWithFrame(window->bounds());
    core::Ref<ui::ImageView> picture =
        ui::ImageView::imageViewWithImage(ui::Image::withImage(store->createImage().get()).get());
    picture->setFrame(gfx::makeRect(0, 0, kWidth, float(height)));
    scroll->addSubview(picture.get());
    scroll->setContentSize({float(kWidth), float(height)});
    window->addSubview(scroll.get());
    scrollFrames(state, *window, *scroll);
    window->setHidden(true);
}

// --- pages in turn -------------------------------------------------------------------------------

// Page after page: the long page and the help page loaded in turn into one
// 320 x 480 web view, each composed once (its store drawn and sent). Ours
// keeps the view's store across pages (ui::KeptStore: drawn over the
// memory and texture of the tallest page); the baseline is the old way,
// kept stores off, each page's store and texture made at its own size.
// The work witnessed: pages whose store was drawn and sent.
void pagesInTurn(benchmark::State& state, bool kept) {
    ui::Compositor& compositor = driver().compositor();
    compositor.setKeptStoresEnabled(kept);
    core::Ref<ui::Window> window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, kWidth, 480));
    window->makeKeyAndVisible();
    core::Ref<web::WebView> view = web::WebView::webViewWithFrame(window->bounds());
    window->addSubview(view.get());
    auto show = [&](const std::string& html) {
        view->loadHTMLString(html, "https://api.zz.test/notes.iphone");
        if (!core::RunLoop::current()->runUntil([&] { return !view->isLoading(); }, 30) || !view->document())
            return false;
        const uint64_t sent = compositor.storeWork().bytesUploaded;
        window->layoutIfNeeded();
        compositor.compose();
        compositor.finishFrames();
        return compositor.storeWork().bytesUploaded > sent;
    };
    const std::string* pages[] = {&longHtml(), &helpHtml()};
    for (const std::string* page : pages) show(*page);  // warm: the fonts, the first store
    const ui::Compositor::StoreWork before = compositor.storeWork();
    double shown = 0;
    for (auto _ : state)
        for (const std::string* page : pages) shown += show(*page) ? 1 : 0;
    const ui::Compositor::StoreWork after = compositor.storeWork();
    const double loads = double(state.iterations()) * 2, megabyte = 1 << 20;
    state.counters["made_MB/load"] = double(after.bitmapBytesMade - before.bitmapBytesMade +
                                            after.textureBytesMade - before.textureBytesMade) /
                                     megabyte / loads;
    state.counters["cleared_MB/load"] = double(after.bytesCleared - before.bytesCleared) / megabyte / loads;
    bench::witnessWork(state, shown);
    window->setHidden(true);
    view->removeFromSuperview();
    compositor.compose();  // the view's store let go
    compositor.setKeptStoresEnabled(true);
}

void PagesInTurn_Ours(benchmark::State& state) {
    pagesInTurn(state, true);
}
void PagesInTurn_Baseline(benchmark::State& state) {
    pagesInTurn(state, false);
}

// --- the rows ------------------------------------------------------------------------------------

BENCHMARK(Help_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(Help_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(HelpEngine_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(Long_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Long_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(LongEngine_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(HostileSheet_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(HostileSheet_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(Scroll_Ours)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Scroll_Baseline)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PagesInTurn_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PagesInTurn_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Every row on one heap: the program's start-up step, before the scroll
    // rows' stage would take it half-way through the run.
    gl::Display::keepFreedHeapForFrames();
    return bench::runWithRatios(
        argc, argv,
        {{"help page: load, lay out, draw", "Help_Ours", "Help_Baseline", bench::kOwnUnits},
         {"help page: the layout engine alone", "HelpEngine_Ours", "Help_Baseline", bench::kOwnUnits},
         {"200 paragraphs: load, lay out, draw", "Long_Ours", "Long_Baseline", bench::kOwnUnits},
         {"200 paragraphs: the layout engine alone", "LongEngine_Ours", "Long_Baseline", bench::kOwnUnits},
         {"200 paragraphs: scroll a frame", "Scroll_Ours", "Scroll_Baseline"},
         {"200 paragraphs, then help, in one view", "PagesInTurn_Ours", "PagesInTurn_Baseline"},
         {"512 KB sheet of @media without rules", "HostileSheet_Ours", "HostileSheet_Baseline"},
         {"190 KB page, sheet, 20 pictures", "RealPage_Ours", "RealPage_Baseline", bench::kOwnUnits},
         {"1.5 MB option in a form", "HugeOption_Ours", "HugeOption_Baseline"},
         {"1 MB of prose", "LongProse_Ours", "LongProse_Baseline"},
         {"19,000 paragraphs under 1,001 rules", "ManyRules_Ours", "ManyRules_Baseline"},
         {"9,900 inputs in one form", "ManyInputs_Ours", "ManyInputs_Baseline"},
         {"9,900 inputs naming a missing form", "FormNaming_Ours", "FormNaming_Baseline"},
         {"x div div div div span over 240 nested divs, against span", "StyleWork_Ours",
          "StyleWork_Baseline"}},
        "(320 px wide; goals: the help page at most 1.5 x, 200 paragraphs at most 2 x, "
        "scroll at most 1.3 x, pages in turn at most 1 x, the real-size page at most 1.5 x the layout engine "
        "alone, the hostile sheet at most 2 x its size in a comment, the huge option at most 2 x its text in "
        "a "
        "comment, the prose at most 1.5 x its first 16 KB, the rules, the inputs and the missing form at "
        "most "
        "1.5 x; the nested divs' rule within 2 s, loaded or refused)");
}
