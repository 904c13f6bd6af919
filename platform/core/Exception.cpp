/*
 * Builds the exceptions and the two ways to stop on a broken rule: assertionFailed logs and then
 * throws, so a caller can catch it, while fatal logs and aborts.
 */
#include "platform/core/Exception.h"

#include <cstdlib>

#include "platform/core/Log.h"

namespace core {

// The base is initialised first and copies both strings into what(), as in "Range: bad index";
// only then are they moved into the members.
Exception::Exception(std::string name, std::string reason)
    : std::runtime_error(name + ": " + reason), name_(std::move(name)), reason_(std::move(reason)) {}

AssertionFailure::AssertionFailure(std::string message, const char* function, const char* file, int line)
    : Exception(kInternalInconsistency, std::move(message)), function_(function), file_(file), line_(line) {}

void assertionFailed(const std::string& message, const char* function, const char* file, int line) {
    log("*** Assertion failure in %s, %s:%d: %s", function, file, line, message.c_str());
    throw AssertionFailure(message, function, file, line);
}

void fatal(const std::string& message) {
    log("FATAL: %s", message.c_str());
    std::abort();
}

}  // namespace core
