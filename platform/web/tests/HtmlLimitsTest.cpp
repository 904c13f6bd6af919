// The page limits: each hostile page is refused for its own reason (or
// accepted), and reading, laying out and drawing it stays within time and
// memory in a child process, the checking parse included.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/testing/AllocFailure.h"
#include "platform/core/testing/Isolated.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/web/HtmlLimits.h"
#include "platform/web/PlainMarkup.h"
#include "platform/web/WebDocument.h"
#include "platform/web/testing/HostileHtml.h"
#include "platform/web/testing/ReferenceManuals.h"
#include "platform/web/testing/SamplePages.h"

namespace {

// Each page is parsed twice: here, where the verdict and the wording of the reason can be
// compared, and again inside the measured run, so that the parse's own time and memory count there
// with the layout and the drawing.
TEST(HtmlLimits, HostilePagesAreRefusedForTheirReasonAndStayWithinLimits) {
    for (const web::testing::HostileHtml& row : web::testing::hostileHtmlPages()) {
        SCOPED_TRACE(row.name);
        std::string reason;
        // The document is a temporary, gone at the end of this statement; only the verdict and the
        // reason are kept.
        const bool within = bool(web::WebDocument::parse(row.html, "https://api.zz.test/", {}, &reason));
        EXPECT_EQ(within, !row.refused) << reason;
        if (row.refused) {
            EXPECT_NE(reason.find(row.reason), std::string::npos) << reason;
        }
        EXPECT_TRUE(core::testing::runsWithinLimits([&] {
            std::string why;
            auto page = web::WebDocument::parse(row.html, "https://api.zz.test/", {}, &why);
            // An expectation that fails in a child process is recorded in that process alone, so
            // the verdict is checked with `require` instead.
            core::testing::require(bool(page) == !row.refused,
                                   "accepted or refused as the check says: " + why);
            // A page rightly refused has no document; its parse was all there was to measure.
            if (!page) return;
            page->layout(320);
            // 320 by 480 pixels at four bytes each, 1280 bytes a row. No flip is set up, as
            // nothing reads the pixels: only the cost of drawing counts.
            auto context = gfx::BitmapContext::create(nullptr, 320, 480, 8, 320 * 4, gfx::ColorSpace::RGB,
                                                      gfx::AlphaInfo::PremultipliedLast);
            page->draw(*context, gfx::Rect{{0, 0}, {320, 480}});
        }));
    }
}

// The controls: ordinary reference manuals of 300 and 800 KB, with their own
// style sheet, keep every limit: checked, built whole, and built in parts
// as the view builds them, down to their end.
TEST(HtmlLimits, OrdinaryReferenceManualsKeepEveryLimit) {
    // The number is both the size, in thousands of bytes, and the seed, so the two manuals differ
    // in text as well as in length.
    for (const size_t kilobytes : {300, 800}) {
        SCOPED_TRACE(kilobytes);
        const std::string manual = web::testing::referenceManual(kilobytes * 1000, uint32_t(kilobytes));
        std::string why;
        EXPECT_TRUE(web::htmlWithinLimits(manual, web::HtmlLimits{}, &why)) << why;
        const auto whole = web::WebDocument::parse(manual, "https://api.zz.test/manual.html", {}, &why);
        ASSERT_TRUE(whole) << why;
        web::WebDocument::Options inParts;
        inParts.shownHeight = 480;
        const auto built = web::WebDocument::parse(manual, "https://api.zz.test/manual.html", inParts, &why);
        ASSERT_TRUE(built) << why;
        // If the first part already held the whole manual, building in parts would go untried and
        // the last check would prove nothing.
        EXPECT_FALSE(built->isWhole());
        // The largest int as the second argument stands for no lower end: after this layout the
        // whole manual must have been built.
        built->layout(320, std::numeric_limits<int>::max());
        EXPECT_TRUE(built->isWhole()) << "built down to " << built->builtBytes() << " of " << manual.size();
    }
}

// The pages are small but can be costly for a parser, which may have to open unclosed formatting
// elements again in later blocks, so that the tree grows faster than the text. The run is
// therefore held to a memory limit as well as to a refusal.
TEST(HtmlLimits, DeeplyNestedFormattingIsRefusedWithinAFewMegabytes) {
    // Nested formatting elements, 6 to 30 KB: the checking parse's budget
    // follows the element limit, so it stops long before a whole-page budget.
    using web::testing::repeated;
    const std::pair<const char*, std::string> pages[] = {
        {"b then blocks", repeated("<b>", 2000) + repeated("<div>", 2000)},
        {"b in blocks", repeated("<div><b>", 3500) + repeated("</div>", 100)},
        {"b then words", repeated("<b>", 5000) + repeated("x ", 5000)},
        {"b and a block", repeated("<b><div>", 3700) + "</b>"},
    };
    for (const auto& page : pages) {
        // Named, not bound: a lambda below captures the page.
        const std::string& html = page.second;
        SCOPED_TRACE(page.first);
        // The longest page is 3700 times 8 bytes and an end tag of 4, 29604 in all, under the
        // 30720 allowed: what gets it refused must be the nesting, not the size.
        ASSERT_LE(html.size(), 30u << 10);
        // 24 MiB of the child's own memory (four times that with a sanitizer's shadow).
        EXPECT_TRUE(core::testing::runsWithinLimits(
            [&] {
                std::string why;
                core::testing::require(!web::htmlWithinLimits(html, {}, &why), "refused");
            },
            {.seconds = 5, .maxResidentMiB = 24}));
    }
}

// Holds the nesting scan to an exact answer for each page and then to the parser's own tree. The
// scan gives a lower bound: it may find less than the real depth, as after an end tag, but one
// level too many could refuse a page that is within the limits.
TEST(HtmlLimits, NestingIsRefusedByTheTextsScanAndNeverOverstated) {
    using web::testing::repeated;
    // Each page with the chain the scan must find: never more than the parse's depth less two.
    const struct {
        const char* what;
        std::string html;
        // The answer expected of the scan, html and body not counted; 0 where it can claim
        // nothing. For 30 open b elements, one end tag and 20 more it is 30, the longer run,
        // although the tree is then 49 deep below the body.
        int chain;
    } pages[] = {
        {"nested b", repeated("<b>", 300), 300},
        {"blocks and phrasing in turn, text between", repeated("<div><span>a ", 150), 300},
        {"a block after an open paragraph starts the chain again",
         "<p>" + repeated("<b>", 100) + repeated("<div>", 120), 120},
        {"a rule after an open paragraph starts it again", "<p><b><b><hr>" + repeated("<i>", 50), 50},
        {"upper case, attributes with '>' and '/', self-closed",
         repeated("<B title='a>b' class=x/ id=\"/\">", 40) + repeated("<em/>", 40), 80},
        {"raw text and comments inside the chain",
         repeated("<b><title>x</title><textarea><i></textarea><!-- <p> --><!---->", 60), 60},
        {"void elements inside the chain", repeated("<u><br><input name=a><img src=x>", 70), 70},
        {"end tags end the chain", repeated("<b>", 30) + "</b>" + repeated("<b>", 20), 30},
        {"other elements end it", repeated("<i>", 30) + "<p>" + repeated("<i>", 20), 30},
        {"a select's inside does not count",
         repeated("<b>", 10) + "<select>" + repeated("<b>", 50) + "</select>" + repeated("<b>", 20), 20},
        {"a script's end hidden by \"<!--\" stops the scan",
         repeated("<b>", 10) + "<script><!--<script></script>" + repeated("<b>", 50) + "</script>", 10},
        {"svg stops it", repeated("<b>", 10) + "<svg>" + repeated("<b>", 50), 10},
        {"a textarea closes a select, and its text is no markup",
         repeated("<b>", 10) + "<select><textarea></select>" + repeated("<b>", 50) + "</textarea>" +
             repeated("<b>", 20),
         20},
        {"an xmp's text is no markup", "<xmp>" + repeated("<b>", 50) + "</xmp>" + repeated("<i>", 5), 5},
        {"a frameset may drop the body and all in it", repeated("<b>", 50) + "<frameset>", 0},
        {"not once the body holds a character", repeated("<b>", 50) + "x<frameset>", 50},
        {"nor where the scan stops", repeated("<b>", 20) + "<svg></svg><frameset>", 0},
        {"blocks and what is below them in a chain",
         "<a>x<center>" + repeated("<b>", 5) + "<div>" + repeated("<b>", 5), 12},
        {"are moved when formatting is adopted after them: from block to block it holds",
         "<a>x<center>" + repeated("<b>", 5) + "<div>" + repeated("<b>", 5) + "<a>", 6},
        {"by a formatting end tag too", repeated("<b><div>", 40) + "</b>", 2},
        {"text that looks like tags", "<p>a < b " + repeated("<3 <> </ > <?x <b>> <!x <b>> ", 30) + "</p>",
         0},
        {"a bogus comment hides tags", "</ x" + repeated("<b ", 30) + ">" + repeated("<b>", 5), 5},
        {"a doctype, then a table: fostered, then nested",
         "<!DOCTYPE html><table><tr><td>c</td></tr>" + repeated("<b>", 40) + "</table>", 40},
        {"a tag the text ends inside is dropped", repeated("<b>", 20) + "<b title='x>", 20},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.what);
        // Exact, so that a scan that finds less than it did is noticed too; the comparison with
        // the parse below would let that pass.
        EXPECT_EQ(web::markupNestingAtLeast(page.html), page.chain);
        const std::optional<web::MarkupCounts> parsed = web::parsedMarkupCounts(page.html);
        ASSERT_TRUE(parsed);
        // The 2 stand for html and body, which the scan leaves out: 300 nested b elements need a
        // parsed depth of 302 or more.
        EXPECT_GE(parsed->depth, page.chain + 2) << "the scan overstated the depth";
    }
    // Over the limit, step 1 refuses before any parse; one under it, step 1 lets it through.
    web::HtmlLimits limits;
    std::string why;
    EXPECT_FALSE(web::htmlTextWithinLimits(repeated("<b>", 10000), limits, &why));
    EXPECT_NE(why.find("deeper than 256 levels"), std::string::npos) << why;
    // Blocks and formatting count alike: 3500 pairs of them are a chain of 7000.
    EXPECT_FALSE(web::htmlTextWithinLimits(repeated("<div><b>", 3500), limits, &why));
    // 254 nested elements with html and body make 256, just at the limit; one more makes 257 and
    // is refused.
    EXPECT_TRUE(web::htmlTextWithinLimits(repeated("<b>", 254), limits, &why)) << why;
    EXPECT_FALSE(web::htmlTextWithinLimits(repeated("<b>", 255), limits, &why));
}

