// Boxes as CSS 2.1 lays them out, each page against its reference: the same
// picture drawn with plain boxes (no margins to collapse, no max-height),
// which the engine lays out right. A pair must draw the same pixels.
//   8.3.1  margins collapse through an empty block (one with no height,
//          min-height, padding, border or in-flow content), whatever box
//          follows it; a box of its own formatting context (an
//          inline-block, `overflow` other than visible) keeps its
//          children's margins inside it;
//   10.7   max-height cuts the used height, min-height wins over it.
#include <gtest/gtest.h>

#include <string>

#include "platform/web/WebDocument.h"
#include "platform/web/tests/DrawnPage.h"

namespace {

// One row of a test table. Both markup strings go through the same wrapper and the same drawing,
// so the expected result is written as markup rather than as row numbers. The members point at
// string literals, so nothing here owns memory.
struct ReferencePair {
    // Used only in the failure message, where it tells which pair of the table failed.
    const char* why;
    // May open with a `<style>` element, as the paragraph pairs do to give every `p` a known
    // margin.
    const char* page;       // inside <body style="margin: 0">
    // Margins that the page should yield are written here as padding or as boxes of fixed height.
    // A margin may still appear where no other adjoins it, such as the 15px between two children
    // when the first has no bottom margin.
    const char* reference;  // the same picture in plain boxes
};

// Rows where the two pages' pixels differ, and the first of them (-1: none).
std::pair<int, int> differingRows(const ReferencePair& pair) {
    // This only parses. The pixels are read later, through `webtest::Drawn`, once both results are
    // known to exist.
    const auto draw = [](const char* body) {
        // Zeroing the body's margin puts the top of the fragment at row 0, so the heights in a
        // reference can be added up straight from the top of the page.
        return webtest::parsed(std::string("<html><body style=\"margin: 0\">") + body + "</body></html>",
                               web::WebDocument::Options{});
    };
    const auto page = draw(pair.page), reference = draw(pair.reference);
    // A page that did not parse must not count as a match: -1 rows is not 0, so the caller's check
    // fails, with "-1 rows differ from row -1" in its message.
    if (!page || !reference) return {-1, -1};
    const webtest::Drawn a(*page), b(*reference);
    int rows = 0, first = -1;
    // Pixels are compared in an area 320 wide and 480 high. A difference outside it goes
    // unnoticed, so the boxes of a new pair have to fit inside.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 320; ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                // Rows are visited from the top down, so the first one stored is the topmost and
                // later ones must not replace it.
                if (first < 0) first = y;
                ++rows;
                // Leaves the loop over x only, so a row counts once however many of its pixels
                // differ.
                break;
            }
    // Two equal pictures give {0, -1}.
    return {rows, first};
}

// Takes a pointer and a count so that tables of different lengths can share it. The callers get
// the count from `std::size` on the array itself, so an added pair is picked up without further
// change.
void expectSamePixels(const ReferencePair* pairs, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const auto [rows, first] = differingRows(pairs[i]);
        // `EXPECT_EQ` rather than `ASSERT_EQ`: a failing pair is reported and the rest of the
        // table still runs.
        EXPECT_EQ(rows, 0) << pairs[i].why << ": " << rows << " rows differ from row " << first;
    }
}

// `#h` turns the argument into text and the literal joins its neighbours at compile time, so
// BLUE(10) is a div with "height: 10px". The argument must be a plain number: a macro name would
// be pasted in as its name, not its value. Blanks around it are dropped, so a call may be split
// over lines.
#define BLUE(h) "<div style=\"height: " #h "px; background: #00f\"></div>"
// Placed after a box under test, it shows where the flow goes on, and so the height that box
// really took up. It also serves as the child inside padded references.
#define GREEN(h) "<div style=\"height: " #h "px; background: #0f0\"></div>"
// Stands in for a margin: it has a height and no background, so it takes up its rows, paints
// nothing and cannot collapse with anything.
#define GAP(h) "<div style=\"height: " #h "px\"></div>"

