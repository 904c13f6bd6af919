#pragma once
// One person of the player's contacts (ContactsStore.h): names, an optional
// photo, and the e-mail addresses and phone numbers, each a multi-value whose
// entries carry a label ("home", "work", "mobile", …) and an identifier.
//
// Identifiers are 0, 1, 2, … in the order the entries were read, so a choice
// made by identifier (the people picker's) names one entry even where two
// entries hold the same text. Record ids are given by the reader (1, 2, …
// in file order).
//
// Ownership: a Person is a set of views. Its texts, photo and entries live
// in the PeopleStorage of the VCardReading or ContactsStore it came from
// (the labels are constants), and a Person or any view taken from it is
// valid only while that owner lives: keep the store (core::Ref) for as long
// as a Person is kept, or copy the texts out (std::string) before letting
// the store go. Copying a Person copies the views, not the bytes.
//
// Plain values; any thread (a store is read on the main thread).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ui {

// The properties a person's multi-values hold.
enum class PersonProperty : int { Email = 0, Phone = 1 };

struct LabeledValue {
    int32_t identifier = 0;
    std::string_view label;
    std::string_view value;
};

// A view of one person's entries of one property.
class MultiValue {
public:
    MultiValue() = default;
    explicit MultiValue(std::span<const LabeledValue> entries) : entries_(entries) {}

    std::span<const LabeledValue> entries() const { return entries_; }
    size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // The entry with that identifier, or null.
    const LabeledValue* entryWithIdentifier(int32_t identifier) const;

private:
    std::span<const LabeledValue> entries_;
};

struct Person {
    int32_t recordId = 0;
    std::string_view firstName;
    std::string_view lastName;
    std::string_view organization;
    // PNG or JPEG bytes (checked by their signature); empty: no photo.
    std::span<const uint8_t> imageData;
    MultiValue emails;
    MultiValue phones;

    bool hasImageData() const { return !imageData.empty(); }
    const MultiValue& values(PersonProperty property) const {
        return property == PersonProperty::Email ? emails : phones;
    }
    // "First Last" when both names are there, else either name alone; empty
    // without names.
    std::string fullName() const;
    // What a list shows: the full name, else the organisation, else the
    // first e-mail or phone, else "No Name".
    std::string displayName() const;
};

}  // namespace ui
