#pragma once
// The images and style sheets of the page a web view shows, fetched through
// PageLoader and kept until the next page. The document asks for what it
// needs while it is parsed and laid out (WebResources); the web view starts
// what was asked for afterwards (startWanted) and hears of each arrival or
// failure through `arrived`, to lay the page out again or parse it again
// with its style sheets.
//
// Limits: at most kMaxResources per page (more are never fetched, logged
// once), images up to kMaxImageBytes and decodable as PNG, JPEG or GIF, style
// sheets up to kMaxStyleSheetBytes, read in their charset as UTF-8; only
// http(s). A failed resource stays
// missing: the page shows without it.
//
// Imports: when a style sheet arrives, the sheets it imports (@import) are
// asked for at once, before its arrival is reported, so a chain of imports
// arrives while pending(StyleSheet) stays above 0 and the page is parsed
// again once, not once a level; no deeper than WebResources::kMaxImportDepth
// and no more than kMaxStyleSheets sheets a page.
//
// Ownership: owned by the web view; cancels its loads when cleared or
// destroyed. Main thread only.
#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "platform/core/Ref.h"
#include "platform/gfx/Image.h"
#include "platform/web/PageLoader.h"
#include "platform/web/WebDocument.h"

namespace web {

class PageResources : public WebResources {
public:
    static constexpr size_t kMaxResources = 64;
    static constexpr size_t kMaxImageBytes = size_t(8) << 20;
    static constexpr size_t kMaxStyleSheetBytes = size_t(512) << 10;

    explicit PageResources(std::function<void(Kind kind)> arrived);
    ~PageResources() override;
    PageResources(const PageResources&) = delete;
    PageResources& operator=(const PageResources&) = delete;

    const gfx::Image* image(const std::string& url) override;
    const std::string* styleSheet(const std::string& url) override;
    void want(const std::string& url, Kind kind) override;

    // The charset of the page the style sheets belong to: theirs when they
    // declare none (TextEncoding.h).
    void setPageCharset(std::string charset) { pageCharset_ = std::move(charset); }
    // Starts the loads of what was wanted since the last call.
    void startWanted();
    // Cancels the loads under way; what arrived stays.
    void cancelPending();
    // Cancels every load and forgets every resource.
    void clear();
    // Loads of that kind under way or not started yet.
    size_t pending(Kind kind) const;
    size_t pending() const { return pending(Kind::Image) + pending(Kind::StyleSheet); }
    // Resources of that kind that arrived whole.
    size_t ready(Kind kind) const;

private:
    enum class State { Wanted, Loading, Ready, Failed };
    struct Entry {
        Kind kind = Kind::Image;
        State state = State::Wanted;
        core::Ref<gfx::Image> image;
        std::string styleSheet;
        core::Ref<PageLoader> loader;
        int importDepth = 1;  // style sheets: 1 linked from the page, 2 imported by such a sheet…
    };
    // Asks for the sheets `sheet` (at `url`, `depth` deep) imports.
    void wantImports(const std::string& url, const std::string& sheet, int depth);
    void finish(const std::string& url, const net::UrlResponse* response, std::string body);

    std::function<void(Kind)> arrived_;
    std::map<std::string, Entry> entries_;
    std::string pageCharset_;
    bool loggedOverflow_ = false;
};

}  // namespace web
