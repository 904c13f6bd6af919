#pragma once
// Field descriptions for record data maps, one line per field, bound to a
// data member of the record class R. Readings follow the server's texts:
// numbers by their leading number, flags by the platform's boolean reading,
// texts as they stand. `writable` adds the getter that writes the field back
// (the XML writer and the view-data maps read it); without it the field is
// read only. Numbers are written "%d"/"%u"; a flag is written in the form its
// record's server expects (FlagText).
//
// Pure helpers; the maps they fill are built once per record class. Main
// thread, like the records.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "online/kernel/resource/OFResourceDataMap.h"
#include "platform/core/LeadingNumber.h"

namespace offields {

using Setter = OFResourceDataMap::Setter;
using Getter = OFResourceDataMap::Getter;

// How a writable flag is written back: "1"/"0" (score, challenge and
// account records) or "true"/"false" (messaging and forum records).
enum class FlagText { OneZero, TrueFalse };

template <class R>
void text(OFResourceDataMap& map, std::string_view name, std::string R::*member, bool writable = false) {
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

// A read-only flag.
template <class R>
void flag(OFResourceDataMap& map, std::string_view name, bool R::*member) {
    map.addField(
        name,
        [member](core::Object& r, const OFResourceValue& v) {
            if (auto* s = std::get_if<std::string>(&v)) static_cast<R&>(r).*member = core::boolValue(*s);
        },
        Getter());
}

// A writable flag, written back in `form`.
template <class R>
void flag(OFResourceDataMap& map, std::string_view name, bool R::*member, FlagText form) {
    map.addField(
        name,
        [member](core::Object& r, const OFResourceValue& v) {
            if (auto* s = std::get_if<std::string>(&v)) static_cast<R&>(r).*member = core::boolValue(*s);
        },
        [member, form](const core::Object& r) {
            const bool on = static_cast<const R&>(r).*member;
            if (form == FlagText::TrueFalse) return OFResourceValue(std::string(on ? "true" : "false"));
            return OFResourceValue(std::string(on ? "1" : "0"));
        });
}

template <class R, class N>
void number(OFResourceDataMap& map, std::string_view name, N R::*member, bool writable = false) {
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
void decimal(OFResourceDataMap& map, std::string_view name, float R::*member) {
    map.addField(
        name,
        [member](core::Object& r, const OFResourceValue& v) {
            if (auto* s = std::get_if<std::string>(&v))
                static_cast<R&>(r).*member = static_cast<float>(core::doubleValue(*s));
        },
        Getter());
}

// One nested record of `recordClass`, kept when it is a T (null when the
// element made none or another class).
template <class R, class T>
void nested(OFResourceDataMap& map, std::string_view name, core::Ref<T> R::*member,
            const OFResourceClass* recordClass, bool writable = false) {
    map.addNestedResourceField(
        name,
        [member](core::Object& r, const OFResourceValue& v) {
            if (auto* o = std::get_if<core::Ref<core::Object>>(&v))
                static_cast<R&>(r).*member = core::keepAlive(dynamic_cast<T*>(o->get()));
        },
        writable ? Getter([member](const core::Object& r) {
            return OFResourceValue(core::Ref<core::Object>((static_cast<const R&>(r).*member).get()));
        })
                 : Getter(),
        recordClass);
}

// One nested record of class T (T's own kClass).
template <class R, class T>
void nested(OFResourceDataMap& map, std::string_view name, core::Ref<T> R::*member, bool writable = false) {
    nested(map, name, member, &T::kClass, writable);
}

// A list of nested records of class T; elements the map does not know, or
// of another class, are skipped. Read only.
template <class R, class T>
void nestedArray(OFResourceDataMap& map, std::string_view name, std::vector<core::Ref<T>> R::*member) {
    map.addNestedResourceArrayField(
        name,
        [member](core::Object& r, const OFResourceValue& v) {
            auto& out = static_cast<R&>(r).*member;
            out.clear();
            if (auto* list = std::get_if<OFResourceRecords>(&v))
                for (const auto& o : *list)
                    if (auto* t = dynamic_cast<T*>(o.get())) out.push_back(core::keepAlive(t));
        },
        Getter());
}

}  // namespace offields

// The class description and factory of a record class R (in its .cpp).
#define OF_RECORD_CLASS(R)                                \
    const OFResourceClass R::kClass {                     \
#R, [] { return core::Ref<core::Object>(new R); } \
    }
