#pragma once
// The bytes a set of people (Person.h) point into: the vCard text as it was
// read, the values that decoding changed (quoted-printable, base64, a
// charset, escapes, a folded line) and the photos, and the entries of every
// multi-value. A value the text holds as it is stays in the text and is
// never copied.
//
// Nothing once kept moves: the text is fixed when the storage is made and
// the copies go into blocks that are only added to, so every view handed out
// lives as long as the storage.
//
// Ownership: made by readVCards and owned through a std::unique_ptr by the
// VCardReading, then by the ContactsStore, so that moving either leaves the
// people's views in place. Not thread-safe: one owner at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/people/Person.h"

namespace ui {

class PeopleStorage {
public:
    explicit PeopleStorage(std::string text) : text_(std::move(text)) {}
    PeopleStorage(const PeopleStorage&) = delete;
    PeopleStorage& operator=(const PeopleStorage&) = delete;

    std::string_view text() const { return text_; }
    // `value` itself when it lies in text(), else a copy kept here.
    std::string_view keep(std::string_view value);
    // A copy of `bytes` kept here.
    std::span<const uint8_t> keepBytes(std::span<const uint8_t> bytes);
    // A copy of `entries` kept here, side by side.
    std::span<const LabeledValue> keepEntries(std::span<const LabeledValue> entries);

private:
    static constexpr size_t kBlockBytes = 32 * 1024;

    // Room for `size` bytes at a multiple of `alignment` (a power of two
    // no larger than the blocks' own alignment).
    void* place(size_t size, size_t alignment);

    std::string text_;
    std::vector<std::unique_ptr<std::max_align_t[]>> blocks_;
    char* free_ = nullptr;  // the unused end of the last block of kBlockBytes
    size_t freeBytes_ = 0;
};

}  // namespace ui
