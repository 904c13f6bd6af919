// Outlines drawn around an element's border box, which the layout engine
// keeps as declarations but never draws, without moving anything.
#include <gtest/gtest.h>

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
        {"outline: thin dashed blue", 2},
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

}  // namespace
