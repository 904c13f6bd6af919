#pragma once
// Percent-escaping of request parameter names and values.
//
// convertToValidParameter escapes, byte by byte of the UTF-8 text, every
// byte except the ASCII letters, digits, '-' and '_' (so every character a
// URL must escape, and also ! @ # $ % ^ & * ( ) + = \ [ ] { } | ' ; : " / . ,
// < > ? ` ~ and the space), as %XX with upper-case hex digits.
// convertFromValidParameter turns every %XX back into its byte; a '%' not
// followed by two hex digits stays as it is; nullopt when the result is not
// UTF-8.
//
// Pure functions; any thread.
#include <optional>
#include <string>
#include <string_view>

namespace OFStringUtility {

std::string convertToValidParameter(std::string_view text);
std::optional<std::string> convertFromValidParameter(std::string_view text);

}  // namespace OFStringUtility
