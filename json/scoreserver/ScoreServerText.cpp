#include "json/scoreserver/ScoreServerText.h"

#include <climits>

namespace scoreserver {

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        pieces.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return pieces;
        start = at + 1;
    }
}

namespace {
size_t skipBlanksAndSign(std::string_view t, bool* negative) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) ++i;
    *negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) *negative = t[i++] == '-';
    return i;
}
}  // namespace

long long integerValue(std::string_view text) {
    bool negative;
    size_t i = skipBlanksAndSign(text, &negative);
    unsigned long long n = 0;
    const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1 : LLONG_MAX;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<unsigned long long>(text[i] - '0');
        // Checked before the product, which could otherwise wrap.
        if (n > (limit - digit) / 10) {
            n = limit;
            break;
        }
        n = n * 10 + digit;
    }
    if (negative)
        return n > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MIN : -static_cast<long long>(n);
    return static_cast<long long>(n);
}

bool boolValue(std::string_view text) {
    bool negative;
    size_t i = skipBlanksAndSign(text, &negative);
    while (i < text.size() && text[i] == '0') ++i;
    if (i >= text.size()) return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}  // namespace scoreserver
