/*
 * Gathers the absolute addresses of the style sheets a page refers to, without repeats and in the
 * order first met. References whose media does not hold are dropped; a linked one gives its
 * address directly, while the text of any other is scanned for imports. Each resolved address is
 * wrapped so that reads of its text add to the caller's counter, then goes into a hash set that
 * spots repeats and a vector that keeps the order.
 */
#include "platform/web/StyleSheetAddresses.h"

#include <cctype>
#include <functional>
#include <unordered_set>
#include <utility>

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
            // An unclosed comment swallows the rest of the sheet.
            at = end == std::string_view::npos ? sheet.size() : end + 2;
            continue;
        }
        if (sheet[at] != '@' || asciiLowercase(sheet.substr(at, 7)) != "@import") {
            ++at;
            continue;
        }
        at += 7;
        while (at < sheet.size() && std::isspace(static_cast<unsigned char>(sheet[at]))) ++at;
        // Here `at` may equal the sheet's size; substr then gives an empty view rather than
        // throwing.
        if (asciiLowercase(sheet.substr(at, 4)) == "url(") {
            at += 4;
            while (at < sheet.size() && std::isspace(static_cast<unsigned char>(sheet[at]))) ++at;
        }
        if (at >= sheet.size()) break;
        const char quote = sheet[at] == '"' || sheet[at] == '\'' ? sheet[at] : 0;
        if (quote) ++at;
        // Unquoted, `url(a.css)` ends at the bracket, giving `a.css`; a quoted address may hold
        // spaces, brackets or semicolons.
        const size_t end = quote ? sheet.find(quote, at) : sheet.find_first_of(") \t\r\n;", at);
        // An address with no end before the sheet runs out is dropped.
        if (end == std::string_view::npos) break;
        if (end > at) out.emplace_back(sheet.substr(at, end - at));
        at = end;
    }
    return out;
}

namespace {

// An address found. Every look at it counts (when given a count): its text
// read, hashed, or compared with another, by whatever code, so a search of
// the addresses found before counts as it goes, however it is written.
class FoundAddress {
public:
    FoundAddress(std::string text, size_t* looks) : text_(std::move(text)), looks_(looks) {}
    const std::string& text() const {
        if (looks_) ++*looks_;
        return text_;
    }
    std::string taken() && {
        text();
        return std::move(text_);
    }
    // Reads `b.text_` directly so that one comparison counts as one look, not two.
    friend bool operator==(const FoundAddress& a, const FoundAddress& b) { return a.text() == b.text_; }

private:
    std::string text_;
    size_t* looks_;
};

struct FoundAddressHash {
    size_t operator()(const FoundAddress& address) const { return std::hash<std::string>()(address.text()); }
};

}  // namespace

std::vector<std::string> styleSheetsToFetch(const std::vector<StyleReference>& references,
                                            const std::string& pageUrl, gfx::Size viewport, size_t* looks) {
    std::vector<FoundAddress> found;
    // Each address once, however many imports name it.
    std::unordered_set<FoundAddress, FoundAddressHash> seen;
    auto add = [&](const std::string& base, std::string_view reference) {
        FoundAddress absolute(resolveUrl(base, reference), looks);
        // The set takes a copy, leaving `absolute` whole to be moved into `found`.
        if (seen.insert(absolute).second) found.push_back(std::move(absolute));
    };
    for (const StyleReference& reference : references) {
        if (!mediaListMatches(reference.media, viewport)) continue;
        // A base may itself be relative, so it is resolved against the page first.
        const std::string base = reference.base.empty() ? pageUrl : resolveUrl(pageUrl, reference.base);
        if (reference.linked) {
            add(base, reference.text);
            continue;
        }
        for (const std::string& imported : importedSheets(reference.text)) add(base, imported);
    }
    std::vector<std::string> out;
    out.reserve(found.size());
    for (FoundAddress& address : found) out.push_back(std::move(address).taken());
    return out;
}

}  // namespace web
