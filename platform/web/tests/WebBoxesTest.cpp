// Boxes laid out as CSS 2.1 says where the layout engine does otherwise
// (EngineWorkarounds.h, StyleColours.h): small pages whose boxes are
// measured down one column of their pixels, against the rows CSS gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/web/WebDocument.h"
#include "platform/web/tests/DrawnPage.h"

namespace {

// The rows of one colour down column 5 of a page drawn 320 wide.
struct ColourRows {
    int first = -1;  // the first row of the colour, -1 for none
    int count = 0;
};

ColourRows rowsOf(const webtest::Drawn& drawn, uint32_t rgb) {
    ColourRows rows;
    for (int y = 0; y < 480; ++y) {
        if (drawn.pixel(5, y) >> 8 != rgb) continue;
        if (rows.first < 0) rows.first = y;
        ++rows.count;
    }
    return rows;
}

constexpr uint32_t kBoxBlue = 0x0000ff, kBoxGreen = 0x00ff00;

struct BoxCase {
    const char* why;
    const char* body;  // inside <body style="margin: 0">
    ColourRows blue;   // as CSS 2.1 lays the page out
    ColourRows green;
};

void expectBoxes(const BoxCase& c) {
    const auto page = webtest::parsed(std::string("<body style=\"margin: 0\">") + c.body + "</body>",
                                      web::WebDocument::Options{});
    ASSERT_TRUE(page) << c.why;
    const webtest::Drawn drawn(*page);
    const ColourRows blue = rowsOf(drawn, kBoxBlue), green = rowsOf(drawn, kBoxGreen);
    EXPECT_EQ(blue.first, c.blue.first) << c.why;
    EXPECT_EQ(blue.count, c.blue.count) << c.why;
    EXPECT_EQ(green.first, c.green.first) << c.why;
    EXPECT_EQ(green.count, c.green.count) << c.why;
}

// Adjoining margins collapse into one, through blocks with nothing in them
// (CSS 2.1, 8.3.1): between a blue block and a green one, the largest
// margin of the run counts once.
TEST(WebBoxes, AnEmptyBlocksMarginsCollapseThroughIt) {
    const BoxCase cases[] = {
        {"an empty paragraph between two",
         "<p style=\"margin: 18px 0; height: 10px; background: #00f\"></p><p style=\"margin: 18px 0\"></p>"
         "<p style=\"margin: 18px 0; height: 10px; background: #0f0\"></p>",
         {18, 10},
         {46, 10}},
        {"the same written on lines of their own",
         "<p style=\"margin: 18px 0; height: 10px; background: #00f\">\n</p>\n<p style=\"margin: 18px "
         "0\"></p>\n"
         "<p style=\"margin: 18px 0; height: 10px; background: #0f0\"></p>\n",
         {18, 10},
         {46, 10}},
        {"the empty block's margin the largest",
         "<div style=\"margin-bottom: 18px; height: 10px; background: #00f\"></div><div style=\"margin: 50px "
         "0\">"
         "</div><div style=\"margin-top: 18px; height: 10px; background: #0f0\"></div>",
         {0, 10},
         {60, 10}},
        {"two empty blocks without margins of their own",
         "<div style=\"margin-bottom: 18px; height: 10px; background: #00f\"></div><div></div><div></div>"
         "<div style=\"margin-top: 18px; height: 10px; background: #0f0\"></div>",
         {0, 10},
         {28, 10}},
        {"a run of margins, the largest in the middle",
         "<div style=\"margin-bottom: 10px; height: 10px; background: #00f\"></div><div style=\"margin: 30px "
         "0 "
         "5px\"></div><div style=\"margin-bottom: 40px\"></div><div style=\"margin-top: 20px; height: 10px; "
         "background: #0f0\"></div>",
         {0, 10},
         {50, 10}},
        {"a block with a border is not empty",
         "<div style=\"margin-bottom: 18px; height: 10px; background: #00f\"></div><div style=\"margin: 18px "
         "0; "
         "border-top: 1px solid #f00\"></div><div style=\"margin-top: 18px; height: 10px; background: #0f0\">"
         "</div>",
         {0, 10},
         {47, 10}},
        {"an empty block clearing a float",
         "<div style=\"float: left; width: 20px; height: 30px; background: #00f\"></div><div style=\"clear: "
         "both\"></div><div style=\"margin-top: 20px; height: 10px; background: #0f0\"></div>",
         {0, 30},
         {50, 10}},
    };
    for (const BoxCase& c : cases) expectBoxes(c);
}

// A box that makes a block formatting context of its own keeps its
// children's margins inside it: the blue box is its child's 20 rows and
// 10 of margin above and below, and what follows comes after all 40.
TEST(WebBoxes, ABoxOfItsOwnFormattingContextHoldsItsChildrensMargins) {
    const BoxCase cases[] = {
        {"an inline-block",
         "<div style=\"display: inline-block; width: 50px; background: #00f\"><p style=\"margin: 10px 0; "
         "height: "
         "20px; background: #f00\"></p></div><div style=\"height: 10px; background: #0f0\"></div>",
         {0, 20},
         {44, 10}},  // the inline-block stands on the line's baseline, the line's descent below it
        {"an inline-block with a margin of its own",
         "<div style=\"display: inline-block; margin-top: 5px; width: 50px; background: #00f\"><p "
         "style=\"margin: "
         "10px 0; height: 20px; background: #f00\"></p></div><div style=\"height: 10px; background: "
         "#0f0\"></div>",
         {5, 20},
         {49, 10}},
        {"a block whose overflow is hidden",
         "<div style=\"overflow: hidden; background: #00f\"><p style=\"margin: 10px 0; height: 20px; "
         "background: "
         "#f00\"></p></div><div style=\"height: 10px; background: #0f0\"></div>",
         {0, 20},
         {40, 10}},
    };
    for (const BoxCase& c : cases) expectBoxes(c);
}

// A `br` right after another makes an empty line, as in browsers: the
// green block after two lines of text and an empty one (1.2em high: 19
// pixels at 16).
TEST(WebBoxes, ABreakAfterABreakMakesAnEmptyLine) {
    const BoxCase cases[] = {
        {"one break",
         "<div style=\"line-height: 20px\">a<br>b</div><div style=\"height: 10px; background: #0f0\">"
         "</div>",
         {-1, 0},
         {40, 10}},
        {"two breaks",
         "<div style=\"line-height: 20px\">a<br><br>b</div><div style=\"height: 10px; background: "
         "#0f0\"></div>",
         {-1, 0},
         {59, 10}},
        {"two breaks with blanks between",
         "<div style=\"line-height: 20px\">a<br>\n  <br>b</div><div style=\"height: 10px; background: "
         "#0f0\"></div>",
         {-1, 0},
         {59, 10}},
    };
    for (const BoxCase& c : cases) expectBoxes(c);
}

// A length below zero where CSS allows none makes the declaration invalid:
// it is dropped, and the box keeps what it had.
TEST(WebBoxes, NegativeLengthsWhereCssForbidsThemAreDropped) {
    const BoxCase cases[] = {
        {"max-height",
         "<div style=\"height: 50px; max-height: -1cm; background: #00f\"></div>",
         {0, 50},
         {-1, 0}},
        {"padding",
         "<div style=\"height: 50px; padding: 5px 0; padding: -5px 0; background: #00f\"></div>",
         {0, 60},
         {-1, 0}},
        {"padding-top",
         "<div style=\"height: 50px; padding-top: -20px; background: #00f\"></div>",
         {0, 50},
         {-1, 0}},
        {"height", "<div style=\"height: 30px; height: -50px; background: #00f\"></div>", {0, 30}, {-1, 0}},
        {"min-height",
         "<div style=\"height: 30px; min-height: -5px; background: #00f\"></div>",
         {0, 30},
         {-1, 0}},
        {"width (the box keeps its row)",
         "<div style=\"width: -10px; height: 30px; background: #00f\"></div>",
         {0, 30},
         {-1, 0}},
        {"max-width",
         "<div style=\"max-width: -1px; height: 30px; background: #00f\"></div>",
         {0, 30},
         {-1, 0}},
        {"border-width",
         "<div style=\"height: 30px; border: 0 solid #0f0; border-width: -5px; background: #00f\"></div>",
         {0, 30},
         {-1, 0}},
        {"border shorthand",
         "<div style=\"height: 30px; border-top: 4px solid #0f0; border-top: -4px solid #f00; background: "
         "#00f\">"
         "</div>",
         {4, 30},
         {0, 4}},
        {"in a sheet",
         "<style>div.a { height: 50px; max-height: -10px; padding-bottom: -3px }</style><div class=\"a\" "
         "style=\"background: #00f\"></div>",
         {0, 50},
         {-1, 0}},
        {"zero is no negative",
         "<div style=\"height: 50px; max-height: -0px; background: #00f\"></div>",
         {-1, 0},
         {-1, 0}},
    };
    for (const BoxCase& c : cases) expectBoxes(c);
}

}  // namespace