// The largest margin of a run counts once: 18, 30 and 10 leave a gap of 30. An outline takes no
// room, so the green box stays at row 18 + 10 + 18 = 46 and its 2px outline starts at 44, hence
// GAP(16) after the blue box's end at 28. The box cut to max-height 0 still has a height of 100px
// set, so its margins stay apart and give 18 + 18 = 36.
TEST(WebBoxReferences, MarginsCollapseAsCss21Says) {
    const ReferencePair pairs[] = {
        {"an empty block between two",
         "<div style=\"margin: 18px 0; height: 10px; background: #00f\"></div><div style=\"margin: 18px "
         "0\"></div>"
         "<div style=\"margin: 18px 0; height: 10px; background: #0f0\"></div>",
         GAP(18) BLUE(10) GAP(18) GREEN(10)},
        {"an outlined box after an empty block",
         "<div style=\"margin: 18px 0; height: 10px; background: #00f\"></div><div style=\"margin: 18px "
         "0\"></div>"
         "<div style=\"margin: 18px 20px; height: 10px; background: #0f0; outline: 2px solid #f00\"></div>",
         GAP(18) BLUE(10) GAP(
             16) "<div style=\"margin: 0 18px; height: 14px; background: #f00\"><div style=\"margin: 0 2px; "
                 "position: relative; top: 2px; height: 10px; background: #0f0\"></div></div>"},
        {"an outlined paragraph after an empty one",
         "<style>p { margin: 16px 0 }</style><p style=\"height: 10px; background: #00f\"></p><p></p><p "
         "style=\"height: 10px; background: #0f0; outline: 1px solid #0f0\"></p>",
         GAP(16) BLUE(10) GAP(15) GREEN(12)},
        {"a bordered box after an empty block",
         "<div style=\"margin: 18px 0; height: 10px; background: #00f\"></div><div style=\"margin: 30px "
         "0\"></div>"
         "<div style=\"margin-top: 10px; height: 10px; border-top: 2px solid #f00; background: #0f0\"></div>",
         GAP(18) BLUE(10) GAP(30) "<div style=\"height: 2px; background: #f00\"></div>" GREEN(10)},
        {"an empty block after text",
         "<div style=\"line-height: 20px\">a</div><div style=\"margin: 18px 0\"></div>"
         "<div style=\"margin-top: 10px; height: 10px; background: #0f0\"></div>",
         "<div style=\"line-height: 20px\">a</div>" GAP(18) GREEN(10)},
        {"two empty blocks, the second's margin the largest",
         "<div style=\"margin-bottom: 5px; height: 10px; background: #00f\"></div><div style=\"margin: 8px "
         "0\">"
         "</div><div style=\"margin: 40px 0\"></div><div style=\"height: 10px; background: #0f0\"></div>",
         BLUE(10) GAP(40) GREEN(10)},
        {"an empty block between paragraphs of their own margins",
         "<style>p { margin: 16px 0 }</style><p style=\"height: 10px; background: #00f\"></p><p></p><p "
         "style=\"height: 10px; background: #0f0\"></p>",
         GAP(16) BLUE(10) GAP(16) GREEN(10)},
        {"a box cut to max-height 0 is not empty",
         "<div style=\"margin: 18px 0; height: 10px; background: #00f\"></div><div style=\"margin: 18px 0; "
         "height: 100px; max-height: 0\"></div><div style=\"margin: 18px 0; height: 10px; background: "
         "#0f0\"></div>",
         GAP(18) BLUE(10) GAP(36) GREEN(10)},
        {"a box holding only an empty one is empty too",
         "<div style=\"margin-bottom: 18px; height: 10px; background: #00f\"></div><div><div style=\"margin: "
         "30px "
         "0\"></div></div><div style=\"margin-top: 18px; height: 10px; background: #0f0\"></div>",
         BLUE(10) GAP(30) GREEN(10)},
    };
    expectSamePixels(pairs, std::size(pairs));
}

