// Outlines drawn around an element's border box, which the layout engine
// keeps as declarations but never draws, without moving anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/web/WebDocument.h"
#include "platform/web/tests/DrawnPage.h"

namespace {

constexpr uint32_t kBlue = 0x0000ff, kGreen = 0x00ff00;

struct Rows {
    int outline = 0;        // rows of the outline's colour down the middle column
    int firstGreen = -1;    // where the box after the outlined one starts
    bool leftEdge = false;  // the outline's colour just left of the box
};

// A red box 20 pixels in from the page's edges, 40 high, given `declarations`,
// with a green box after it.
Rows drawnWith(const std::string& declarations) {
    const std::string html =
        "<style>body { margin: 0 } div { margin: 20px; height: 40px; background: #ff0000; " + declarations +
        " } p { margin: 0; height: 20px; background: #00ff00 }</style><div></div><p></p>";
    const auto page = webtest::parsed(html, web::WebDocument::Options{});
    Rows rows;
    if (!page) return rows;
    const webtest::Drawn drawn(*page);
    for (int y = 0; y < 480; ++y) {
        const uint32_t rgb = drawn.pixel(150, y) >> 8;
        rows.outline += rgb == kBlue;
        if (rgb == kGreen && rows.firstGreen < 0) rows.firstGreen = y;
    }
    rows.leftEdge = (drawn.pixel(19, 40) >> 8) == kBlue;
    return rows;
}

TEST(Outlines, AreDrawnOutsideTheBorderBoxWithoutMovingTheLayout) {
    struct Case {
        const char* declarations;
        int rows;  // the outline's width, above and below the box
    };
    const Case cases[] = {
        {"outline: 5px solid #0000ff", 10},
        {"outline: #0000ff thick solid", 10},
        {"outline: thin double blue", 2},    // too thin for two lines: one
        {"outline: solid; color: blue", 6},  // medium, in the element's colour
        {"outline-width: 2px; outline-style: solid; outline-color: blue", 4},
        {"outline: 5px solid blue; outline-width: 1px", 2},
        {"outline: 5px none blue", 0},
        {"outline-color: blue; outline-width: 4px", 0},  // no style: none
        {"outline: 5px solid #00fg00", 0},               // not a colour: the declaration is left out
        {"", 0},
    };
    for (const Case& c : cases) {
        const Rows rows = drawnWith(c.declarations);
        EXPECT_EQ(rows.outline, c.rows) << c.declarations;
        EXPECT_EQ(rows.leftEdge, c.rows > 0) << c.declarations;
        EXPECT_EQ(rows.firstGreen, 80) << c.declarations << ": the box after it stays where it was";
    }
}

// The box of drawnWith (a red box from 20 to 300 across and 20 to 60 down)
// given `declarations`, drawn.
std::unique_ptr<webtest::Drawn> drawnBox(const std::string& declarations) {
    const std::string html =
        "<style>body { margin: 0 } div { margin: 20px; height: 40px; background: #ff0000; font-size: 10px; " +
        declarations + " }</style><div></div>";
    const auto page = webtest::parsed(html, web::WebDocument::Options{});
    if (!page) return nullptr;
    return std::make_unique<webtest::Drawn>(*page);
}

bool isBlue(uint32_t pixel) {
    return (pixel >> 8) == kBlue;
}

TEST(Outlines, OutlineOffsetMovesTheOutlineOutOrIn) {
    struct Case {
        const char* declarations;
        int top;   // the outline's first row down the middle column; -1: none
        int rows;  // its rows there, above and below the box
    };
    const Case cases[] = {
        {"outline: 4px solid blue", 16, 8},
        {"outline: 4px solid blue; outline-offset: 0", 16, 8},
        {"outline: 4px solid blue; outline-offset: 6px", 10, 8},
        {"outline: 4px solid blue; outline-offset: 1em", 6, 8},  // the element's 10 px
        {"outline: 4px solid blue; outline-offset: -6px", 22, 8},
        {"outline: 4px solid blue; outline-offset: -20px", 36, 8},
        {"outline: 4px solid blue; outline-offset: -30px", -1, 0},  // inwards past the box's middle
        {"outline: 4px solid blue; outline-offset: 6", 16, 8},      // not a length: no offset
        {"outline-offset: 6px", -1, 0},
    };
    for (const Case& c : cases) {
        const auto drawn = drawnBox(c.declarations);
        ASSERT_TRUE(drawn);
        int top = -1, rows = 0;
        for (int y = 0; y < 100; ++y)
            if (isBlue(drawn->pixel(160, y))) {
                if (top < 0) top = y;
                ++rows;
            }
        EXPECT_EQ(top, c.top) << c.declarations;
        EXPECT_EQ(rows, c.rows) << c.declarations;
        if (c.top >= 0 && c.top + 4 < 20) {  // an outline set off from the box leaves a gap
            EXPECT_FALSE(isBlue(drawn->pixel(160, c.top + 4))) << c.declarations;
        }
    }
}

// Runs of pixels along a row or a column passing `test`: how many, and the longest.
struct Runs {
    int count = 0, longest = 0;
};
Runs runsOf(const webtest::Drawn& drawn, bool row, int at, int from, int to, bool (*test)(uint32_t)) {
    Runs runs;
    int length = 0;
    for (int i = from; i <= to; ++i) {
        if (test(row ? drawn.pixel(i, at) : drawn.pixel(at, i))) {
            runs.count += length == 0;
            runs.longest = std::max(runs.longest, ++length);
        } else {
            length = 0;
        }
    }
    return runs;
}

bool isDarkBlue(uint32_t pixel) {
    const uint32_t rgb = pixel >> 8;
    return rgb >= 0x70 && rgb <= 0x90;  // no red or green, blue halved
}

TEST(Outlines, StylesDrawAsTheirNamesSay) {
    // A 6 px outline: its top side takes rows 14 to 19, its bottom 60 to 65, from 14 to 305 across.
    struct Case {
        const char* style;
        Runs alongTop;    // blue runs along row 16, across the top side
        Runs acrossTop;   // blue runs down the middle column through the top side (rows 14 to 19)
        Runs darkTop;     // half-blue runs there
        Runs darkBottom;  // half-blue runs through the bottom side (rows 60 to 65)
    };
    const Case cases[] = {
        {"solid", {1, 292}, {1, 6}, {0, 0}, {0, 0}},   // one band
        {"auto", {1, 292}, {1, 6}, {0, 0}, {0, 0}},    // as solid
        {"double", {2, 2}, {2, 2}, {0, 0}, {0, 0}},    // row 16 is between the lines
        {"dashed", {9, 18}, {1, 6}, {0, 0}, {0, 0}},   // dashes of 18, 18 apart
        {"inset", {0, 0}, {0, 0}, {1, 6}, {0, 0}},     // top shaded, bottom not
        {"outset", {1, 292}, {1, 6}, {0, 0}, {1, 6}},  // bottom shaded, top not
        {"groove", {0, 0}, {1, 3}, {1, 3}, {1, 3}},    // row 16 is in the outer, shaded half
        {"ridge", {1, 292}, {1, 3}, {1, 3}, {1, 3}},   // the outer half lit
    };
    for (const Case& c : cases) {
        const auto drawn = drawnBox(std::string("outline: 6px blue ") + c.style);
        ASSERT_TRUE(drawn);
        const auto expect = [&](Runs got, Runs want, const char* where) {
            EXPECT_EQ(got.count, want.count) << c.style << ", " << where;
            EXPECT_EQ(got.longest, want.longest) << c.style << ", " << where;
        };
        expect(runsOf(*drawn, true, 16, 0, 319, isBlue), c.alongTop, "along the top");
        expect(runsOf(*drawn, false, 160, 10, 19, isBlue), c.acrossTop, "across the top");
        expect(runsOf(*drawn, false, 160, 10, 19, isDarkBlue), c.darkTop, "across the top, shaded");
        expect(runsOf(*drawn, false, 160, 60, 69, isDarkBlue), c.darkBottom, "across the bottom, shaded");
    }
    // Dots: round, a width across and a width apart, so none is longer than 6 and each gap is about as long.
    const auto dotted = drawnBox("outline: 6px blue dotted");
    ASSERT_TRUE(dotted);
    const Runs dots = runsOf(*dotted, true, 17, 0, 319, isBlue);
    EXPECT_GE(dots.count, 22);
    EXPECT_LE(dots.count, 26);
    EXPECT_LE(dots.longest, 6);
    EXPECT_FALSE(isBlue(dotted->pixel(14, 14))) << "a dot's corner is not drawn";
}

}  // namespace
