#pragma once
// Hostile pages for the web view's limit tests and the fuzz seeds: each is
// built by code, with whether the limits refuse it and the words the
// refusal names. Header-only; tests and tools only.
#include <string>
#include <vector>

namespace web::testing {

struct HostileHtml {
    std::string name;
    std::string html;
    bool refused = false;
    std::string reason;  // part of the refusal when refused
};

inline std::string repeated(const std::string& unit, size_t times) {
    std::string out;
    out.reserve(unit.size() * times);
    for (size_t i = 0; i < times; ++i) out += unit;
    return out;
}

inline std::vector<HostileHtml> hostileHtmlPages() {
    // 250 formatting elements (within the depth limit), each cloned again for every block.
    std::string cloneBomb = "<div>";
    for (int i = 0; i < 250; ++i) cloneBomb += "<b id=" + std::to_string(i) + ">";
    cloneBomb += "</div>" + repeated("<div>x</div>", 5000);
    std::string manyAttributes = "<p";
    for (int i = 0; i < 20000; ++i) manyAttributes += " a" + std::to_string(i) + "=1";
    manyAttributes += ">attributes</p>";
    return {
        {"over two megabytes", "<p>" + std::string(size_t(2) << 20, 'x') + "</p>", true, "larger than"},
        {"two megabytes in a comment", "<!--" + std::string((size_t(2) << 20) - 8, 'x') + "-->", false, ""},
        {"20001 start tags", repeated("<b>", 20001), true, "tags"},
        {"tables imply more elements than tags", repeated("<table><td>x</td></table>", 6000), true,
         "elements"},
        {"depth 257", repeated("<div>", 255) + "deep", true, "deeper than 256"},
        {"depth 256", repeated("<div>", 254) + "deep", false, ""},
        {"formatting elements cloned for every block", cloneBomb, true, "too large a document"},
        {"a page of short words", repeated("a ", 125001), true, "runs of text"},
        // No blanks: the container makes a word of each letter (its break opportunities).
        {"a page of kanji", "<p>" + repeated("\u6f22\u5b57", 125001) + "</p>", true, "runs of text"},
        {"a page of Thai", "<p>" + repeated("\u0e20\u0e32\u0e29\u0e32", 62501) + "</p>", true,
         "runs of text"},
        {"a megabyte attribute", "<p title=\"" + std::string(size_t(1) << 20, 'x') + "\">t</p>", false, ""},
        {"twenty thousand attributes", manyAttributes, false, ""},
        {"tags that are text", "<script>" + repeated("if(a<b)", 30000) + "</script>", true, "tags"},
        {"cells out of place", repeated("<div style=\"display:table-cell\">", 200) + "x", true, "nested"},
        {"tables in tables", repeated("<table><tr><td>", 9) + "x", true, "tables nested more than 8"},
        {"tables eight deep", repeated("<table><tr><td>", 8) + "x", false, ""},
        // Nesting the parser takes time for with the square of its depth: refused by the scan of the text.
        {"ten thousand nested b", repeated("<b>", 10000), true, "deeper than 256"},
        {"nested b and div behind a head, comments and a sheet",
         "<html><head><title>a <b> title</title><style>b::after{content:'<b>'}</style></head><body>"
         "<!-- <p> --><p title='>'>x</p>" +
             repeated("<div class=\"x\"><b>word ", 3000),
         true, "deeper than 256"},
        {"nested span with void elements between", repeated("<span><br><img src=a.png>x", 5000), true,
         "deeper than 256"},
        // Tags that look nested and are not: within the limits.
        {"b in a comment, a sheet, an attribute and a select",
         "<!--" + repeated("<b>", 3000) + "--><style>" + repeated("<b>", 3000) + "</style><p title=\"" +
             repeated("<b>", 3000) + "\">p</p><select>" + repeated("<b>", 3000) + "</select>",
         false, ""},
        {"b each closed", repeated("<b>x</b>", 5000), false, ""},
        {"paragraphs each closing the last", repeated("<p>x", 5000), false, ""},
        {"unclosed everything", repeated("<p><b><i><a href=x><table><tr><td>", 25), true, "tables nested"},
    };
}

}  // namespace web::testing
