/*
 * Builds a person's names as new strings, which outlive the storage that the person's views point
 * into, and finds values by identifier.
 */
#include "platform/ui/people/Person.h"

namespace ui {

const LabeledValue* MultiValue::entryWithIdentifier(int32_t identifier) const {
    // Compared, not used as an index, so a negative or unknown identifier gives null.
    for (const LabeledValue& entry : entries_)
        if (entry.identifier == identifier) return &entry;
    return nullptr;
}

std::string Person::fullName() const {
    if (!firstName.empty() && !lastName.empty()) {
        std::string name;
        name.reserve(firstName.size() + 1 + lastName.size());
        return name.append(firstName).append(" ").append(lastName);
    }
    // With neither name, this copies the empty lastName.
    return std::string(!firstName.empty() ? firstName : lastName);
}

std::string Person::displayName() const {
    if (!firstName.empty() || !lastName.empty()) return fullName();
    if (!organization.empty()) return std::string(organization);
    // front() needs the emptiness check before it.
    if (!emails.empty()) return std::string(emails.entries().front().value);
    if (!phones.empty()) return std::string(phones.entries().front().value);
    return "No Name";
}

}  // namespace ui
