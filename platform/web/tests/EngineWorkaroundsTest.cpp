// The layout engine's workarounds (EngineWorkarounds.h) read an element's
// siblings in one walk of its parent's children, not a walk for each child:
// counted by the children the page's tree handed out and changed in place
// (WebDocument::elementsReached), which every walk of ours goes through.
// Each page is built with N and with 2N siblings: the children reached
// grow twice, where a walk from the first child for each sibling makes them
// grow four times (and passes the bound on N itself by hundreds of times).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/web/WebDocument.h"

namespace {

struct WalkCase {
    const char* why;
    std::function<std::string(int)> page;  // a page of N siblings
    int width = 320;                       // the width it is first laid out at
    int widthAfter = 0;                    // laid out again at, when not 0: counted from there
    size_t reachedPerPiece = 0;  // what one piece of the page (a sibling, its blanks) may reach at most
};

// The children reached building the page of `n` siblings and laying it out
// (only the later layout, with `widthAfter`).
size_t childrenReached(const WalkCase& c, int n) {
    web::WebDocument::Options options;
    options.limits.maxTextRuns = 1000000;
    std::string why;
    auto page = web::WebDocument::parse(c.page(n), "https://api.zz.test/walks.html", options, &why);
    EXPECT_TRUE(page) << why;
    if (!page) return 0;
    page->layout(c.width);
    if (!c.widthAfter) return page->elementsReached();
    const size_t before = page->elementsReached();
    page->layout(c.widthAfter);
    return page->elementsReached() - before;
}

std::string repeated(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

TEST(EngineWorkarounds, SiblingsAreReadInOneWalkOfTheirParentsChildren) {
    const std::string longWord(60, 'w');
    const WalkCase cases[] = {
        {"empty paragraphs collapsing their margins",
         [](int n) {
             return "<html><body><div><p>a</p>" + repeated("<p></p>\n", n) + "<p>b</p></div></body></html>";
         },
         320, 0, 16},
        {"empty paragraphs in nested tables",
         [](int n) {
             return "<html><body><table><tr><td><table><tr><td><div>" + repeated("<p></p>", n) +
                    "</div></td></tr></table></td></tr></table></body></html>";
         },
         320, 0, 8},
        {"lines ended by breaks",
         [](int n) { return "<html><body><div>" + repeated("line<br>\n", n) + "</div></body></html>"; }, 320,
         0, 24},
        {"breaks after breaks",
         [](int n) { return "<html><body><div>" + repeated("<br>", n) + "</div></body></html>"; }, 320, 0, 8},
        {"long words split for a width, made whole for another",
         [&](int n) {
             return "<html><body><p style=\"overflow-wrap: break-word\">" + repeated(longWord + " ", n) +
                    "</p></body></html>";
         },
         320, 200, 40},
        {"words split into letters",
         [](int n) {
             return "<html><body><p style=\"word-break: break-all\">" + repeated("abcd ", n) +
                    "</p></body></html>";
         },
         320, 0, 40},
    };
    constexpr int kSiblings = 1000;
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.why);
        const size_t once = childrenReached(c, kSiblings), twice = childrenReached(c, 2 * kSiblings);
        EXPECT_LE(once, c.reachedPerPiece * kSiblings) << once << " then " << twice;
        EXPECT_LE(double(twice), 2.5 * double(once)) << once << " then " << twice;
    }
}

}  // namespace
