#pragma once
// Property lists: XML and binary property-list files to and from core::Value.
//
//   core::Error error;
//   std::optional<core::Value> v = core::readPropertyListFile(path, &error);
//   if (!v) core::log("%s", error.message.c_str());
//   core::writePropertyListFile(*v, path, core::PropertyListFormat::Binary, &error);
//
// Types: dictionary, array, string, integer (signed 64-bit), real, boolean,
// date and data map one to one (XML keeps dates to the second, binary to
// the microsecond); a keyed-archive UID reads as the dictionary
// { "UID" = n; }. A property list has no null: writing one is an error.
// Dictionaries keep the file's order.
//
// Errors never throw: the readers give nothing and the writers false, with a
// core::Error in the domain kPropertyListErrorDomain whose message says what
// is wrong (an unreadable file, malformed data, nesting deeper than
// kPropertyListMaxDepth, an integer outside the signed 64-bit range, a
// value a property list cannot hold). Writing a file goes through the one
// durable writer, core::writeFileAtomically (Documents.h): a failed or
// interrupted write leaves the old file whole.
//
// Thread safety: the functions share no state; any thread may call them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Error.h"
#include "platform/core/Value.h"

namespace core {

enum class PropertyListFormat { XML, Binary };

inline constexpr const char* kPropertyListErrorDomain = "PropertyList";
// Error codes in that domain.
enum PropertyListErrorCode {
    kPropertyListFileError = 1,    // the file cannot be read or written
    kPropertyListMalformed = 2,    // the bytes are not a property list
    kPropertyListTooDeep = 3,      // containers nested deeper than the limit
    kPropertyListUnsupported = 4,  // a value the format cannot hold
};

// Containers nested deeper than this are refused (reading and writing).
inline constexpr int kPropertyListMaxDepth = 512;

// The date property lists count from, 2001-01-01 00:00:00 UTC, in seconds
// since 1970.
inline constexpr double kPropertyListReferenceDate = 978307200.0;
// The dates a property list holds, in seconds since 1970: whole seconds
// from 2001-01-01 within the signed 32-bit range, 1932-12-13 20:45:52 UTC
// to 2069-01-19 03:14:07 UTC (and that second's fraction). Writing a date
// outside them fails with kPropertyListUnsupported.
inline constexpr double kPropertyListEarliestDate = kPropertyListReferenceDate - 2147483648.0;
inline constexpr double kPropertyListLatestDate = kPropertyListReferenceDate + 2147483647.0;
// `value` with every date in it, at any depth, as `format` writes and reads
// it back: moved into that range (an earlier date becomes the earliest, a
// later one the latest) and, for XML, to its whole second (a date that is
// not a number stays as it is, and the writer refuses it).
Value withPropertyListDates(Value value, PropertyListFormat format);

// Parses XML or binary property-list bytes (told apart by their header).
std::optional<Value> readPropertyList(std::string_view bytes, Error* error = nullptr);
// The largest property list file read; larger ones fail with kPropertyListFileError.
inline constexpr size_t kMaxPropertyListFileBytes = size_t(64) << 20;
std::optional<Value> readPropertyListFile(const std::string& path, Error* error = nullptr);

// The dictionary at the top of a property-list file, or an empty dictionary
// when the file is missing, unreadable, malformed or holds something else
// (the error, when asked for, says which).
Value::Dictionary dictionaryWithContentsOfFile(const std::string& path, Error* error = nullptr);

// Serialises `value`; false (and *out untouched) when it holds a null or is
// nested too deeply.
bool writePropertyList(const Value& value, PropertyListFormat format, std::string* out,
                       Error* error = nullptr);
bool writePropertyListFile(const Value& value, const std::string& path, PropertyListFormat format,
                           Error* error = nullptr);

}  // namespace core
