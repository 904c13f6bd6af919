#include "platform/gfx/LineBreaking.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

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

// This thread's line break iterator (made on first use: about 0.1 ms), or
// null when ICU has no line rules.
icu::BreakIterator* lineIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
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
    icu::BreakIterator* iterator = lineIterator();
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
