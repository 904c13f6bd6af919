/*
 * Keeps a record's fields as texts in one map and its nested records in another, and converts a
 * text only when it is read. Decoding writes through the setters that fieldMap builds, while
 * unarchive writes the same maps from a stored dictionary. The typed readers go through text(), so
 * an absent field is handled in one place.
 */
#include "online/client/resource/OFTextRecord.h"

#include "platform/core/LeadingNumber.h"

// The pointer leads into the map: it stays good while other fields are set, but setting the same
// field changes the text behind it.
const std::string* OFTextRecord::text(std::string_view field) const {
    auto it = m_texts.find(field);
    return it == m_texts.end() ? nullptr : &it->second;
}

std::string OFTextRecord::textOr(std::string_view field, std::string fallback) const {
    const std::string* t = text(field);
    return t ? *t : std::move(fallback);
}

bool OFTextRecord::flag(std::string_view field) const {
    const std::string* t = text(field);
    return t && core::boolValue(*t);
}

int64_t OFTextRecord::count(std::string_view field) const {
    const std::string* t = text(field);
    return t ? core::integerValue(*t) : 0;
}

void OFTextRecord::setText(std::string_view field, std::string value) {
    m_texts.insert_or_assign(std::string(field), std::move(value));
}

core::Object* OFTextRecord::nested(std::string_view field) const {
    auto it = m_nested.find(field);
    return it == m_nested.end() ? nullptr : it->second.get();
}

void OFTextRecord::setNested(std::string_view field, core::Ref<core::Object> record) {
    m_nested.insert_or_assign(std::string(field), std::move(record));
}

// Nested records are left out. A record with id "7" and "online" set to "true" gives two entries,
// "id" and "online".
core::Value::Dictionary OFTextRecord::archive() const {
    core::Value::Dictionary d;
    if (resourceId()) d.set("id", core::Value(*resourceId()));
    for (const auto& [name, value] : m_texts) d.set(name, core::Value(value));
    return d;
}

// Adds to what the record holds: fields missing from the archive keep their texts, and values that
// are not strings are skipped.
void OFTextRecord::unarchive(const core::Value::Dictionary& archive) {
    for (const auto& [name, value] : archive) {
        const core::CompactString* s = value.getString();
        if (!s) continue;
        // The id belongs to the base resource and not to the text map, so it takes its own path.
        if (name.view() == "id")
            setResourceId(s->str());
        else
            setText(name.view(), s->str());
    }
}

OFPointer<OFResourceDataMap> OFTextRecord::fieldMap(const std::vector<const char*>& textFields,
                                                    const std::vector<NestedField>& nestedFields,
                                                    bool withGetters) {
    OFPointer<OFResourceDataMap> map(new OFResourceDataMap);
    for (const char* name : textFields) {
        // Copied into the closures, which live as long as the map and so can outlast the caller's
        // list of names.
        const std::string field = name;
        map->addField(
            name,
            [field](core::Object& record, const OFResourceValue& value) {
                // A value of another kind leaves the field as it was. The unchecked cast requires
                // that this map is used only with OFTextRecord objects.
                if (const std::string* t = std::get_if<std::string>(&value))
                    static_cast<OFTextRecord&>(record).setText(field, *t);
            },
            withGetters ? OFResourceDataMap::Getter([field](const core::Object& record) {
                return OFResourceValue(static_cast<const OFTextRecord&>(record).textOr(field));
            })
                        : nullptr);
    }
    for (const NestedField& n : nestedFields) {
        const std::string field = n.name;
        map->addNestedResourceField(
            n.name,
            [field](core::Object& record, const OFResourceValue& value) {
                if (const auto* r = std::get_if<core::Ref<core::Object>>(&value))
                    static_cast<OFTextRecord&>(record).setNested(field, *r);
            },
            nullptr, n.recordClass);
    }
    return map;
}
