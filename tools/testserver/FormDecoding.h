#pragma once
// Decoders of what the client sends: percent-decoding ('+' kept as it is,
// as the client escapes a blank as %20), query and form strings split at '&'
// and the first '=', and multipart bodies (read tolerantly: the closing
// marker may lack its CRLF or be missing).
//
// Pure functions; any thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/testserver/Message.h"

namespace testserver {

// %XX sequences decoded (either case); a '%' not followed by two hex digits
// stays as it is; '+' stays '+'.
std::string percentDecode(std::string_view text);

// "a=1&b&c=%20" → {a,1} {b,""} {c," "}; empty pieces are skipped.
Params parseQuery(std::string_view text);

// The boundary named by a multipart Content-Type; nullopt when the type is
// not multipart/form-data or names no boundary.
std::optional<std::string> multipartBoundary(std::string_view contentType);

// The parts of a multipart body; nullopt when the body does not start with
// the boundary's first marker.
std::optional<std::vector<Part>> parseMultipart(std::string_view body, std::string_view boundary);

}  // namespace testserver
