// Lines of web pages broken where Unicode's line breaking allows, in every
// script, and where a page's `word-break` and `overflow-wrap` allow more
// (PageContainer's words, EngineWorkarounds.h): runs without blanks laid
// out in a narrow column stay inside it, on as many lines as they need.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/testing/LogExpectations.h"
#include "platform/web/WebDocument.h"
#include "platform/web/tests/DrawnPage.h"

namespace {

constexpr int kColumn = 120;

std::unique_ptr<web::WebDocument> laidOut(const std::string& paragraph, const std::string& style,
                                          web::WebDocument::Options options = {}) {
    auto page = webtest::parsed("<html><body style=\"margin: 0\"><p style=\"margin: 0; line-height: 20px; " +
                                    style + "\">" + paragraph + "</p></body></html>",
                                options);
    if (page) page->layout(kColumn);
    return page;
}

TEST(WebLineBreaks, RunsWithoutBlanksBreakWhereThePageAllows) {
    struct Case {
        const char* why;
        const char* text;
        const char* style;
        bool fits;  // within the column, on more than one line
    };
    const Case cases[] = {
        {"a path, after its slashes", "/usr/share/applications/games/racing.desktop", "", true},
        {"CJK punctuation before Latin", "訊。AppStream。Flatpak。Snap", "", true},
        {"Chinese before a path", "请见/usr/share/doc/varnotrek/README.txt", "", true},
        {"an option's long name", "--with-the-longest-option-name-there-is=value", "", true},
        {"a URL, after its slashes", "https://zz.test/help/boards/weekly/results.html", "", true},
        {"a long word where the page asks nothing", "Supercalifragilisticexpialidocious", "", false},
        {"a long word, word-break: break-all", "Supercalifragilisticexpialidocious", "word-break: break-all",
         true},
        {"a long word, overflow-wrap: break-word", "Supercalifragilisticexpialidocious",
         "overflow-wrap: break-word", true},
        {"a long word, word-wrap: break-word", "Supercalifragilisticexpialidocious", "word-wrap: break-word",
         true},
        {"a long word, overflow-wrap: anywhere", "Supercalifragilisticexpialidocious",
         "overflow-wrap: anywhere", true},
        {"a long word, word-break: break-word", "Supercalifragilisticexpialidocious",
         "word-break: break-word", true},
        {"a URL of one word, overflow-wrap", "https://zz.test/?board=weeklyresultsfortheseasonofnineteen",
         "overflow-wrap: break-word", true},
        {"white-space: nowrap keeps its line", "/usr/share/applications/games/racing.desktop",
         "white-space: nowrap", false},
    };
    for (const Case& c : cases) {
        const auto page = laidOut(c.text, c.style);
        ASSERT_TRUE(page) << c.why;
        if (c.fits) {
            EXPECT_EQ(page->contentSize().width, kColumn) << c.why;
            EXPECT_GE(page->contentSize().height, 40) << c.why;
        } else {
            EXPECT_GT(page->contentSize().width, kColumn) << c.why;
            EXPECT_EQ(page->contentSize().height, 20) << c.why;
        }
    }
}

// A word broken because it is too long for any line starts a line of its
// own (the first line holds "go" alone), filling the lines after it; laid
// out again wider, it is whole again; words that fit are not broken, and
// the text reads as it was.
TEST(WebLineBreaks, AnOverlongWordStartsItsOwnLineAndShortWordsStayWhole) {
    const auto wrapped = laidOut("go Supercalifragilisticexpialidocious", "overflow-wrap: break-word");
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->contentSize().width, kColumn);
    EXPECT_GE(wrapped->contentSize().height, 60);
    const webtest::Drawn drawn(*wrapped);
    int inkPastGo = 0, inkOnSecondLine = 0;
    for (int x = 30; x < kColumn; ++x)
        for (int y = 0; y < 20; ++y) {
            inkPastGo += (drawn.pixel(x, y) & 0xff) != 0;  // the store is clear where nothing is drawn
            inkOnSecondLine += (drawn.pixel(x, y + 20) & 0xff) != 0;
        }
    EXPECT_EQ(inkPastGo, 0);
    EXPECT_GT(inkOnSecondLine, 0);
    EXPECT_EQ(wrapped->dump(), "| p \"go Supercalifragilisticexpialidocious\"\n");
    wrapped->layout(320);  // wide enough for the word: whole again, on the first line
    EXPECT_EQ(wrapped->contentSize().height, 20);
    wrapped->layout(kColumn);
    EXPECT_GE(wrapped->contentSize().height, 60);
    const auto fits = laidOut("go far", "overflow-wrap: break-word");
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->contentSize().height, 20);
}

