#pragma once
// A reported failure: the error value that operations hand back (through an
// out-pointer or a call-back) when they fail by return value rather than by
// exception. `domain` names the layer that failed, `code` is its number in
// that domain, `message` one line for people (empty when a domain defines
// none, e.g. the JSON deserializer's missing-input error).
#include <string>
#include <utility>

namespace core {

struct Error {
    std::string domain;
    int code = 0;
    std::string message;

    friend bool operator==(const Error&, const Error&) = default;
};

// Stores an error through an optional out-pointer.
inline void setError(Error* out, std::string domain, int code, std::string message) {
    if (out) *out = Error{std::move(domain), code, std::move(message)};
}

// For operations that answer false on failure with the reason beside it:
// stores the reason through an optional out-pointer and answers false.
inline bool failWithReason(std::string* out, std::string reason) {
    if (out) *out = std::move(reason);
    return false;
}

}  // namespace core
