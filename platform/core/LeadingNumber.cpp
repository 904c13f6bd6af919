/*
 * Reads a number off the front of a text and ignores whatever follows it. The integer, double and
 * bool readers first let skipBlanksAndSign step over white space and at most one sign, then work
 * from the index it returns. The numeric readers gather the magnitude alone and apply the sign
 * last.
 */
#include "platform/core/LeadingNumber.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace core {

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
    // The magnitude is gathered unsigned because that of LLONG_MIN is one more than LLONG_MAX and
    // does not fit a long long.
    const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1 : LLONG_MAX;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // For a positive number with n at 922337203685477580, a digit 7 passes, since (limit - 7)
        // / 10 equals n, while an 8 gives a quotient one lower and saturates.
        const auto digit = static_cast<unsigned long long>(text[i] - '0');
        // Checked before the product, which could otherwise wrap.
        if (n > (limit - digit) / 10) {
            n = limit;
            break;
        }
        n = n * 10 + digit;
    }
    // A magnitude of LLONG_MAX + 1 cannot be cast and then negated without overflow, so it is
    // answered directly.
    if (negative)
        return n > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MIN : -static_cast<long long>(n);
    return static_cast<long long>(n);
}

int32_t intValue(std::string_view text) {
    return static_cast<int32_t>(std::clamp<long long>(integerValue(text), INT32_MIN, INT32_MAX));
}

double doubleValue(std::string_view text) {
    bool negative;
    const size_t i = skipBlanksAndSign(text, &negative);
    // Signs after the first are not part of a number.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0;
    // from_chars accepts a minus of its own, so without the check above "--5" would come out as 5.
    // It leaves value unchanged on failure, which is why both error branches set it.
    double value = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Tell overflow from underflow by the exponent's sign.
        const std::string_view digits(text.data() + i, static_cast<size_t>(end - (text.data() + i)));
        const size_t e = digits.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    } else if (error != std::errc()) {
        value = 0;
    }
    return negative ? -value : value;
}

bool boolValue(std::string_view text) {
    bool negative;
    size_t i = skipBlanksAndSign(text, &negative);
    while (i < text.size() && text[i] == '0') ++i;
    // "007" goes on to the 7 and is true; "0" and "" end here, and "0.5" stops at the point and is
    // false.
    if (i >= text.size()) return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}  // namespace core
