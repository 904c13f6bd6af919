// The bound on the layout engine's style pass: what each selector may match
// by its last compound, and pages whose sheets would match their elements
// too often refused before the pass keeps a record of every pair.
#include "platform/web/StyleMatches.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/web/WebDocument.h"

namespace {

TEST(StyleMatches, EachSelectorCountsTheElementsItsLastCompoundMayMatch) {
    web::StyleMatches tally;
    for (int i = 0; i < 10; ++i) tally.addElement("p", "", i < 3 ? "note Wide note" : "");
    for (int i = 0; i < 4; ++i) tally.addElement("DIV", i == 0 ? "Top" : "", "");
    tally.addElement("span", "", "");
    ASSERT_EQ(tally.elements(), 15u);
    struct Case {
        const char* css;
        size_t pairs;
    };
    const Case cases[] = {
        {"p { margin: 1px }", 10},
        {"P{}", 10},  // tags, classes and ids without case
        {"p, div {} span {}", 15},
        {"div p {} body > p {} div + p {} div ~ p {}", 40},  // the last compound decides
        {".note {}", 3},                                     // a class once per element
        {"p.wide {} div .WIDE:hover {}", 6},
        {"#top {} div#top.note {} p#top {}", 3},  // an id before a class or a tag
        {"* {} [title] {} :hover {} *:first-child {}", 60},
        {"q {} .none {} #none {}", 0},
        {"@media not all { p {} } @media all { div {} }", 14},  // kept whether the media holds or not
        {"/* p {} */ p {} /* open", 10},
        {"p:not(.x) {} p[a=\"b\"] {} p.a\\62 {}", 10 + 15 + 15},  // quotes and escapes: every element
        {"p:is(p, q) {}", 15 + 15},                               // unbalanced pieces: every element
        {"p { content: \"}\" } p {}", 10 + 10},                   // strings or not, every prelude counts
        {"x; p {} @import url(a.css); div {}", 14},
        {"p { color: red; } : {} p", 10 + 15},
    };
    for (const Case& c : cases) EXPECT_EQ(tally.pairsOf(c.css), c.pairs) << c.css;
}

// Pages of `paragraphs` paragraphs in one div, styled by `rules` rules.
std::string page(const std::string& style, int paragraphs) {
    std::string html = "<html><head>" + style + "</head><body><div>";
    for (int i = 0; i < paragraphs; ++i) html += "<p>Words</p>";
    return html + "</div></body></html>";
}

std::string rules(const char* pattern, int count) {
    std::string css;
    for (int i = 0; i < count; ++i) {
        char rule[64];
        std::snprintf(rule, sizeof rule, pattern, i);
        css += rule;
    }
    return css;
}

class Sheets : public web::WebResources {
public:
    const gfx::Image* image(const std::string&) override { return nullptr; }
    const std::string* styleSheet(const std::string& url) override {
        if (url == "https://api.zz.test/many.css") return &many;
        if (url == "https://api.zz.test/one.css") return &one;
        return nullptr;
    }
    void want(const std::string&, Kind) override {}
    std::string many = rules("p{margin:%dpx}", 3);
    std::string one = "p{margin:1px}";
};

TEST(StyleMatches, PagesWhoseRulesWouldMatchTooOftenAreRefusedBeforeTheStylePass) {
    constexpr int kParagraphs = 400;
    struct Case {
        const char* name;
        std::string head;
        long pairs;  // -1: refused
    };
    const Case cases[] = {
        {"one rule", "<style>" + rules("p{margin:%dpx}", 1) + "</style>", kParagraphs},
        {"two rules", "<style>" + rules("p{margin:%dpx}", 2) + "</style>", 2 * kParagraphs},
        {"three rules", "<style>" + rules("p{margin:%dpx}", 3) + "</style>", -1},
        {"three rules over two style elements",
         "<style>" + rules("p{margin:%dpx}", 2) + "</style><style>div p{}</style>", -1},
        {"rules for print", "<style>p{}" + rules("@media print{p{margin:%dpx}}", 2) + "</style>", -1},
        {"a linked sheet", "<link rel=stylesheet href=many.css>", -1},
        {"an imported sheet", "<style>@import 'many.css';</style>", -1},
        {"an imported sheet after a style element", "<style>p{} p{}</style><style>@import 'one.css';</style>",
         -1},
        {"many rules matching no element", "<style>" + rules(".c%d{margin:1px}", 1001) + "</style>", 0},
        {"rules for one element each", "<style>" + rules("div,#p%d{margin:1px}", 800) + "</style>", 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheets sheets;
        web::WebDocument::Options options;
        options.resources = &sheets;
        options.limits.maxStyleMatches = 2 * kParagraphs + 1;
        std::string refusal;
        const auto built = web::WebDocument::parse(page(c.head, kParagraphs), "https://api.zz.test/page.html",
                                                   options, &refusal);
        if (c.pairs < 0) {
            EXPECT_FALSE(built);
            EXPECT_NE(refusal.find("The page's style rules would match its elements too often"),
                      std::string::npos)
                << refusal;
        } else {
            ASSERT_TRUE(built) << refusal;
            EXPECT_EQ(built->styleMatches(), size_t(c.pairs));
        }
    }
}

}  // namespace
