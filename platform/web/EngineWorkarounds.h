#pragma once
// Internal to platform/web (PageContainer.cpp, WebDocument.cpp): the one
// place for what the pinned layout engine (litehtml 0.6) lays out otherwise
// than CSS 2.1 says, made good over its own classes and its tree. Each
// workaround says what the engine does and what is done instead; the list
// of every workaround of the web view, with its test, is in docs/web.md
// ("Workarounds for the layout engine"). A fix that belongs in the engine
// goes here.
//
// One thread at a time (the document's).
#include <litehtml.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace web {

class StyleWork;

// The element for `tag` with the workarounds its boxes need, its matching
// counted against `work` (StyleWork.h), or null where the engine makes its
// own class (then as the engine makes it).
std::shared_ptr<litehtml::element> elementWithWorkarounds(const std::string& tag,
                                                          const std::shared_ptr<litehtml::document>& doc,
                                                          StyleWork& work);

// Once a page is styled, before it is laid out: notes, in one walk over
// each element's children, what the box workarounds read of an element's
// siblings (the block before an empty block in the flow; a break that
// follows a break), so no layout walks them again.
void noteNeighbours(const litehtml::element::ptr& root);

// How many more words the passes below may make for a page: a page's
// words are bounded by its limits, and the passes must not multiply them
// without bound. Once it has run out, words stay whole (logged once). It
// also holds the words split for the width of the last layout, to be made
// whole again before a layout at another width. The passes split and join
// a parent's words in one pass over its children.
struct WordAllowance {
    struct Split {
        std::weak_ptr<litehtml::element> parent;
        litehtml::element* first = nullptr;  // the first piece, where the word stood
        size_t pieces = 0;
        std::string text;
    };
    size_t left = 0;
    bool runOutLogged = false;
    std::vector<Split> splitForWidth;
    int width = 0;  // the layout width the splits were made for
};

// The engine breaks a line only between two of its words, and reads
// neither `word-break` nor `overflow-wrap` (`word-wrap`). Once a page is
// styled: every word under `word-break: break-all` is split into its
// letters (a letter with its combining marks), so a line may break between
// any two. Each word made takes one of the page's allowance.
void breakWordsAsStyled(const litehtml::element::ptr& root, WordAllowance& allowance);

// Once a page is laid out: each word under `overflow-wrap` (or `word-wrap`)
// `break-word` or `anywhere`, or `word-break: break-word`, that is wider
// than the line it stands in is split into pieces as wide as that line
// (at least a letter each), the first starting a line of its own, as a
// browser breaks it. True when any word was split (the page is then laid
// out again). Words left whole still run past their line. Each word made
// takes one of the page's allowance.
// `width` is the layout's.
bool breakOverlongWords(const litehtml::element::ptr& root, int width, WordAllowance& allowance);

// Before a layout at `width`: the words split for another width made whole
// again (their pieces given back to the allowance), so a wider layout does
// not break a word that now fits.
void joinWordsSplitForAnotherWidth(int width, WordAllowance& allowance);

}  // namespace web
