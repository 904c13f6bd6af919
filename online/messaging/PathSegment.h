#pragma once
// An id put into a request path, percent-encoded as one segment: an id
// holding "/", "?", "#" or ".." cannot change which resource is asked for.
#include <string>
#include <string_view>

#include "online/kernel/oauth/OAuthURLRequest.h"

namespace messaging {

inline std::string pathSegment(std::string_view id) {
    return OAuth::escape(id);
}

}  // namespace messaging
