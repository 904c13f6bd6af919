/*
 * Decodes and walks UTF-8 byte by byte, keeping no state between calls. Cleaning, validation and
 * decoding share one strict checker that sizes a sequence and rejects bad ones. The boundary,
 * counting and prefix functions bypass it and only tell continuation bytes from all others, so on
 * malformed text their answers follow the byte pattern, not validity.
 */
#include "platform/ui/text/Utf8Text.h"

#include <cstdint>
#include <cstring>

namespace ui::utf8 {
namespace {

// Continuation bytes have 10 as their top two bits; any other byte is taken as the start of a code
// point.
bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the valid sequence at `i`, or 0 when it is malformed.
size_t sequenceLength(std::string_view text, size_t i) {
    // `i` must be below text.size(): this byte is read before any bounds check.
    const auto c = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) {
        length = 2, value = c & 0x1F, minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, value = c & 0x0F, minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, value = c & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if (!isContinuation(next)) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // The minimum catches overlong forms: C0 AF decodes to 0x2F, below the 0x80 that a two-byte
    // sequence must reach.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string sanitize(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = sequenceLength(text, i);
        if (length == 0) {
            // Only one byte is skipped, so E2 82 41 gives two U+FFFD and then "A". Each bad byte
            // becomes three, so the result can outgrow the reserved size.
            clean += "\xEF\xBF\xBD";
            ++i;
        } else {
            clean.append(text.substr(i, length));
            i += length;
        }
    }
    return clean;
}

bool isValid(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        // Plain ASCII eight bytes at a time.
        uint64_t word;
        if (i + sizeof word <= text.size()) {
            // memcpy allows any alignment, and byte order is irrelevant because the mask tests the
            // top bit of all eight bytes.
            std::memcpy(&word, text.data() + i, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                i += sizeof word;
                continue;
            }
        }
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t length = sequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

char32_t codePointAt(std::string_view text, size_t offset, size_t* length) {
    const size_t n = sequenceLength(text, offset);
    if (n == 0) {
        *length = 1;
        return 0xFFFD;
    }
    *length = n;
    const auto lead = static_cast<unsigned char>(text[offset]);
    char32_t value = n == 1 ? lead : n == 2 ? (lead & 0x1F) : n == 3 ? (lead & 0x0F) : (lead & 0x07);
    // Each step appends six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    for (size_t k = 1; k < n; ++k)
        value = (value << 6) | (static_cast<unsigned char>(text[offset + k]) & 0x3F);
    return value;
}

size_t previousBoundary(std::string_view text, size_t offset) {
    if (offset > text.size()) offset = text.size();
    if (offset == 0) return 0;
    size_t i = offset - 1;
    while (i > 0 && isContinuation(static_cast<unsigned char>(text[i]))) --i;
    return i;
}

size_t nextBoundary(std::string_view text, size_t offset) {
    if (offset >= text.size()) return text.size();
    size_t i = offset + 1;
    while (i < text.size() && isContinuation(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

size_t fittingPrefix(std::string_view text, size_t maxBytes) {
    if (maxBytes >= text.size()) return text.size();
    // text[maxBytes] is the first byte left out; a continuation byte there means the cut splits a
    // code point. With 61 E2 82 AC and 3 bytes, i backs up from 3 to 1.
    size_t i = maxBytes;
    while (i > 0 && isContinuation(static_cast<unsigned char>(text[i]))) --i;
    return i;
}

size_t codePointCount(std::string_view text) {
    size_t count = 0;
    for (char c : text)
        if (!isContinuation(static_cast<unsigned char>(c))) ++count;
    return count;
}

size_t utf16Length(std::string_view text) {
    size_t units = 0;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (isContinuation(u)) continue;
        // A lead byte of 0xF0 or more starts a four-byte sequence, which UTF-16 writes as a
        // surrogate pair.
        units += u >= 0xF0 ? 2 : 1;
    }
    return units;
}

size_t fittingUnits(std::string_view text, size_t maxUnits) {
    size_t units = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (isContinuation(u)) continue;
        units += u >= 0xF0 ? 2 : 1;
        // `i` is the lead byte of the code point that did not fit, so the prefix stops before it.
        if (units > maxUnits) return i;
    }
    return text.size();
}

size_t offsetOfCodePoint(std::string_view text, size_t index) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (isContinuation(static_cast<unsigned char>(text[i]))) continue;
        if (index-- == 0) return i;
    }
    return text.size();
}

}  // namespace ui::utf8
