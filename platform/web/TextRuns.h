#pragma once
// Internal to platform/web (HtmlLimits, PlainMarkup): the runs of text the
// layout engine is given for a text, counted at most, for the limit on them
// (HtmlLimits::maxTextRuns). The container splits a text into words at its
// blanks and at every break opportunity Unicode's line breaking finds
// between non-blanks (PageContainer's split_text): after a slash in a path,
// around a dash, after CJK punctuation, beside each kanji. Every such
// opportunity lies beside a character that is not a word's interior
// (gfx::isWordInterior), so each such character counts as a run of its
// own and starts a new one after it: a page of kanji or of "a/" pairs is
// counted by its characters, as it is built, not as one run between blanks.
//
// Pure function; any thread.
#include <string_view>

namespace web {

// Each run of blanks, each run of a word's interior characters, and each
// other character (with a new run after it). With
// `references`, each `&` counts two more: a character reference may decode
// to a blank or such a letter inside a word. `text` is UTF-8.
long textRunsAtMost(std::string_view text, bool references);

}  // namespace web
