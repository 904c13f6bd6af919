// Whole pages through the web view, served uncompressed by a local HTTP
// server, each loaded in a new 320 x 480 view and composed once (the page's
// store drawn and uploaded), with the real clock, so arrivals are gathered a
// frame at a time as they would be on screen:
//
// RealPage: a generated page of about 190 KB of text, a linked style sheet
// and 20 pictures (10 photos of 800 x 600 shown 300 x 225, 10 icons of
// 64 x 64), against the layout engine alone parsing and laying out the same
// document and sheet over a container that does no work (fixed text metrics,
// the pictures' sizes given, nothing drawn) (goal: at most 1.5 times).
//
// ManyPictures: 64 pictures of 4096 x 4096 (PNG, about 65 KB each) at their
// own size on a 3 KB page; VastPage: a 110-byte page with a block 16,000
// pixels wide; DeepImports: a 437 KB page whose sheet imports another 60
// levels deep. HugeOption: a form whose select has one option of 1.5 MB
// (one word), against the same page with that text in a comment in its
// place (goal: at most 2 times). LongProse: a page of 1 MB of prose (some
// 3,000 paragraphs), against a page of its first 16 KB, the part of it the
// view builds (goal: at most 1.5 times). ManyRules: 19,000 paragraphs in one
// div under a style element of 1,001 one-word rules (`p{margin:Npx}`),
// against the same page with one rule (goal: at most 1.5 times, or refused
// at once); ManyRules4000 the same with 4,000 rules, ManyRules12000 with
// 12,000 in a linked sheet. StyleWork: one rule `x div div div div span`
// over a span inside 240 nested divs (the engine's matching backtracks over
// every choice of four ancestors), against the same page with `span` (goal:
// within 2 s, loaded or refused); StyleWorkSiblings 50 `p~p` rules and
// StyleWorkMisses 50,000 rules that match nothing over the 19,000
// paragraphs. KanjiPage: some 2 MB of kanji in Shift_JIS in one div, lines
// of 200 letters without a blank (goal: within 2 s and 300 MB, built in part
// or refused). ManyInputs: 9,900 text inputs in one form,
// against the same page with boxes of their size in their place (goal: at
// most 1.5 times); StackedInputs: 19,990 inputs placed absolutely over the
// part shown, 200 live and the rest drawn as stand-ins in one view (goal: the
// first frame within 2 s and 400 MB; live_controls and stand_ins_drawn: the
// controls made, and the stand-ins the first frame drew); FormNaming: the
// 9,900 inputs naming a form that is not
// there (`form=nowhere`), against the same inputs inside their form (goal:
// at most 1.5 times). No baseline for the rest: their time, the process's peak memory
// while loading (peak_MB, and rise_MB over the memory before the load: the page's own, since the process
// holds the GL stage and the server besides; run one page a process for figures that no earlier page's
// leftovers lower) and the page's work (parses, layouts, decodes, decoded pixels) are the figures (goals:
// peak at most 128 MB, well under a second; at most one layout a frame).
//
// Sections: the pages · the server and the view · the layout engine alone
#include <benchmark/benchmark.h>
#include <litehtml.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "bench/web/IdleContainer.h"
#include "bench/web/WebBenchDriver.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/JpegWriter.h"
#include "platform/gfx/PngWriter.h"
#include "platform/net/testing/LocalHttpServer.h"
#include "platform/ui/render/Compositor.h"
#include "platform/ui/views/Window.h"
#include "platform/web/UserAgentStyle.h"
#include "platform/web/WebView.h"
#include "platform/web/testing/SamplePages.h"

