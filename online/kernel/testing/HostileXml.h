#pragma once
// Hostile and malformed XML texts for the kernel's XML parser and document,
// as (name, bytes): the one place the tests and the fuzz seed writer take
// them from. Large inputs are built here by code. Header-only.
#include <string>
#include <utility>
#include <vector>

namespace kernel::testing {

// Names of the inputs below that are valid XML (everything else must fail).
inline constexpr const char* kHostileXmlValid[] = {"attributes-200000", "children-80000-same-name"};

// A document element with `count` attributes a0="" a1="" ...; with
// `duplicateLast`, the last one repeats the first name.
inline std::string xmlWithAttributes(size_t count, bool duplicateLast) {
    std::string text = "<e";
    for (size_t i = 0; i < count; ++i)
        text += " a" + std::to_string(duplicateLast && i + 1 == count ? 0 : i) + "=''";
    return text + "/>";
}

// A document element with `count` children <c>i</c>.
inline std::string xmlWithSameNamedChildren(size_t count) {
    std::string text = "<r>";
    for (size_t i = 0; i < count; ++i) text += "<c>" + std::to_string(i) + "</c>";
    return text + "</r>";
}

inline std::vector<std::pair<std::string, std::string>> hostileXmlDocuments() {
    return {
        // Names: characters that are not name characters by XML 1.0.
        {"name-multiplication-sign", "<a\xC3\x97/>"},  // U+00D7
        {"name-starts-with-combining-mark",
         "<\xCC\x80"
         "a/>"},  // U+0300
        {"name-with-en-quad",
         "<a\xE2\x80\x80"
         "b/>"},                                                 // U+2000
        {"attribute-name-division-sign", "<a b\xC3\xB7='1'/>"},  // U+00F7
        {"end-tag-greek-question-mark", "<a></a\xCD\xBE>"},      // U+037E
        {"name-truncated-sequence", "<a\xC3"},
        {"name-overlong-sequence", "<a\xC1\x81/>"},
        // Many attributes, and one duplicate after them: the duplicate check
        // must stay linear.
        {"attributes-200000", xmlWithAttributes(200000, false)},
        {"attributes-200000-last-duplicate", xmlWithAttributes(200000, true)},
        // Many children of one name, read one by one by name.
        {"children-80000-same-name", xmlWithSameNamedChildren(80000)},
    };
}

}  // namespace kernel::testing
