#pragma once
// CJSONDeserializer: the entry point of the JSON reader. Each call makes a
// scanner for the data (encoding detection included). Between calls the
// deserializer keeps the scanner's scratch stacks, so reading many documents
// with one deserializer reuses their memory (it keeps room for the largest
// container read so far until it is released). Not thread-safe: one
// deserializer per thread.
//
//   core::Error error;
//   auto value = CJSONDeserializer::deserializer()->deserialize(bytes, &error);
//   if (!value) core::log("%s", error.message.c_str());
//
// Missing or empty data fails with (json::kDeserializerErrorDomain, -1) and
// no message; parse failures carry the scanner's domain and code. Anything
// after the top-level value is ignored.
#include <optional>
#include <string_view>

#include "json/CJSONScanner.h"
#include "platform/core/Error.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"

class CJSONDeserializer : public core::Object {
public:
    static core::Ref<CJSONDeserializer> deserializer();

    // Any JSON value (leading white space skipped).
    std::optional<core::Value> deserialize(std::string_view data, core::Error* error);
    // A JSON object that starts at the first byte (leading white space fails
    // with json::kDictionaryNotStarted).
    std::optional<core::Value::Dictionary> deserializeAsDictionary(std::string_view data, core::Error* error);

protected:
    CJSONDeserializer() = default;

private:
    CJSONScanner::Scratch scratch_;
};

// The dictionary of JSON text whose top-level value (after white space) is
// an object. Any other top-level value fails with json::kDictionaryNotStarted.
std::optional<core::Value::Dictionary> dictionaryWithJSONData(std::string_view data, core::Error* error);
