#include "platform/web/PageResources.h"

#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/web/AsciiText.h"
#include "platform/web/TextEncoding.h"
#include "platform/web/WebUrl.h"

namespace web {
namespace {

// The addresses of a style sheet's @import rules, as written ("a.css",
// url(a.css), url("a.css")). Comments are skipped.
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

}  // namespace

PageResources::PageResources(std::function<void(Kind)> arrived) : arrived_(std::move(arrived)) {}

PageResources::~PageResources() {
    clear();
}

const gfx::Image* PageResources::image(const std::string& url) {
    auto it = entries_.find(url);
    return it != entries_.end() && it->second.state == State::Ready ? it->second.image.get() : nullptr;
}

const std::string* PageResources::styleSheet(const std::string& url) {
    auto it = entries_.find(url);
    return it != entries_.end() && it->second.state == State::Ready && it->second.kind == Kind::StyleSheet
               ? &it->second.styleSheet
               : nullptr;
}

void PageResources::want(const std::string& url, Kind kind) {
    if (entries_.count(url)) return;
    if (entries_.size() >= kMaxResources) {
        if (!loggedOverflow_)
            core::log("WebView: more than %zu images and style sheets; the rest are left out", kMaxResources);
        loggedOverflow_ = true;
        return;
    }
    Entry& e = entries_[url];
    e.kind = kind;
    e.state = isHttpUrl(url) ? State::Wanted : State::Failed;
}

void PageResources::startWanted() {
    for (auto& [url, e] : entries_) {
        if (e.state != State::Wanted) continue;
        net::UrlRequest request;
        request.url = url;
        request.maxBodyBytes = e.kind == Kind::Image ? kMaxImageBytes : kMaxStyleSheetBytes;
        e.state = State::Loading;
        const std::string key = url;
        e.loader =
            PageLoader::start(request, {{},
                                        [this, key](const net::UrlResponse& response, std::string body) {
                                            finish(key, &response, std::move(body));
                                        },
                                        [this, key](const core::Error&) { finish(key, nullptr, {}); }});
        if (!e.loader) e.state = State::Failed;
    }
}

void PageResources::finish(const std::string& url, const net::UrlResponse* response, std::string body) {
    auto it = entries_.find(url);
    if (it == entries_.end()) return;
    Entry& e = it->second;
    e.loader.reset();
    e.state = State::Failed;
    if (response && response->statusCode >= 200 && response->statusCode < 300) {
        if (e.kind == Kind::Image) {
            e.image = gfx::Image::imageWithData(body.data(), body.size());
            if (e.image) e.state = State::Ready;
        } else {
            const std::string* contentType = response->valueForHTTPHeaderField("Content-Type");
            e.styleSheet =
                decodeStyleSheet(body, contentType ? charsetOfContentType(*contentType) : "", pageCharset_)
                    .text;
            e.state = State::Ready;
            wantImports(url, e.styleSheet, e.importDepth);
        }
    }
    if (arrived_) arrived_(e.kind);
}

void PageResources::wantImports(const std::string& url, const std::string& sheet, int depth) {
    if (depth >= kMaxImportDepth) return;
    bool wanted = false;
    for (const std::string& reference : importedSheets(sheet)) {
        const std::string absolute = resolveUrl(url, reference);
        if (entries_.count(absolute) ||
            pending(Kind::StyleSheet) + ready(Kind::StyleSheet) >= size_t(kMaxStyleSheets))
            continue;
        want(absolute, Kind::StyleSheet);
        if (auto it = entries_.find(absolute); it != entries_.end()) {
            it->second.importDepth = depth + 1;
            wanted = true;
        }
    }
    if (wanted) startWanted();
}

void PageResources::clear() {
    for (auto& [url, e] : entries_)
        if (e.loader) e.loader->cancel();
    entries_.clear();
    loggedOverflow_ = false;
}

void PageResources::cancelPending() {
    for (auto& [url, e] : entries_) {
        if (e.loader) e.loader->cancel();
        e.loader.reset();
        if (e.state == State::Wanted || e.state == State::Loading) e.state = State::Failed;
    }
}

size_t PageResources::ready(Kind kind) const {
    size_t n = 0;
    for (const auto& [url, e] : entries_)
        if (e.kind == kind && e.state == State::Ready) ++n;
    return n;
}

size_t PageResources::pending(Kind kind) const {
    size_t n = 0;
    for (const auto& [url, e] : entries_)
        if (e.kind == kind && (e.state == State::Wanted || e.state == State::Loading)) ++n;
    return n;
}

}  // namespace web
