/*
 * Both encoders go through their input byte by byte, each with its own set of kept bytes, and
 * share one escaping helper; the decoder is a single forward pass that leaves "+" alone, so it
 * does not undo the form encoding of a blank.
 */
#include "platform/core/PercentEncoding.h"

#include "platform/core/HexDigit.h"

namespace core {
namespace {

constexpr bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Unlike isUnreserved, this keeps '*' and leaves out '~', so the two sets are not interchangeable.
constexpr bool keptInForms(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
           c == '-' || c == '.' || c == '_';
}

// The unsigned parameter keeps both table indexes within 0 to 15, also for bytes from 0x80 up.
void appendEscaped(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char escaped[3] = {'%', kHex[c >> 4], kHex[c & 15]};
    out.append(escaped, 3);
}

}  // namespace

void appendPercentEncoded(std::string& out, std::string_view text) {
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c))
            out += ch;
        else
            appendEscaped(out, c);
    }
}

void appendFormUrlEncoded(std::string& out, std::string_view bytes) {
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (keptInForms(c))
            out += ch;
        else if (c == ' ')
            out += '+';
        else
            appendEscaped(out, c);
    }
}

std::string percentEncoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendPercentEncoded(out, text);
    return out;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? hexDigitValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigitValue(text[i + 2]) : -1;
        if (low < 0) {
            // Only this byte is consumed, so "%%41" still decodes to "%A".
            out += text[i];
            continue;
        }
        out += static_cast<char>(high * 16 + low);
        // Skipping both digits decodes once only: "%2541" gives "%41", not "A".
        i += 2;
    }
    return out;
}

}  // namespace core