// The references turn the kept margins into padding. With two children the inner margins still
// collapse with each other: 10 + 20 + max(10, 15) + 10 + 5 = 60 rows. Padding adds to the kept
// margin, 5 + 10 = 15, while a set height of 50px includes it, so the reference has 10 of padding
// and 40 of height.
TEST(WebBoxReferences, AFormattingContextKeepsItsChildrensMargins) {
    // `vertical-align: top` takes the inline-blocks off the baseline, so no room for descenders is
    // added under them. In the last pair, `font-size: 0` and a line height of 40px, equal to the
    // box's 10 + 20 + 10, make the green block start at row 40.
    const ReferencePair pairs[] = {
        {"an inline-block's child",
         "<div style=\"display: inline-block; width: 50px; background: #00f; vertical-align: top\"><div "
         "style=\"margin: 10px 0; height: 20px; background: #0f0\"></div></div>",
         "<div style=\"width: 50px; background: #00f; padding: 10px 0\">" GREEN(20) "</div>"},
        {"an inline-block's children, a margin between them",
         "<div style=\"display: inline-block; width: 50px; background: #00f; vertical-align: top\"><div "
         "style=\"margin: 10px 0; height: 20px; background: #0f0\"></div><div style=\"margin: 15px 0 5px; "
         "height: "
         "10px; background: #f00\"></div></div>",
         "<div style=\"width: 50px; background: #00f; padding: 10px 0 5px\">" GREEN(
             20) "<div "
                 "style=\"margin-top: 15px; height: 10px; background: #f00\"></div></div>"},
        {"an inline-block's child in a line of text",
         "<div style=\"line-height: 20px\"><div style=\"display: inline-block; width: 50px; background: "
         "#00f; "
         "vertical-align: top\"><div style=\"margin: 10px 0; height: 20px; background: "
         "#0f0\"></div></div></div>",
         "<div style=\"width: 50px; background: #00f; padding: 10px 0\">" GREEN(20) "</div>"},
        {"an overflow box's child",
         "<div style=\"overflow: hidden; background: #00f\"><div style=\"margin: 10px 0; height: 20px; "
         "background: #0f0\"></div></div>",
         "<div style=\"background: #00f; padding: 10px 0\">" GREEN(20) "</div>"},
        {"an inline-block's grandchild",
         "<div style=\"display: inline-block; width: 50px; background: #00f; vertical-align: top\"><div><div "
         "style=\"margin: 10px 0; height: 20px; background: #0f0\"></div></div></div>",
         "<div style=\"width: 50px; background: #00f; padding: 10px 0\">" GREEN(20) "</div>"},
        {"an inline-block's paragraph",
         "<div style=\"display: inline-block; width: 50px; background: #00f; vertical-align: top\"><p "
         "style=\"margin: 10px 0; height: 20px; background: #0f0\"></p></div>",
         "<div style=\"width: 50px; background: #00f; padding: 10px 0\">" GREEN(20) "</div>"},
        {"an inline-block with padding",
         "<div style=\"display: inline-block; width: 50px; padding: 5px 0; background: #00f; vertical-align: "
         "top\"><div style=\"margin: 10px 0; height: 20px; background: #0f0\"></div></div>",
         "<div style=\"width: 50px; background: #00f; padding: 15px 0\">" GREEN(20) "</div>"},
        {"an inline-block of a set height",
         "<div style=\"display: inline-block; width: 50px; height: 50px; background: #00f; vertical-align: "
         "top\"><div style=\"margin: 10px 0; height: 20px; background: #0f0\"></div></div>",
         "<div style=\"width: 50px; height: 40px; background: #00f; padding-top: 10px\">" GREEN(20) "</div>"},
        {"a float's child",
         "<div style=\"float: left; width: 50px; background: #00f\"><div style=\"margin: 10px 0; height: "
         "20px; "
         "background: #0f0\"></div></div>",
         "<div style=\"width: 50px; background: #00f; padding: 10px 0\">" GREEN(20) "</div>"},
        {"an inline-block's child with a bottom margin only",
         "<div style=\"display: inline-block; width: 50px; background: #00f; vertical-align: top\"><div "
         "style=\"margin-bottom: 10px; height: 20px; background: #0f0\"></div></div>",
         "<div style=\"width: 50px; background: #00f; padding-bottom: 10px\">" GREEN(20) "</div>"},
        {"an inline-block after text on its line",
         "<div style=\"line-height: 40px; font-size: 0\"><div style=\"display: inline-block; width: 50px; "
         "background: #00f; vertical-align: top\"><div style=\"margin: 10px 0; height: 20px; background: "
         "#0f0\"></div></div></div>" GREEN(10),
         "<div style=\"width: 50px; background: #00f; padding: 10px 0\">" GREEN(20) "</div>" GREEN(10)},
    };
    expectSamePixels(pairs, std::size(pairs));
}