namespace {

// --- the pages ---------------------------------------------------------------------------

std::string solidPicture(int width, int height, bool jpeg) {
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        const size_t pixel = i / 3, x = pixel % size_t(width), y = pixel / size_t(width);
        rgb[i] = uint8_t(x * 255 / size_t(width)), rgb[i + 1] = uint8_t(y * 255 / size_t(height)),
        rgb[i + 2] = (x / 64 + y / 64) % 2 ? 200 : 40;
    }
    std::vector<uint8_t> out;
    if (jpeg)
        gfx::encodeJpeg(rgb.data(), width, height, 3, size_t(width) * 3, 0.85f, &out);
    else
        gfx::encodePng(rgb.data(), width, height, 3, size_t(width) * 3, &out);
    return std::string(out.begin(), out.end());
}

// A flat 4096 x 4096 PNG: some 65 KB of file, 64 MiB of pixels.
std::string hugeFlatPng() {
    const int side = 4096;
    std::vector<uint8_t> rgb(size_t(side) * side * 3, 0);
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 180, rgb[i + 1] = 60;
    std::vector<uint8_t> out;
    gfx::encodePng(rgb.data(), side, side, 3, size_t(side) * 3, &out);
    return std::string(out.begin(), out.end());
}

constexpr int kRealPictures = 20;
constexpr const char* kRealSheetPath = "/real/site.css";

const std::string& realSheet() {
    static const std::string sheet = [] {
        std::string css =
            "body { font-family: Helvetica; margin: 0 8px; color: #222 }\n"
            "h1 { font-size: 26px; border-bottom: 2px solid #246 }\n"
            "h2 { font-size: 19px; color: #204080; margin: 18px 0 6px }\n"
            "p { margin: 6px 0; line-height: 1.35 }\n"
            "nav ul { padding: 0; margin: 0 } nav li { display: inline; margin-right: 6px }\n"
            "a { color: #0645ad; text-decoration: none } a:hover { text-decoration: underline }\n"
            "table { border-collapse: collapse; width: 100% } td, th { border: 1px solid #999; padding: "
            "2px "
            "}\n"
            "th { background: #e8eef8 } .photo { display: block; margin: 8px auto }\n"
            ".icon { float: left; margin: 0 8px 4px 0 } .note { background: #fff8d0; padding: 4px }\n"
            "section { clear: both } .footer { font-size: 12px; color: #666 }\n";
        for (int i = 0; i < 60; ++i)
            css += ".tag" + std::to_string(i) + " { color: #" + std::to_string(100 + i * 7 % 800) +
                   "; font-weight: " + (i % 2 ? "bold" : "normal") + " }\n";
        return css;
    }();
    return sheet;
}

// About 190 KB: sections of a heading, three paragraphs and now and then a
// picture, a list or a table; 20 pictures in all.
const std::string& realPageHtml() {
    static const std::string html = [] {
        const std::vector<web::testing::SampleBlock> words = web::testing::longPageBlocks(600);
        std::string page = std::string("<!DOCTYPE html><html><head><title>Road atlas</title>") +
                           "<link rel=\"stylesheet\" href=\"" + kRealSheetPath +
                           "\"></head><body><h1>Road atlas</h1><nav><ul>";
        for (int i = 0; i < 30; ++i)
            page += "<li><a href=\"/real/part" + std::to_string(i) + ".html\">Part " + std::to_string(i) +
                    "</a></li>";
        page += "</ul></nav>\n";
        int pictures = 0;
        for (int section = 0; page.size() < 190'000; ++section) {
            page += "<section><h2 class=\"tag" + std::to_string(section % 60) + "\">Stage " +
                    std::to_string(section + 1) + "</h2>\n";
            if (section % 7 == 3 && pictures < kRealPictures) {
                page += pictures % 2 ? "<img class=\"icon\" src=\"/real/icon" + std::to_string(pictures) +
                                           ".png\" width=\"64\" height=\"64\">"
                                     : "<img class=\"photo\" src=\"/real/photo" + std::to_string(pictures) +
                                           ".jpg\" width=\"300\" height=\"225\">";
                ++pictures;
            }
            for (int p = 0; p < 3; ++p)
                page += "<p>" + words[size_t(1 + (section * 3 + p) % 600)].text + " <a href=\"/real/n" +
                        std::to_string(section) + "\">more</a></p>\n";
            if (section % 11 == 5) {
                page += "<table><tr><th>Stage</th><th>Distance</th><th>Fuel</th></tr>";
                for (int r = 0; r < 5; ++r)
                    page += "<tr><td>" + std::to_string(r) + "</td><td>" + std::to_string(r * 1200) +
                            " m</td><td>" + std::to_string(90 - r * 7) + " %</td></tr>";
                page += "</table>\n";
            }
            if (section % 9 == 8)
                page += "<ul class=\"note\"><li>Rest stop</li><li>Fuel</li><li>Bridge ahead</li></ul>\n";
            page += "</section>\n";
        }
        return page + "<p class=\"footer\">The end of the atlas.</p></body></html>";
    }();
    return html;
}