// Random pages reach orders of tags that the table above doesn't list. Only the bound is checked,
// not an exact chain, since no expected value is known for a random page.
TEST(HtmlLimits, TheNestingScanNeverOverstatesRandomMarkup) {
    // Pieces of every kind the scan follows or stops at, nested tags
    // between them: its chain plus two never passes the parse's depth.
    static const char* const kPieces[] = {
        "<b>",        "<i>",       "<span>",     "<div>",         "<p>",        "</b>",        "</div>",
        "<br>",       "<select>",  "</select>",  "<option>",      "<textarea>", "</textarea>", "<title>",
        "</title>",   "<style>",   "</style>",   "<script>",      "</script>",  "<!--",        "-->",
        "<!-- c -->", "<xmp>",     "</xmp>",     "<frameset>",    "<table>",    "<td>",        "</table>",
        "<svg>",      "</svg>",    "<a>",        "</a>",          "<li>",       "<ul>",        "<hr>",
        "<input>",    "<keygen>",  "<noscript>", "<template>",    "x",          " ",           "<",
        "</",         ">",         "'",          "<b title='>'>", "<b/>",       "<?x>",        "</ x>",
        "<body>",     "</body>",   "<iframe>",   "</iframe>",     "<center>",   "<nobr>",      "<button>",
        "<h1>",       "<caption>", "<col>",      "<![CDATA[",     "]]>",        "<pre>",       "<label>",
        "<section>",
    };
    constexpr int kPieceCount = int(sizeof kPieces / sizeof kPieces[0]);
    uint32_t seed = 6;
    // The seed is fixed, so each run tries the same pages and a failure can be repeated. Dropping
    // the low eight bits leaves a value that fits an int after the cast; `below` must be above 0.
    auto next = [&](int below) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(below));
    };
    int claims = 0;
    for (int page = 0; page < 30000; ++page) {
        std::string html;
        for (int i = 1 + next(60); i > 0; --i) {
            html += kPieces[next(kPieceCount)];
            // After about one piece in four come 0 to 5 nested b elements, which make longer
            // chains likelier.
            if (next(4) == 0) html += web::testing::repeated("<b>", size_t(next(6)));
        }
        const int chain = web::markupNestingAtLeast(html);
        // With no claim there is nothing to overstate, and the parse is spared.
        if (chain == 0) continue;
        ++claims;
        const std::optional<web::MarkupCounts> parsed = web::parsedMarkupCounts(html);
        ASSERT_TRUE(parsed);
        // Fatal, so that the first page found is printed alone and the ones after it are not
        // tried.
        ASSERT_LE(chain + 2, std::max(parsed->depth, 2)) << html;
    }
    // Over a third of the pages must give a claim. A scan that answered 0 each time would pass the
    // loop above without one comparison.
    EXPECT_GT(claims, 10000);
}

