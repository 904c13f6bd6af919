#include "json/CJSONSerializer.h"

#include <charconv>
#include <cmath>

#include "json/JSONErrors.h"
#include "json/Utf8.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"

using core::Value;

namespace {

[[noreturn]] void cannotSerialize(const Value& v) {
    std::string text = v.description();
    constexpr size_t kMaxQuoted = 200;
    if (text.size() > kMaxQuoted) text = text.substr(0, kMaxQuoted) + "...";
    throw core::Exception(json::kGenericException,
                          core::format("Could not serialize object '%s'", text.c_str()));
}

// What each byte needs: 0 nothing, 'u' a \u00XX escape, 'h' a UTF-8 check,
// otherwise the letter after the backslash.
struct EscapeTable {
    char kind[256] = {};
    constexpr EscapeTable() {
        for (int c = 0; c < 0x20; ++c) kind[c] = 'u';
        for (int c = 0x80; c < 0x100; ++c) kind[c] = 'h';
        kind[static_cast<int>('"')] = '"';
        kind[static_cast<int>('\\')] = '\\';
        kind[static_cast<int>('/')] = '/';
        kind[0x08] = 'b';
        kind[0x0C] = 'f';
        kind[0x0A] = 'n';
        kind[0x09] = 't';
    }
};
constexpr EscapeTable kEscapes;

// False when the text is not valid UTF-8 (out then holds a partial text).
bool writeString(std::string& out, std::string_view s) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    const auto* end = p + s.size();
    out.push_back('"');
    while (p < end) {
        const uint8_t* run = p;
        while (p < end && kEscapes.kind[*p] == 0) ++p;
        out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
        if (p == end) break;
        char kind = kEscapes.kind[*p];
        if (kind == 'h') {
            size_t n = json::utf8SequenceLength(p, end);
            if (n == 0) return false;
            out.append(reinterpret_cast<const char*>(p), n);
            p += n;
        } else if (kind == 'u') {
            static const char hex[] = "0123456789abcdef";
            char esc[6] = {'\\', 'u', '0', '0', hex[*p >> 4], hex[*p & 0xF]};
            out.append(esc, 6);
            ++p;
        } else {
            char esc[2] = {'\\', kind};
            out.append(esc, 2);
            ++p;
        }
    }
    out.push_back('"');
    return true;
}

bool writeNumber(std::string& out, const Value& v) {
    char buf[32];
    std::to_chars_result r;
    if (const bool* b = v.getBool()) {
        out += *b ? "true" : "false";
        return true;
    } else if (const int64_t* i = v.getInteger()) {
        r = std::to_chars(buf, buf + sizeof buf, *i);
    } else if (const double* d = v.getReal()) {
        if (!std::isfinite(*d)) return false;
        r = std::to_chars(buf, buf + sizeof buf, *d);
    } else {
        return false;
    }
    out.append(buf, r.ptr);
    return true;
}

void write(std::string& out, const Value& v);

void writeArray(std::string& out, const Value::Array& array) {
    out.push_back('[');
    bool first = true;
    for (const Value& e : array) {
        if (!first) out.push_back(',');
        first = false;
        write(out, e);
    }
    out.push_back(']');
}

void writeDictionary(std::string& out, const Value::Dictionary& dictionary) {
    out.push_back('{');
    bool first = true;
    for (const auto& [key, value] : dictionary) {
        if (!first) out.push_back(',');
        first = false;
        if (!writeString(out, key)) cannotSerialize(Value(key));
        out.push_back(':');
        write(out, value);
    }
    out.push_back('}');
}

void write(std::string& out, const Value& v) {
    switch (v.type()) {
        case Value::Type::Null:
            out += "null";
            return;
        case Value::Type::Boolean:
        case Value::Type::Integer:
        case Value::Type::Real:
            if (!writeNumber(out, v)) cannotSerialize(v);
            return;
        case Value::Type::String:
            if (!writeString(out, *v.getString())) cannotSerialize(v);
            return;
        case Value::Type::Array:
            writeArray(out, *v.getArray());
            return;
        case Value::Type::Dictionary:
            writeDictionary(out, *v.getDictionary());
            return;
        case Value::Type::Data: {
            const Value::Data& d = *v.getData();
            std::string_view text(reinterpret_cast<const char*>(d.data()), d.size());
            if (!writeString(out, text)) cannotSerialize(v);
            return;
        }
        case Value::Type::Date:
            break;
    }
    throw core::Exception(json::kGenericException,
                          core::format("Cannot serialize data of type '%s'", v.typeName()));
}

}  // namespace

core::Ref<CJSONSerializer> CJSONSerializer::serializer() {
    return core::Ref<CJSONSerializer>(new CJSONSerializer);
}

std::string CJSONSerializer::serializeObject(const Value& object) {
    std::string out;
    write(out, object);
    return out;
}

std::string CJSONSerializer::serializeNull() {
    return "null";
}

std::string CJSONSerializer::serializeNumber(const Value& number) {
    std::string out;
    if (!writeNumber(out, number)) cannotSerialize(number);
    return out;
}

std::string CJSONSerializer::serializeString(std::string_view string) {
    std::string out;
    if (!writeString(out, string)) cannotSerialize(Value(string));
    return out;
}

std::string CJSONSerializer::serializeArray(const Value::Array& array) {
    std::string out;
    writeArray(out, array);
    return out;
}

std::string CJSONSerializer::serializeDictionary(const Value::Dictionary& dictionary) {
    std::string out;
    writeDictionary(out, dictionary);
    return out;
}
