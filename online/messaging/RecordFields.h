#pragma once
// One-line field descriptions for the messaging records: a text, a 32-bit
// number (integer reading, written "%d"), a flag (boolean reading, written
// "true"/"false"), one nested record or a list of nested records, each bound
// to a data member of the record. `writable` false leaves the getter out
// (the field is read only).
//
// Main thread, like the data maps they fill.
#include <cstdint>
#include <string>
#include <string_view>

#include "online/client/OFResource.h"
#include "platform/core/LeadingNumber.h"

namespace messaging {

template <class R>
void addText(OFResourceDataMap& map, std::string_view name, std::string R::*member, bool writable = true) {
    map.addField(
        name,
        [member](core::Object& r, const OFResourceValue& v) {
            if (auto* text = std::get_if<std::string>(&v)) static_cast<R&>(r).*member = *text;
        },
        writable ? OFResourceDataMap::Getter([member](const core::Object& r) {
            return OFResourceValue(static_cast<const R&>(r).*member);
        })
                 : nullptr);
}

template <class R>
void addInt(OFResourceDataMap& map, std::string_view name, int32_t R::*member, bool writable = true) {
    map.addField(
        name,
        [member](core::Object& r, const OFResourceValue& v) {
            if (auto* text = std::get_if<std::string>(&v)) static_cast<R&>(r).*member = core::intValue(*text);
        },
        writable ? OFResourceDataMap::Getter([member](const core::Object& r) {
            return OFResourceValue(std::to_string(static_cast<const R&>(r).*member));
        })
                 : nullptr);
}

template <class R>
void addFlag(OFResourceDataMap& map, std::string_view name, bool R::*member, bool writable = true) {
    map.addField(
        name,
        [member](core::Object& r, const OFResourceValue& v) {
            if (auto* text = std::get_if<std::string>(&v))
                static_cast<R&>(r).*member = core::boolValue(*text);
        },
        writable ? OFResourceDataMap::Getter([member](const core::Object& r) {
            return OFResourceValue(std::string(static_cast<const R&>(r).*member ? "true" : "false"));
        })
                 : nullptr);
}

// `set` receives each nested record read (null when the element made none).
template <class R>
void addNested(OFResourceDataMap& map, std::string_view name, core::Ref<OFResource> R::*member,
               const OFResourceClass* recordClass) {
    map.addNestedResourceField(
        name,
        [member](core::Object& r, const OFResourceValue& v) {
            if (auto* record = std::get_if<core::Ref<core::Object>>(&v))
                static_cast<R&>(r).*member = core::keepAlive(dynamic_cast<OFResource*>(record->get()));
        },
        [member](const core::Object& r) {
            return OFResourceValue(core::Ref<core::Object>(static_cast<const R&>(r).*member));
        },
        recordClass);
}

template <class R>
void addNestedList(OFResourceDataMap& map, std::string_view name, OFResourceRecords R::*member) {
    map.addNestedResourceArrayField(
        name,
        [member](core::Object& r, const OFResourceValue& v) {
            if (auto* records = std::get_if<OFResourceRecords>(&v)) static_cast<R&>(r).*member = *records;
        },
        [member](const core::Object& r) { return OFResourceValue(static_cast<const R&>(r).*member); });
}

}  // namespace messaging