// Sets limits low and gives each a page that breaks it, to see that the caller's values are the
// ones applied. `small` keeps its changes from step to step, so each page is chosen to break only
// the limit under test.
TEST(HtmlLimits, TheLimitsAreTheCallers) {
    web::HtmlLimits small;
    small.maxBytes = 100;
    small.maxElements = 5;
    small.maxDepth = 4;
    std::string why;
    // The byte limit includes its own value: 101 bytes are refused, 100 accepted.
    EXPECT_FALSE(web::htmlWithinLimits(std::string(101, 'x'), small, &why));
    EXPECT_TRUE(web::htmlWithinLimits(std::string(100, 'x'), small, &why)) << why;
    // html, head and body come with every page: two divs make five elements, depth 4.
    EXPECT_TRUE(web::htmlWithinLimits("<div><div>x</div></div>", small, &why)) << why;
    // Three divs with html, head and body are six elements, but only 3 deep and 36 bytes long, so
    // that the element limit alone can refuse them.
    EXPECT_FALSE(web::htmlWithinLimits("<div>x</div><div>x</div><div>x</div>", small, &why));
    EXPECT_NE(why.find("more than 5 elements"), std::string::npos) << why;
    // Raised so that the three nested divs, six elements in all, meet the depth limit alone: html,
    // body and the divs are 5 deep where 4 are allowed.
    small.maxElements = 50;
    EXPECT_FALSE(web::htmlWithinLimits("<div><div><div>x</div></div></div>", small, &why));
    EXPECT_NE(why.find("deeper than 4"), std::string::npos) << why;
    // The page has 27 bytes, five elements and a depth of 3, within the other limits set here, so
    // that only the parse's budget is left to refuse it.
    small.parseBudgetBytes = 512;
    EXPECT_FALSE(web::htmlWithinLimits("<p>some text</p><p>more</p>", small, &why));
    EXPECT_NE(why.find("too large a document"), std::string::npos) << why;
}

}  // namespace

