#pragma once
// The bound on combining marks stacked on one letter, applied by every text
// path (StringDrawing's labels and fields, the engine's TrueType labels, the
// web view's words) before it measures, shapes or draws: a shaper places
// each mark against the marks before it on its letter, so one letter under
// n marks costs about n² (a player's name of 100,000 marks stalled a frame
// for most of a minute). Unicode's Stream-Safe Text Format bounds a run of
// non-starters at 30; text here keeps the first 30 marks of a run and drops
// the rest, which stack past any line's height anyway.
#include <cstddef>
#include <string>

namespace gfx {

// The most combining marks kept in a row.
inline constexpr size_t kMaxCombiningMarks = 30;

// True for a character that combines with the one before it: a mark
// (general category M: non-spacing, spacing or enclosing) or a character
// of a non-zero canonical combining class. Nothing below U+0300 is one.
bool isCombiningMark(char32_t c);

// Drops, in place, each combining mark past the first kMaxCombiningMarks of
// a row; answers how many went. The bound of a text's start is the start
// of the bounded text, so an offset counted in the text maps by bounding
// the text before it.
size_t boundCombiningMarks(std::u32string& text);

}  // namespace gfx
