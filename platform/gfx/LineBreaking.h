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

// True for a character a line never breaks beside when the character on
// the other side is one too: letters and digits of the scripts written with
// blanks, their marks and joiners, quotation marks and no-break characters
// (the line breaking classes AL, HL, NU, CM, ZWJ, GL and QU). So every
// break opportunity inside a run of non-blank characters lies beside a
// character that is not one: a bound on the words a text splits into.
bool isWordInterior(char32_t c);

// A character that ends its line: line feed, carriage return, next line,
// line and paragraph separators.
inline bool isLineEnd(char32_t c) {
    return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029 || c == 0x85;
}

// A blank that hangs past the end of a wrapped line and is dropped at the
// wrap: a space or a tab (a no-break space is a letter of its word).
inline bool isHangingBlank(char32_t c) {
    return c == ' ' || c == '\t';
}

// Filling lines, one routine for every text path that wraps (labels,
// fields and bubbles; the engine's TrueType labels): a line takes
// characters while they fit; at the first that does not, `overflow`
// (begin < overflow < text.size()), it ends at the last break opportunity
// after `begin` and up to `overflow` itself, the blanks before that
// opportunity hanging past the line's end (the line ends at the first of
// them, which need not fit). Returns that end, or SIZE_MAX when the line
// has no opportunity (it is cut at `overflow`). `opportunityAt(i)` answers
// lineBreakOpportunities' answer for character i of `text`'s paragraph;
// `visited`, when given, counts the characters looked at.
template <class OpportunityAt>
size_t wrappedLineEnd(std::u32string_view text, size_t begin, size_t overflow, OpportunityAt&& opportunityAt,
                      size_t* visited = nullptr) {
    size_t looked = 0;
    size_t found = SIZE_MAX;
    for (size_t end = overflow; end > begin && found == SIZE_MAX; --end) {
        ++looked;
        if (isHangingBlank(text[end - 1])) continue;
        if (!isHangingBlank(text[end])) {
            if (opportunityAt(end)) found = end;
            continue;
        }
        size_t next = end;  // past the blanks
        while (next < text.size() && isHangingBlank(text[next])) ++next, ++looked;
        if (next == text.size() || isLineEnd(text[next]) || opportunityAt(next)) found = end;
    }
    if (visited) *visited += looked;
    return found;
}

// Where a line from `begin` with no break opportunity to end at is cut
// when character `overflow` (begin < overflow <= text.size()) does not
// fit: at the last grapheme boundary (a letter with its marks, a
// consonant stack's piece, an emoji sequence: Unicode's extended grapheme
// clusters, and never before a mark: CombiningMarks.h) after `begin` and
// up to `overflow`, or, when the first
// grapheme alone is wider than the line, after it: a line keeps at least
// one grapheme and never splits one. `begin` is a grapheme boundary.
size_t graphemeCut(std::u32string_view text, size_t begin, size_t overflow);

// Where the line after a wrap at `end` starts: past the blanks there.
inline size_t pastHangingBlanks(std::u32string_view text, size_t end) {
    while (end < text.size() && isHangingBlank(text[end])) ++end;
    return end;
}

}  // namespace gfx
