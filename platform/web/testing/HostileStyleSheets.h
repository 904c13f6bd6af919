#pragma once
// Hostile style sheets for the media-query tests, the web benchmark and the
// fuzz seeds: each is built by code to about `bytes` long, with a name.
// Rules that never end or nest without end made the media rewriting read
// the rest of the sheet again at each one (minutes for half a megabyte);
// every one of them must be read in time linear in its length.
// Header-only; tests, benchmarks and tools only.
#include <string>
#include <vector>

namespace web::testing {

struct HostileStyleSheet {
    std::string name;
    std::string css;
};

// `unit` repeated until the text is `bytes` long or just past it.
inline std::string repeatedTo(const std::string& unit, size_t bytes) {
    std::string out;
    out.reserve(bytes + unit.size());
    while (out.size() < bytes) out += unit;
    return out;
}

// A comment `bytes` long: what a sheet of that size costs at the least.
inline std::string commentSheet(size_t bytes) {
    return "/*" + std::string(bytes > 4 ? bytes - 4 : 0, 'x') + "*/";
}

inline std::vector<HostileStyleSheet> hostileStyleSheets(size_t bytes) {
    const size_t half = bytes / 2;
    return {
        {"media without rules", repeatedTo("@media ", bytes)},
        {"import without rules", repeatedTo("@import ", bytes)},
        {"media with parentheses never closed", repeatedTo("@media (", bytes)},
        {"imports of urls never closed", repeatedTo("@import url(", bytes)},
        {"media ended by semicolons", repeatedTo("@media screen;", bytes)},
        {"media ended by braces", repeatedTo("p { @media print } ", bytes)},
        {"one long media list", "@media " + repeatedTo("(min-width: 1px), ", bytes) + "print { p {} }"},
        {"conditions nested deep",
         "@media " + std::string(half / 2, '(') + "color" + std::string(half / 2, ')') + " { p {} }"},
        {"calc nested deep", "@media (min-width: " + repeatedTo("calc(", half) + "1px" +
                                 std::string(half / 5, ')') + ") { p {} }"},
        {"a string never closed in a prelude", "@media \"" + repeatedTo("@media ", bytes)},
        {"a comment never closed in a prelude", "@media /*" + repeatedTo("@media ", bytes)},
    };
}

}  // namespace web::testing