constexpr int kImportLevels = 60;

// About 437 KB under a sheet that imports another 60 deep: paragraphs with
// a linked title each, half text and half markup (a page of prose alone that
// long holds more runs of text than the view's limit).
const std::string& deepImportsHtml() {
    static const std::string html = [] {
        std::string page =
            "<!DOCTYPE html><html><head><link rel=\"stylesheet\" href=\"/deep/s1.css\"></head><body>\n";
        const std::vector<web::testing::SampleBlock> blocks = web::testing::longPageBlocks(1400);
        for (size_t i = 0; page.size() < 437'000; ++i)
            page += "<p class=\"entry level" + std::to_string(i % kImportLevels + 1) +
                    "\"><a href=\"/deep/archive/by-stage/entry-" + std::to_string(i) +
                    ".html\" title=\"Entry " + std::to_string(i) + " of the road atlas archive\">Entry " +
                    std::to_string(i) + "</a> " + blocks[1 + i % 1400].text.substr(0, 120) + "</p>\n";
        return page + "</body></html>";
    }();
    return html;
}

// A form whose select has one option of 1.5 MB (one word), or the same
// page with that text in a comment in its place.
std::string hugeOptionHtml(bool inComment) {
    const std::string word(1'500'000, 'w');
    return "<!DOCTYPE html><html><head><title>Order</title></head><body><h1>Order</h1>"
           "<form action=\"/sent\"><p>Size</p>"
           "<select name=\"size\"><option>Small</option>" +
           (inComment ? "<!--" + word + "-->" : "<option>" + word + "</option>") +
           "</select><input type=\"submit\" value=\"Go\"></form><p>Pick one.</p></body></html>";
}

// A page of prose (numbered paragraphs) of at least `bytes` bytes.
std::string prosePageHtml(size_t bytes) {
    static const std::vector<web::testing::SampleBlock> paragraphs = web::testing::longPageBlocks(4000);
    std::string page = "<!DOCTYPE html><html><head><title>Notes</title></head><body><h1>Notes</h1>\n";
    for (size_t i = 1; page.size() < bytes && i < paragraphs.size(); ++i)
        page += "<p>" + paragraphs[i].text + "</p>\n";
    return page + "</body></html>";
}

// 19,000 paragraphs in one div styled by `rules` one-word rules, in a
// style element or a linked sheet (rulesSheet).
constexpr int kRuledParagraphs = 19000;

std::string rulesSheet(int rules) {
    std::string css;
    for (int i = 0; i < rules; ++i) css += "p{margin:" + std::to_string(i % 40) + "px}";
    return css;
}

// The 19,000 paragraphs under `head` (a style element or a link).
std::string ruledParagraphsHtml(const std::string& head) {
    std::string page = "<!DOCTYPE html><html><head><title>Rules</title>" + head + "</head><body><div>";
    for (int i = 0; i < kRuledParagraphs; ++i) page += "<p>x</p>";
    return page + "</div></body></html>";
}

std::string manyRulesHtml(int rules, bool linked) {
    return ruledParagraphsHtml(linked ? "<link rel=\"stylesheet\" href=\"/rules/sheet.css\">"
                                      : "<style>" + rulesSheet(rules) + "</style>");
}

// Pages whose style pass does much work and keeps little: `rule` over a span
// inside 240 nested divs; 50 `p~p` rules and 50,000 rules that match nothing
// over the 19,000 paragraphs.
constexpr int kStyleNesting = 240;

std::string nestedSpanHtml(const std::string& rule) {
    std::string page =
        "<!DOCTYPE html><html><head><title>Nested</title><style>" + rule + "</style></head><body>";
    for (int i = 0; i < kStyleNesting; ++i) page += "<div>";
    page += "<span>deep</span>";
    for (int i = 0; i < kStyleNesting; ++i) page += "</div>";
    return page + "</body></html>";
}

std::string numberedRules(const char* before, const char* after, int count) {
    std::string css;
    for (int i = 0; i < count; ++i) css += before + std::to_string(i) + after;
    return css;
}

// Some 2 MB of kanji in Shift_JIS in one div, lines of 200 letters with no
// blank (the container makes a word of each letter), so no part is cut.
std::string kanjiPageShiftJis() {
    std::string row;
    for (int i = 0; i < 100; ++i) row += "\x8a\xbf\x8e\x9a";  // 漢字
    row += "<br>\n";
    std::string page = "<!DOCTYPE html><html><head><title>Kanji</title></head><body><div>\n";
    while (page.size() + row.size() < 2'040'000) page += row;
    return page + "</div></body></html>";
}

// 19,990 inputs placed absolutely over the part shown, all near it.
std::string stackedInputsHtml() {
    std::string page = "<!DOCTYPE html><html><head><title>Inputs</title></head><body><form action=\"/sent\">";
    for (int i = 0; i < 19990; ++i)
        page += "<input name=i" + std::to_string(i) +
                " style=\"position:absolute;left:" + std::to_string(i % 100) +
                "px;top:" + std::to_string(i % 400) + "px\">";
    return page + "</form></body></html>";
}

// 9,900 inputs: in one form, naming a form that is not there, or boxes of
// their size (no controls).
constexpr int kManyInputs = 9900;

std::string manyInputsHtml(const char* how) {
    const std::string kind = how;
    std::string page = "<!DOCTYPE html><html><head><title>Inputs</title></head><body><form action=\"/sent\">";
    for (int i = 0; i < kManyInputs; ++i)
        page += kind == "boxes"   ? "<span style=\"display:inline-block;width:180px;height:24px\"></span>"
                : kind == "named" ? "<input form=nowhere name=i" + std::to_string(i) + ">"
                                  : "<input name=i" + std::to_string(i) + ">";
    return page + "</form></body></html>";
}

// --- the server and the view ---------------------------------------------------------------

LocalHttpServer& server() {
    static auto* s = [] {
        auto* server = new LocalHttpServer;  // lives for the process
        // As they are, never compressed by the server: its compression (some
        // 100 ms for the real page at the server library's level) is not the
        // view's work, and a real server sends such pages compressed ahead.
        auto serve = [server](const std::string& path, std::string text, const std::string& type) {
            auto body = std::make_shared<const std::string>(std::move(text));
            (*server)->Get(path, [body, type](const httplib::Request&, httplib::Response& res) {
                res.set_content_provider(body->size(), type,
                                         [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                             return sink.write(body->data() + offset, length);
                                         });
            });
        };
        serve("/real/page", realPageHtml(), "text/html; charset=utf-8");
        serve(kRealSheetPath, realSheet(), "text/css");
        const std::string photo = solidPicture(800, 600, true), icon = solidPicture(64, 64, false);
        for (int i = 0; i < kRealPictures; ++i)
            serve(i % 2 ? "/real/icon" + std::to_string(i) + ".png"
                        : "/real/photo" + std::to_string(i) + ".jpg",
                  i % 2 ? icon : photo, i % 2 ? "image/png" : "image/jpeg");
        std::string many = "<!DOCTYPE html><html><body><p>Sixty-four pictures of 4096 by 4096 pixels.</p>\n";
        for (int i = 0; i < 64; ++i) many += "<img src=\"/many/p" + std::to_string(i) + ".png\">\n";
        serve("/many/page", many + "</body></html>", "text/html");
        const std::string huge = hugeFlatPng();
        for (int i = 0; i < 64; ++i) serve("/many/p" + std::to_string(i) + ".png", huge, "image/png");
        serve("/warm", "<p>A small page first</p>", "text/html");
        serve("/vast/page",
              "<body style=\"margin:0\"><div "
              "style=\"width:16000px;height:9000px;background:#0a0\">vast</div></body>",
              "text/html");
        serve("/deep/page", deepImportsHtml(), "text/html");
        serve("/option/huge", hugeOptionHtml(false), "text/html");
        serve("/option/comment", hugeOptionHtml(true), "text/html");
        serve("/prose/long", prosePageHtml(1'000'000), "text/html");
        serve("/prose/part", prosePageHtml(16'000), "text/html");
        serve("/rules/one", manyRulesHtml(1, false), "text/html");
        serve("/rules/1001", manyRulesHtml(1001, false), "text/html");
        serve("/rules/4000", manyRulesHtml(4000, false), "text/html");
        serve("/rules/12000", manyRulesHtml(12000, true), "text/html");
        serve("/rules/sheet.css", rulesSheet(12000), "text/css");
        serve("/style/descendants", nestedSpanHtml("x div div div div span{color:red}"), "text/html");
        serve("/style/one", nestedSpanHtml("span{color:red}"), "text/html");
        serve("/style/siblings",
              ruledParagraphsHtml("<style>" + numberedRules("p~p{margin:", "px}", 50) + "</style>"),
              "text/html");
        serve("/style/misses",
              ruledParagraphsHtml("<style>" + numberedRules(".c", "{margin:1px}", 50000) + "</style>"),
              "text/html");
        serve("/kanji/page", kanjiPageShiftJis(), "text/html; charset=Shift_JIS");
        serve("/forms/stacked", stackedInputsHtml(), "text/html");
        serve("/forms/inside", manyInputsHtml("inside"), "text/html");
        serve("/forms/named", manyInputsHtml("named"), "text/html");
        serve("/forms/boxes", manyInputsHtml("boxes"), "text/html");
        for (int level = 1; level <= kImportLevels; ++level) {
            std::string sheet =
                level < kImportLevels ? "@import url(\"s" + std::to_string(level + 1) + ".css\");\n" : "";
            sheet += "p.level" + std::to_string(level) +
                     " { color: #333 } h2 { margin: " + std::to_string(level) + "px }\n";
            serve("/deep/s" + std::to_string(level) + ".css", sheet, "text/css");
        }
        server->start();
        return server;
    }();
    return *s;
}

// The process's resident memory in MB: its peak since the last reset (VmHWM) or now (VmRSS).
double residentMB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field))) / 1024;
    return 0;
}

