/*
 * Escapes text byte by byte in a single pass; the append functions do the work on the caller's
 * string, and the returning ones reserve room and call them.
 */
#include "platform/core/TextEscapes.h"

namespace core {

void appendMarkupEscaped(std::string& out, std::string_view text, Apostrophe apostrophe) {
    // Input already escaped is escaped again: "&lt;" becomes "&amp;lt;". `text` must not view
    // `out`, whose buffer may move as it grows.
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += apostrophe == Apostrophe::xml ? "&apos;" : "&#39;";
                break;
            default:
                out += c;
        }
    }
}

std::string markupEscaped(std::string_view text, Apostrophe apostrophe) {
    std::string out;
    out.reserve(text.size());
    appendMarkupEscaped(out, text, apostrophe);
    return out;
}

void appendQuotedLiteral(std::string& out, std::string_view text, char quote) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += quote;
    for (char ch : text) {
        // Where char is signed, UTF-8 bytes are negative and would pass the `< 0x20` test below.
        const auto c = static_cast<unsigned char>(ch);
        if (ch == quote || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    out += quote;
}

std::string quotedLiteral(std::string_view text, char quote) {
    std::string out;
    // Two more for the quotes; escapes may still grow it.
    out.reserve(text.size() + 2);
    appendQuotedLiteral(out, text, quote);
    return out;
}

}  // namespace core
