#pragma once
// For one record class, which child element fills which property: the
// element's name, a setter that stores a value into the record and a getter
// that reads it back (for writing records out), and whether the element is
// one nested record of a given class (addNestedResourceField) or a list of
// nested records whose element names the service's name map resolves
// (addNestedResourceArrayField). Each record class builds its map once.
//
// Values travel as OFResourceValue: a text, one record or an array of
// records. makeSetter / makeGetter adapt a record's member functions.
//
// Entries keep their order; adding a name again keeps both and look-ups
// find the first; names compare exactly; an unknown name answers null.
//
// OFSmartObject; built once, then read. Main thread.
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "online/kernel/resource/OFResourceNameMap.h"
#include "online/kernel/smart/OFSmartObject.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

using OFResourceRecords = std::vector<core::Ref<core::Object>>;
using OFResourceValue = std::variant<std::string, core::Ref<core::Object>, OFResourceRecords>;

class OFResourceDataMap : public OFSmartObject {
public:
    using Setter = std::function<void(core::Object& record, const OFResourceValue& value)>;
    using Getter = std::function<OFResourceValue(const core::Object& record)>;

    struct FieldDescription {
        std::string dataFieldName;
        Setter setter;
        Getter getter;
        const OFResourceClass* resourceClass = nullptr;  // a nested record's class
        bool isResourceArray = false;
    };

    void addField(std::string_view name, Setter setter, Getter getter);
    void addNestedResourceField(std::string_view name, Setter setter, Getter getter,
                                const OFResourceClass* recordClass);
    void addNestedResourceArrayField(std::string_view name, Setter setter, Getter getter);

    // The first field named exactly `name`, or null.
    const FieldDescription* getFieldDescription(std::string_view name) const;
    const std::vector<FieldDescription>& getFields() const { return m_fields; }

    // A setter calling record.*method(value) with the value's alternative V
    // (a value holding another alternative is ignored).
    template <class R, class V>
    static Setter makeSetter(void (R::*method)(const V&)) {
        return [method](core::Object& record, const OFResourceValue& value) {
            if (const V* v = std::get_if<V>(&value)) (static_cast<R&>(record).*method)(*v);
        };
    }
    template <class R, class V>
    static Getter makeGetter(V (R::*method)() const) {
        return [method](const core::Object& record) {
            return OFResourceValue((static_cast<const R&>(record).*method)());
        };
    }

private:
    std::vector<FieldDescription> m_fields;
};
