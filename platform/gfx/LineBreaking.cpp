#include "platform/gfx/LineBreaking.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "platform/gfx/CombiningMarks.h"

namespace gfx {
namespace {

// The line breaking classes of the ASCII characters the fast path takes.
enum class AsciiClass : uint8_t { Other, Letter, Digit, Space, Infix, Exclamation, Quote };

AsciiClass asciiClass(char32_t c) {
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return AsciiClass::Letter;
    if (c >= '0' && c <= '9') return AsciiClass::Digit;
    switch (c) {
        case ' ':
            return AsciiClass::Space;
        case '.':
        case ',':
        case ':':
        case ';':
            return AsciiClass::Infix;
        case '!':
        case '?':
            return AsciiClass::Exclamation;
        case '"':
        case '\'':
            return AsciiClass::Quote;
        default:
            return AsciiClass::Other;
    }
}

// Text of letters, digits, spaces, . , : ; ! ? " and ' only: the algorithm's
// answer in one pass (after a space, except before ! ? and before . , : ;
// unless a digit follows them, as in " .5"; after ! or ? directly before a
// letter or digit). False,
// leaving `out` as it was, for any other character.
bool asciiOpportunities(std::u32string_view text, std::vector<uint8_t>& out) {
    AsciiClass previous = AsciiClass::Other;
    for (size_t i = 0; i < text.size(); ++i) {
        const AsciiClass now = text[i] < 0x80 ? asciiClass(text[i]) : AsciiClass::Other;
        if (now == AsciiClass::Other) {
            std::fill(out.begin(), out.end(), 0);
            return false;
        }
        if (i > 0 && now != AsciiClass::Space) {
            const bool numberStart =
                now == AsciiClass::Infix && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
            const bool afterSpace =
                previous == AsciiClass::Space &&
                (numberStart || (now != AsciiClass::Infix && now != AsciiClass::Exclamation));
            const bool afterExclamation = previous == AsciiClass::Exclamation &&
                                          (now == AsciiClass::Letter || now == AsciiClass::Digit);
            out[i] = afterSpace || afterExclamation;
        }
        previous = now;
    }
    return true;
}

enum class Breaks { Lines, Graphemes };

// This thread's line or grapheme break iterator (each made on first use:
// about 0.1 ms), or null when ICU has no such rules.
icu::BreakIterator* breakIterator(Breaks kind) {
    struct Made {
        bool tried = false;
        std::unique_ptr<icu::BreakIterator> iterator;
    };
    thread_local Made iterators[2];
    Made& made = iterators[kind == Breaks::Lines ? 0 : 1];
    if (!made.tried) {
        made.tried = true;
        UErrorCode status = U_ZERO_ERROR;
        made.iterator.reset(
            kind == Breaks::Lines
                ? icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status)
                : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) made.iterator.reset();
    }
    return made.iterator.get();
}

// Without an iterator: after a run of spaces or tabs, as before ICU.
void blankOpportunities(std::u32string_view text, std::vector<uint8_t>& out) {
    for (size_t i = 1; i < text.size(); ++i)
        out[i] = (text[i - 1] == ' ' || text[i - 1] == '\t') && text[i] != ' ' && text[i] != '\t';
}

}  // namespace

std::vector<uint8_t> lineBreakOpportunities(std::u32string_view paragraph) {
    std::vector<uint8_t> out(paragraph.size(), 0);
    if (paragraph.size() < 2 || asciiOpportunities(paragraph, out)) return out;
    icu::BreakIterator* iterator = breakIterator(Breaks::Lines);
    if (!iterator) {
        blankOpportunities(paragraph, out);
        return out;
    }
    // ICU counts in UTF-16 units: unitToChar maps each unit to its character.
    icu::UnicodeString units;
    std::vector<uint32_t> unitToChar;
    unitToChar.reserve(paragraph.size() + 1);
    for (size_t i = 0; i < paragraph.size(); ++i) {
        const auto c = UChar32(paragraph[i]);
        units.append(c);
        unitToChar.insert(unitToChar.end(), size_t(U16_LENGTH(c)), uint32_t(i));
    }
    iterator->setText(units);  // held by reference: replaced below, before `units` goes
    for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next())
        if (size_t(at) < unitToChar.size()) out[unitToChar[size_t(at)]] = 1;
    static const icu::UnicodeString kNoText;
    iterator->setText(kNoText);
    return out;
}

size_t graphemeCut(std::u32string_view text, size_t begin, size_t overflow) {
    // The characters past `overflow` a grapheme may hold (the cluster
    // bound keeps 30 attached characters; joined emoji sequences are
    // shorter): enough to find where the first grapheme ends.
    constexpr size_t kLongestGrapheme = 64;
    overflow = std::min(overflow, text.size());
    if (overflow <= begin) return std::min(begin + 1, text.size());
    // Plain letters and digits of the first Unicode block and blanks are
    // graphemes each, whatever follows but a mark: no iterator needed.
    if (overflow < text.size() && text[overflow] < 0x300 && text[overflow - 1] < 0x300 &&
        text[overflow] != '\r' && text[overflow - 1] != '\r')
        return overflow;
    icu::BreakIterator* iterator = breakIterator(Breaks::Graphemes);
    if (!iterator) return overflow;
    const size_t end = std::min(text.size(), overflow + kLongestGrapheme);
    icu::UnicodeString units;
    std::vector<uint32_t> unitToChar;  // each unit's character, from `begin`
    for (size_t i = begin; i < end; ++i) {
        const auto c = UChar32(text[i]);
        units.append(c);
        unitToChar.insert(unitToChar.end(), size_t(U16_LENGTH(c)), uint32_t(i));
    }
    unitToChar.push_back(uint32_t(end));
    iterator->setText(units);
    size_t cut = begin;
    for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next()) {
        const size_t character = unitToChar[std::min(size_t(at), unitToChar.size() - 1)];
        // Nor before a mark the rules leave out of its letter's grapheme
        // (Burmese vowel sign AA and visarga): a line never starts with one.
        if (character < end && attachesToCluster(text[character])) continue;
        if (character > overflow && cut > begin) break;
        cut = character;
        if (character >= overflow) break;
    }
    static const icu::UnicodeString kNoText;
    iterator->setText(kNoText);
    return cut > begin ? cut : overflow;
}

bool isWordInterior(char32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (u_getIntPropertyValue(UChar32(c), UCHAR_LINE_BREAK)) {
        case U_LB_ALPHABETIC:
        case U_LB_HEBREW_LETTER:
        case U_LB_NUMERIC:
        case U_LB_COMBINING_MARK:
        case U_LB_ZWJ:
        case U_LB_GLUE:
        case U_LB_QUOTATION:
            return true;
        default:
            return false;
    }
}

}  // namespace gfx