// Gives freed memory back to the system, then starts the peak afresh, so a
// load's rise counts what it takes, not what the allocator kept before it.
void resetPeakMemory() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Load {
    double seconds = 0;
    web::WebView::PageWork work;
    std::string failure;   // why the page did not load ("" when it did)
    bool refused = false;  // the view refused it (failure says why)
};

// Keeps why a load failed.
class LoadFailure : public core::Object, public web::WebViewDelegate {
public:
    void webViewDidFailLoad(web::WebView*, const core::Error& error) override { why = error.message; }
    std::string why;
};

// Loads `path` in a new view with the real clock, composes one frame, and
// measures the time from the request to the composed frame.
Load loadAndCompose(const std::string& path) {
    ui::testing::Driver& stage = web::bench::driver();
    core::Clock* manual = core::Clock::install(nullptr);
    core::Ref<ui::Window> window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    core::Ref<web::WebView> view = web::WebView::webViewWithFrame(window->bounds());
    window->addSubview(view.get());
    core::Ref<LoadFailure> failure(new LoadFailure);
    view->setDelegate(failure.get());
    Load load;
    const double start = core::clockNow();
    net::UrlRequest request;
    request.url = server().url(path);
    view->loadRequest(request);
    if (!core::RunLoop::current()->runUntil([&] { return !view->isLoading(); }, 120))
        load.failure = "the page did not load in 2 minutes";
    else if (!view->document())
        load.failure = "the page did not load: " + failure->why, load.refused = true;
    window->layoutIfNeeded();
    stage.compositor().compose();
    stage.compositor().finishFrames();
    load.seconds = core::clockNow() - start;
    load.work = view->pageWork();
    window->setHidden(true);
    view->removeFromSuperview();
    view = nullptr;
    window = nullptr;
    core::Clock::install(manual);
    return load;
}

