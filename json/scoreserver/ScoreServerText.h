#pragma once
// Reading the score server's plain-text replies.
#include <string_view>
#include <vector>

namespace scoreserver {

// The pieces of `text` between the separators (empty pieces included).
std::vector<std::string_view> split(std::string_view text, char separator);
// The leading integer after white space and an optional sign (0 when there
// is none; saturates at the limits of long long).
long long integerValue(std::string_view text);
// True when, after white space, an optional sign and leading zeros, the text
// begins with Y, y, T, t or a digit 1 to 9.
bool boolValue(std::string_view text);

}  // namespace scoreserver
