#pragma once
// Internal to platform/web (HtmlLimits, PlainMarkup): the runs of text the
// layout engine is given for a text, counted at most, for the limit on them
// (HtmlLimits::maxTextRuns). The container splits a text into words at its
// blanks and, beside a letter of a script written without blanks (Chinese,
// Japanese, Thai...), at Unicode's break opportunities (PageContainer's
// split_text), so such a letter counts as a run of its own and starts a new
// one after it: a page of kanji is counted by its letters, as it is built,
// not as one run between blanks.
//
// Pure function; any thread.
#include <string_view>

namespace web {

// Each run of blanks, each run of other characters, and each letter of a
// script written without blanks (with a new run after it). With
// `references`, each `&` counts two more: a character reference may decode
// to a blank or such a letter inside a word. `text` is UTF-8.
long textRunsAtMost(std::string_view text, bool references);

}  // namespace web
