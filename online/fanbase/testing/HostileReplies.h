#pragma once
// Hostile and malformed replies of the social network's REST interface, as
// (name, bytes): the one place the connector's tests and the fuzz seed
// writer take them from. None is a reply: each must be refused with an
// error of kFBXmlErrorDomain. Large inputs are built here by code.
// Header-only.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace fanbase::testing {

// `levels` elements each holding the next, `open` opening each one (`close`
// closing it, or nothing to leave them open), with `leaf` in the innermost.
inline std::string nestedElements(size_t levels, const std::string& open, const std::string& close,
                                  const std::string& leaf = "x") {
    std::string text;
    text.reserve(levels * (open.size() + close.size()) + leaf.size());
    for (size_t i = 0; i < levels; ++i) text += open;
    text += leaf;
    for (size_t i = 0; i < levels; ++i) text += close;
    return text;
}

// The deepest reply accepted (`levels` = the handler's limit) is the
// connector's own test; these are past it, the first by one level.
inline std::vector<std::pair<std::string, std::string>> hostileFanbaseReplies() {
    constexpr size_t kDeep = 100000;  // 700 KB of <a></a>
    return {
        {"nested-65", nestedElements(65, "<a>", "</a>")},
        {"nested-100000", nestedElements(kDeep, "<a>", "</a>")},
        {"nested-100000-never-closed", nestedElements(kDeep, "<a>", "")},
        {"lists-nested-100000", nestedElements(kDeep, "<l list=\"true\">", "</l>")},
        {"session-reply-nested-100000", "<auth_getSession_response><session_key>k</session_key><uid>5</uid>" +
                                            nestedElements(kDeep, "<secret>", "</secret>") +
                                            "</auth_getSession_response>"},
        {"error-request-args-nested-100000",
         "<error_response><error_code>1</error_code><request_args list=\"true\">" +
             nestedElements(kDeep, "<arg list=\"true\">", "</arg>") + "</request_args></error_response>"},
        {"two-roots", "<a/><b/>"},
        {"undefined-entity", "<a>&bogus;</a>"},
        {"external-entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>"},
    };
}

}  // namespace fanbase::testing
