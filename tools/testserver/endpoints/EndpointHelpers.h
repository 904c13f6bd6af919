#pragma once
// Small pieces the social and account endpoint tables share: a <resources> reply, the calling user and a path
// segment.
//
// Pure helpers; any thread (the model takes its own lock).
#include <string>

#include "tools/testserver/Message.h"
#include "tools/testserver/Model.h"
#include "tools/testserver/OAuthVerifier.h"

namespace testserver::endpoints {

inline Reply resources(const std::string& inner) {
    return Reply::xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources>" + inner + "</resources>");
}

// The user of the request's access token (authorise() let it through); 0 when none.
inline int callerOf(Model& m, const oauth::Verdict& v) {
    return m.userForAccessToken(v.token).value_or(0);
}

// The path's segment at `index` ("users/7/x.xml": 1 is "7", 2 is "x"), a
// trailing ".xml" dropped; "" past the end.
inline std::string pathSegment(const Request& r, size_t index) {
    std::string path = r.path;
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    size_t start = 0;
    for (size_t i = 0; i < index; ++i) {
        start = path.find('/', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    std::string segment = path.substr(start, path.find('/', start) - start);
    if (segment.size() > 4 && segment.ends_with(".xml")) segment.resize(segment.size() - 4);
    return segment;
}

}  // namespace testserver::endpoints