namespace {

// Memory running out at each allocation of a check in turn: the check lets
// std::bad_alloc out or answers; a page over the limits is never accepted,
// a page within them refused only with a reason, and nothing leaks (the
// checking parse's tree included).
TEST(HtmlLimits, RunningOutOfMemoryAnywhereIsReported) {
    web::HtmlLimits limits;
    limits.maxDepth = 40;
    std::string deep;
    // 60 divs with html and body are 62 deep, over the 40 allowed.
    for (int i = 0; i < 60; ++i) deep += "<div>";
    deep += "text";
    // The table, and the b and i elements closed in the wrong order, are not plain markup, so the
    // quick scan leaves this page to the parser and the parser's allocations are made to fail as
    // well.
    const std::string fine =
        "<html><head><title>A page</title></head><body><p class='x'>Some words "
        "<b>bold <i>both</b> italic</i></p><table><tr><td>cell</td></tr></table>"
        "</body></html>";
    // Both pairs must have the same type, a string and a bool, for the braces to form one list.
    // The list lives until the loop ends, so the references into it hold.
    for (const auto& page : {std::pair{fine, true}, std::pair{deep, false}}) {
        // Named, not bound: the lambdas below capture them.
        const std::string& html = page.first;
        const bool within = page.second;
        SCOPED_TRACE(within ? "within" : "too deep");
        std::string reason;
        // A first run with no allocation failing settles the verdict; the sweep then judges its
        // runs against it.
        ASSERT_EQ(web::htmlWithinLimits(html, limits, &reason), within) << reason;
        bool answer = false;
        const core::testing::AllocationSweep sweep = core::testing::failEachAllocationInTurn(
            [&] {
                // Cleared before each run: a reason or an answer left from the run before could
                // otherwise pass for this one's.
                reason.clear();
                answer = false;
                answer = web::htmlWithinLimits(html, limits, &reason);
            },
            [&](const core::testing::FailedAllocationRun& run) {
                // When std::bad_alloc came out, no verdict was given, so there is none to check.
                if (run.threwBadAlloc) return true;
                EXPECT_TRUE(run.otherError.empty()) << run.otherError;
                if (!within) {
                    EXPECT_FALSE(answer) << "allocation " << run.nth;
                }
                if (!answer) {
                    EXPECT_FALSE(reason.empty()) << "allocation " << run.nth;
                    // A page within the limits may be refused only in a run where an allocation
                    // really failed.
                    EXPECT_TRUE(!within || run.fired) << reason;
                }
                // HasFailure looks at the whole test so far, so after one failed expectation this
                // gives false in later runs that answer, too.
                return !::testing::Test::HasFailure();
            });
        EXPECT_TRUE(sweep) << sweep.fault();
    }
}

TEST(HtmlLimits, CutPointsAreStartTagsDirectlyInBodyAfterAllThePageNeeds) {
    // Each `|` marks a cut point (it is not part of the markup).
    const struct {
        const char* what;
        const char* marked;
    } cases[] = {
        {"elements directly in body, not those inside them",
         "<html><head><title>T</title><style>p{}</style></head><body>\n"
         "|<p>a</p>\n|<p>b</p>\n|<div><p>c</p><p>d</p></div>\n</body></html>"},
        {"a body the parser implies, paragraphs left open (none at the very start)", "<p>a|<p>b|<h2>c</h2>"},
        {"none before a late style sheet, meta or form control",
         "<body><p>a</p><style>p{}</style><p>b</p><meta name=of:x content=y><p>c</p>"
         "<form><p><input name=q></p></form>|<p>d</p>|<p>e</p></body>"},
        {"none before markup the parser moved (a bold word written inside a table goes before it)",
         "<body><p>a</p><table><b>x</b><tr><td>1</td></tr></table>|<p>b</p></body>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string html;
        std::vector<size_t> expected;
        // Splits the marked text into the page and its offsets. A bar adds the length of the page
        // so far, which is the offset of the tag after it: in the second case the bars stand after
        // 4 and 8 bytes, giving 4 and 8. A page in this table can't contain a bar of its own.
        for (const char* p = c.marked; *p; ++p) {
            if (*p == '|')
                expected.push_back(html.size());
            else
                html += *p;
        }
        // Starts with an offset that no case expects, so the test also sees whether the check
        // empties the list before filling it.
        std::vector<size_t> cuts{999};
        std::string reason;
        // The style references are not asked for here: null stands in their place.
        ASSERT_TRUE(web::htmlWithinLimits(html, {}, &reason, nullptr, &cuts)) << reason;
        EXPECT_EQ(cuts, expected);
    }
}

// What the check gives for a page: the verdict and reason, style
// references and cut points.
struct CheckResult {
    bool within = false;
    std::string reason;
    std::vector<std::string> styles;  // each reference as one line
    std::vector<size_t> cuts;
    bool operator==(const CheckResult&) const = default;
};

// Runs one of the two checks and gathers its verdict and outputs in one value. `check` takes the
// page, the limits and pointers to the reason, the style references and the cut points, in that
// order.
template <typename Check>
CheckResult checked(const std::string& html, const web::HtmlLimits& limits, Check check) {
    CheckResult r;
    std::vector<web::StyleReference> styles;
    r.within = check(html, limits, &r.reason, &styles, &r.cuts);
    // Each reference is joined into one string, so that plain vectors of strings can be compared
    // and a difference is printed readably.
    for (const web::StyleReference& s : styles)
        r.styles.push_back(std::string(s.linked ? "link " : "style ") + s.text + " | " + s.media + " | " +
                           s.base);
    return r;
}

// The rule for the quick way: nothing the caller gets may tell it from the full parse, the wording
// of a refusal included. The parse's answer is the measure, so callers give no expected result.
void expectSameAsTheParse(const std::string& html, const web::HtmlLimits& limits = {}) {
    const CheckResult quick = checked(html, limits, [](auto&&... a) { return web::htmlWithinLimits(a...); });
    const CheckResult parsed =
        checked(html, limits, [](auto&&... a) { return web::htmlWithinLimitsByParsing(a...); });
    // Not fatal: all four are compared, so one run shows everything that differs.
    EXPECT_EQ(quick.within, parsed.within) << parsed.reason;
    EXPECT_EQ(quick.reason, parsed.reason);
    EXPECT_EQ(quick.styles, parsed.styles);
    EXPECT_EQ(quick.cuts, parsed.cuts);
}

// Leaves html and body open, so that a test appends the content and, if it wants, the end tags. It
// brings six elements (html, head, title, meta, link and body) and one style reference to a page
// that starts with it.
const std::string kHead =
    "<!DOCTYPE html>\n<html lang=en><head>\n<title>T &amp; U</title>\n<meta charset=utf-8>\n"
    "<link rel=\"stylesheet\" href=\"a.css\" media=\"screen\">\n</head>\n<body>\n";

// The rows the scan should leave alone matter as much as those it takes: many hold markup for
// which the parser moves, closes or adds elements, so that the tree can't be read off the tags as
// they are written.
TEST(HtmlLimits, PlainMarkupIsCheckedAsTheParseChecksIt) {
    using web::testing::repeated;
    const std::string sampleHelp = web::testing::samplePageHtml("Help", web::testing::helpPageBlocks());
    const std::string sampleLong = web::testing::samplePageHtml("Notes", web::testing::longPageBlocks(200));
    // The quick scan takes these (a page it gave up on would be checked by the parse alone).
    const struct {
        const char* what;
        std::string html;
        // Whether the scan is to take the page itself or give up on it.
        bool scanned;
    } pages[] = {
        {"the long sample page", sampleLong, true},
        {"the help sample page (a table: parsed)", sampleHelp, false},
        {"head and body, style references, base",
         kHead + "<base href=\"https://x.test/d/\"><style media=print>@import 'b.css';</style>\n"
                 "<p>a</p>\n<div><p>b</p></div>\n<link rel=StyleSheet "
                 "href=c.css>\n<ul><li>x</li><li>y</li></ul>\n"
                 "<p>c</p>\n</body>\n</html>\n",
         true},
        {"line ends CR LF and CR",
         "<html><head><style>p{}\r\nb{}\rq{}</style>\r\n</head>\r\n<body>\r\n<p>a\r\nb</p>"
         "\r\n<link rel=stylesheet href='a\r\nb.css'>\r<p>c</p>\r</body></html>\r\n",
         true},
        {"forms and their controls",
         kHead + "<form action=/s><label>N <input name=q></label>"
                 "<button>Go</button></form>\n<p>after</p>\n<p>more</p></body></html>",
         true},
        {"inline elements, references, lone '<', comments, void elements written self-closed",
         kHead +
             "<!-- a comment --><p>x &lt; y <b>b <i>i</i></b> &#32;z&nbsp;w < 3 <a href='?a=1&b=2'>l</a><br/>"
             "<img src=i.png alt=\"a > b\"></p><hr><p>&#x20;</p></body></html><!-- after -->",
         true},
        {"a body never closed", kHead + "<p>a</p><p>b</p>", true},
        {"a select of options and groups",
         kHead +
             "<form><p><select name=s>\n<option value=a>A</option><optgroup label=g><option>B\r\n c</option>"
             "</optgroup>\n<!-- c --></select></p></form>\n<p>after</p><p>more</p></body></html>",
         true},
        {"a tag in an option", kHead + "<select><option><b>x</b></option></select></body></html>", false},
        {"an option left open", kHead + "<select><option>a<option>b</select></body></html>", false},
        {"an option outside a select", kHead + "<p><option>a</option></p></body></html>", false},
        {"a select in a select", kHead + "<select><select></select></select></body></html>", false},
        {"upper case tags and attributes",
         "<HTML><HEAD><LINK REL=STYLESHEET HREF=a.css></HEAD><BODY><P>a</P>"
         "<P>b</P></BODY></HTML>",
         true},
        {"a style reference written with a character reference",
         kHead + "<link rel=stylesheet href=\"a.css?x=1&amp;y=2\"><p>a</p></body></html>", false},
        {"repeated attributes (the first counts)",
         kHead + "<link rel=stylesheet href=a.css href=b.css rel=icon><p>a</p></body></html>", true},
        {"deep plain nesting",
         kHead + repeated("<div>", 250) + "x" + repeated("</div>", 250) + "</body></html>", true},
        {"a block in a paragraph (the parser closes the paragraph)",
         kHead + "<p>a<div>b</div>c</p></body></html>", false},
        {"a list item outside a list", kHead + "<li>a</li><p>b</p></body></html>", false},
        {"a paragraph left open", kHead + "<p>a<p>b</body></html>", false},
        {"misnested formatting", kHead + "<p><b>a<i>b</b>c</i></p></body></html>", false},
        {"text before the body", "<html><head>x</head><body><p>a</p></body></html>", false},
        {"no html element", "<head></head><body><p>a</p></body>", false},
        {"a script", kHead + "<script>var a = '</p>';</script><p>a</p></body></html>", false},
        {"odd comments", kHead + "<!--><p>a</p><!-- a -- b --><p>b</p></body></html>", false},
        {"a NUL and a control character", kHead + std::string("<p>a\0b</p>\x01</body></html>", 22), false},
        {"invalid UTF-8", kHead + "<p>a\xff\xfe b</p></body></html>", false},
        {"something after the body", kHead + "<p>a</p></body></html><p>late</p>", false},
        {"a style element never closed", kHead + "<style>p{}", false},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.what);
        // Without this a scan that gave up on each page would pass, both sides then coming from
        // the parse, and one that took more than it should would be caught only where the results
        // happen to differ.
        EXPECT_EQ(web::scanPlainMarkup(page.html).has_value(), page.scanned);
        expectSameAsTheParse(page.html);
    }
}

// Moves one limit at a time across the size of a page. No verdict is written down: the two checks
// have only to agree, below the edge, on it and above it.
TEST(HtmlLimits, PlainMarkupNearTheLimitsIsLeftToTheParse) {
    using web::testing::repeated;
    const std::string deep = kHead + repeated("<div>", 20) + "x" + repeated("</div>", 20) + "</body></html>";
    const std::string words = kHead + "<p>" + repeated("a &amp; ", 40) + "</p></body></html>";
    const std::string many = kHead + repeated("<p>a</p>", 30) + "</body></html>";
    web::HtmlLimits limits;
    // 20 divs with html and body are 22 deep, so limits of 20 and 21 refuse the page, 22 just
    // holds it, and 23 and 24 leave room.
    for (int depth = 20; depth <= 24; ++depth) {
        limits.maxDepth = depth;
        SCOPED_TRACE(depth);
        expectSameAsTheParse(deep, limits);
    }
    // Back to the defaults, so that only the next limit is tight.
    limits = {};
    for (int runs : {100, 170, 190, 200, 250, 330, 400}) {
        limits.maxTextRuns = runs;
        SCOPED_TRACE(runs);
        expectSameAsTheParse(words, limits);
    }
    limits = {};
    // The 30 paragraphs and the six elements that `kHead` brings make 36: a limit of 35 is one
    // short, 36 just enough.
    for (int elements : {30, 34, 35, 36, 40}) {
        limits.maxElements = elements;
        SCOPED_TRACE(elements);
        expectSameAsTheParse(many, limits);
    }
    limits = {};
    limits.parseBudgetBytes = 40000;
    expectSameAsTheParse(many, limits);
    // The hostile pages in a plain head and body.
    for (const web::testing::HostileHtml& row : web::testing::hostileHtmlPages()) {
        SCOPED_TRACE(row.name);
        // Both checks run here in the test's own process, with no bound on time or memory, so the
        // largest pages are left out.
        if (row.html.size() < 200000) expectSameAsTheParse(kHead + row.html + "</body></html>");
    }
}

TEST(HtmlLimits, RandomMarkupIsCheckedAsTheParseChecksIt) {
    // Pages of pieces drawn at random from those plain markup is made of,
    // and some it is not; most in a plain head and body. The nesting scan
    // never finds a chain deeper than the parse's tree.
    static const char* const kPieces[] = {
        "<p>",
        "</p>",
        "<div>",
        "</div>",
        "<ul>",
        "</ul>",
        "<li>",
        "</li>",
        "<a href=x>",
        "</a>",
        "<b>",
        "</b>",
        "<i>",
        "</i>",
        "<span class=s>",
        "</span>",
        "<h2>",
        "</h2>",
        "<form>",
        "</form>",
        "<input name=q>",
        "<button>",
        "</button>",
        "<label>",
        "</label>",
        "<br>",
        "<hr>",
        "<img src=i.png>",
        "<dl>",
        "</dl>",
        "<dt>",
        "<dd>",
        "</dd>",
        "<style>p{}</style>",
        "<link rel=stylesheet href=s.css>",
        "<meta name=m>",
        "<base href=/d/>",
        "<title>t</title>",
        "<!-- c -->",
        "word ",
        "two words ",
        "&amp;",
        "&#32;",
        " < ",
        "\r\n",
        "\n",
        "<table>",
        "<td>",
        "</table>",
        "<body>",
        "</body>",
        "<head>",
        "<em/>",
        "<br/>",
        "<select name=s>",
        "</select>",
        "<option>",
        "</option>",
        "<optgroup label=g>",
        "</optgroup>",
    };
    constexpr int kPieceCount = int(sizeof kPieces / sizeof kPieces[0]);
    uint32_t seed = 12345;
    auto next = [&](int below) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(below));
    };
    // Elements written whole, around more of them, text and void elements.
    static const char* const kElements[] = {"p",    "div",     "ul",   "li",     "a href=x", "b",
                                            "span", "h2",      "form", "button", "label",    "dl",
                                            "dd",   "section", "em",   "select", "option",   "optgroup"};
    static const char* const kLeaves[] = {
        "word ", "two words ",      "&amp; ", "<br>",       "<input name=q>",
        "<hr>",  "<img src=i.png>", "\r\n",   "<!-- c -->", "<style>p{}</style>",
        " < "};
    constexpr int kElementCount = int(sizeof kElements / sizeof kElements[0]);
    constexpr int kLeafCount = int(sizeof kLeaves / sizeof kLeaves[0]);
    // Writes 1 to 4 items, each a leaf or an element with more items inside. The lambda is handed
    // itself as `self`, since it can't use its own name while its type is being deduced.
    auto written = [&](auto&& self, std::string& out, int depth) -> void {
        for (int n = next(4); n >= 0; --n) {
            // Inside six open elements only leaves are written, which ends the recursion;
            // elsewhere about one item in three is a leaf.
            if (depth > 5 || next(3) == 0) {
                out += kLeaves[next(kLeafCount)];
                continue;
            }
            const std::string element = kElements[next(kElementCount)];
            out += "<" + element + ">";
            self(self, out, depth + 1);
            // The end tag takes the name up to the first blank, so that `a href=x` is closed as
            // `a`; without a blank, find gives npos and the whole name is used.
            out += "</" + element.substr(0, element.find(' ')) + ">";
        }
    };
    int scanned = 0;
    for (int page = 0; page < 3000; ++page) {
        std::string html;
        // Nine pages in ten get the plain head; of those, two in three get their end tags below.
        const bool shell = next(10) > 0;
        if (shell) html = kHead;
        // Odd pages are written as whole elements, even ones from 1 to 40 loose pieces, whose tags
        // seldom match. The first are likelier to be taken by the scan, the second to make it give
        // up, and both ways need trying.
        if (page % 2) {
            written(written, html, 0);
        } else {
            const int pieces = 1 + next(40);
            for (int i = 0; i < pieces; ++i) html += kPieces[next(kPieceCount)];
        }
        if (shell && next(3) > 0) html += "</body></html>\n";
        // The whole page is the trace: being random, it has no other name to find it by.
        SCOPED_TRACE(html);
        if (web::scanPlainMarkup(html)) ++scanned;
        expectSameAsTheParse(html);
        const std::optional<web::MarkupCounts> parsed = web::parsedMarkupCounts(html);
        ASSERT_TRUE(parsed);
        // A page with no claim gives 2 on the left, and the max lets it pass whatever depth the
        // parse found.
        EXPECT_LE(web::markupNestingAtLeast(html) + 2, std::max(parsed->depth, 2))
            << "the nesting scan overstated the depth";
        // The expectations above don't stop the test; leaving here keeps the output to the first
        // page that fails.
        if (::testing::Test::HasFailure()) break;
    }
    // Only a page the scan takes compares two different ways of checking; for the rest both
    // answers come from the parse and agree anyway.
    EXPECT_GT(scanned, 200);  // the scan itself was tried
}

}  // namespace
