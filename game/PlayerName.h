#pragma once
// The name typed for a new best-ten row, cut to what the list keeps: its
// first 10 UTF-16 units, one fewer where the cut would fall inside a
// surrogate pair (a character beyond U+FFFF counts two), so no character is
// ever split and the result is valid UTF-8. Bytes that are not UTF-8 count
// one unit each and come back as U+FFFD. Threads: any.
#include <cstddef>
#include <string>

namespace game {

inline constexpr size_t kNameUnits = 10;

std::string cutPlayerName(const std::string& utf8, size_t units = kNameUnits);

}  // namespace game
