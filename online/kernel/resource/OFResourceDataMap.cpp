/*
 * Builds and searches one record class's field table: three add methods append to the same vector,
 * differing only in the class pointer and array flag they store, and the look-up scans it front to
 * back.
 */
#include "online/kernel/resource/OFResourceDataMap.h"

void OFResourceDataMap::addField(std::string_view name, Setter setter, Getter getter) {
    m_fields.push_back({std::string(name), std::move(setter), std::move(getter), nullptr, false});
}

void OFResourceDataMap::addNestedResourceField(std::string_view name, Setter setter, Getter getter,
                                               const OFResourceClass* recordClass) {
    m_fields.push_back({std::string(name), std::move(setter), std::move(getter), recordClass, false});
}

void OFResourceDataMap::addNestedResourceArrayField(std::string_view name, Setter setter, Getter getter) {
    m_fields.push_back({std::string(name), std::move(setter), std::move(getter), nullptr, true});
}

// The result points into m_fields, so don't hold it across a later add.
const OFResourceDataMap::FieldDescription* OFResourceDataMap::getFieldDescription(
    std::string_view name) const {
    for (const FieldDescription& field : m_fields)
        if (field.dataFieldName == name) return &field;
    return nullptr;
}
