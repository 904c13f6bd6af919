#pragma once
// Test helpers of the JSON suites and the score-server suites (json_testing).
#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

#include "json/CJSONDeserializer.h"
#include "platform/core/Error.h"
#include "platform/core/Value.h"

// Bytes in a heap buffer of exactly their size, so that a read one byte past
// the end is caught by the address sanitizer (a std::string would hide it
// behind its terminating zero).
struct ExactBytes {
    explicit ExactBytes(std::string_view s) : size(s.size()), bytes(new char[s.empty() ? 1 : s.size()]) {
        std::copy(s.begin(), s.end(), bytes.get());
    }
    std::string_view view() const { return {bytes.get(), size}; }

    size_t size;
    std::unique_ptr<char[]> bytes;
};

// What the deserializer made of some bytes (held in an exact buffer).
struct Outcome {
    std::optional<core::Value> value;
    core::Error error;
};

inline Outcome read(std::string_view text) {
    ExactBytes bytes(text);
    Outcome o;
    o.value = CJSONDeserializer::deserializer()->deserialize(bytes.view(), &o.error);
    return o;
}

namespace core {
// Failure messages show values by their description.
inline void PrintTo(const Value& v, std::ostream* os) {
    *os << v.description();
}
}  // namespace core
