#pragma once
// The limits a page must keep before the web view lays it out, and the
// checks that keep them. HTML is hostile input: a small text can make the
// parser build a huge tree (misnested formatting elements are cloned again
// for every block that follows them), and the layout engine walks the tree
// recursively, so a deep tree would overflow the stack.
//
// Checked in three steps:
//   1. before parsing, on the text: at most maxBytes bytes, at most
//      maxElements start tags ("<" then a letter, counted wherever it stands,
//      so text that merely looks like tags counts too), and no chain of
//      tags that certainly nest deeper than maxDepth (markupNestingAtLeast);
//   2. a parse of its own with gumbo (the parser the layout engine uses, so
//      it builds the same tree) under a memory budget sized from the element
//      limit and the text's length (what a page within the limits needs,
//      with room to spare; at most parseBudgetBytes): a parse that needs
//      more is stopped and the page refused, so markup that multiplies its
//      elements is refused after a few megabytes; then the tree must have at
//      most maxElements elements (those the parser adds included), depth
//      maxDepth, and at most maxTextRuns runs of text laid out (each word
//      and each blank between words, each letter of a script written
//      without blanks a word of its own: TextRuns.h; the layout engine makes
//      a node of each, and a page of nothing but short words would take it
//      seconds and hundreds of megabytes). A script's, a style sheet's, a
//      template's and the title's text is not laid out and not counted:
//      the engine keeps each as one node (PageContainer's split_text) or
//      builds none;
//      A page built only in part has these counts checked over the
//      part, before it is built (htmlMarkupWithinLimits);
//   3. after the layout engine has built its tree, with styles applied: the
//      same counts on that tree (it adds anonymous boxes for table parts out
//      of place, so up to three times the elements and depth), and at most
//      maxTableNesting tables (any element displayed as a table) inside one
//      another: the engine lays each table out twice, so the time doubles
//      with every level (WebDocument does this); and, while it builds the
//      tree, before its style pass, at most maxStyleMatches (selector,
//      element) pairs its style sheets' rules may match (StyleMatches.h):
//      the pass keeps a record of each with its element, so a few thousand
//      rules over a long page would take gigabytes and minutes; and, while
//      the pass runs, at most maxStyleSteps steps of matching (StyleWork.h):
//      the engine matches every selector on every element and walks
//      ancestors and earlier siblings with full backtracking, so one rule
//      could take hours.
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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web {

struct HtmlLimits {
    // The most bytes of a page as received, in its own charset: one rule for
    // every charset (a page's UTF-8, up to three times as long, is checked
    // for the rest, not its length: WebDocument).
    size_t maxBytes = size_t(2) << 20;
    int maxElements = 20000;
    int maxDepth = 256;
    // The runs of text laid out: an ordinary reference manual of 800 KB
    // has some 200,000; a page of nothing but this many short words takes
    // the engine some 0.8 s and 110 MB to build and lay out.
    int maxTextRuns = 250000;
    int maxTableNesting = 8;
    // The (selector, element) pairs the page's style sheets may match (the
    // user-agent sheet's own aside): some 38 MB and a second or two of the
    // style pass at most.
    size_t maxStyleMatches = 1000000;
    // The steps of matching the style pass may take (the user-agent sheet's
    // included; StyleWork.h): about a second of the pass at most.
    size_t maxStyleSteps = 30000000;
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

// An option of plain markup whose text, plain (no character reference)
// and all between its tags, is longer than a select shows
// (kMaxShownOptionCharacters, WebForms.h): the layout engine needs only
// what is shown, and the option's value (WebDocument builds it so).
struct LongOptionText {
    size_t valueAt = 0;     // its start tag's '>', where a value attribute may go
    bool hasValue = false;  // it has a value attribute
    size_t textFrom = 0;    // its text: [textFrom, textTo), the label's first
    size_t shownTo = 0;     // characters and one more in [textFrom, shownTo)
    size_t textTo = 0;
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

// For a page built only in part (WebDocument's shownHeight): the same
// without refusing for step 2's counts (elements, depth, runs of text),
// which must then hold for each part before it is built (htmlWithinLimits
// on the markup up to its cut) unless `countsHold` says they hold for the
// whole (false when unsure: the quick scan's bounds pass a limit). Step 1
// and the checking parse's budget still hold for the whole markup: they
// bound reading it. Plain markup's long options are put in `longOptions`
// (when given).
bool htmlMarkupWithinLimits(std::string_view html, const HtmlLimits& limits, std::string* reason,
                            std::vector<StyleReference>* styles = nullptr,
                            std::vector<size_t>* cuts = nullptr, bool* countsHold = nullptr,
                            std::vector<LongOptionText>* longOptions = nullptr);

// The same with step 2 always by the checking parse (for comparing the two).
bool htmlWithinLimitsByParsing(std::string_view html, const HtmlLimits& limits, std::string* reason,
                               std::vector<StyleReference>* styles = nullptr,
                               std::vector<size_t>* cuts = nullptr);

// Step 1's byte limit alone, on the bytes a page had as received.
bool pageBytesWithinLimits(size_t receivedBytes, const HtmlLimits& limits, std::string* reason);

// Step 1 alone (its byte limit on `html` as given).
bool htmlTextWithinLimits(std::string_view html, const HtmlLimits& limits, std::string* reason);

// Step 1's nesting scan: the length of the longest chain of elements the
// parser certainly puts one inside another (counting stops at `enough`).
// It follows the tokenizer (tags, attribute values, comments, raw text) and,
// in the body, the start tags whose place the parser never changes: phrasing
// and formatting elements (b, i, span…) and blocks (div, section, ul…) in
// a row, with text, comments and void elements between; any other tag ends
// the chain. A later adoption of formatting elements (an end tag of one,
// an `a` or `nobr` start tag) may move a block and all below it up the
// tree: from then on only the parts of earlier chains from block to block
// count. The parse's depth is at least the chain plus two (html, body),
// so thousands of nested tags are refused by this scan in one pass, where
// the parser's time grows with the square of the depth (10,000 nested
// `<div><b>` took the checking parse 0.4 s). A select's inside (the parser ignores those tags
// there) does not count; foreign content (svg, math), frames, templates,
// noscript and plaintext end the scan, and so does a script whose text
// holds "<!--" (its end may be hidden): the parse decides what follows. A
// frameset before the body holds a character may take the body out of the
// tree: then nothing is claimed.
int markupNestingAtLeast(std::string_view html, int enough = 1 << 30);

// Step 2's counts as the checking parse finds them, under the parse's
// budget for `limits` (nullopt over it); for tests comparing the quick
// checks with the parse.
struct MarkupCounts {
    int elements = 0;
    int depth = 0;
    long textRuns = 0;
};
std::optional<MarkupCounts> parsedMarkupCounts(std::string_view html, const HtmlLimits& limits = {});

}  // namespace web
