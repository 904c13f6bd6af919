#include "platform/web/StyleSheetAddresses.h"

#include <cctype>
#include <unordered_set>

#include "platform/web/AsciiText.h"
#include "platform/web/MediaQueries.h"
#include "platform/web/WebUrl.h"

namespace web {

std::vector<std::string> importedSheets(std::string_view sheet) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < sheet.size()) {
        if (sheet.compare(at, 2, "/*") == 0) {
            const size_t end = sheet.find("*/", at + 2);
            at = end == std::string_view::npos ? sheet.size() : end + 2;
            continue;
        }
        if (sheet[at] != '@' || asciiLowercase(sheet.substr(at, 7)) != "@import") {
            ++at;
            continue;
        }
        at += 7;
        while (at < sheet.size() && std::isspace(static_cast<unsigned char>(sheet[at]))) ++at;
        if (asciiLowercase(sheet.substr(at, 4)) == "url(") {
            at += 4;
            while (at < sheet.size() && std::isspace(static_cast<unsigned char>(sheet[at]))) ++at;
        }
        if (at >= sheet.size()) break;
        const char quote = sheet[at] == '"' || sheet[at] == '\'' ? sheet[at] : 0;
        if (quote) ++at;
        const size_t end = quote ? sheet.find(quote, at) : sheet.find_first_of(") \t\r\n;", at);
        if (end == std::string_view::npos) break;
        if (end > at) out.emplace_back(sheet.substr(at, end - at));
        at = end;
    }
    return out;
}

namespace {

// Address equality that counts its calls (when given a count).
struct CountedEqual {
    size_t* count;
    bool operator()(const std::string& a, const std::string& b) const {
        if (count) ++*count;
        return a == b;
    }
};

}  // namespace

std::vector<std::string> styleSheetsToFetch(const std::vector<StyleReference>& references,
                                            const std::string& pageUrl, gfx::Size viewport,
                                            size_t* comparisons) {
    std::vector<std::string> out;
    // Each address once, however many imports name it.
    std::unordered_set<std::string, std::hash<std::string>, CountedEqual> seen(0, std::hash<std::string>(),
                                                                               CountedEqual{comparisons});
    auto add = [&](const std::string& base, std::string_view reference) {
        std::string absolute = resolveUrl(base, reference);
        if (seen.insert(absolute).second) out.push_back(std::move(absolute));
    };
    for (const StyleReference& reference : references) {
        if (!mediaListMatches(reference.media, viewport)) continue;
        const std::string base = reference.base.empty() ? pageUrl : resolveUrl(pageUrl, reference.base);
        if (reference.linked) {
            add(base, reference.text);
            continue;
        }
        for (const std::string& imported : importedSheets(reference.text)) add(base, imported);
    }
    return out;
}

}  // namespace web