// The green block after the box checks that the flow uses the cut height, not just that less is
// painted. The maximum applies first and the minimum after it: 100 is cut to 50, then raised to
// 70. Padding comes on top of the cut height, 50 + 20 = 70, unless `border-box` counts it in,
// which gives 50.
TEST(WebBoxReferences, MaxHeightCutsTheUsedHeight) {
    // Where a child overflows the cut box it has no background, so only the box's own 30 rows
    // show. The red parent of auto height must be covered completely: a red row would mean it grew
    // by the uncut 100px. The inline-block and the float have no green block after them, as a
    // line's or a float's effect on what follows is not measured here.
    const ReferencePair pairs[] = {
        {"height over max-height",
         "<div style=\"height: 100px; max-height: 50px; background: #00f\"></div>" GREEN(10),
         BLUE(50) GREEN(10)},
        {"min-height over max-height",
         "<div style=\"height: 100px; max-height: 50px; min-height: 70px; background: #00f\"></div>" GREEN(
             10),
         BLUE(70) GREEN(10)},
        {"in ems",
         "<div style=\"font-size: 10px; height: 100px; max-height: 3em; background: #00f\"></div>" GREEN(10),
         BLUE(30) GREEN(10)},
        {"with padding",
         "<div style=\"height: 100px; max-height: 50px; padding: 10px 0; background: #00f\"></div>" GREEN(10),
         BLUE(70) GREEN(10)},
        {"border-box",
         "<div style=\"box-sizing: border-box; height: 100px; max-height: 50px; padding: 10px 0; background: "
         "#00f\"></div>" GREEN(10),
         BLUE(50) GREEN(10)},
        {"with margins",
         "<div style=\"margin: 10px 0; height: 100px; max-height: 50px; background: #00f\"></div>" GREEN(10),
         GAP(10) BLUE(50) GAP(10) GREEN(10)},
        {"max-height 0", "<div style=\"height: 100px; max-height: 0; background: #00f\"></div>" GREEN(10),
         GREEN(10)},
        {"max-height 0 with margins",
         "<div style=\"margin: 10px 0; height: 100px; max-height: 0; background: #00f\"></div>" GREEN(10),
         GAP(20) GREEN(10)},
        {"a paragraph",
         "<p style=\"margin: 0; height: 100px; max-height: 50px; background: #00f\"></p>" GREEN(10),
         BLUE(50) GREEN(10)},
        {"a child taller than the box",
         "<div style=\"max-height: 30px; background: #00f\"><div style=\"height: 50px\"></div></div>" GREEN(
             10),
         BLUE(30) GREEN(10)},
        {"inside a parent of auto height",
         "<div style=\"background: #f00\"><div style=\"height: 100px; max-height: 40px; background: "
         "#00f\"></div>"
         "</div>" GREEN(10),
         BLUE(40) GREEN(10)},
        {"an overflow box",
         "<div style=\"overflow: hidden; height: 100px; max-height: 50px; background: #00f\"></div>" GREEN(
             10),
         BLUE(50) GREEN(10)},
        {"an overflow box holding its child's margins",
         "<div style=\"overflow: hidden; max-height: 30px; background: #00f\"><div style=\"margin: 10px 0; "
         "height: "
         "20px\"></div></div>" GREEN(10),
         BLUE(30) GREEN(10)},
        {"an inline-block",
         "<div style=\"display: inline-block; vertical-align: top; width: 50px; height: 100px; max-height: "
         "50px; "
         "background: #00f\"></div>",
         "<div style=\"width: 50px; height: 50px; background: #00f\"></div>"},
        {"a float",
         "<div style=\"float: left; width: 50px; height: 100px; max-height: 50px; background: #00f\"></div>",
         "<div style=\"width: 50px; height: 50px; background: #00f\"></div>"},
        {"a list",
         "<ul style=\"margin: 0; padding: 0; list-style: none; height: 100px; max-height: 50px; background: "
         "#00f\"></ul>" GREEN(10),
         BLUE(50) GREEN(10)},
    };
    expectSamePixels(pairs, std::size(pairs));
}

}  // namespace
