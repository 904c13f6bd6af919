#include "platform/ui/people/PeopleStorage.h"

#include <cstring>
#include <functional>

namespace ui {

std::string_view PeopleStorage::keep(std::string_view value) {
    const std::less<const char*> before;
    if (value.empty()) return {};
    if (!before(value.data(), text_.data()) &&
        !before(text_.data() + text_.size(), value.data() + value.size()))
        return value;
    void* copy = place(value.size(), 1);
    std::memcpy(copy, value.data(), value.size());
    return {static_cast<const char*>(copy), value.size()};
}

std::span<const uint8_t> PeopleStorage::keepBytes(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return {};
    void* copy = place(bytes.size(), 1);
    std::memcpy(copy, bytes.data(), bytes.size());
    return {static_cast<const uint8_t*>(copy), bytes.size()};
}

std::span<const LabeledValue> PeopleStorage::keepEntries(std::span<const LabeledValue> entries) {
    static_assert(std::is_trivially_copyable_v<LabeledValue> &&
                  alignof(LabeledValue) <= alignof(std::max_align_t));
    if (entries.empty()) return {};
    void* copy = place(entries.size_bytes(), alignof(LabeledValue));
    std::memcpy(copy, entries.data(), entries.size_bytes());
    return {static_cast<const LabeledValue*>(copy), entries.size()};
}

void* PeopleStorage::place(size_t size, size_t alignment) {
    // A piece over a quarter of a block gets a block of its own, so that the
    // shared blocks waste at most a quarter each.
    if (size > kBlockBytes / 4) {
        blocks_.push_back(std::make_unique_for_overwrite<std::max_align_t[]>(
            (size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)));
        return blocks_.back().get();
    }
    // `alignment` is a power of two: the padding is the low bits of -free_ (no division).
    const size_t padding = size_t(-reinterpret_cast<uintptr_t>(free_)) & (alignment - 1);
    if (free_ == nullptr || size + padding > freeBytes_) {
        blocks_.push_back(
            std::make_unique_for_overwrite<std::max_align_t[]>(kBlockBytes / sizeof(std::max_align_t)));
        free_ = reinterpret_cast<char*>(blocks_.back().get());
        freeBytes_ = kBlockBytes;
    } else {
        free_ += padding;
        freeBytes_ -= padding;
    }
    char* piece = free_;
    free_ += size;
    freeBytes_ -= size;
    return piece;
}

}  // namespace ui
