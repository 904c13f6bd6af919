/*
 * Converts a player's id from text to a number, with 0 standing for unusable text.
 */
#include "online/services/OFClientState.h"

#include <charconv>

int64_t OFUserIdValue(const std::string& userId) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(userId.data(), userId.data() + userId.size(), value);
    // from_chars stops at the first non-digit, so "12x" parses as 12 and only the end check
    // rejects it.
    return error == std::errc() && end == userId.data() + userId.size() && value > 0 ? value : 0;
}
