/*
 * Turns input bytes into UTF-8 for the parser. XMLConverterForName maps an encoding name to one of
 * two functions with the same signature, so the caller can convert without knowing the encoding.
 * The Latin-1 converter accepts any byte and cannot fail, while the UTF-8 one copies only the
 * prefix that Utf8ValidPrefix accepts and reports an error if that is not the whole input.
 */
#include "online/kernel/xml/XMLEncoding.h"

#include <strings.h>

#include <cstring>

#include "online/kernel/xml/XMLParser.h"

int Latin1ToUtf8(const uint8_t* in, size_t length, std::string& out, size_t* converted) {
    out.reserve(out.size() + length + length / 4);
    for (size_t i = 0; i < length; ++i) {
        uint8_t b = in[i];
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            // A Latin-1 byte is its own code point, so two bytes always suffice: 0xE9 becomes 0xC3
            // 0xA9.
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    *converted = length;
    return 0;
}

size_t Utf8ValidPrefix(const uint8_t* in, size_t length) {
    // Smallest value each sequence length may carry (overlong forms are invalid).
    static const uint32_t kMinimum[7] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
    // A word with none of these bits set is eight ASCII bytes, whatever the byte order. memcpy is
    // used because in + i may be unaligned.
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    size_t i = 0;
    while (i < length) {
        // ASCII, the bulk of markup and text, eight bytes at a time.
        uint64_t word;
        while (length - i >= 8 && (std::memcpy(&word, in + i, 8), (word & kHighBits) == 0)) i += 8;
        if (i == length) break;
        uint8_t lead = in[i];
        int count;
        if (lead < 0x80)
            count = 1;
        else if (lead < 0xC0 || lead > 0xFD)
            break;
        else if (lead < 0xE0)
            count = 2;
        else if (lead < 0xF0)
            count = 3;
        else if (lead < 0xF8)
            count = 4;
        else if (lead < 0xFC)
            count = 5;
        else
            count = 6;
        if (count > 1) {
            if (i + count > length) break;  // cut at the end of the input
            // Keeps the lead byte's payload bits. For E2 82 AC, count is 3, the mask is 0x0F, and
            // value goes 0x2, 0x82, 0x20AC, which passes the 0x800 minimum.
            uint32_t value = lead & (0x7F >> count);
            bool ok = true;
            for (int k = 1; k < count && ok; ++k) {
                uint8_t c = in[i + k];
                ok = (c & 0xC0) == 0x80;
                value = (value << 6) | (c & 0x3F);
            }
            // `i` still points at the lead byte, so the bad sequence is left out of the prefix. C0
            // 80 stops here: its value 0 is below 0x80.
            if (!ok || value < kMinimum[count]) break;
        }
        i += count;
    }
    return i;
}

int Utf8ToUtf8(const uint8_t* in, size_t length, std::string& out, size_t* converted) {
    size_t valid = Utf8ValidPrefix(in, length);
    // The valid part is delivered even when an error is returned.
    out.append(reinterpret_cast<const char*>(in), valid);
    *converted = valid;
    return valid == length ? 0 : BIS_ERR_ENCODING;
}

XMLConverter XMLConverterForName(const char* name) {
    if (!name) return nullptr;
    if (strcasecmp(name, "UTF-8") == 0) return Utf8ToUtf8;
    if (strcasecmp(name, "ISO-8859-1") == 0 || strcasecmp(name, "US-ASCII") == 0) return Latin1ToUtf8;
    return nullptr;
}
