#pragma once
// An id put into a request path, percent-encoded as one segment: an id
// holding "/", "?", "#" or ".." cannot change which resource is asked for.
#include <string>
#include <string_view>

#include "platform/core/PercentEncoding.h"

inline std::string OFPathSegment(std::string_view id) {
    return core::percentEncoded(id);
}
