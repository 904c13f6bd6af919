#pragma once
// A record whose fields are kept as the texts the server sent, by element
// name, and converted when read: text(), flag() ("true", "1", "YES" …:
// core::boolValue) and count() (the leading whole number, 0 when absent).
// Nested records are kept apart (nested()). Subclasses list their field
// names once (fieldMap) and add typed getters.
//
// archive() / unarchive(): the record as a property-list dictionary ("id"
// and one text per field set), the form it is kept in the user defaults.
//
// Main thread.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "online/client/resource/OFResource.h"
#include "platform/core/Value.h"

class OFTextRecord : public OFResource {
public:
    const std::string* text(std::string_view field) const;
    std::string textOr(std::string_view field, std::string fallback = {}) const;
    bool flag(std::string_view field) const;
    int64_t count(std::string_view field) const;
    void setText(std::string_view field, std::string value);
    core::Object* nested(std::string_view field) const;
    void setNested(std::string_view field, core::Ref<core::Object> record);

    core::Value::Dictionary archive() const;
    // Fills the record from archive(); unknown keys are kept as texts.
    void unarchive(const core::Value::Dictionary& archive);

protected:
    OFTextRecord() = default;
    struct NestedField {
        const char* name;
        const OFResourceClass* recordClass;
    };
    // A data map with one text field per name and one nested field each;
    // without getters the XML resource writer writes only the record's id.
    static OFPointer<OFResourceDataMap> fieldMap(const std::vector<const char*>& textFields,
                                                 const std::vector<NestedField>& nestedFields = {},
                                                 bool withGetters = true);

private:
    std::map<std::string, std::string, std::less<>> m_texts;
    std::map<std::string, core::Ref<core::Object>, std::less<>> m_nested;
};
