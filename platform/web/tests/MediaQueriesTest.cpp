// Media queries answered for a light colour screen of the view's size:
// lists decided one by one, style sheet text with its @media and @import
// preludes decided, and pages whose dark or print styles must not show.
#include <gtest/gtest.h>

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
TEST(MediaQueries, HostileSheetsAreReadInOnePass) {
    for (const auto& sheet : web::testing::hostileStyleSheets(32 * 1024)) {
        SCOPED_TRACE(sheet.name);
        web::MediaDecisions decisions(kPortrait);
        const std::string decided = decisions.decided(sheet.css);
        // Each byte stepped over, its prelude's once more, and passed by each of the 12 characters looked
        // for.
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

}  // namespace