// One benchmark: loads `path` per iteration, with the figures as counters.
// The memory figures come from one more load before the timed ones (after a
// small page has set up the GL stage and the fonts), with the allocator's
// free memory given back to the system before it (the timed
// loads reuse what the allocator keeps, as a running game's loads do, and
// do not pay for faulting it in again).
void loadPage(benchmark::State& state, const std::string& path, bool mayBeRefused = false) {
    server();
    static const bool warm = [] {  // the GL stage's and the fonts' set-up, once a process
        return loadAndCompose("/warm").failure.empty();
    }();
    if (!warm) {
        state.SkipWithError("a small page did not load");
        return;
    }
    // Once a process for each page: later repetitions would find memory an
    // earlier load left with the allocator or the GL driver.
    static std::map<std::string, std::pair<double, double>> memory;  // path → peak, rise
    if (!memory.count(path)) {
        resetPeakMemory();
        const double before = residentMB("VmRSS:");
        loadAndCompose(path);
        const double high = residentMB("VmHWM:");
        memory[path] = {high, high - before};
    }
    const auto [peak, rise] = memory[path];
    double layoutsPerFrame = 0;
    // The witness: the loads' layouts of their pages; a page that may be
    // refused and was counts its refusal, with its clear error, as one.
    double layouts = 0;
    Load last;
    for (auto _ : state) {
        last = loadAndCompose(path);
        state.PauseTiming();
        layouts += mayBeRefused && last.refused ? 1.0 : double(last.work.layouts);
        if (!last.failure.empty() && !(mayBeRefused && last.refused)) {
            state.SkipWithError(last.failure.c_str());
            return;
        }
        const double frames = std::max(1.0, last.seconds * 60);
        layoutsPerFrame = std::max(layoutsPerFrame, double(last.work.layouts) / frames);
        state.ResumeTiming();
    }
    if (mayBeRefused) state.counters["refused"] = last.refused ? 1 : 0;
    state.counters["peak_MB"] = peak;
    state.counters["rise_MB"] = rise;
    state.counters["parses"] = double(last.work.parses);
    state.counters["layouts"] = double(last.work.layouts);
    state.counters["layouts/frame"] = layoutsPerFrame;
    state.counters["decodes"] = double(last.work.pictureDecodes);
    state.counters["decoded_MPx"] = double(last.work.peakPicturePixels) / double(1 << 20);
    if (last.work.liveControls > 0) {
        state.counters["live_controls"] = double(last.work.liveControls);
        state.counters["stand_ins_drawn"] = double(last.work.standInsDrawn);
    }
    bench::witnessWork(state, layouts);
}

