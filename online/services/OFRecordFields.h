#pragma once
// Field descriptions for record data maps built from member pointers, so a
// record class lists its fields in one line each. Readings follow the
// server's texts: integers and floats by their leading number, flags by the
// platform's boolean reading, texts as they stand; getters write them back
// (integers "%d"/"%u", flags "%u" of 0 or 1).
//
// Pure helpers; the maps they fill are built once per record class.
#include <cstdint>
#include <string>
#include <vector>

#include "online/kernel/OFResourceDataMap.h"
#include "platform/core/LeadingNumber.h"

namespace offields {

using Setter = OFResourceDataMap::Setter;
using Getter = OFResourceDataMap::Getter;

template <class R>
void text(OFResourceDataMap& map, const char* name, std::string R::*member, bool writable = false) {
    map.addField(
        name,
        [member](core::Object& r, const OFResourceValue& v) {
            if (auto* s = std::get_if<std::string>(&v)) static_cast<R&>(r).*member = *s;
        },
        writable ? Getter([member](const core::Object& r) {
            return OFResourceValue(static_cast<const R&>(r).*member);
        })
                 : Getter());
}

template <class R>
void flag(OFResourceDataMap& map, const char* name, bool R::*member, bool writable = false) {
    map.addField(
        name,
        [member](core::Object& r, const OFResourceValue& v) {
            if (auto* s = std::get_if<std::string>(&v)) static_cast<R&>(r).*member = core::boolValue(*s);
        },
        writable ? Getter([member](const core::Object& r) {
            return OFResourceValue(std::string((static_cast<const R&>(r).*member) ? "1" : "0"));
        })
                 : Getter());
}

template <class R, class N>
void number(OFResourceDataMap& map, const char* name, N R::*member, bool writable = false) {
    map.addField(
        name,
        [member](core::Object& r, const OFResourceValue& v) {
            if (auto* s = std::get_if<std::string>(&v))
                static_cast<R&>(r).*member = static_cast<N>(core::intValue(*s));
        },
        writable ? Getter([member](const core::Object& r) {
            return OFResourceValue(std::to_string(static_cast<const R&>(r).*member));
        })
                 : Getter());
}

template <class R>
void decimal(OFResourceDataMap& map, const char* name, float R::*member) {
    map.addField(
        name,
        [member](core::Object& r, const OFResourceValue& v) {
            if (auto* s = std::get_if<std::string>(&v))
                static_cast<R&>(r).*member = static_cast<float>(core::doubleValue(*s));
        },
        Getter());
}

// One nested record of class T (the record class's kClass).
template <class R, class T>
void nested(OFResourceDataMap& map, const char* name, core::Ref<T> R::*member, bool writable = false) {
    map.addNestedResourceField(
        name,
        [member](core::Object& r, const OFResourceValue& v) {
            if (auto* o = std::get_if<core::Ref<core::Object>>(&v))
                static_cast<R&>(r).*member = core::Ref<T>(dynamic_cast<T*>(o->get()));
        },
        writable ? Getter([member](const core::Object& r) {
            return OFResourceValue(core::Ref<core::Object>((static_cast<const R&>(r).*member).get()));
        })
                 : Getter(),
        &T::kClass);
}

// A list of nested records; elements the map does not know, or of another
// class, are skipped.
template <class R, class T>
void nestedArray(OFResourceDataMap& map, const char* name, std::vector<core::Ref<T>> R::*member) {
    map.addNestedResourceArrayField(
        name,
        [member](core::Object& r, const OFResourceValue& v) {
            auto& out = static_cast<R&>(r).*member;
            out.clear();
            if (auto* list = std::get_if<OFResourceRecords>(&v))
                for (const auto& o : *list)
                    if (auto* t = dynamic_cast<T*>(o.get())) out.push_back(core::Ref<T>(t));
        },
        Getter());
}

}  // namespace offields

// The class description and factory of a record class R (in its .cpp).
#define OF_RECORD_CLASS(R)                                \
    const OFResourceClass R::kClass {                     \
#R, [] { return core::Ref<core::Object>(new R); } \
    }
