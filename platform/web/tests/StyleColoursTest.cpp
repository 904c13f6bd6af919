// Declarations CSS drops as invalid (colours that are not colours, lengths
// below zero where none may be) left out of style sheets, so the earlier
// declaration for the property stays in force: values read alone, sheets
// rewritten, and pages drawn with the colour CSS gives them, from their
// sheets and from `style` attributes (boxes: WebBoxesTest.cpp).
#include <gtest/gtest.h>

#include <string>

#include "platform/web/StyleColours.h"
#include "platform/web/WebDocument.h"
#include "platform/web/tests/DrawnPage.h"

namespace {

TEST(StyleColours, TellsColoursFromValuesThatAreNot) {
    struct Case {
        const char* value;
        bool colour;
    };
    // Hex colours need 3, 4, 6 or 8 digits, so "#00ff0" with 5 and "#00ff000" with 7 fail.
    // Functions need three components and may add an alpha, after a comma or, in the form with
    // spaces, after a slash. That is why "rgb(0 128 / 0 1)" fails: its slash comes after only two.
    // A missing closing bracket also fails.
    const Case cases[] = {
        {"#0f0", true},
        {"#0f08", true},
        {"#00ff00", true},
        {"#00ff0080", true},
        {"  #ABCDEF ", true},
        {"#00fg00", false},
        {"#00", false},
        {"#00ff0", false},
        {"#00ff000", false},
        {"#", false},
        {"green", true},
        {"GREEN", true},
        {"transparent", true},
        {"currentColor", true},
        {"greenish", false},
        {"", false},
        {"rgb(0, 128, 0)", true},
        {"rgb(0 128 0)", true},
        {"rgb(0 128 0 / 50%)", true},
        {"rgba(0,128,0,.5)", true},
        {"rgb(0%, 50%, 0%)", true},
        {"hsl(120, 100%, 25%)", true},
        {"hsl(120deg 100% 25%)", true},
        {"rgb(0, 128)", false},
        {"rgb(0,,128,0)", false},
        {"rgb(0, 128, 0, 1, 1)", false},
        {"rgb(a, b, c)", false},
        {"rgb(0 128 / 0 1)", false},
        {"rgb(0, 128, 0", false},
        {"rgbx(0, 128, 0)", false},
        {"12", false},
    };
    for (const Case& c : cases) EXPECT_EQ(web::isCssColour(c.value), c.colour) << c.value;
}

// The rewritten text is compared exactly, spaces and semicolons included, so a change in how much
// is cut around a declaration fails here even if the CSS means the same.
TEST(StyleColours, SheetsLoseOnlyTheDeclarationsThatAreInvalid) {
    struct Case {
        const char* css;
        const char* rewritten;
    };
    // A cut runs from just after the previous `{` or `;` up to the next `;` or `}`, which stays.
    // So "p{color:green;color:#00;margin:0}" keeps two semicolons in a row, an empty declaration
    // that CSS ignores. One bad part drops a whole shorthand, and semicolons inside url(), strings
    // and comments don't end a declaration. Lengths below zero go only where the property forbids
    // them: margin and text-indent keep theirs, as do -0px and calc().
    const Case cases[] = {
        {"p { color: green; color: #00fg00 }", "p { color: green;}"},
        {"p{color:green;color:#00;margin:0}", "p{color:green;;margin:0}"},
        {"p { color: red !important; color: #0f0 !important }",
         "p { color: red !important; color: #0f0 !important }"},
        {"p { color: bogus !important }", "p {}"},
        {"p { background: url(a;b.png) #00fg00 no-repeat; width: 1px }", "p {; width: 1px }"},
        {"p { background: url(a.png) no-repeat green }", "p { background: url(a.png) no-repeat green }"},
        {"p { border: 1px solid #12; border-color: red #00f }", "p {; border-color: red #00f }"},
        {"p { border-color: red blue green yellow black }", "p {}"},
        {"p { border-left-color: rgb(1,2) }", "p {}"},
        {"@media all { p { color: #00fg00 } a { color: inherit } }",
         "@media all { p {} a { color: inherit } }"},
        {"p { color: /* a; note */ #0f0 }", "p { color: /* a; note */ #0f0 }"},
        {"p { color: /* note */ #0g0 }", "p {}"},
        {"p { content: \"color: #00; }\"; color: blue }", "p { content: \"color: #00; }\"; color: blue }"},
        {"a:hover { color: #00fg00 } b { background-color: nope }", "a:hover {} b {}"},
        {"p { font: 12px serif; color: green", "p { font: 12px serif; color: green"},
        {"p { color: #00fg00", "p {"},
        {"p { padding: 5px; padding: -5px }", "p { padding: 5px;}"},
        {"p { max-height: -1cm; width: -0px }", "p {; width: -0px }"},
        {"p { border: -1px solid red; margin: -5px; text-indent: -2em }",
         "p {; margin: -5px; text-indent: -2em }"},
        {"p { min-width: -10%; border-left-width: -.5px; padding-top: -1px }", "p {;;}"},
        {"p { width: calc(10px - 20px); height: -webkit-fill-available }",
         "p { width: calc(10px - 20px); height: -webkit-fill-available }"},
    };
    for (const Case& c : cases) EXPECT_EQ(web::withInvalidDeclarationsDropped(c.css), c.rewritten) << c.css;
}

// The colour drawn for a box made green, then given `declaration`: both in
// the sheet, both in its `style` attribute, or green by the sheet and
// `declaration` in the attribute.
enum class Where { Sheet, Attribute, SheetThenAttribute };

// Returns 0xRRGGBB, or 0 when the page can't be parsed. No case expects black, so a failed parse
// shows up as a mismatch.
uint32_t drawnAfter(const std::string& declaration, Where where) {
    // The closing semicolon matters, because `declaration` is appended straight after this text
    // and must start a declaration of its own.
    const std::string green = "background-color: #00ff00; ";
    const std::string sheet = where == Where::Attribute ? "" : green;
    const std::string sheetDeclaration = where == Where::Sheet ? declaration : "";
    // This goes between double quotes in the HTML below, so a `declaration` containing one would
    // end the attribute early.
    const std::string attribute = where == Where::Attribute            ? green + declaration
                                  : where == Where::SheetThenAttribute ? declaration
                                                                       : "";
    const std::string html = "<style>body { margin: 0 } div { height: 40px; " + sheet + sheetDeclaration +
                             " }</style><div style=\"" + attribute + "\"></div>";
    const auto page = webtest::parsed(html, web::WebDocument::Options{});
    if (!page) return 0;
    // With no body margin and a box 40 pixels high, (10, 10) lies inside the box. The shift drops
    // the lowest byte, leaving the colour.
    return webtest::Drawn(*page).pixel(10, 10) >> 8;
}

TEST(StyleColours, APageDrawsTheLastValidColourOfABox) {
    struct Case {
        const char* declaration;
        uint32_t drawn;  // 0xRRGGBB
    };
    // Green means the added declaration was dropped and the earlier one still holds; blue means it
    // was valid and won by coming later. The last row has both: its invalid colour must fall back
    // to the blue just before it, not to the first green.
    const Case cases[] = {
        {"background-color: #00fg00", 0x00ff00},
        {"background-color: #00", 0x00ff00},
        {"background-color: #0000ff0", 0x00ff00},
        {"background-color: bluish", 0x00ff00},
        {"background-color: rgb(0, 0)", 0x00ff00},
        {"background: #00fg00", 0x00ff00},
        {"background-color: rgb(300,0)", 0x00ff00},
        {"background-color: #00f", 0x0000ff},
        {"background-color: #0000ff", 0x0000ff},
        {"background-color: blue", 0x0000ff},
        {"background-color: rgb(0, 0, 255)", 0x0000ff},
        {"background: #0000ff", 0x0000ff},
        {"background-color: blue; background-color: #00fg00", 0x0000ff},
    };
    // Every case runs in all three places, since sheets and attributes must both lose their
    // invalid declarations. In the third place the green to fall back on is in the sheet, not
    // beside the dropped declaration. The place in a failure message counts from 0 in the order
    // listed here.
    for (const Where where : {Where::Sheet, Where::Attribute, Where::SheetThenAttribute})
        for (const Case& c : cases)
            EXPECT_EQ(drawnAfter(c.declaration, where), c.drawn)
                << std::hex << c.declaration << " (place " << int(where) << ")";
}

}  // namespace
