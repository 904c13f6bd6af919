// Sections: binary pre-check · XML pre-check · library tree to Value · Value to library tree · reading
//     and writing property lists (and their files)

#include "platform/core/PropertyList.h"

#include <plist/plist.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/core/Documents.h"
#include "platform/core/Format.h"
#include "platform/core/ReadFile.h"

namespace core {
namespace {

// A binary property list expands shared objects into copies; refuse files
// that would expand into more nodes than this (or 16 per stored object).
constexpr uint64_t kMaxExpandedNodes = 1u << 20;

bool fail(Error* error, int code, std::string message) {
    setError(error, kPropertyListErrorDomain, code, std::move(message));
    return false;
}

struct PlistDeleter {
    void operator()(void* p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

struct MallocFree {
    void operator()(void* p) const { std::free(p); }
};

// --- Binary pre-check -----------------------------------------------------------
//
// The binary reader of the library follows object references recursively and
// copies shared objects, so a crafted file nested a few thousand levels deep
// overflows the stack and one whose containers share children expands
// exponentially. This walk reads only the container headers and references
// and refuses such files before the library sees them.
class BinaryShape {
public:
    BinaryShape(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool check(Error* error) {
        if (size_ < 8 + 32)
            return fail(error, kPropertyListMalformed, "binary property list: file too short");
        const uint64_t trailerStart = size_ - 32;
        const uint8_t* trailer = data_ + trailerStart;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        numObjects_ = readBE(trailer + 8, 8);
        const uint64_t top = readBE(trailer + 16, 8);
        offsetTable_ = readBE(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 || numObjects_ == 0 ||
            top >= numObjects_)
            return fail(error, kPropertyListMalformed, "binary property list: bad trailer");
        // The objects, then the offset table, lie between the header and the trailer.
        if (offsetTable_ < 8 || offsetTable_ > trailerStart ||
            numObjects_ > (trailerStart - offsetTable_) / offsetSize_)
            return fail(error, kPropertyListMalformed,
                        "binary property list: bad trailer: the offset table does not lie between the "
                        "header and the trailer");
        depth_.assign(numObjects_, 0);
        nodes_.assign(numObjects_, 0);
        return walk(top, error);
    }

private:
    static uint64_t readBE(const uint8_t* p, int n) {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | p[i];
        return v;
    }

    enum class Shape { Sound, BadObject, KeyNotAString, KeyWithZero };

    // The start of object `obj` (its marker), or 0 when it lies outside the objects.
    uint64_t objectOffset(uint64_t obj) const {
        const uint64_t offset = readBE(data_ + offsetTable_ + obj * offsetSize_, offsetSize_);
        return offset < 8 || offset >= offsetTable_ ? 0 : offset;
    }

    // The length in the marker at `offset`, or the integer object after it
    // when the marker holds 0xF; *pos becomes the start of the contents.
    bool readLength(uint64_t offset, uint64_t* length, uint64_t* pos) const {
        *length = data_[offset] & 0xF;
        *pos = offset + 1;
        if (*length != 0xF) return true;
        if (*pos >= offsetTable_ || (data_[*pos] >> 4) != 0x1) return false;
        const int n = 1 << (data_[*pos] & 0xF);
        if (n > 8 || *pos + 1 + n > offsetTable_) return false;
        *length = readBE(data_ + *pos + 1, n);
        *pos += 1 + n;
        return true;
    }

    // A dictionary key must be an ASCII or UTF-16 string without a zero
    // character: the library asserts on any other key (found by fuzz_plist).
    Shape checkKey(uint64_t obj) const {
        const uint64_t offset = objectOffset(obj);
        if (!offset) return Shape::BadObject;
        const int type = data_[offset] >> 4;
        if (type != 0x5 && type != 0x6) return Shape::KeyNotAString;
        uint64_t length = 0, pos = 0;
        if (!readLength(offset, &length, &pos)) return Shape::BadObject;
        const uint64_t unit = type == 0x6 ? 2 : 1;
        if (length > (offsetTable_ - pos) / unit) return Shape::BadObject;
        for (uint64_t i = 0; i < length; ++i) {
            const uint8_t* p = data_ + pos + i * unit;
            if (p[0] == 0 && (unit == 1 || p[1] == 0)) return Shape::KeyWithZero;
        }
        return Shape::Sound;
    }

    // The references of container object `obj` (empty for other objects);
    // the dictionary keys among them checked.
    Shape children(uint64_t obj, std::vector<uint64_t>* out) const {
        out->clear();
        const uint64_t offset = objectOffset(obj);
        if (!offset) return Shape::BadObject;
        const int type = data_[offset] >> 4;
        if (type != 0xA && type != 0xB && type != 0xC && type != 0xD) return Shape::Sound;
        uint64_t count = 0, pos = 0;
        if (!readLength(offset, &count, &pos)) return Shape::BadObject;
        const uint64_t refs = type == 0xD ? count * 2 : count;
        if (count > offsetTable_ || refs > (offsetTable_ - pos) / refSize_) return Shape::BadObject;
        out->reserve(refs);
        for (uint64_t i = 0; i < refs; ++i) {
            const uint64_t ref = readBE(data_ + pos + i * refSize_, refSize_);
            if (ref >= numObjects_) return Shape::BadObject;
            if (type == 0xD && i < count) {
                const Shape key = checkKey(ref);
                if (key != Shape::Sound) return key;
            }
            out->push_back(ref);
        }
        return Shape::Sound;
    }

    static bool refuse(Shape shape, Error* error) {
        switch (shape) {
            case Shape::KeyNotAString:
                return fail(error, kPropertyListMalformed,
                            "binary property list: bad object: a dictionary key is not a string");
            case Shape::KeyWithZero:
                return fail(error, kPropertyListMalformed,
                            "binary property list: bad object: a dictionary key holds a zero character");
            default:
                return fail(error, kPropertyListMalformed, "binary property list: bad object");
        }
    }

    // Depth-first over the object graph with an explicit stack; each object's
    // depth and expanded size are computed once.
    bool walk(uint64_t top, Error* error) {
        struct Frame {
            uint64_t obj;
            std::vector<uint64_t> kids;
            size_t next = 0;
        };
        std::vector<Frame> stack;
        const uint64_t maxNodes = std::max<uint64_t>(kMaxExpandedNodes, 16 * numObjects_);
        auto push = [&](uint64_t obj) {
            Frame f{obj, {}};
            const Shape shape = children(obj, &f.kids);
            if (shape != Shape::Sound) return shape;
            depth_[obj] = -1;  // in progress
            stack.push_back(std::move(f));
            return Shape::Sound;
        };
        if (const Shape shape = push(top); shape != Shape::Sound) return refuse(shape, error);
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next < f.kids.size()) {
                const uint64_t kid = f.kids[f.next++];
                if (depth_[kid] == -1)
                    return fail(error, kPropertyListMalformed,
                                "binary property list: an object contains itself");
                if (depth_[kid] == 0) {
                    if (stack.size() >= size_t(kPropertyListMaxDepth))
                        return fail(
                            error, kPropertyListTooDeep,
                            format("property list nested deeper than %d levels", kPropertyListMaxDepth));
                    if (const Shape shape = push(kid); shape != Shape::Sound) return refuse(shape, error);
                }
                continue;
            }
            int32_t depth = 1;
            uint64_t nodes = 1;
            for (uint64_t kid : f.kids) {
                depth = std::max(depth, depth_[kid] + 1);
                nodes = std::min(nodes + nodes_[kid], maxNodes + 1);
            }
            if (depth > kPropertyListMaxDepth)
                return fail(error, kPropertyListTooDeep,
                            format("property list nested deeper than %d levels", kPropertyListMaxDepth));
            if (nodes > maxNodes)
                return fail(error, kPropertyListMalformed,
                            "binary property list: shared objects expand too far");
            depth_[f.obj] = depth;
            nodes_[f.obj] = nodes;
            stack.pop_back();
        }
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    int offsetSize_ = 0;
    int refSize_ = 0;
    uint64_t numObjects_ = 0;
    uint64_t offsetTable_ = 0;
    std::vector<int32_t> depth_;  // 0 unvisited, -1 in progress
    std::vector<uint64_t> nodes_;
};

// --- XML pre-check -----------------------------------------------------------------
//
// The XML reader of the library recurses once per element: a document of a
// few hundred thousand nested elements overflows the stack (in any build).
// This scan counts element nesting and refuses deeper documents before the
// library sees them.

// Elements a document may nest: the <plist> element around
// kPropertyListMaxDepth levels of values (a leaf such as <string> counts
// as a level, as it does when the tree becomes a Value).
constexpr size_t kMaxXmlElementDepth = size_t(kPropertyListMaxDepth) + 1;

// Whether elements nest deeper than `limit` in `xml`. Comments, processing
// instructions, CDATA sections and declarations do not count; a document cut
// short is left to the library to refuse.
bool xmlNestsDeeperThan(std::string_view xml, size_t limit) {
    size_t depth = 0;
    size_t i = 0;
    auto skipPast = [&](size_t from, std::string_view end) {
        const size_t at = xml.find(end, from);
        i = at == std::string_view::npos ? xml.size() : at + end.size();
    };
    while ((i = xml.find('<', i)) != std::string_view::npos) {
        const std::string_view rest = xml.substr(i);
        if (rest.starts_with("<!--")) {
            skipPast(i + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            skipPast(i + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            skipPast(i + 2, "?>");
        } else if (rest.starts_with("<!")) {  // a declaration, maybe with an internal subset
            int brackets = 0;
            for (++i; i < xml.size(); ++i) {
                if (xml[i] == '[') ++brackets;
                if (xml[i] == ']') --brackets;
                if (xml[i] == '>' && brackets <= 0) break;
            }
        } else if (rest.starts_with("</")) {
            if (depth > 0) --depth;
            skipPast(i + 2, ">");
        } else {  // a start tag: attribute values may hold '>'
            char quote = 0;
            for (++i; i < xml.size(); ++i) {
                if (quote) {
                    if (xml[i] == quote) quote = 0;
                } else if (xml[i] == '"' || xml[i] == '\'') {
                    quote = xml[i];
                } else if (xml[i] == '>') {
                    break;
                }
            }
            if (i < xml.size() && xml[i - 1] != '/' && ++depth > limit) return true;
        }
    }
    return false;
}

// --- Library tree to Value --------------------------------------------------------

// Whether an integer node that reads back above INT64_MAX is a negative
// number (stored as two's complement) rather than one beyond the signed range:
// the library's XML form of the node tells them apart.
bool isNegativeInteger(plist_t node) {
    PlistPtr copy(plist_copy(node));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(copy.get(), &xml, &length);
    if (!xml) return false;
    const bool negative = std::string_view(xml, length).find("<integer>-") != std::string_view::npos;
    plist_to_xml_free(xml);
    return negative;
}

bool toValue(plist_t node, int depth, Value* out, Error* error) {
    if (depth > kPropertyListMaxDepth)
        return fail(error, kPropertyListTooDeep,
                    format("property list nested deeper than %d levels", kPropertyListMaxDepth));
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            *out = Value(b != 0);
            return true;
        }
        case PLIST_UINT: {
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            if (u > uint64_t(INT64_MAX) && !isNegativeInteger(node))
                return fail(error, kPropertyListUnsupported,
                            format("property list integer %llu is beyond the signed 64-bit range",
                                   static_cast<unsigned long long>(u)));
            *out = Value(static_cast<int64_t>(u));
            return true;
        }
        case PLIST_UID: {
            uint64_t u = 0;
            plist_get_uid_val(node, &u);
            if (u > uint64_t(INT64_MAX))
                return fail(error, kPropertyListUnsupported,
                            "property list UID beyond the signed 64-bit range");
            *out = Value(Value::Dictionary{{"UID", Value(static_cast<int64_t>(u))}});
            return true;
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            *out = Value(d);
            return true;
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            uint64_t length = 0;
            const char* s = plist_get_string_ptr(node, &length);
            *out = Value(std::string(s ? s : "", s ? length : 0));
            return true;
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* p = plist_get_data_ptr(node, &length);
            const auto* bytes = reinterpret_cast<const uint8_t*>(p);
            *out = Value(Value::Data(bytes, bytes + (p ? length : 0)));
            return true;
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            // The library hands out the fraction's magnitude: before 2001 it
            // counts back from the (truncated) whole seconds.
            const double fraction = sec < 0 ? -std::abs(usec) / 1e6 : usec / 1e6;
            *out = Value(Value::Date{kPropertyListReferenceDate + sec + fraction});
            return true;
        }
        case PLIST_ARRAY: {
            Value::Array array;
            const uint32_t n = plist_array_get_size(node);
            array.reserve(n);
            for (uint32_t i = 0; i < n; ++i) {
                Value item;
                if (!toValue(plist_array_get_item(node, i), depth + 1, &item, error)) return false;
                array.push_back(std::move(item));
            }
            *out = Value(std::move(array));
            return true;
        }
        case PLIST_DICT: {
            Value::Dictionary dict;
            // The iterator and each key are the library's malloc blocks, freed
            // also when a copy below runs out of memory.
            plist_dict_iter rawIterator = nullptr;
            plist_dict_new_iter(node, &rawIterator);
            const std::unique_ptr<void, MallocFree> iterator(rawIterator);
            for (;;) {
                char* rawKey = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iterator.get(), &rawKey, &item);
                const std::unique_ptr<char, MallocFree> key(rawKey);
                if (!item) break;
                Value v;
                if (!toValue(item, depth + 1, &v, error)) return false;
                dict.set(key ? key.get() : "", std::move(v));
            }
            *out = Value(std::move(dict));
            return true;
        }
        default:
            return fail(error, kPropertyListMalformed, "property list holds a node of unknown type");
    }
}

// --- Value to library tree -----------------------------------------------------------

// Containers deeper than the writer takes are left as they are (it refuses them).
void clampDates(Value& v, PropertyListFormat format, int depth) {
    if (depth > kPropertyListMaxDepth) return;
    if (const Value::Date* date = v.getDate()) {
        double seconds =
            std::clamp(date->secondsSince1970, kPropertyListEarliestDate, kPropertyListLatestDate);
        if (format == PropertyListFormat::XML) seconds = std::floor(seconds);
        if (!std::isnan(seconds)) v = Value(Value::Date{seconds});
    } else if (Value::Array* array = v.getArray()) {
        for (Value& item : *array) clampDates(item, format, depth + 1);
    } else if (Value::Dictionary* dict = v.getDictionary()) {
        for (const auto& entry : dict->entries())
            clampDates(*dict->find(entry.first.view()), format, depth + 1);
    }
}

bool hasNul(std::string_view s) {
    return s.find('\0') != std::string::npos;
}

plist_t fromValue(const Value& v, int depth, Error* error) {
    if (depth > kPropertyListMaxDepth) {
        fail(error, kPropertyListTooDeep,
             format("property list nested deeper than %d levels", kPropertyListMaxDepth));
        return nullptr;
    }
    switch (v.type()) {
        case Value::Type::Null:
            fail(error, kPropertyListUnsupported, "a property list cannot hold a null value");
            return nullptr;
        case Value::Type::Boolean:
            return plist_new_bool(v.asBool() ? 1 : 0);
        case Value::Type::Integer:
            return plist_new_uint(static_cast<uint64_t>(v.asInteger()));
        case Value::Type::Real:
            return plist_new_real(v.asReal());
        case Value::Type::String:
            if (hasNul(v.asString())) {
                fail(error, kPropertyListUnsupported, "a property-list string cannot hold a NUL character");
                return nullptr;
            }
            return plist_new_string(v.asString().c_str());
        case Value::Type::Data: {
            const Value::Data& d = v.asData();
            return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
        }
        case Value::Type::Date: {
            const double since2001 = v.asDate().secondsSince1970 - kPropertyListReferenceDate;
            const double whole = std::floor(since2001);
            if (!(whole >= INT32_MIN && whole <= INT32_MAX)) {
                fail(error, kPropertyListUnsupported, "date outside the range a property list can hold");
                return nullptr;
            }
            const int32_t usec =
                std::min(999999, static_cast<int32_t>(std::lround((since2001 - whole) * 1e6)));
            return plist_new_date(static_cast<int32_t>(whole), usec);
        }
        case Value::Type::Array: {
            PlistPtr array(plist_new_array());
            for (const Value& item : v.asArray()) {
                plist_t node = fromValue(item, depth + 1, error);
                if (!node) return nullptr;
                plist_array_append_item(array.get(), node);
            }
            return array.release();
        }
        case Value::Type::Dictionary: {
            PlistPtr dict(plist_new_dict());
            for (const auto& [key, item] : v.asDictionary()) {
                if (hasNul(key)) {
                    fail(error, kPropertyListUnsupported, "a property-list key cannot hold a NUL character");
                    return nullptr;
                }
                plist_t node = fromValue(item, depth + 1, error);
                if (!node) return nullptr;
                plist_dict_set_item(dict.get(), key.c_str(), node);
            }
            return dict.release();
        }
    }
    return nullptr;
}

}  // namespace

// --- reading and writing property lists --------------------------------------

std::optional<Value> readPropertyList(std::string_view bytes, Error* error) {
    if (bytes.empty()) {
        fail(error, kPropertyListMalformed, "property list is empty");
        return std::nullopt;
    }
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
        fail(error, kPropertyListMalformed, "property list larger than 4 GiB");
        return std::nullopt;
    }
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    const bool binary = plist_is_binary(bytes.data(), length);
    if (binary) {
        BinaryShape shape(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (!shape.check(error)) return std::nullopt;
    }
    if (!binary && xmlNestsDeeperThan(bytes, kMaxXmlElementDepth)) {
        fail(error, kPropertyListTooDeep,
             format("property list nested deeper than %d levels", kPropertyListMaxDepth));
        return std::nullopt;
    }
    plist_t root = nullptr;
    if (binary)
        plist_from_bin(bytes.data(), length, &root);
    else
        plist_from_xml(bytes.data(), length, &root);
    PlistPtr owner(root);
    if (!root) {
        fail(error, kPropertyListMalformed,
             binary ? "malformed binary property list" : "malformed XML property list");
        return std::nullopt;
    }
    Value v;
    if (!toValue(root, 1, &v, error)) return std::nullopt;
    return v;
}

std::optional<Value> readPropertyListFile(const std::string& path, Error* error) {
    Error readError;
    const std::optional<std::string> bytes = readFile(path, kMaxPropertyListFileBytes, &readError);
    if (!bytes) {
        fail(error, kPropertyListFileError, std::move(readError.message));
        return std::nullopt;
    }
    std::optional<Value> v = readPropertyList(*bytes, error);
    if (!v && error) error->message = path + ": " + error->message;
    return v;
}

Value::Dictionary dictionaryWithContentsOfFile(const std::string& path, Error* error) {
    std::optional<Value> v = readPropertyListFile(path, error);
    if (!v) return {};
    if (Value::Dictionary* d = v->getDictionary()) return std::move(*d);
    fail(error, kPropertyListMalformed,
         format("%s: holds a %s, not a dictionary", path.c_str(), v->typeName()));
    return {};
}

Value withPropertyListDates(Value value, PropertyListFormat format) {
    clampDates(value, format, 0);
    return value;
}

bool writePropertyList(const Value& value, PropertyListFormat format, std::string* out, Error* error) {
    PlistPtr root(fromValue(value, 1, error));
    if (!root) return false;
    // The library's bytes are freed also when the copy runs out of memory.
    char* rawBytes = nullptr;
    uint32_t length = 0;
    const bool xml = format == PropertyListFormat::XML;
    if (xml)
        plist_to_xml(root.get(), &rawBytes, &length);
    else
        plist_to_bin(root.get(), &rawBytes, &length);
    const std::unique_ptr<char, void (*)(char*)> bytes(rawBytes, xml ? plist_to_xml_free : plist_to_bin_free);
    if (!bytes)
        return fail(error, kPropertyListUnsupported,
                    xml ? "the value cannot be written as XML" : "the value cannot be written as binary");
    out->assign(bytes.get(), length);
    return true;
}

bool writePropertyListFile(const Value& value, const std::string& path, PropertyListFormat format,
                           Error* error) {
    std::string bytes;
    if (!writePropertyList(value, format, &bytes, error)) return false;
    std::string reason;
    if (!writeFileAtomically(path, std::vector<uint8_t>(bytes.begin(), bytes.end()), &reason))
        return fail(error, kPropertyListFileError, reason);
    return true;
}

}  // namespace core
