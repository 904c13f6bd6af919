// The bounds on the layout engine's style pass: what each selector may match
// by its last compound, and pages whose sheets would match their elements
// too often refused before the pass keeps a record of every pair; the work
// of the pass counted while it runs (StyleWork.h, internal: read through the
// document), the engine's walks over ancestors and earlier siblings
// included, and a pass over its budget stopped and the page refused.
#include "platform/web/StyleMatches.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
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

std::string styled(const std::string& css) {
    return "<style>" + css + "</style>";
}

// A span inside `depth` nested divs, styled by `style`.
std::string nestedPage(const std::string& style, int depth) {
    std::string html = "<html><head>" + style + "</head><body>";
    for (int i = 0; i < depth; ++i) html += "<div>";
    html += "<span>deep</span>";
    for (int i = 0; i < depth; ++i) html += "</div>";
    return html + "</body></html>";
}

double choose(double n, int k) {
    double c = 1;
    for (int i = 0; i < k; ++i) c = c * (n - i) / (i + 1);
    return c;
}

TEST(StyleWork, TheEnginesWalksAreCountedAndAPassOverItsBudgetIsStoppedAndRefused) {
    constexpr size_t kBudget = 1000000;
    const std::string negations = "p" + rules(":not(.c%d)", 100) + "{color:red}";
    struct Case {
        const char* name;
        std::function<std::string(int)> page;
        int small, large;                    // built within the budget; refused
        std::function<double(double)> work;  // the least the engine does at a size
    };
    const Case cases[] = {
        {"descendants, backtracked",
         [](int n) { return nestedPage(styled("x div div div div span{color:red}"), n); }, 12, 60,
         [](double n) { return choose(n, 4); }},
        {"general siblings", [](int n) { return page(styled(rules("p~p{margin:%dpx}", 10)), n); }, 100, 1000,
         [](double n) { return 10 * n * (n - 1) / 2; }},
        {"adjacent siblings", [](int n) { return page(styled(rules("p+p{margin:%dpx}", 10)), n); }, 100, 1000,
         [](double n) { return 10 * n * (n - 1) / 2; }},
        {"places among siblings",
         [](int n) { return page(styled(rules("p:nth-child(2n+1){margin:%dpx}", 10)), n); }, 100, 1000,
         [](double n) { return 10 * n * (n - 1) / 2; }},
        {"negations", [&](int n) { return page(styled(negations + negations), n); }, 20, 1000,
         [](double n) { return 2 * 100 * n; }},
        {"rules matching nothing", [](int n) { return page(styled(rules(".c%d{margin:1px}", 5000)), n); }, 20,
         1000, [](double n) { return 5000 * n; }},
        // Each class of a selector is looked up among all the element's.
        {"an element's many classes",
         [](int n) {
             std::string classes;
             for (int i = 0; i < n; ++i) classes += " k" + std::to_string(i);
             return "<html><head>" + styled(rules(".c%d{margin:1px}", 200)) + "</head><body><p class=\"" +
                    classes + "\">Words</p></body></html>";
         },
         100, 10000, [](double n) { return 200 * n; }},
        // A rule's declarations are parsed again into each element it matches.
        {"declarations copied into every element matched",
         [](int n) { return page(styled("p{" + rules("made-up-%d:1;", 1000) + "}"), n); }, 20, 1000,
         [](double n) { return 3 * 1000 * 12 * n; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web::WebDocument::Options options;
        options.limits.maxStyleSteps = kBudget;
        std::string refusal;
        const auto built =
            web::WebDocument::parse(c.page(c.small), "https://api.zz.test/page.html", options, &refusal);
        ASSERT_TRUE(built) << refusal;
        EXPECT_GE(double(built->styleSteps()), c.work(c.small));
        EXPECT_LE(built->styleSteps(), kBudget);

        const auto refused =
            web::WebDocument::parse(c.page(c.large), "https://api.zz.test/page.html", options, &refusal);
        EXPECT_FALSE(refused);
        EXPECT_EQ(refusal,
                  "The page's style rules take too long to match its elements (more than 1000000 steps).");
    }
}

}  // namespace
