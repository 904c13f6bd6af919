// Pages parsed, laid out and drawn without a view: the dump of a help-like
// fixture, links found under a point and made absolute, metas and the body
// with the bridge's attributes, the presentational attributes the layout
// engine lacks (body bgcolor, table height, font color) seen in pixels, and
// malformed markup read without harm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/testing/LogExpectations.h"
#include "platform/gfx/testing/HostileText.h"
#include "platform/web/WebDocument.h"
#include "platform/web/testing/HostileHtml.h"
#include "platform/web/testing/SamplePages.h"
#include "platform/web/tests/DrawnPage.h"

namespace {

using web::WebDocument;

// One page with a block of each kind the dump lists, plus the two things it leaves out, the head
// and a script's text. The expected dump below depends on its exact words, so change both
// together.
constexpr const char* kHelpPage = R"(<html><head><title>Help</title>
<meta name="of:title" content="Help and Support"></head>
<body class="portrait">
<h1>Help</h1>
<p>Pick a topic: <a href="zaruzudiv:push?Leaderboard">Leaderboards</a></p>
<ul><li>Scores are kept <b>for ever</b>.</li><li><a href="/faq.html">Questions</a></li></ul>
<table><tr><td>Cell one</td><td>Cell two</td></tr></table>
<img src="logo.png">
<script>var hidden = 1;</script>
</body></html>)";

// Parses with no shownHeight set, which is why the long-page test can use the result as its page
// built whole. The default URL is the one relative links resolve against, and an empty `body`
// leaves the attributes written in the markup as they are.
std::unique_ptr<WebDocument> parsed(const std::string& html,
                                    const std::string& url = "https://api.zz.test/help.iphone",
                                    web::BodyAttributes body = {}) {
    WebDocument::Options options;
    options.bodyAttributes = std::move(body);
    return webtest::parsed(html, options, url);
}

using webtest::Drawn;

TEST(WebDocument, DumpsBlocksLinksAndImagesWithTheirText) {
    auto page = parsed(kHelpPage);
    ASSERT_TRUE(page);
    // A nested line is indented by two spaces. A link's words appear twice, once in the text of
    // the block holding them and again on the link's own line, while `<b>` gets no line and its
    // words simply join the sentence. Cells follow the table directly, without a line for their
    // row.
    EXPECT_EQ(page->dump(),
              "| h1 \"Help\"\n"
              "| p \"Pick a topic: Leaderboards\"\n"
              "|   a href=\"zaruzudiv:push?Leaderboard\" \"Leaderboards\"\n"
              "| ul\n"
              "|   li \"Scores are kept for ever.\"\n"
              "|   li \"Questions\"\n"
              "|     a href=\"/faq.html\" \"Questions\"\n"
              "| table\n"
              "|   td \"Cell one\"\n"
              "|   td \"Cell two\"\n"
              "| img src=\"logo.png\"\n")
        << "the script's text and the head stay out";
    EXPECT_EQ(page->title(), "Help");
    EXPECT_EQ(page->metaContent("of:title"), "Help and Support");
    EXPECT_EQ(page->metaContent("OF:TITLE"), "Help and Support") << "meta names without case";
    // A name no meta carries gives an empty optional, not an empty string.
    EXPECT_FALSE(page->metaContent("of:webnav"));
    EXPECT_GT(page->contentSize().height, 150);
}

TEST(WebDocument, FindsTheLinkUnderAPointAndMakesItAbsolute) {
    // Each block is 40 px high with no margins, so the three fill 0 to 40, 40 to 80 and 80 to 120.
    // The probes at y 8, 48 and 88 therefore fall 8 px into the first, second and third block.
    auto page = parsed(R"(<body style="margin:0">
        <p style="margin:0;height:40px"><a href="zaruzudiv:push?Leaderboard">Leaderboards</a></p>
        <p style="margin:0;height:40px"><a href="../faq.html?q=1#top">Questions</a> plain text</p>
        <div style="margin:0;height:40px"><a href="https://store.zz.test/app/1"><span>Store</span></a></div>
        </body>)",
                       "https://api.zz.test/pages/help.iphone");
    ASSERT_TRUE(page);
    // A link with a scheme of its own is already absolute and comes back unchanged.
    EXPECT_EQ(page->linkAt({10, 8}), "zaruzudiv:push?Leaderboard");
    // The page lies in /pages/, so `../` climbs to the root and gives /faq.html; the query and the
    // fragment are kept.
    EXPECT_EQ(page->linkAt({10, 48}), "https://api.zz.test/faq.html?q=1#top");
    EXPECT_EQ(page->linkAt({10, 88}), "https://store.zz.test/app/1") << "through a span inside the link";
    EXPECT_FALSE(page->linkAt({200, 48})) << "the plain text after the link";
    EXPECT_FALSE(page->linkAt({10, 300})) << "below everything";

    auto based = parsed(R"(<head><base href="https://other.zz.test/dir/"></head>
        <body style="margin:0"><a href="page.html">Go</a></body>)",
                        "https://api.zz.test/x");
    ASSERT_TRUE(based);
    // `page.html` resolves against the directory named by the base element instead of the page's
    // address, and url() goes on giving the address the page was parsed with.
    EXPECT_EQ(based->linkAt({5, 5}), "https://other.zz.test/dir/page.html") << "the base element";
    EXPECT_EQ(based->url(), "https://api.zz.test/x");
}

