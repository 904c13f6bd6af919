#pragma once
// multipart/form-data bodies: the parts between "--<boundary>" delimiter
// lines, closed with "--<boundary>--", and a fresh boundary that none of the
// parts holds.
//
// A body is refused (null) rather than sent cut in two: when a part's name,
// file name or bytes hold the boundary, or a name or file name holds a
// carriage return, a line feed or a double quote (it would end its header
// line or its quoted parameter).
//
// Plain functions; any thread (freshMultipartBoundary reads the process's
// random source).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

struct MultipartPart {
    std::string name;         // Content-Disposition's name; left out when empty
    std::string filename;     // Content-Disposition's filename; left out when empty
    std::string contentType;  // a Content-Type line; left out when empty
    std::string bytes;
};

// "--B\r\n" part "\r\n--B\r\n" part … "\r\n--B--\r\n" ("--B--\r\n" without
// parts); each part is "Content-Disposition: form-data[; name=\"n\"]
// [; filename=\"f\"]\r\n[Content-Type: t\r\n]\r\n<bytes>". Null as above.
std::optional<std::string> multipartBody(const std::vector<MultipartPart>& parts, std::string_view boundary);

// A boundary of kFreshBoundaryPrefix and random letters and digits that
// occurs in no part's name, file name or bytes, new on every call.
inline constexpr std::string_view kFreshBoundaryPrefix = "----VarnotrekFormBoundary";
std::string freshMultipartBoundary(const std::vector<MultipartPart>& parts);

// "multipart/form-data; boundary=<boundary>".
std::string multipartContentType(std::string_view boundary);

}  // namespace net