// The words the page's styles may make are bounded: past the page's
// allowance (its limit on runs of text), words stay whole, and the log says so.
TEST(WebLineBreaks, WordsSplitForThePageAreBounded) {
    core::testing::expectLog("no further: the rest stay whole");
    web::WebDocument::Options options;
    options.limits.maxTextRuns = 50;
    const std::string word(200, 'x');
    const auto page = laidOut(word + " " + word, "word-break: break-all", options);
    ASSERT_TRUE(page);
    EXPECT_GT(page->contentSize().width, kColumn);
}

// The limit on runs of text counts every word the page's text splits into,
// breaks between non-blanks included: a paragraph of paths, dashes or CJK
// full stops after Latin letters is many words with no blank in it, each
// counted, and refused past the limit as a paragraph of blank-parted words is.
TEST(WebLineBreaks, TheLimitOnRunsCountsTheWordsBetweenNonBlanks) {
    struct Case {
        const char* why;
        const char* piece;  // a word at least, repeated 60 times: past the limit of 50
    };
    const Case cases[] = {
        {"a path's slashes", "a/"},     {"hyphens", "a-"},
        {"em dashes", "a\u2014"},       {"Latin before CJK full stops", "A\u3002"},
        {"ideographs", "\u8A0A\u606F"}, {"an open parenthesis after a comma", "1,("},
    };
    web::WebDocument::Options options;
    options.limits.maxTextRuns = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string paragraph;
        for (int i = 0; i < 60; ++i) paragraph += c.piece;
        std::string why;
        EXPECT_FALSE(web::WebDocument::parse("<html><body><p>" + paragraph + "</p></body></html>",
                                             "https://api.zz.test/", options, &why));
        EXPECT_NE(why.find("runs of text"), std::string::npos) << why;
    }
    // Words parted by blanks within the limit, punctuation and quotes in them.
    std::string prose;
    for (int i = 0; i < 8; ++i) prose += "don't \"stop\", ";
    std::string why;
    EXPECT_TRUE(web::WebDocument::parse("<html><body><p>" + prose + "</p></body></html>",
                                        "https://api.zz.test/", options, &why))
        << why;
}

}  // namespace

// The limit counts only text the engine lays out: a script's, a style
// sheet's, a template's and the title's are none (three copies of a
// minified script of 90 KB, each mark of it a run, were refused). The same
// text in a paragraph is still refused; the sheet still styles the page
// and the title is still read.
TEST(WebLineBreaks, TheLimitOnRunsCountsOnlyTextLaidOut) {
    std::string minified;
    while (minified.size() < 90000) minified += "function f(a,b){return a.x[b]+(b<2?1:a.y(b-1));};";
    std::string sheet = "p.shown{height:40px}";
    while (sheet.size() < 90000) sheet += "a.b>c,d:e{f:g(1,2);h:i/j}";
    struct Case {
        const char* why;
        std::string head, body;
    };
    const Case cases[] = {
        {"inline scripts", "",
         "<script>" + minified + "</script><script>" + minified + "</script><script>" + minified +
             "</script>"},
        {"style sheets",
         "<style>" + sheet + "</style><style>" + sheet + "</style><style>" + sheet + "</style>", ""},
        {"a template", "", "<template><p>" + minified + minified + minified + "</p></template>"},
        {"the title", "<title>" + minified + minified + minified + "</title>", ""},
    };
    web::WebDocument::Options options;
    options.limits.maxTextRuns = 100000;
    const auto pageOf = [&](const std::string& head, const std::string& body, std::string* why) {
        auto page = web::WebDocument::parse(
            "<html><head>" + head + "</head><body>" + body + "<p class=shown>Shown</p></body></html>",
            "https://api.zz.test/", options, why);
        if (page) page->layout(320);
        return page;
    };
    const auto styled = pageOf("<style>p.shown{height:40px}</style>", "", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string why;
        const auto page = pageOf(c.head, c.body, &why);
        ASSERT_TRUE(page) << why;
        if (c.head.rfind("<style>", 0) == 0) {
            EXPECT_EQ(page->contentSize().height, styled->contentSize().height);
        }
        if (c.head.rfind("<title>", 0) == 0) {
            EXPECT_EQ(page->title(), minified + minified + minified);
        }
    }
    EXPECT_NE(styled->contentSize().height, pageOf("", "", nullptr)->contentSize().height);
    std::string why;
    EXPECT_FALSE(
        web::WebDocument::parse("<html><body><p>" + minified + minified + minified + "</p></body></html>",
                                "https://api.zz.test/", options, &why));
    EXPECT_NE(why.find("more than 100000 runs of text"), std::string::npos) << why;
}
