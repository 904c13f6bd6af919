// Media queries answered for a light colour screen of the view's size:
// lists decided one by one, style sheet text with its @media and @import
// preludes decided, and pages whose dark or print styles must not show.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/testing/AllocFailure.h"
#include "platform/web/MediaQueries.h"
#include "platform/web/StyleSheetAddresses.h"
#include "platform/web/WebDocument.h"
#include "platform/web/testing/HostileStyleSheets.h"
#include "platform/web/tests/DrawnPage.h"

namespace {

constexpr gfx::Size kPortrait{320, 480};

TEST(MediaQueries, ListsHoldForALightScreenOfTheViewsSize) {
    struct Case {
        const char* list;
        bool holds;
    };
    const Case cases[] = {
        {"", true},
        {"all", true},
        {"screen", true},
        {"SCREEN", true},
        {"print", false},
        {"speech", false},
        {"nonsense", false},
        {"not print", true},
        {"not screen", false},
        {"only screen", true},
        {"print, screen", true},
        {"print and (min-width: 1px)", false},
        {"screen and (max-width: 480px)", true},
        {"screen and (max-width: 319px)", false},
        {"(min-width: 320px) and (max-width: 320px)", true},
        {"(width: 320px)", true},
        {"(min-width: 20em)", true},
        {"(min-width: 21em)", false},
        {"(max-width: 3.4in)", true},
        {"(min-height: 480px)", true},
        {"(device-width: 320px)", true},
        {"(orientation: portrait)", true},
        {"(orientation: landscape)", false},
        {"(aspect-ratio: 2/3)", true},
        {"(min-aspect-ratio: 16/9)", false},
        {"(color)", true},
        {"(min-color: 8)", true},
        {"(monochrome)", false},
        {"(min-resolution: 2dppx)", false},
        {"(max-resolution: 96dpi)", true},
        {"(prefers-color-scheme: light)", true},
        {"(prefers-color-scheme: dark)", false},
        {"screen and (prefers-color-scheme: dark)", false},
        {"not all and (prefers-color-scheme: dark)", true},
        {"(prefers-reduced-motion: reduce)", false},
        {"(hover: none)", false},
        {"(width >= 600px)", false},
        {"(width <= 600px)", true},
        {"(600px > width)", true},
        {"(300px < width <= 320px)", true},
        {"(321px <= width < 800px)", false},
        {"(min-width: 100)", false},
        {"(max-width: )", false},
        {"screen and", false},
        {"and (color)", false},
        {"screen (color)", false},
        {"(color", false},
        // Nested conditions, `or` and `not (…)`; `and` and `or` never mixed at one level.
        {"((color))", true},
        {"(monochrome) or (color)", true},
        {"(monochrome) or (min-width: 600px)", false},
        {"not (monochrome)", true},
        {"not (color)", false},
        {"screen and not (monochrome)", true},
        {"screen and (not (color))", false},
        {"((min-width: 600px) or (orientation: portrait)) and (color)", true},
        {"(not (monochrome)) and (color)", true},
        {"(color) and (monochrome) or (grid)", false},
        {"((color) and (monochrome) or (grid))", false},
        {"screen and (monochrome) or (color)", false},
        {"not (color) and (color)", false},
        {"not or", false},
        {"not", false},
        {"or", false},
        {"only (color)", false},
        // calc() in a value.
        {"(min-width: calc(300px + 1em))", true},
        {"(min-width: calc(300px + 2em))", false},
        {"(max-width: calc(2 * 10em))", true},
        {"(width = calc((100px + 60px) * 2))", true},
        {"(width >= calc(600px - 290px))", true},
        {"(calc(330px - 1rem) < width)", true},
        {"(min-color: calc(4 + 4))", true},
        {"(min-resolution: calc(0.5dppx * 2))", true},
        {"(aspect-ratio: calc(4 / 2) / calc(1 + 2))", true},
        {"(min-width: calc(300px+1em))", false},
        {"(min-width: calc(300px + 1))", false},
        {"(min-width: calc(1px * 2px))", false},
        {"(max-width: calc(1px / 0))", false},
        {"(min-width: calc(300px + 1em)", false},
        {"(min-width: calc(0x10px))", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(web::mediaListMatches(c.list, kPortrait), c.holds) << "\"" << c.list << "\"";
    EXPECT_TRUE(web::mediaListMatches("(orientation: landscape) and (min-width: 600px)", {800, 600}));
}

// The widths a query holds at on a page 600 high: one or two runs of widths.
struct Widths {
    int from = 1, to = 0;    // the first run (empty: from > to)
    int from2 = 1, to2 = 0;  // a second run
    bool has(int w) const { return (w >= from && w <= to) || (w >= from2 && w <= to2); }
};
constexpr int kWidest = 1400;
constexpr Widths kEvery{1, kWidest}, kNone{};
constexpr Widths from(int w) {
    return {w, kWidest};
}
constexpr Widths upTo(int w) {
    return {1, w};
}
constexpr Widths outside(int low, int high) {  // up to `low` and from `high`
    return {1, low, high, kWidest};
}

// Queries decided at every page width from 1 to 1,400 pixels (600 high) as
// the media query levels read them: units, the range form, `not`, `only`,
// `and`, `or` and comma lists; features and values the device does not know
// are unknown (neither they nor `not` of them hold, `or` may); a malformed
// query does not hold, and the rest of its list still applies.
TEST(MediaQueries, PageWidthsDecideAsTheQueryLevelsSay) {
    struct Case {
        const char* list;
        Widths holds;
    };
    const Case cases[] = {
        // Lengths: 1em = 1rem = 16px; vw, vh (600), vmin and vmax of the page; absolute units at 96 dpi.
        {"(min-width: 400px)", from(400)},
        {"(max-width: 400px)", upTo(400)},
        {"(width: 400px)", {400, 400}},
        {"(min-width: 25em)", from(400)},
        {"(max-width: 25rem)", upTo(400)},
        {"(min-width: 30.5em)", from(488)},
        {"(min-width: .5em)", from(8)},
        {"(min-width: 1ex)", from(8)},
        {"(min-width: 4e2px)", from(400)},
        {"(min-width: +400px)", from(400)},
        {"(min-width: 300pt)", from(400)},
        {"(max-width: 4in)", upTo(384)},
        {"(min-width: 2.54cm)", from(96)},
        {"(min-width: 10mm)", from(38)},
        {"(min-width: 40Q)", from(38)},
        {"(min-width: 100vw)", kEvery},
        {"(max-width: 100vw)", kEvery},
        {"(min-width: 101vw)", kNone},
        {"(min-width: 100vh)", from(600)},
        {"(max-width: 50vh)", upTo(300)},
        {"(min-width: 100vmin)", kEvery},
        {"(min-width: 100vmax)", from(600)},
        {"(min-width: calc(50vw + 100px))", from(200)},
        {"(min-width: calc(25em))", from(400)},
        {"(min-width: 0)", kEvery},
        {"(max-width: 0)", kNone},
        {"(width)", kEvery},
        {"(min-width: 400)", kNone},
        {"(min-width: 400 px)", kNone},
        {"(min-width: 400.px)", kNone},
        {"(min-width: 50%)", kNone},
        {"(min-width: -100px)", kNone},
        {"(max-width: -100px)", kNone},
        {"not all and (min-width: -100px)", kNone},
        {"not (min-width: -100px)", kNone},
        {"not (max-width: 400)", kNone},
        {"(min-width)", kNone},
        {"not (min-width)", kNone},
        {"(min-width: )", kNone},
        // Height and the device's forms.
        {"(min-height: 600px)", kEvery},
        {"(min-height: 601px)", kNone},
        {"(height: 37.5em)", kEvery},
        {"(height > 30em)", kEvery},
        {"(min-device-width: 400px)", from(400)},
        {"(max-device-width: 480px)", upTo(480)},
        {"(device-height: 600px)", kEvery},
        // The range form.
        {"(width >= 400px)", from(400)},
        {"(width > 400px)", from(401)},
        {"(width < 400px)", upTo(399)},
        {"(width <= 400px)", upTo(400)},
        {"(width = 400px)", {400, 400}},
        {"(width>=400px)", from(400)},
        {"(400px <= width)", from(400)},
        {"(400px < width)", from(401)},
        {"(400px > width)", upTo(399)},
        {"(400px = width)", {400, 400}},
        {"(width > 30em)", from(481)},
        {"(400px <= width <= 700px)", {400, 700}},
        {"(400px < width < 700px)", {401, 699}},
        {"(700px >= width >= 400px)", {400, 700}},
        {"(700px > width > 400px)", {401, 699}},
        {"(25em <= width < 50vh)", kNone},
        {"(25em <= width < 100vh)", {400, 599}},
        {"(400px <= width >= 700px)", kNone},
        {"(400px < width = 700px)", kNone},
        {"(width < = 400px)", kNone},
        {"(width =< 400px)", kNone},
        {"(min-width > 400px)", kNone},
        {"(width > 400px > 300px)", kNone},
        {"(400px < 700px)", kNone},
        {"not (width > 400px)", upTo(400)},
        {"(400px <= width <= 700px) and (orientation: landscape)", {601, 700}},
        // Aspect ratios on a page 600 high.
        {"(min-aspect-ratio: 1/1)", from(600)},
        {"(max-aspect-ratio: 4/3)", upTo(800)},
        {"(aspect-ratio: 4/3)", {800, 800}},
        {"(aspect-ratio: 4 / 3)", {800, 800}},
        {"(min-aspect-ratio: 16/9)", from(1067)},
        {"(min-aspect-ratio: 1.5)", from(900)},
        {"(aspect-ratio > 1)", from(601)},
        {"(device-aspect-ratio: 4/3)", {800, 800}},
        {"(min-aspect-ratio: -1/1)", kNone},
        {"not (min-aspect-ratio: -1/1)", kNone},
        {"(min-aspect-ratio: 1/0)", kNone},
        {"(aspect-ratio)", kEvery},
        // Orientation: portrait while the page is at least as high as wide.
        {"(orientation: portrait)", upTo(600)},
        {"(orientation: landscape)", from(601)},
        {"(ORIENTATION: LANDSCAPE)", from(601)},
        {"(orientation)", kEvery},
        {"not (orientation: portrait)", from(601)},
        {"(orientation: square)", kNone},
        {"not (orientation: square)", kNone},
        {"(min-orientation: portrait)", kNone},
        // Media types, `only`, `not`, `and` and comma lists.
        {"screen and (min-width: 400px)", from(400)},
        {"only screen and (max-width: 480px)", upTo(480)},
        {"ONLY SCREEN AND (MAX-WIDTH: 480PX)", upTo(480)},
        {"all and (min-width: 400px)", from(400)},
        {"not screen and (min-width: 400px)", upTo(399)},
        {"not all and (max-width: 480px)", from(481)},
        {"print and (min-width: 400px)", kNone},
        {"not print and (min-width: 400px)", kEvery},
        {"tv and (min-width: 400px)", kNone},
        {"not tv", kEvery},
        {"handheld, (min-width: 400px)", from(400)},
        {"print, (max-width: 480px)", upTo(480)},
        {"(max-width: 400px), (min-width: 700px)", outside(400, 700)},
        {"(max-width: 400px), and and, (min-width: 700px)", outside(400, 700)},
        {"(max-width: 400px), (bad, (min-width: 700px)", upTo(400)},
        {", (min-width: 400px)", from(400)},
        {"(min-width: 400px),", from(400)},
        {"3d", kNone},
        {"not 3d", kNone},
        {"not", kNone},
        {"only", kNone},
        {"not only screen", kNone},
        {"only not screen", kNone},
        {"screen and", kNone},
        {"screen or (min-width: 400px)", kNone},
        {"screen and (max-width: 400px) or (min-width: 700px)", kNone},
        {"screen and ((max-width: 400px) or (min-width: 700px))", outside(400, 700)},
        {"screen and not (min-width: 400px)", upTo(399)},
        {"screen and not (min-width: 400px) and (color)", kNone},
        // A keyword against its parenthesis is a function's name.
        {"screen and(min-width: 400px)", kNone},
        {"not screen and(min-width: 400px)", kNone},
        {"(min-width: 400px) and(max-width: 700px)", kNone},
        {"(min-width: 400px)and (max-width: 700px)", {400, 700}},
        {"not(min-width: 400px)", kNone},
        {"not(min-width: 400px) or (max-width: 300px)", upTo(300)},
        // Conditions: `and`, `or`, `not`, nesting.
        {"(min-width: 400px) and (max-width: 700px)", {400, 700}},
        {"(max-width: 400px) or (min-width: 700px)", outside(400, 700)},
        {"not ((min-width: 400px) and (max-width: 700px))", outside(399, 701)},
        {"((min-width: 400px)) and (((max-width: 700px)))", {400, 700}},
        {"(min-width: 400px) and (max-width: 700px) or (color)", kNone},
        {"(min-width: 400px) and ((max-width: 700px) or (color))", from(400)},
        {"(not (min-width: 400px))", upTo(399)},
        {"(width: 400px", kNone},
        {"(min-width: 400px))", kNone},
        // Unknown features and values.
        {"(unknown-feature)", kNone},
        {"not (unknown-feature)", kNone},
        {"(unknown-feature: 1px)", kNone},
        {"(unknown-feature) or (min-width: 400px)", from(400)},
        {"(unknown-feature) and (min-width: 400px)", kNone},
        {"not ((unknown-feature) or (min-width: 400px))", kNone},
        {"not ((unknown-feature) and (min-width: 400px))", upTo(399)},
        {"(min-width: 400px) or (a b c)", from(400)},
        {"(min-width: 400px) or ()", from(400)},
        {"(min-width: 400px) or foo(bar)", from(400)},
        {"(min-width: 400px) or ((min-width: 400px) and)", from(400)},
        {"not ((min-width: 400px) and)", kNone},
        {"screen and (unknown-feature)", kNone},
        {"not screen and (unknown-feature)", kNone},
        // Other features of the device: a desktop's light colour screen, a mouse, no scripts.
        {"(color)", kEvery},
        {"(min-color: 1)", kEvery},
        {"(color: 8)", kEvery},
        {"(color: 8.0)", kNone},
        {"(min-color: -1)", kNone},
        {"not (min-color: -1)", kNone},
        {"(color-index)", kNone},
        {"not (color-index)", kEvery},
        {"(monochrome: 0)", kEvery},
        {"(min-monochrome: 1)", kNone},
        {"not (min-monochrome: 1)", kEvery},
        {"(grid)", kNone},
        {"not (grid)", kEvery},
        {"(grid: 0)", kEvery},
        {"(grid: 2)", kNone},
        {"not (grid: 2)", kNone},
        {"(min-grid: 0)", kNone},
        {"(resolution: 96dpi)", kEvery},
        {"(resolution: 1dppx)", kEvery},
        {"(resolution: 1x)", kEvery},
        {"(min-resolution: 2dppx)", kNone},
        {"(max-resolution: 37.8dpcm)", kEvery},
        {"(min-resolution: -1dpi)", kNone},
        {"not (min-resolution: -1dpi)", kNone},
        {"(resolution: 96)", kNone},
        {"(resolution)", kEvery},
        {"(prefers-color-scheme: light)", kEvery},
        {"(prefers-color-scheme: dark)", kNone},
        {"not (prefers-color-scheme: dark)", kEvery},
        {"(prefers-color-scheme: dusk)", kNone},
        {"not (prefers-color-scheme: dusk)", kNone},
        {"(prefers-reduced-motion)", kNone},
        {"(prefers-reduced-motion: no-preference)", kEvery},
        {"(prefers-contrast: more)", kNone},
        {"(forced-colors: active)", kNone},
        {"(hover: hover)", kEvery},
        {"(hover)", kEvery},
        {"(any-hover: none)", kNone},
        {"(pointer: fine)", kEvery},
        {"(any-pointer: coarse)", kNone},
        {"(color-gamut: srgb)", kEvery},
        {"(color-gamut: p3)", kNone},
        {"(update: fast)", kEvery},
        {"(scripting: enabled)", kNone},
        {"(scripting)", kNone},
        {"(min-hover: hover)", kNone},
        // Blanks, comments and case.
        {"( min-width : 400px )", from(400)},
        {"(min-width:400px)", from(400)},
        {"screen\tand\n(min-width: 400px)", from(400)},
        {"screen /* phones too */ and (min-width: 400px)", from(400)},
        {"screen and/**/(min-width: 400px)", from(400)},
        {"(MIN-WIDTH: 25EM)", from(400)},
    };
    for (const Case& c : cases)
        for (int w = 1; w <= kWidest; ++w)
            if (web::mediaListMatches(c.list, {float(w), 600}) != c.holds.has(w)) {
                ADD_FAILURE() << "\"" << c.list << "\" at " << w
                              << " wide: " << (c.holds.has(w) ? "should hold" : "should not hold");
                break;
            }
}

TEST(MediaQueries, StyleSheetTextGetsItsPreludesDecided) {
    struct Case {
        const char* css;
        const char* decided;
    };
    const Case cases[] = {
        {"@media print { p { color: red } }", "@media not all { p { color: red } }"},
        {"@MEDIA screen and (min-width: 100px){p{}}", "@media all {p{}}"},
        {"@media (prefers-color-scheme: dark) { body { background: black } } p { margin: 0 }",
         "@media not all { body { background: black } } p { margin: 0 }"},
        {"@media /* for phones */ screen { a {} }", "@media all { a {} }"},
        {"@media screen { @media print { b {} } }", "@media all { @media not all { b {} } }"},
        {"@media not or { p {} }", "@media not all { p {} }"},
        {"@media (min-width: calc(1px + 2px)) or (color) { p {} }", "@media all { p {} }"},
        {"@import url(\"a.css\") print; p {}", " p {}"},
        {"@import 'a.css' screen, print;", "@import 'a.css';"},
        {"@import url(a;b.css) (prefers-color-scheme: light);", "@import url(a;b.css);"},
        {"@import \"plain.css\";", "@import \"plain.css\";"},
        {"p::after { content: \"@media print {\" } /* @media print { */",
         "p::after { content: \"@media print {\" } /* @media print { */"},
        {"@font-face { font-family: x } @mediabox {}", "@font-face { font-family: x } @mediabox {}"},
        // Not rules: left out up to their end, as CSS drops them.
        {"@media print", ""},
        {"@import url(never-closed", ""},
        {"@media screen; p {}", " p {}"},
        {"p { @media print } q {}", "p { } q {}"},
        {"@media (max-width: 600px { p {} } q {}", ""},
        {"@import url(a.css) { p {} } q {}", " q {}"},
        {"@import url(a.css) }", "}"},
    };
    for (const Case& c : cases) EXPECT_EQ(web::withMediaDecided(c.css, kPortrait), c.decided) << c.css;
}

// A document remembers the lists it was decided on: a view of another size
// that decides them alike needs no new build.
TEST(MediaQueries, DecisionsTellWhetherAnotherViewportDecidesAlike) {
    web::MediaDecisions decisions(kPortrait);
    decisions.decided(
        "@media (max-width: 400px) { p {} } @media print { q {} } @media PRINT { q {} } "
        "@import 'a.css' (min-height: 400px);");
    EXPECT_TRUE(decisions.matches("(orientation: portrait)"));
    EXPECT_EQ(decisions.lists(), 4u);
    const struct {
        gfx::Size size;
        bool alike;
    } cases[] = {{kPortrait, true},   {{400, 600}, true},  {{390, 500}, true},
                 {{401, 600}, false}, {{320, 399}, false}, {{480, 320}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(decisions.decideAlikeOn(c.size), c.alike) << c.size.width << " x " << c.size.height;
}

// Whether every `@media` left in `css` has its prelude decided.
bool everyMediaDecided(const std::string& css) {
    for (size_t at = css.find("@media"); at != std::string::npos; at = css.find("@media", at + 1))
        if (css.compare(at, 11, "@media all ") != 0 && css.compare(at, 15, "@media not all ") != 0)
            return false;
    return true;
}

// Rules that never end or nest without end are read once: before, each
// `@media` or `@import` read the rest of the sheet again (a quarter of a
// million characters for every thousand of these 32 KB sheets; 52 s for
// 128 KB of `@media `). Whatever they hold, the engine gets no media list.
// The count is of the characters read, by whatever code reads them (the
// sheet reaches the pass only through its counting reader): looking for
// each prelude's end anew, without what the looks before found, read
// 268,707,003 characters of the 32 KB of `@media screen;`.
TEST(MediaQueries, HostileSheetsAreReadInOnePass) {
    for (const auto& sheet : web::testing::hostileStyleSheets(32 * 1024)) {
        SCOPED_TRACE(sheet.name);
        web::MediaDecisions decisions(kPortrait);
        const std::string decided = decisions.decided(sheet.css);
        // Each byte copied or read, its prelude's once more, and passed by each of the 12 characters
        // looked for.
        EXPECT_LE(decisions.charactersRead(), 14 * sheet.css.size());
        EXPECT_TRUE(everyMediaDecided(decided)) << decided.substr(0, 200);
    }
}

// Memory running out at each allocation in turn while media lists are
// decided, a sheet's text rewritten and its imports listed: std::bad_alloc
// comes out, or the whole answer; never a part of one.
TEST(MediaQueries, RunningOutOfMemoryAnywhereIsReported) {
    const std::string css =
        "@media screen and (min-width: calc(100px + 1em)) { p {} } @import 'a.css' print; "
        "@import url(b.css); @media ((monochrome) or (width >= 300px)) { q {} } /* @media */ @media print;";
    const std::string list = "print, screen and (not (monochrome)) and (min-resolution: calc(0.5dppx * 2))";
    const std::string decided = web::withMediaDecided(css, kPortrait);
    const std::vector<std::string> sheets = {"https://api.zz.test/a.css", "https://api.zz.test/b.css"};
    ASSERT_TRUE(web::mediaListMatches(list, kPortrait));
    ASSERT_EQ(web::styleSheetsToFetch({{false, css, "", ""}}, "https://api.zz.test/", kPortrait), sheets);
    std::optional<bool> holds;
    std::string text;
    std::vector<std::string> addresses;
    const core::testing::AllocationSweep sweep = core::testing::failEachAllocationInTurn(
        [&] {
            holds.reset();
            text.clear();
            addresses.clear();
            holds = web::mediaListMatches(list, kPortrait);
            web::MediaDecisions decisions(kPortrait);
            text = decisions.decided(css);
            addresses = web::styleSheetsToFetch({{false, css, "", ""}}, "https://api.zz.test/", kPortrait);
        },
        [&](const core::testing::FailedAllocationRun& run) {
            EXPECT_TRUE(run.otherError.empty()) << run.otherError;
            if (!run.threwBadAlloc) {
                EXPECT_EQ(holds, std::optional<bool>(true)) << "allocation " << run.nth;
                EXPECT_EQ(text, decided) << "allocation " << run.nth;
                EXPECT_EQ(addresses, sheets) << "allocation " << run.nth;
            }
            return !::testing::Test::HasFailure();
        });
    EXPECT_TRUE(sweep) << sweep.fault();
    EXPECT_GT(sweep.failed, 20);
}

// Style sheets by URL; the ones the page asked for are noted.
class SheetResources : public web::WebResources {
public:
    const gfx::Image* image(const std::string&) override { return nullptr; }
    const std::string* styleSheet(const std::string& url) override {
        asked.insert(url);
        if (url == "https://api.zz.test/dark.css") return &dark_;
        if (url == "https://api.zz.test/wide.css") return &wide_;
        return nullptr;
    }
    void want(const std::string&, Kind) override {}
    std::set<std::string> asked;

private:
    std::string dark_ = "body { background: #000 }";
    std::string wide_ =
        "@import url(dark.css) (min-width: 600px); @media (max-width: 400px) { p { display:none } }";
};

bool isDark(uint32_t p) {
    return (p >> 24) < 40 && ((p >> 16) & 0xFF) < 40 && ((p >> 8) & 0xFF) < 40 && (p & 0xFF) > 200;
}
bool isWhite(uint32_t p) {
    return p == 0xFFFFFFFFu;
}

TEST(MediaQueries, PagesDrawTheirLightScreenStylesOnly) {
    struct Case {
        const char* name;
        const char* head;
    };
    const Case cases[] = {
        {"a dark scheme in a style element",
         "<style>body { background: #fff } @media (prefers-color-scheme: dark) { body { background: #000 } "
         "}</style>"},
        {"a dark scheme as the style element's media",
         "<style>body { background: #fff }</style><style media=\"(prefers-color-scheme: dark)\">body { "
         "background: #000 }</style>"},
        {"a print style element",
         "<style>body { background: #fff }</style><style media=\"print\">body { background: #000 }</style>"},
        {"a linked dark sheet",
         "<style>body { background: #fff }</style><link rel=\"stylesheet\" href=\"dark.css\" "
         "media=\"(prefers-color-scheme: dark)\">"},
        {"a dark sheet imported for wide screens",
         "<style>body { background: #fff }</style><link rel=\"stylesheet\" href=\"wide.css\">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetResources resources;
        web::WebDocument::Options options;
        options.resources = &resources;
        auto page =
            webtest::parsed(std::string("<html><head>") + c.head + "</head><body><p>Words</p></body></html>",
                            options, "https://api.zz.test/page.html");
        ASSERT_TRUE(page);
        const webtest::Drawn drawn(*page);
        for (const auto& [x, y] : {std::pair{2, 2}, std::pair{300, 400}, std::pair{5, 470}})
            EXPECT_TRUE(isWhite(drawn.pixel(x, y)))
                << "the background at " << x << ", " << y << ": " << std::hex << drawn.pixel(x, y);
        EXPECT_FALSE(resources.asked.count("https://api.zz.test/dark.css"))
            << "a sheet for another device is not fetched";
    }
    // The same page with the dark sheet for a screen it fits is dark: the test can tell.
    SheetResources resources;
    web::WebDocument::Options options;
    options.resources = &resources;
    auto dark = webtest::parsed(
        "<head><link rel=\"stylesheet\" href=\"dark.css\" media=\"screen and (max-width: "
        "480px)\"></head><p>x</p>",
        options, "https://api.zz.test/page.html");
    ASSERT_TRUE(dark);
    EXPECT_TRUE(isDark(webtest::Drawn(*dark).pixel(300, 400)));
}

// Sheets by address, from a table.
class SheetsByAddress : public web::WebResources {
public:
    explicit SheetsByAddress(std::map<std::string, std::string> sheets) : sheets_(std::move(sheets)) {}
    const gfx::Image* image(const std::string&) override { return nullptr; }
    const std::string* styleSheet(const std::string& url) override {
        const auto at = sheets_.find(url);
        return at == sheets_.end() ? nullptr : &at->second;
    }
    void want(const std::string&, Kind) override {}

private:
    std::map<std::string, std::string> sheets_;
};

// Every place a media list is written (a `style` element's media, a linked
// sheet's, an `@import`'s, an `@media` rule), decided on pages of several
// widths: each of five boxes is blue where its list holds.
TEST(MediaQueries, EveryKindOfSheetFollowsThePageWidth) {
    const std::string html =
        "<html><head><style>body { margin: 0 } div { height: 10px }</style>"
        "<style media=\"(min-width: 400px)\">#a { background: #00f }</style>"
        "<link rel=\"stylesheet\" href=\"b.css\" media=\"(max-width: 30em)\">"
        "<style>@import url(c.css) (400px <= width <= 700px);"
        "@media (width > 30em) and (orientation: landscape) and (min-width: 50vh) { #d { background: #00f } }"
        "@media not (prefers-color-scheme: dusk), and and, (hover: hover) and (min-width: 400px) "
        "{ #e { background: #00f } }</style></head>"
        "<body><div id=a></div><div id=b></div><div id=c></div><div id=d></div><div "
        "id=e></div></body></html>";
    const struct {
        int width;
        const char* blue;  // the boxes drawn blue, top to bottom; `.` for one that is not
    } cases[] = {{320, ".b..."}, {399, ".b..."}, {400, "abc.e"}, {480, "abc.e"},
                 {481, "a.c.e"}, {700, "a.cde"}, {701, "a..de"}, {1024, "a..de"}};
    for (const auto& c : cases) {
        SheetsByAddress resources({{"https://api.zz.test/b.css", "#b { background: #00f }"},
                                   {"https://api.zz.test/c.css", "#c { background: #00f }"}});
        web::WebDocument::Options options;
        options.resources = &resources;
        options.viewport = {float(c.width), 600};
        const auto page = webtest::parsed(html, options, "https://api.zz.test/page.html");
        ASSERT_TRUE(page);
        const webtest::Drawn drawn(*page);
        std::string blue;
        for (int box = 0; box < 5; ++box)
            blue += (drawn.pixel(10, 10 * box + 5) >> 8) == 0x0000ff ? char('a' + box) : '.';
        EXPECT_EQ(blue, c.blue) << c.width << " wide";
    }
}

}  // namespace
