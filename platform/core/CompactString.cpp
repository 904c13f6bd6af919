/*
 * Builds the long form of a string: a heap block with the text and its NUL, then pointer, size and
 * marker packed into the 16 bytes.
 */
#include "platform/core/CompactString.h"

#include <stdexcept>

namespace core {

void CompactString::assignLong(std::string_view text) {
    if (text.size() > UINT32_MAX - 1) throw std::length_error("CompactString: text of 4 GiB or more");
    char* block = new char[text.size() + 1];
    std::memcpy(block, text.data(), text.size());
    block[text.size()] = '\0';
    const auto size = static_cast<uint32_t>(text.size());
    // Overwrites the old bytes without freeing anything, so the string must not own a block on
    // entry.
    std::memcpy(bytes_, &block, sizeof block);
    std::memcpy(bytes_ + 8, &size, sizeof size);
    bytes_[12] = bytes_[13] = bytes_[14] = 0;
    bytes_[kMarker] = kLongMarker;
}

}  // namespace core
