#pragma once
// Decoders of what the client sends: percent-decoding (a path's '+' kept as
// it is; a query's or form's '+' a blank, as web forms send one), query and
// form strings split at '&' and the first '=', and multipart bodies (read tolerantly: the closing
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
// stays as it is; '+' stays '+' (a path's).
std::string percentDecode(std::string_view text);
// The same with '+' read as a blank (application/x-www-form-urlencoded: a
// query's or a form body's names and values).
std::string formDecode(std::string_view text);

// "a=1&b&c=%20&d=+" → {a,1} {b,""} {c," "} {d," "}; empty pieces are skipped.
Params parseQuery(std::string_view text);

// The boundary named by a multipart Content-Type; nullopt when the type is
// not multipart/form-data or names no boundary.
std::optional<std::string> multipartBoundary(std::string_view contentType);

// The parts of a multipart body; nullopt when the body does not start with
// the boundary's first marker.
std::optional<std::vector<Part>> parseMultipart(std::string_view body, std::string_view boundary);

}  // namespace testserver
