#pragma once
// Internal to platform/web (WebDocument.cpp): shows the words of each laid
// out line in the order the bidirectional algorithm gives them. The layout
// engine places a line's words left to right in the order they are
// written; on a line holding right-to-left text this moves each word (and
// inline picture or control) to its place in display order, within the
// room the line already takes, keeping each word's width and the gaps
// around it. Each word is itself drawn shaped and ordered (WebFont).
//
// A line's base direction is its block's: the nearest `dir` attribute of
// the block or an ancestor ("rtl", "ltr", or "auto": the first strong
// letter of the block's text), left to right without one. `dir` on an
// inline element sets its words apart as an isolate in the direction it
// names: they are ordered among themselves, and stand together in the line.
//
// One thread at a time (the document's).
#include <litehtml.h>

#include <string_view>
#include <vector>

namespace web {

// True when the UTF-8 markup holds a right-to-left letter or a directional
// control, written as itself or as a character reference (`&#1513;`,
// `&#x5E9;`, `&rlm;`: its text once references are decoded), or the word
// "rtl" (in any case): only then can a page's lines need reordering.
bool mayHoldRightToLeft(std::string_view utf8);

// The content boxes, on the page, of the list items below `root` whose
// direction is right to left (the nearest `dir` of an ancestor or their
// own): their markers stand on the right (PageContainer).
std::vector<litehtml::position> rightToLeftListItems(const litehtml::element::ptr& root);

// Reorders the words of every line below `root` that holds right-to-left
// text; call after each layout (render) of the document.
void orderLinesForDisplay(const litehtml::element::ptr& root);

}  // namespace web
