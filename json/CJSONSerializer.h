#pragma once
// CJSONSerializer: writes a core::Value as compact JSON text (no white
// space). It has no state.
//
// null -> null; booleans -> true/false; integers -> decimal; reals -> the
// shortest text that reads back as the same double (3, 2.5, 1e+20); strings
// -> quoted, with \\ \" \/ \b \f \n \t and every other character below
// U+0020 as \u00XX (carriage return too), everything else as it is;
// data -> its bytes read as UTF-8 text, written as a string; arrays and
// dictionaries in their own order.
//
// Failures raise core::Exception("Generic", reason): a date gives "Cannot
// serialize data of type 'date'"; a value that has no JSON text (a real that
// is not finite, a string or data that is not valid UTF-8) gives "Could not
// serialize object '<description>'". So the output is always valid JSON.
#include <string>
#include <string_view>

#include "platform/core/Ref.h"
#include "platform/core/Value.h"

class CJSONSerializer : public core::Object {
public:
    static core::Ref<CJSONSerializer> serializer();

    std::string serializeObject(const core::Value& object);
    std::string serializeNull();
    // A boolean, integer or real.
    std::string serializeNumber(const core::Value& number);
    std::string serializeString(std::string_view string);
    std::string serializeArray(const core::Value::Array& array);
    std::string serializeDictionary(const core::Value::Dictionary& dictionary);

protected:
    CJSONSerializer() = default;
};
