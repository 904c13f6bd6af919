#pragma once
// Where a line of text may break, for every text path: labels and fields
// (StringDrawing), the engine's TrueType labels and the web view's words.
//
// Break opportunities follow Unicode's line breaking algorithm (UAX #14)
// through ICU's line break iterator, with its dictionaries for the scripts
// written without spaces (Thai, Lao, Khmer, Burmese) and breaks between
// Chinese ideographs and Japanese kana; no break at a no-break space, after
// a hyphen or a slash where the algorithm allows one. Text in a small set
// of ASCII characters (letters, digits, blanks and common punctuation)
// gets the same answer without ICU (breaks after blanks), which is most
// Latin text. Any thread: each thread keeps its own iterator.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gfx {

// For each character of `paragraph` (no line breaks inside; a line break
// inside counts as a forced break), 1 when a line may start at it, else 0.
// The first character is never a break. Blanks stay on the line before
// the break: in "ab  cd" the break is before 'c'.
std::vector<uint8_t> lineBreakOpportunities(std::u32string_view paragraph);

}  // namespace gfx
