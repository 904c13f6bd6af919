#pragma once
// ASCII case folding for the names HTML and URLs treat without case (tags,
// attributes, schemes, hosts, meta names; other bytes stay as they are), and
// the character classes HTML's tokenizer tells apart.
//
// Pure functions; any thread.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace web {

// HTML's blanks (space, tab, line feed, carriage return, form feed).
inline bool isHtmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

inline bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline std::string asciiLowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

inline bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace web