void RealPage_Ours(benchmark::State& state) {
    loadPage(state, "/real/page");
}

void ManyPictures_Ours(benchmark::State& state) {
    loadPage(state, "/many/page");
}

void VastPage_Ours(benchmark::State& state) {
    loadPage(state, "/vast/page");
}

void DeepImports_Ours(benchmark::State& state) {
    loadPage(state, "/deep/page");
}

void HugeOption_Ours(benchmark::State& state) {
    loadPage(state, "/option/huge");
}

void HugeOption_Baseline(benchmark::State& state) {
    loadPage(state, "/option/comment");
}

void LongProse_Ours(benchmark::State& state) {
    loadPage(state, "/prose/long");
}

void LongProse_Baseline(benchmark::State& state) {
    loadPage(state, "/prose/part");
}

void ManyRules_Ours(benchmark::State& state) {
    loadPage(state, "/rules/1001", true);
}

void ManyRules_Baseline(benchmark::State& state) {
    loadPage(state, "/rules/one", true);
}

void ManyRules4000_Ours(benchmark::State& state) {
    loadPage(state, "/rules/4000", true);
}

void ManyRules12000_Ours(benchmark::State& state) {
    loadPage(state, "/rules/12000", true);
}

void StyleWork_Ours(benchmark::State& state) {
    loadPage(state, "/style/descendants", true);
}

