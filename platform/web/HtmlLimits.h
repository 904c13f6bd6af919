#pragma once
// The limits a page must keep before the web view lays it out, and the
// checks that keep them. HTML is hostile input: a small text can make the
// parser build a huge tree (misnested formatting elements are cloned again
// for every block that follows them), and the layout engine walks the tree
// recursively, so a deep tree would overflow the stack.
//
// Checked in three steps:
//   1. before parsing, on the text: at most maxBytes bytes and at most
//      maxElements start tags ("<" then a letter, counted wherever it stands,
//      so text that merely looks like tags counts too);
//   2. a parse of its own with gumbo (the parser the layout engine uses, so
//      it builds the same tree) under a memory budget sized from the element
//      limit and the text's length (what a page within the limits needs,
//      with room to spare; at most parseBudgetBytes): a parse that needs
//      more is stopped and the page refused, so markup that multiplies its
//      elements is refused after a few megabytes; then the tree must have at
//      most maxElements elements (those the parser adds included), depth
//      maxDepth, and at most maxTextRuns runs of text (each word and each
//      blank between words: the layout engine makes a node of each, and a
//      page of nothing but short words would take it seconds and hundreds
//      of megabytes);
//   3. after the layout engine has built its tree, with styles applied: the
//      same counts on that tree (it adds anonymous boxes for table parts out
//      of place, so up to three times the elements and depth), and at most
//      maxTableNesting tables (any element displayed as a table) inside one
//      another: the engine lays each table out twice, so the time doubles
//      with every level (WebDocument does this).
//
// Plain markup (PlainMarkup.h: an explicit head and body of common
// elements, each closed in order) well within the limits is checked by a
// quick scan instead of step 2's parse, with the same verdict, style
// references and cut points.
//
// The checking parse also notes, on the way, where the page's style sheets
// are (StyleReferences), so the web view can fetch them before it builds the
// document: the layout engine reads style sheets only while it builds one.
//
// Pure functions; any thread.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace web {

struct HtmlLimits {
    size_t maxBytes = size_t(2) << 20;
    int maxElements = 20000;
    int maxDepth = 256;
    int maxTextRuns = 100000;
    int maxTableNesting = 8;
    // The most memory the checking parse may take (its nodes, attributes
    // and texts), whatever the page's size.
    size_t parseBudgetBytes = size_t(64) << 20;
};

// The style sheets a page refers to, in document order, as written: each
// `link rel="stylesheet"` (its href) and each `style` element (its text, for
// its @imports), with its `media` and the href of the `base` element in
// effect there ("" before any).
struct StyleReference {
    bool linked = false;  // a link's href, or a style element's text
    std::string text;
    std::string media;
    std::string base;
    bool operator==(const StyleReference&) const = default;
};

// Steps 1 and 2. False, with one line for people in `reason`, when the page
// breaks a limit. A page within the limits has its style references put in
// `styles` and its cut points in `cuts` (when given).
//
// Cut points: byte offsets, ascending, where the markup may be cut so that
// the part before builds the same document down to there: the start tags of
// the elements directly in `body` (as written, in source order) that come
// after everything the whole page needs (style sheets, `base`, `meta`,
// `title` and every form element), so that a page built from the markup up
// to a cut point has the whole page's styles, metas and forms.
bool htmlWithinLimits(std::string_view html, const HtmlLimits& limits, std::string* reason,
                      std::vector<StyleReference>* styles = nullptr, std::vector<size_t>* cuts = nullptr);

// The same with step 2 always by the checking parse (for comparing the two).
bool htmlWithinLimitsByParsing(std::string_view html, const HtmlLimits& limits, std::string* reason,
                               std::vector<StyleReference>* styles = nullptr,
                               std::vector<size_t>* cuts = nullptr);

// Step 1 alone.
bool htmlTextWithinLimits(std::string_view html, const HtmlLimits& limits, std::string* reason);

}  // namespace web