TEST(WebDocument, BodyAttributesFromTheBridgeReplaceThePagesOwn) {
    // The style sheet turns attributes into something the dump can show: class `landscape` hides
    // the heading and orientation 90 hides the paragraph. With the page's own values neither rule
    // matches, so both lines are dumped.
    const std::string html = R"(<head><style>
        body.landscape h1 { display: none }
        body[orientation="90"] p { display: none }
        </style></head><body class="portrait" orientation="0"><h1>Title</h1><p>Text</p></body>)";
    auto plain = parsed(html);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->bodyAttribute("class"), "portrait");
    EXPECT_EQ(plain->dump(), "| h1 \"Title\"\n| p \"Text\"\n");

    // Both attributes already stand in the markup, so this covers replacing a value. The empty
    // dump proves that the values were in place when the styles were matched, not merely stored
    // for bodyAttribute() to return.
    auto turned = parsed(html, "about:blank", {{"class", "landscape"}, {"orientation", "90"}});
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->bodyAttribute("class"), "landscape");
    EXPECT_EQ(turned->bodyAttribute("orientation"), "90");
    EXPECT_EQ(turned->dump(), "") << "the page's own rules see the new attributes";

    // A nullopt value takes the attribute off the body, and `class`, which the list does not name,
    // keeps the value from the markup.
    auto removed = parsed(html, "about:blank", {{"orientation", std::nullopt}});
    ASSERT_TRUE(removed);
    EXPECT_FALSE(removed->bodyAttribute("orientation"));
    EXPECT_EQ(removed->bodyAttribute("class"), "portrait");
}

// Pixels read as 0xRRGGBBAA: red in the top byte, then green and blue, with alpha lowest. Pure
// #ff0000 gives 255, 0, 0 and passes, with some room left for rounding.
bool isRed(uint32_t p) {
    return (p >> 24) > 200 && ((p >> 16) & 0xFF) < 60 && ((p >> 8) & 0xFF) < 60;
}
// Letters are blended with the red page at their edges, so the bounds are loose. A pixel covered
// 70% by green has red near 76 and green near 178 and counts; one covered by half has red near 127
// and does not.
bool isGreenText(uint32_t p) {
    return ((p >> 16) & 0xFF) > 100 && (p >> 24) < 80;
}
// Meant for white text on black: a pixel counts once the letter covers more than about 63% of it,
// since 160 of 255 is the bound for all three colours.
bool isLight(uint32_t p) {
    return (p >> 24) > 160 && ((p >> 16) & 0xFF) > 160 && ((p >> 8) & 0xFF) > 160;
}