void StyleWork_Baseline(benchmark::State& state) {
    loadPage(state, "/style/one", true);
}

void StyleWorkSiblings_Ours(benchmark::State& state) {
    loadPage(state, "/style/siblings", true);
}

void StyleWorkMisses_Ours(benchmark::State& state) {
    loadPage(state, "/style/misses", true);
}

void KanjiPage_Ours(benchmark::State& state) {
    loadPage(state, "/kanji/page", true);
}

void ManyInputs_Ours(benchmark::State& state) {
    loadPage(state, "/forms/inside");
}

void ManyInputs_Baseline(benchmark::State& state) {
    loadPage(state, "/forms/boxes");
}

void StackedInputs_Ours(benchmark::State& state) {
    loadPage(state, "/forms/stacked");
}

void FormNaming_Ours(benchmark::State& state) {
    loadPage(state, "/forms/named");
}

void FormNaming_Baseline(benchmark::State& state) {
    loadPage(state, "/forms/inside");
}

// --- the layout engine alone -------------------------------------------------------------

void RealPage_Baseline(benchmark::State& state) {
    litehtml::context context;
    context.load_master_stylesheet(web::userAgentStyleSheet());
    double laidOut = 0;  // the witness: the bytes of the pages laid out to a height
    for (auto _ : state) {
        web::bench::IdleContainer container(kRealSheetPath, &realSheet());
        litehtml::document::ptr document =
            litehtml::document::createFromUTF8(realPageHtml().c_str(), &container, &context);
        document->render(320);
        benchmark::DoNotOptimize(document->height());
        if (document->height() > 0) laidOut += double(realPageHtml().size());
    }
    bench::witnessWork(state, laidOut);
}

BENCHMARK(RealPage_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RealPage_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
// Loads a run: a few (one in the smoke run).
int loadsPerRun(int loads) {
    return bench::smokeRun() ? 1 : loads;
}

BENCHMARK(ManyPictures_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(3));
BENCHMARK(VastPage_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(5));
BENCHMARK(DeepImports_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(3));
BENCHMARK(HugeOption_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(5));
BENCHMARK(HugeOption_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(5));
BENCHMARK(LongProse_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(10));
BENCHMARK(LongProse_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(10));
BENCHMARK(ManyRules_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(3));
BENCHMARK(ManyRules_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(3));
BENCHMARK(ManyRules4000_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(3));
BENCHMARK(ManyRules12000_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(3));
BENCHMARK(StyleWork_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(3));
BENCHMARK(StyleWork_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(3));
BENCHMARK(StyleWorkSiblings_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(3));
BENCHMARK(StyleWorkMisses_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(3));
BENCHMARK(KanjiPage_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(3));
BENCHMARK(ManyInputs_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(3));
BENCHMARK(ManyInputs_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(3));
BENCHMARK(StackedInputs_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(3));
BENCHMARK(FormNaming_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(3));
BENCHMARK(FormNaming_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(loadsPerRun(3));

}  // namespace
