/*
 * Turns printf-style patterns into strings, with vformat doing the work for the variadic
 * functions, and builds the "<Class = address | details>" text used to describe objects.
 */
#include "platform/core/Format.h"

#include <cstdint>
#include <cstdio>

#include "platform/core/Object.h"

namespace core {

std::string vformat(const char* fmt, va_list args) {
    char small[256];
    va_list copy;
    // The first pass consumes its argument list, so it gets a copy and args stays usable for a
    // second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    // n leaves out the NUL: 255 characters still fit the buffer, 256 need the second pass.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n), '\0');
    // The extra byte lets the NUL land on the string's own terminator.
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    return out;
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = vformat(fmt, args);
    va_end(args);
    return s;
}

std::string withObject(std::string pattern, const std::string& argument) {
    // Only the first "%@" is replaced; a pattern without one comes back unchanged.
    if (const size_t at = pattern.find("%@"); at != std::string::npos) pattern.replace(at, 2, argument);
    return pattern;
}

std::string addressString(const void* p) {
    // Keeps the low 32 bits: 0x7F12345678 gives "12345678", so the text need not be unique.
    return format("%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(p) & 0xFFFFFFFFu));
}

std::string describe(const Object* o, const char* fmt, ...) {
    std::string s = "<";
    s.append(o->className()).append(" = ").append(addressString(o));
    if (fmt) {
        va_list args;
        va_start(args, fmt);
        s.append(" | ").append(vformat(fmt, args));
        va_end(args);
    }
    s.push_back('>');
    return s;
}

}  // namespace core
