#include "platform/ui/people/Person.h"

#include <utility>

namespace ui {

const LabeledValue* MultiValue::entryWithIdentifier(int32_t identifier) const {
    for (const LabeledValue& entry : entries_)
        if (entry.identifier == identifier) return &entry;
    return nullptr;
}

int32_t MultiValue::add(std::string label, std::string value) {
    const int32_t identifier = nextIdentifier_++;
    entries_.push_back({identifier, std::move(label), std::move(value)});
    return identifier;
}

std::string Person::displayName() const {
    if (!firstName.empty() && !lastName.empty()) return firstName + " " + lastName;
    if (!firstName.empty()) return firstName;
    if (!lastName.empty()) return lastName;
    if (!organization.empty()) return organization;
    if (!emails.empty()) return emails.entries().front().value;
    if (!phones.empty()) return phones.entries().front().value;
    return "No Name";
}

}  // namespace ui
