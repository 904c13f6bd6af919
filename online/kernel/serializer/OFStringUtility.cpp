/*
 * Escapes text byte by byte for request parameters, and reverses it by percent-decoding first and
 * then checking that the resulting bytes are UTF-8.
 */
#include "online/kernel/serializer/OFStringUtility.h"

#include "online/kernel/serializer/OFUtf8.h"
#include "platform/core/PercentEncoding.h"

namespace {

bool isKept(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

std::string OFStringUtility::convertToValidParameter(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, so that bytes from 0x80 up index the hex digits correctly: 0xE9 gives 0xE and
        // 0x9, written %E9, where a negative char would index before the table.
        const auto c = static_cast<unsigned char>(ch);
        if (isKept(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::optional<std::string> OFStringUtility::convertFromValidParameter(std::string_view text) {
    std::string out = core::percentDecoded(text);
    if (!OFIsValidUtf8(out)) return std::nullopt;
    return out;
}
