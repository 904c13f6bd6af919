#pragma once
// Errors: one exception type with a name and a reason, and always-on
// assertions that throw it with the message and the source location.
//
//   throw core::Exception("IntervalActionInit", "Init not supported. Use InitWithDuration");
//   CORE_ASSERT(child != nullptr, "Argument must be non-nil");
//
// Where throwing is impossible (destructors, C call-backs) use core::fatal.
#include <stdexcept>
#include <string>

namespace core {

// Names of the platform's generic exceptions.
inline constexpr const char* kInternalInconsistency = "InternalInconsistency";
inline constexpr const char* kRange = "Range";
inline constexpr const char* kInvalidArgument = "InvalidArgument";
inline constexpr const char* kUndefinedKey = "UndefinedKey";

class Exception : public std::runtime_error {
public:
    Exception(std::string name, std::string reason);
    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }

private:
    std::string name_;
    std::string reason_;
};

// A violated precondition: an internal-inconsistency exception whose reason
// is the assertion's message, with where it failed.
class AssertionFailure : public Exception {
public:
    AssertionFailure(std::string message, const char* function, const char* file, int line);
    const std::string& message() const { return reason(); }
    const std::string& function() const { return function_; }
    const std::string& file() const { return file_; }
    int line() const { return line_; }

private:
    std::string function_;
    std::string file_;
    int line_;
};

[[noreturn]] void assertionFailed(const std::string& message, const char* function, const char* file,
                                  int line);

// Logs the message and aborts the process.
[[noreturn]] void fatal(const std::string& message);

}  // namespace core

// Checked in every build. `message` is any expression convertible to std::string.
#define CORE_ASSERT(cond, message)                                                     \
    do {                                                                               \
        if (!(cond)) ::core::assertionFailed((message), __func__, __FILE__, __LINE__); \
    } while (0)
