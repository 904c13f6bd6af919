#pragma once
// One person of the player's contacts (ContactsStore.h): names, an optional
// photo, and the e-mail addresses and phone numbers, each a multi-value whose
// entries carry a label ("home", "work", "mobile", …) and an identifier.
//
// Identifiers are 0, 1, 2, … in the order the entries were added and are never
// reused within a multi-value, so a choice made by identifier (the people
// picker's) names one entry even where two entries hold the same text.
// Record ids are given by the store (1, 2, … in file order).
//
// Plain values; any thread (a store is read on the main thread).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// The properties a person's multi-values hold.
enum class PersonProperty : int { Email = 0, Phone = 1 };

struct LabeledValue {
    int32_t identifier = 0;
    std::string label;
    std::string value;
};

class MultiValue {
public:
    const std::vector<LabeledValue>& entries() const { return entries_; }
    size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // The entry with that identifier, or null.
    const LabeledValue* entryWithIdentifier(int32_t identifier) const;
    // Appends an entry under the next identifier; answers the identifier.
    int32_t add(std::string label, std::string value);
    // Room for `count` entries in all, so that adding them moves none.
    void reserve(size_t count) { entries_.reserve(count); }

private:
    std::vector<LabeledValue> entries_;
    int32_t nextIdentifier_ = 0;
};

struct Person {
    int32_t recordId = 0;
    std::string firstName;
    std::string lastName;
    std::string organization;
    // PNG or JPEG bytes (checked by their signature); empty: no photo.
    std::vector<uint8_t> imageData;
    MultiValue emails;
    MultiValue phones;

    bool hasImageData() const { return !imageData.empty(); }
    const MultiValue& values(PersonProperty property) const {
        return property == PersonProperty::Email ? emails : phones;
    }
    // What a list shows: "First Last", either name alone, else the
    // organisation, else the first e-mail or phone, else "No Name".
    std::string displayName() const;
};

}  // namespace ui
