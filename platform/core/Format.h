#pragma once
// printf-style formatting into std::string, and the description helper.
#include <cstdarg>
#include <string>

namespace core {

class Object;

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));

// `pattern` with its first "%@" standing for `argument`; the pattern is
// never used as a format (it may come from a server), and a pattern
// without "%@" is answered as it is.
std::string withObject(std::string pattern, const std::string& argument);

// The low 32 bits of an address as eight upper-case hex digits.
std::string addressString(const void* p);

// "<ClassName = 0A1B2C3D | fields>" where fields is formatted from `fmt`;
// with a null `fmt` the result is "<ClassName = 0A1B2C3D>".
std::string describe(const Object* o, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace core
