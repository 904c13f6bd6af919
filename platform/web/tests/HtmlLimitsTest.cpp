// The page limits: each hostile page is refused for its own reason (or
// accepted), and reading, laying out and drawing it stays within time and
// memory in a child process, the checking parse included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/testing/AllocFailure.h"
#include "platform/core/testing/Isolated.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/web/HtmlLimits.h"
#include "platform/web/WebDocument.h"
#include "platform/web/testing/HostileHtml.h"

namespace {

TEST(HtmlLimits, HostilePagesAreRefusedForTheirReasonAndStayWithinLimits) {
    for (const web::testing::HostileHtml& row : web::testing::hostileHtmlPages()) {
        SCOPED_TRACE(row.name);
        std::string reason;
        const bool within = bool(web::WebDocument::parse(row.html, "https://api.zz.test/", {}, &reason));
        EXPECT_EQ(within, !row.refused) << reason;
        if (row.refused) {
            EXPECT_NE(reason.find(row.reason), std::string::npos) << reason;
        }
        EXPECT_TRUE(core::testing::runsWithinLimits([&] {
            std::string why;
            auto page = web::WebDocument::parse(row.html, "https://api.zz.test/", {}, &why);
            core::testing::require(bool(page) == !row.refused,
                                   "accepted or refused as the check says: " + why);
            if (!page) return;
            page->layout(320);
            auto context = gfx::BitmapContext::create(nullptr, 320, 480, 8, 320 * 4, gfx::ColorSpace::RGB,
                                                      gfx::AlphaInfo::PremultipliedLast);
            page->draw(*context, gfx::Rect{{0, 0}, {320, 480}});
        }));
    }
}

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
    for (const auto& [name, html] : pages) {
        SCOPED_TRACE(name);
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

TEST(HtmlLimits, TheLimitsAreTheCallers) {
    web::HtmlLimits small;
    small.maxBytes = 100;
    small.maxElements = 5;
    small.maxDepth = 4;
    std::string why;
    EXPECT_FALSE(web::htmlWithinLimits(std::string(101, 'x'), small, &why));
    EXPECT_TRUE(web::htmlWithinLimits(std::string(100, 'x'), small, &why)) << why;
    // html, head and body come with every page: two divs make five elements, depth 4.
    EXPECT_TRUE(web::htmlWithinLimits("<div><div>x</div></div>", small, &why)) << why;
    EXPECT_FALSE(web::htmlWithinLimits("<div><div><div>x</div></div></div>", small, &why));
    EXPECT_NE(why.find("elements"), std::string::npos) << why;
    small.maxElements = 50;
    EXPECT_FALSE(web::htmlWithinLimits("<div><div><div>x</div></div></div>", small, &why));
    EXPECT_NE(why.find("deeper than 4"), std::string::npos) << why;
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
    for (int i = 0; i < 60; ++i) deep += "<div>";
    deep += "text";
    const std::string fine =
        "<html><head><title>A page</title></head><body><p class='x'>Some words "
        "<b>bold <i>both</b> italic</i></p><table><tr><td>cell</td></tr></table>"
        "</body></html>";
    for (const auto& [html, within] : {std::pair{fine, true}, std::pair{deep, false}}) {
        SCOPED_TRACE(within ? "within" : "too deep");
        std::string reason;
        ASSERT_EQ(web::htmlWithinLimits(html, limits, &reason), within) << reason;
        bool answer = false;
        EXPECT_TRUE(core::testing::failEachAllocationInTurn(
            [&] {
                reason.clear();
                answer = false;
                answer = web::htmlWithinLimits(html, limits, &reason);
            },
            [&](const core::testing::FailedAllocationRun& run) {
                if (run.threwBadAlloc) return true;
                EXPECT_TRUE(run.otherError.empty()) << run.otherError;
                if (!within) {
                    EXPECT_FALSE(answer) << "allocation " << run.nth;
                }
                if (!answer) {
                    EXPECT_FALSE(reason.empty()) << "allocation " << run.nth;
                    EXPECT_TRUE(!within || run.fired) << reason;
                }
                return !::testing::Test::HasFailure();
            }));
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
        for (const char* p = c.marked; *p; ++p) {
            if (*p == '|')
                expected.push_back(html.size());
            else
                html += *p;
        }
        std::vector<size_t> cuts{999};
        std::string reason;
        ASSERT_TRUE(web::htmlWithinLimits(html, {}, &reason, nullptr, &cuts)) << reason;
        EXPECT_EQ(cuts, expected);
    }
}

}  // namespace