TEST(WebDocument, DrawsTheAttributesTheEngineLacks) {
    auto coloured = parsed(R"(<body bgcolor="#ff0000"><font color="#00ff00">green words</font></body>)");
    ASSERT_TRUE(coloured);
    Drawn red(*coloured);
    // The point lies far below the single line of text, so it is red only if the colour covers the
    // view and not just the height of the content.
    EXPECT_TRUE(isRed(red.pixel(300, 400)))
        << std::hex << red.pixel(300, 400) << ": body bgcolor fills the page";
    EXPECT_GT(red.countIn(0, 40, isGreenText), 20) << "font color";

    // A table `height` attribute: the cell's text sits in the middle of 480.
    auto table = parsed(R"(<body bgcolor="#000000" style="margin:0; color: white">
        <table width="320" height="480"><tr valign="middle"><td align="center">Middle</td></tr></table></body>)");
    ASSERT_TRUE(table);
    Drawn middle(*table);
    // The middle of 480 is 240, so the line of text must fall within 220 to 260. The bands from 0
    // to 200 and from 280 to 480 must be empty; the 20 px between them and the middle band are
    // left unchecked, which allows for differences in letter height.
    EXPECT_EQ(middle.countIn(0, 200, isLight), 0);
    EXPECT_GT(middle.countIn(220, 260, isLight), 30);
    EXPECT_EQ(middle.countIn(280, 480, isLight), 0);
}

// The rows of each part of a table are drawn, in the order the markup
// gives them: the engine lays out no row of a header or footer group.
TEST(WebDocument, DrawsTheRowsOfEveryPartOfATable) {
    // With a fixed height of 20, no padding and, in the page below, no border spacing or margin,
    // row i covers y from 20i to 20i + 20, so its colour can be read at a known point.
    const auto row = [](const char* colour) {
        return std::string("<tr><td style=\"width: 50px; height: 20px; padding: 0; background: ") + colour +
               "\"></td></tr>";
    };
    // The cases cover one row in each part, two rows in one header, a footer written first, and a
    // loose row before a body. The footer written first is expected at the top: the order of the
    // markup counts, not the kind of part.
    const struct {
        std::string parts;
        std::vector<uint32_t> rows;  // 0xRRGGBB of each 20-pixel row, top to bottom
    } cases[] = {
        {"<thead>" + row("#f00") + "</thead><tbody>" + row("#00f") + "</tbody><tfoot>" + row("#0f0") +
             "</tfoot>",
         {0xff0000, 0x0000ff, 0x00ff00}},
        {"<thead>" + row("#f00") + row("#0f0") + "</thead>" + row("#00f"), {0xff0000, 0x00ff00, 0x0000ff}},
        {"<tfoot>" + row("#0f0") + "</tfoot>" + row("#00f"), {0x00ff00, 0x0000ff}},
        {row("#00f") + "<tbody>" + row("#f00") + "</tbody>", {0x0000ff, 0xff0000}},
    };
    for (const auto& c : cases) {
        auto page = parsed("<body style=\"margin: 0\"><table style=\"border-spacing: 0\">" + c.parts +
                           "</table></body>");
        ASSERT_TRUE(page);
        const Drawn drawn(*page);
        // Runs one step past the last row on purpose: there the colour must be 0, which shows that
        // no row is drawn twice or added. Each sample is the middle of its row (y 10, 30, 50), and
        // the shift drops alpha to leave 0xRRGGBB.
        for (size_t i = 0; i <= c.rows.size(); ++i)
            EXPECT_EQ(drawn.pixel(10, int(i) * 20 + 10) >> 8, i < c.rows.size() ? c.rows[i] : 0u)
                << c.parts << ": row " << i;
    }
}

// A box keeps to its `max-height`, which the engine reads but never applies.
TEST(WebDocument, KeepsBoxesToTheirMaxHeight) {
    // The heights follow from CSS. 3em at a 10px font is 30; a min-height of 70 wins over a
    // max-height of 50; with border-box the 20 px of padding is inside the 50, while without it
    // the padding is added to make 70. Where no height is given, three lines of 20 px make 60.
    const struct {
        const char* tag;
        const char* style;
        int height;  // the box's blue rows down its left edge; the green box after it starts there
    } cases[] = {
        {"div", "height: 100px; max-height: 50px", 50},
        {"div", "height: 100px", 100},
        {"div", "height: 100px; max-height: none", 100},
        {"div", "height: 100px; max-height: 150px", 100},
        {"div", "line-height: 20px; max-height: 30px", 30},  // three lines of text cut to 30
        {"div", "line-height: 20px", 60},
        {"div", "height: 100px; max-height: 3em; font-size: 10px", 30},
        {"div", "height: 100px; max-height: 50px; min-height: 70px", 70},
        {"div", "height: 100px; max-height: 50px; padding: 10px 0; box-sizing: border-box", 50},
        {"div", "height: 100px; max-height: 50px; padding: 10px 0", 70},
        {"div", "height: 100px; max-height: 50%", 100},  // of the containing block's height: not applied
        {"p", "height: 100px; max-height: 50px", 50},
        {"section", "height: 100px; max-height: 50px", 50},
        {"ul", "height: 100px; max-height: 50px", 50},
    };
    for (const auto& c : cases) {
        // The three short lines of text give the box a height of its own when the style sets none.
        // The green box right after it marks where the layout places the next content.
        const std::string html = std::string("<body style=\"margin: 0\"><") + c.tag +
                                 " style=\"margin: 0; background: #00f; " + c.style + "\">a<br>b<br>c</" +
                                 c.tag + "><div style=\"height: 10px; background: #0f0\"></div></body>";
        auto page = parsed(html);
        ASSERT_TRUE(page);
        const Drawn drawn(*page);
        // Two measures, because a box could be painted shorter while what follows is still placed
        // below its full height. `blue` counts the painted rows and `green` is the first row of
        // the next box; as the box starts at y 0, both must equal the expected height.
        int blue = 0, green = -1;
        for (int y = 0; y < 200; ++y) {
            // x 300 is far to the right of the one-letter lines, so text running out of a cut box
            // cannot disturb the colours read here.
            const uint32_t rgb = drawn.pixel(300, y) >> 8;
            blue += rgb == 0x0000ff;
            if (rgb == 0x00ff00 && green < 0) green = y;
        }
        EXPECT_EQ(blue, c.height) << c.tag << ": " << c.style;
        EXPECT_EQ(green, c.height) << c.tag << ": " << c.style;
    }
}

TEST(WebDocument, ReadsMalformedMarkupWithoutHarm) {
    struct Case {
        const char* name;
        // A std::string and not a char pointer, because one case has a NUL in the middle. That
        // case passes its length of 26 bytes; without it the text would end at "be".
        std::string html;
        // Searched for as a substring, so it may be only the start of a line where the rest
        // depends on how bad bytes are shown.
        const char* expectedLine;  // a line the dump must hold
    };
    const Case cases[] = {
        {"unclosed tags", "<p>one<p>two<div>three", "| p \"two\"\n"},
        {"stray end tags", "</p></div></a>text</b><p>after</p>", "| p \"after\"\n"},
        {"cell without a table", "<td>lonely</td><table><td>cell</td></table>", "td \"cell\"\n"},
        {"nested links", "<a href=x>one<a href=y>two</a></a>", "a href=\"y\" \"two\"\n"},
        {"broken attributes", "<p <p class==x \"y\">text</p><p =z>next</p>", "| p \"next\"\n"},
        {"invalid UTF-8 in a UTF-8 page", "<meta charset=utf-8><p>\xff\xfe caf\xc3</p>", "| p \""},
        {"NUL inside", std::string("<p>be\0fore</p><p>after</p>", 26), "| p \"be"},
        {"comment never closed", "<p>before</p><!-- and then", "| p \"before\"\n"},
        {"style with garbage", "<style>p { color: ; } }}} @media { </style><p>shown</p>", "| p \"shown\"\n"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = parsed(c.html);
        ASSERT_TRUE(page);
        // An empty expectation is found in any dump, so the empty page is checked only for being
        // parsed and drawn.
        EXPECT_NE(page->dump().find(c.expectedLine), std::string::npos) << page->dump();
        Drawn drawn(*page);  // drawing it is part of reading it
    }
}

TEST(WebDocument, ALongPageBuiltToItsCutDrawsAsTheWholePageAndIsBuiltFurtherWhenAsked) {
    // A page built only down to a cut is drawn, pixel for pixel, as the same
    // page built whole, down there and, once laid out further, lower down;
    // its dump and forms are the whole page's.
    const std::string longPage =
        web::testing::samplePageHtml("Notes", web::testing::longPageBlocks(200));  // some 40,000 px
    const std::string foot = "</body></html>\n";
    // The page without its closing tags, so that a late element can be added inside the body. This
    // needs samplePageHtml() to end in exactly `foot`: if it were not found, substr() would keep
    // everything and the addition would land after `</html>`.
    const std::string body = longPage.substr(0, longPage.rfind(foot));
    const struct {
        const char* what;
        std::string html;
        bool inPart;  // whether it can be built in part
    } cases[] = {
        {"paragraphs", longPage, true},
        {"a late style sheet (the page is built whole)", body + "<style>p { color: #a02020 }</style>" + foot,
         false},
        {"a form at the foot (the page is built whole)",
         body + "<form action=/send><input type=hidden name=k value=v></form>" + foot, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto whole = parsed(c.html);
        WebDocument::Options options;
        // Asks for a page built only as far as 2000 px need. A style sheet or a form at the foot
        // overrides this and has the page built whole, as `inPart` records.
        options.shownHeight = 2000;
        std::string why;
        auto part = WebDocument::parse(c.html, "https://api.zz.test/help.iphone", options, &why);
        ASSERT_TRUE(whole && part) << why;
        part->layout(320, 2000);
        EXPECT_EQ(part->isWhole(), !c.inPart);
        // builtBytes() reaches the size of the source exactly when the page is whole, so the two
        // ways of asking must agree for either kind of page.
        EXPECT_EQ(part->builtBytes() == part->source().size(), part->isWhole());
        if (c.inPart) {
            const std::vector<size_t>& cuts = part->cutPoints();
            EXPECT_NE(std::find(cuts.begin(), cuts.end(), part->builtBytes()), cuts.end())
                << "a part ends at a cut point";
            EXPECT_GE(part->contentSize().height, 2000);
            // The whole page is some 40,000 px, so the part must stay under about 10,000: it may
            // go past the 2000 asked for to reach a cut point, but not far into the page.
            EXPECT_LT(part->contentSize().height, whole->contentSize().height / 4);
        }
        // Compares the raw bytes of two 320 by 480 drawings, four bytes to a pixel, with no
        // tolerance. Even a shift of one pixel in the part's layout would fail.
        auto samePixels = [&](float scrollY) {
            const Drawn a(*whole, scrollY), b(*part, scrollY);
            return std::equal(a.context->data(), a.context->data() + 320 * 480 * 4, b.context->data());
        };
        EXPECT_TRUE(samePixels(0));
        // This window covers 1600 to 2080, so it crosses the 2000 px asked for and would show a
        // gap or a wrongly closed block at the end of the part.
        EXPECT_TRUE(samePixels(1600)) << "the foot of the part shown";
        {  // parsed again from its text (late style sheets), with the cut points found before
            WebDocument::Options again = options;
            again.markupChecked = true;
            // Cut points are byte offsets into source(), so they are handed back together with
            // that same text and not with `c.html`.
            again.cutPoints = part->cutPoints();
            auto reparsed = WebDocument::parse(part->source(), part->url(), again, &why);
            ASSERT_TRUE(reparsed) << why;
            reparsed->layout(320, 2000);
            EXPECT_EQ(reparsed->isWhole(), !c.inPart);
            EXPECT_EQ(reparsed->contentSize(), part->contentSize());
        }
        // Laying out the same document again with a greater height extends the part already built.
        // The window compared next, from 19600 to 20080, again crosses the end of what was asked
        // for.
        part->layout(320, 20000);
        EXPECT_TRUE(samePixels(19600)) << "built further";
        // Only about half of the page's height has been asked for by now, yet the dump and the
        // forms must answer for all of it.
        EXPECT_EQ(part->dump(), whole->dump());
        EXPECT_EQ(part->forms().size(), whole->forms().size());
        EXPECT_EQ(part->formControls().size(), whole->formControls().size());
        // Without a height the layout has no cut, so whatever is left is built and the sizes of
        // the two pages must match.
        part->layout(320);
        EXPECT_TRUE(part->isWhole());
        EXPECT_EQ(part->contentSize(), whole->contentSize());
    }
}

TEST(WebDocument, ALongPageKeepsTheLimitsOverThePartBuilt) {
    // The refusals below are expected to log this phrase, the same one they return in `why`.
    core::testing::expectLog("runs of text");
    // 1 MB of prose holds more runs of text than the limit, its part a few
    // thousand: built in part it opens; built whole it is refused.
    std::vector<web::testing::SampleBlock> blocks = web::testing::longPageBlocks(3000);
    const std::string prose = web::testing::samplePageHtml("Notes", blocks);
    // Guards the fixture: if the sample blocks became shorter, the page might fit the limit and
    // the refusal below would no longer test anything.
    ASSERT_GT(prose.size(), 1'000'000u);
    WebDocument::Options inPart;
    inPart.shownHeight = 8192;
    std::string why;
    auto page = WebDocument::parse(prose, "https://api.zz.test/notes", inPart, &why);
    ASSERT_TRUE(page) << why;
    page->layout(320, 8192);
    EXPECT_GE(page->contentSize().height, 8192);
    // Less than a fifteenth of the source, which shows that the limit was met by stopping early
    // and not by the page being small.
    EXPECT_LT(page->builtBytes(), 64'000u);
    // Default options ask for the whole page, so the same text that opened above is refused.
    EXPECT_FALSE(WebDocument::parse(prose, "https://api.zz.test/notes", {}, &why));
    EXPECT_NE(why.find("runs of text"), std::string::npos) << why;
    // The shorter page in the test before this one dumps as a whole; this one cannot be built
    // whole, so its dump gives the part, where the first note stands.
    EXPECT_NE(page->dump().find("Note 1: "), std::string::npos) << "the dump, of the part";

    // A part over the limit is never built: a paragraph of 130,000 words at
    // the start refuses the page; further down, the part built before stays.
    const web::testing::SampleBlock words{"p", web::testing::repeated("a ", 130'000)};
    std::vector<web::testing::SampleBlock> first = blocks;
    // Placed right after the first block, the words fall within the 8192 px asked for, so the
    // first part cannot be built without them.
    first.insert(first.begin() + 1, words);
    EXPECT_FALSE(WebDocument::parse(web::testing::samplePageHtml("Notes", first), "https://api.zz.test/notes",
                                    inPart, &why));
    EXPECT_NE(why.find("runs of text"), std::string::npos) << why;
    // Some 200 ordinary blocks come first, about 40,000 px of them, so the first 8192 px are
    // reached well before the words.
    std::vector<web::testing::SampleBlock> later(blocks.begin(), blocks.begin() + 200);
    later.push_back(words);
    const std::string laterPage = web::testing::samplePageHtml("Notes", later);
    page = WebDocument::parse(laterPage, "https://api.zz.test/notes", inPart, &why);
    ASSERT_TRUE(page) << why;
    // Asks for more height than the ordinary blocks have, which forces an attempt to build the
    // long paragraph. The attempt must fail without spoiling the document that is already open.
    page->layout(320, 100'000);
    // "a a a" finds the start of the long paragraph, so the part must end before its words.
    EXPECT_LE(page->builtBytes(), laterPage.find("a a a"));
    EXPECT_GE(page->contentSize().height, 8192) << "the part built before stays";

    // A first part that shows nothing (all head) is built further at once,
    // and the page is refused when that breaks a limit, not shown blank.
    const std::string blank = "<html><head><style>/*" + std::string(20'000, ' ') +
                              "*/</style></head><body><p>" + words.text + "</p><p>End</p></body></html>";
    // The earlier refusal left the same phrase in `why`; clearing it makes sure that the text
    // found below comes from this parse.
    why.clear();
    EXPECT_FALSE(WebDocument::parse(blank, "https://api.zz.test/notes", inPart, &why));
    EXPECT_NE(why.find("runs of text"), std::string::npos) << why;
}

// The links met along a row of the page, left to right, each once.
std::string linksAlongRow(const WebDocument& page, float y) {
    std::string out;
    // Kept across the gaps between words, so a link is not listed again after a blank. A link met
    // again after a different one is listed a second time, which makes a word split by wrong
    // ordering visible.
    std::string last;
    for (float x = 0; x < 320; x += 1) {
        const std::optional<std::string> link = page.linkAt({x, y});
        if (!link || *link == last) continue;
        last = *link;
        // The cases use hrefs such as "2", which resolve to an address ending in /2, so what
        // follows the last slash is the word's number. Without a slash, npos + 1 wraps to 0 and
        // the whole link is kept.
        const std::string name = last.substr(last.rfind('/') + 1);
        out += (out.empty() ? "" : " ") + name;
    }
    return out;
}

TEST(WebDocument, TheWordsOfALineStandInTheOrderTheBidirectionalAlgorithmShowsThem) {
    // Each word is a link named by its place in the text; the row read left
    // to right gives the order the words are shown in.
    struct Case {
        const char* what;
        const char* body;
        const char* shown;
    };
    // Digits in `body` give the order of reading and `shown` the order on screen. In a
    // left-to-right line a Hebrew pair is reversed in place, so 1 2 3 4 shows as 1 3 2 4; with
    // dir="rtl" the line as a whole also runs from the right, giving 4 3 2 1. Two Arabic-Indic
    // numbers parted by a blank swap even in a Latin line, because the algorithm treats such
    // numbers as right-to-left when it resolves the blank between them.
    const Case cases[] = {
        {"a Hebrew sentence", R"(<a href="1">אחת</a> <a href="2">שתיים</a> <a href="3">שלוש</a>)", "3 2 1"},
        {"Hebrew between Latin names",
         R"(<a href="1">Ann</a> <a href="2">אבג</a> <a href="3">דהו</a> <a href="4">Bob</a>)", "1 3 2 4"},
        {"the same in a right-to-left page",
         R"(<div dir="rtl"><a href="1">Ann</a> <a href="2">אבג</a> <a href="3">דהו</a> <a href="4">Bob</a></div>)",
         "4 3 2 1"},
        {"Arabic with numbers",
         R"(<a href="1">صفحة</a> <a href="2">12</a> <a href="3">من</a> <a href="4">30</a>)", "4 3 2 1"},
        {"a name inside a bold run", R"(<a href="1">Hi</a> <b><a href="2">سارة</a> <a href="3">علي</a></b>!)",
         "1 3 2"},
        {"a right-to-left table's first cell at the right",
         R"(<table dir="rtl"><tr><td><a href="1">Ann</a></td><td><a href="2">Bob</a></td></tr></table>)",
         "2 1"},
        {"Latin stays as written", R"(<a href="1">one</a> <a href="2">two</a> <a href="3">three</a>)",
         "1 2 3"},
        // Directional marks written in the words act on the words they span.
        {"a Hebrew name isolated in a Latin line",
         "<a href=\"1\">Ann</a> <a href=\"2\">\u2068שרה</a> <a href=\"3\">כהן\u2069</a> <a "
         "href=\"4\">wrote</a>",
         "1 3 2 4"},
        {"Latin words overridden right to left",
         "<a href=\"1\">one</a> <a href=\"2\">\u202Etwo</a> <a href=\"3\">three\u202C</a> <a "
         "href=\"4\">four</a>",
         "1 3 2 4"},
        {"a right-to-left embedding",
         "<a href=\"1\">one</a> <a href=\"2\">\u202Bשתיים</a> <a href=\"3\">2026\u202C</a>", "1 3 2"},
        // `dir` on an inline element isolates its words in that direction.
        {"a right-to-left span in a Latin line",
         R"(<a href="1">one</a> <span dir="rtl"><a href="2">אחת</a> <a href="3">two</a></span> <a href="4">four</a>)",
         "1 3 2 4"},
        {"a left-to-right span in a right-to-left page",
         R"(<div dir="rtl"><a href="1">אחת</a> <span dir="ltr"><a href="2">one</a> <a href="3">שתיים</a></span></div>)",
         "2 3 1"},
        {"Arabic-Indic numbers in a Latin line",
         R"(<a href="1">pages</a> <a href="2">١٢</a> <a href="3">٣٤</a>)", "1 3 2"},
    };
    for (const Case& c : cases) {
        auto page = parsed(std::string("<html><body style=\"margin:0\">") + c.body + "</body></html>");
        ASSERT_TRUE(page) << c.what;
        // With no body margin the single line starts at the top, so y 8 runs through its words.
        EXPECT_EQ(linksAlongRow(*page, 8), c.shown) << c.what;
    }
}

// Hebrew and Arabic written as character references (ASCII-only and
// generated pages) are ordered as when written as themselves.
TEST(WebDocument, RightToLeftTextWrittenAsCharacterReferencesIsOrdered) {
    // The references must be decoded before the direction is worked out, including those with no
    // semicolon or with a capital X. `&amp;#1513;` decodes just once, to the visible text
    // "&#1513;", so its line stays left to right. In the dir="auto" case the mark is the first
    // strong character, since digits are not strong, and so it sets the direction.
    const struct {
        const char* what;
        const char* body;
        const char* shown;
    } cases[] = {
        {"decimal references",
         R"(<a href="1">&#1488;&#1495;&#1514;</a> <a href="2">&#1513;&#1514;&#1497;</a> <a href="3">&#1513;&#1500;</a>)",
         "3 2 1"},
        {"hexadecimal, without semicolons, between Latin names",
         R"(<a href="1">Ann</a> <a href="2">&#x5D0&#x5D1</a> <a href="3">&#X5D3;&#x5d4;</a> <a href="4">Bob</a>)",
         "1 3 2 4"},
        {"Arabic with numbers",
         R"(<a href="1">&#1589;&#1601;&#1581;&#1577;</a> <a href="2">12</a> <a href="3">&#1605;&#1606;</a>)",
         "3 2 1"},
        {"numbers after a right-to-left mark in a block of the first strong letter's direction",
         R"(<div dir="auto">&rlm;<a href="1">12</a> <a href="2">34</a></div>)", "2 1"},
        {"an escaped ampersand is text, not a reference",
         R"(<a href="1">&amp;#1513;</a> <a href="2">two</a> <a href="3">three</a>)", "1 2 3"},
    };
    for (const auto& c : cases) {
        auto page = parsed(std::string("<html><body style=\"margin:0\">") + c.body + "</body></html>");
        ASSERT_TRUE(page) << c.what;
        EXPECT_EQ(linksAlongRow(*page, 8), c.shown) << c.what;
    }
}

// A right-to-left list is indented on the right and shows each item's
// marker right of it; a left-to-right one keeps both on the left.
TEST(WebDocument, ARightToLeftListHasItsIndentAndMarkersOnTheRight) {
    struct Case {
        const char* what;
        const char* body;
        bool rightToLeft;
    };
    const Case cases[] = {
        {"a list in a right-to-left block",
         R"(<div dir="rtl"><ul style="margin-top:0"><li><a href="1">אחת</a></li></ul></div>)", true},
        {"a list with its own dir", R"(<ol dir="rtl" style="margin-top:0"><li><a href="1">אחת</a></li></ol>)",
         true},
        {"a left-to-right list", R"(<ul style="margin-top:0"><li><a href="1">one</a></li></ul>)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = parsed(std::string("<html><body style=\"margin:0\">") + c.body + "</body></html>");
        ASSERT_TRUE(page);
        // Both start outside the page, so the first column with a link sets them both, and `right`
        // stays at -1 if the row has no link at all.
        int left = 320, right = -1;
        for (int x = 0; x < 320; ++x) {
            if (!page->linkAt({float(x), 8})) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        ASSERT_GE(right, 0) << "the item is on the first row";
        const webtest::Drawn drawn(*page);
        // The low byte of a pixel is its alpha. The page paints no background, so alpha above half
        // means ink from a letter or a marker; only the first 20 rows, where the item's line
        // stands, are counted.
        auto inkBetween = [&](int from, int to) {
            int n = 0;
            for (int y = 0; y < 20; ++y)
                for (int x = from; x < to; ++x) n += (drawn.pixel(x, y) & 0xFF) > 0x80 ? 1 : 0;
            return n;
        };
        if (c.rightToLeft) {
            // The page is 320 wide, and 320 less the indent of 40 is 280. The 2 px allow for
            // rounding at the edge of the link.
            EXPECT_NEAR(right, 280, 2) << "indented 40 from the right";
            // Starts 2 px past the link so that the soft edge of its last letter is not taken for
            // the marker.
            EXPECT_GT(inkBetween(right + 2, 320), 0) << "the marker right of the item";
            EXPECT_EQ(inkBetween(0, left - 1), 0) << "nothing left of the item";
        } else {
            EXPECT_NEAR(left, 40, 2) << "indented 40 from the left";
            EXPECT_GT(inkBetween(0, left - 1), 0) << "the marker left of the item";
        }
    }
}

TEST(WebDocument, EachLineOfAWrappedRightToLeftSentenceIsOrderedOnItsOwn) {
    // At 90 px the eight words cannot fit on one line, so the sentence wraps. The test does not
    // fix where it breaks, only what must hold for whatever lines result.
    std::string body = R"(<div style="width:90px">)";
    const char* words[] = {"אחת", "שתיים", "שלוש", "ארבע", "חמש", "שש", "שבע", "שמונה"};
    for (int i = 0; i < 8; ++i) body += "<a href=\"" + std::to_string(i + 1) + "\">" + words[i] + "</a> ";
    auto page = parsed("<html><body style=\"margin:0\">" + body + "</div></body></html>");
    ASSERT_TRUE(page);
    std::vector<int> seen;
    std::string previousRow;
    for (float y = 0; y < 160; y += 1) {
        const std::string row = linksAlongRow(*page, y);
        if (row.empty() || row == previousRow) continue;
        // A real line reads the same 3 px lower. Where the boxes of two lines meet, a row can mix
        // words of both or change at once, and it is passed over without being remembered, so the
        // line below is still read.
        if (row != linksAlongRow(*page, y + 3)) continue;  // where two lines' boxes meet
        previousRow = row;
        std::vector<int> numbers;
        // Reads a row such as "3 2 1": stoi() takes the 3 and sets `used` to 1, and the extra 1
        // steps over the blank. After the last number `at` lies past the end and the loop stops.
        for (size_t at = 0; at < row.size();) {
            size_t used = 0;
            numbers.push_back(std::stoi(row.substr(at), &used));
            at += used + 1;
        }
        // Sorted when read backwards, so the numbers fall from left to right: the first word of
        // the line stands at the right.
        EXPECT_TRUE(std::is_sorted(numbers.rbegin(), numbers.rend()))
            << "row at " << y << " reads right to left: " << row;
        if (!seen.empty()) {
            // back() is the rightmost word and so the first one read on its line, while
            // seen.back() is the last one read on the line before. With "3 2 1" above "5 4", 4 is
            // compared with 3.
            EXPECT_GT(numbers.back(), seen.back()) << "a later line holds later words";
        }
        // Added from right to left, so `seen` holds the words in reading order and can be compared
        // with 1 to 8 below.
        seen.insert(seen.end(), numbers.rbegin(), numbers.rend());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8})) << "every word once, on some line";
}

// Text written without blanks wraps where Unicode's line breaking lets it
// (the container hands the layout engine each word): a Thai paragraph,
// one of Japanese kana and one of Chinese stay inside a narrow layout on
// several lines.
TEST(WebDocument, TextWithoutBlanksWrapsAtItsBreakOpportunities) {
    const char* paragraphs[] = {
        "ผมชอบกินข้าวผัดมากและชอบดื่มชาเย็นทุกวัน",
        "きょうはとてもいいてんきですね。あしたもはれるでしょう。",
        "我们明天一起去北京看看长城和故宫。",
    };
    for (const char* text : paragraphs) {
        // Has the same paragraph margins as the tested page but a single line, so the difference
        // in height comes from the extra lines alone.
        auto oneLine = parsed(std::string("<html><body style=\"margin:0\"><p>x</p></body></html>"));
        auto page = parsed(std::string("<html><body style=\"margin:0\"><p>") + text + "</p></body></html>");
        ASSERT_TRUE(page && oneLine);
        page->layout(120);
        oneLine->layout(120);
        // A run that could not be broken would push the content wider than the 120 px it was laid
        // out in.
        EXPECT_EQ(page->contentSize().width, 120) << text;
        EXPECT_GE(page->contentSize().height, oneLine->contentSize().height + 30) << text << ": wraps";
    }
}

// A word of 100,000 marks on one letter reaches the layout engine with its
// first 30.
TEST(WebDocument, MarksOnOneLetterAreBoundedInTheWords) {
    // The mark takes two bytes in UTF-8, so `marks` is 200,000 bytes long, while the limit counts
    // characters.
    std::string marks, thirty;
    for (int i = 0; i < 100000; ++i) marks += "\u064E";
    for (int i = 0; i < 30; ++i) thirty += "\u064E";
    auto page = parsed("<html><body><p>\u0628" + marks + " x</p></body></html>");
    ASSERT_TRUE(page);
    // The blank and the x after the marks must survive: the excess marks are dropped, not the rest
    // of the paragraph.
    EXPECT_EQ(page->dump(), "| p \"\u0628" + thirty + " x\"\n");
}

// Marks parted by each kind of invisible character reach the layout
// engine's words with the first 30 characters of their cluster.
TEST(WebDocument, MarksPartedByInvisibleCharactersAreBoundedInTheWords) {
    for (const gfx::testing::PartingCharacter& parting : gfx::testing::kPartingCharacters) {
        auto page = parsed("<html><body><p>" + gfx::testing::marksPartedBy(parting.utf8, 40000) +
                           " x</p></body></html>");
        ASSERT_TRUE(page) << parting.name;
        page->layout(300);
        // Marks and parting characters alternate and both count towards the limit, so half as many
        // pairs fill it: a limit of 30 leaves 15 pairs. The x must again come through after the
        // cut.
        EXPECT_EQ(
            page->dump(),
            "| p \"" + gfx::testing::marksPartedBy(parting.utf8, gfx::kMaxCombiningMarks / 2) + " x\"\n")
            << parting.name;
    }
}

}  // namespace
