#pragma once
// Reading the score server's plain-text replies (their numbers and flags
// are read with core::integerValue and core::boolValue, LeadingNumber.h).
#include <string_view>
#include <vector>

namespace scoreserver {

// The pieces of `text` between the separators (empty pieces included).
std::vector<std::string_view> split(std::string_view text, char separator);

}  // namespace scoreserver
