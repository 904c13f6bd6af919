#pragma once
// An id put into a request path, percent-encoded as one segment: an id
// holding "/", "?", "#" or ".." cannot change which resource is asked for.
// A whole "." or ".." has its dots escaped too, or the URL layer would take
// it for a step within the path.
#include <string>
#include <string_view>

#include "platform/core/PercentEncoding.h"

inline std::string OFPathSegment(std::string_view id) {
    if (id == ".") return "%2E";
    if (id == "..") return "%2E%2E";
    return core::percentEncoded(id);
}
