#pragma once
// One page: HTML parsed and laid out by the layout engine (litehtml) over
// our document container, drawn into a bitmap context, asked for links,
// metas, its title and body, and dumped as text for tests.
//
//   std::string why;
//   auto page = web::WebDocument::parse(html, "https://api.zz.test/help.iphone", {}, &why);
//   page->layout(320);
//   page->draw(*context, gfx::Rect{{0, 0}, {320, 480}});
//   page->linkAt({40, 120});          // "zaruzudiv:push?Leaderboard"
//
// Parsing first checks the page against its limits (HtmlLimits.h), then
// counts the engine's own tree again (elements, depth); a page over a limit
// is refused (null, with the reason), never laid out.
//
// What the engine lacks and the container adds: the `bgcolor` attribute of
// `body` and the `height` attribute of `table` (presentational hints, below
// the page's own styles). The page's `style` elements and attributes apply;
// `link` style sheets and images come from the resources (below): a page
// is built with the sheets that are there (check names those to fetch
// first), and laid out again once images arrive. There is no scripting.
//
// Coordinates are CSS pixels, which the web view draws one per point.
//
// Ownership: the document owns the engine's tree and its fonts; the
// resources object is the caller's and must outlive the document.
// Threads: one thread at a time per document (the main thread in the view).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/web/HtmlLimits.h"
#include "platform/web/WebForms.h"

namespace web {

// Images and style sheets a page refers to, by absolute URL. The document
// asks for what it needs while it is parsed, laid out and drawn; null means
// not there (yet): the document then asks `want`, draws without it and is
// told to lay out again by its owner when it arrives.
class WebResources {
public:
    // Style sheets import one another at most this deep (a linked sheet is
    // level 1), and a page has at most this many of them in all; deeper or
    // further imports are left out (logged).
    static constexpr int kMaxImportDepth = 8;
    static constexpr int kMaxStyleSheets = 32;

    enum class Kind { Image, StyleSheet };
    virtual ~WebResources() = default;
    // The picture's pixels to draw (at any size: they are scaled to the place
    // the page gives them).
    virtual const gfx::Image* image(const std::string& url) = 0;
    // The picture's own size, which the layout uses; by default its pixels'.
    virtual std::optional<gfx::PixelSize> imageSize(const std::string& url) {
        const gfx::Image* pixels = image(url);
        if (!pixels) return std::nullopt;
        return pixels->pixelSize();
    }
    // The page draws the picture `drawn` device pixels large (askForPictures).
    virtual void wantPixels(const std::string& /*url*/, gfx::PixelSize /*drawn*/) {}
    virtual const std::string* styleSheet(const std::string& url) = 0;
    virtual void want(const std::string& url, Kind kind) = 0;
};

// Attributes of `body` that replace the page's own (a value) or remove them
// (nullopt): the script bridge's orientation attribute and class.
using BodyAttributes = std::map<std::string, std::optional<std::string>>;

class WebDocument {
public:
    struct Options {
        // The visible area in CSS pixels (media queries, percentages of the viewport).
        gfx::Size viewport{320, 480};
        HtmlLimits limits;
        BodyAttributes bodyAttributes;
        WebResources* resources = nullptr;  // none: no images, no linked style sheets
        // The charset the transport declared for the page's bytes (the HTTP
        // Content-Type's); "" for none: a byte-order mark, a meta or UTF-8
        // decide (TextEncoding.h). For a page's text read again
        // (receivedBytes above 0), which is UTF-8, the charset its bytes
        // were first read as (charset(): what its forms send in).
        std::string charset;
        // Above 0: `html` is a page's text read again (its UTF-8, from
        // history or to parse it again), which had this many bytes as
        // received; the byte limit counts those. 0: `html` as received.
        size_t receivedBytes = 0;
        // The markup passed the checking parse before (the same text parsed
        // again with its style sheets): only the counts after parsing are
        // kept, and the cut points and long options are those that parse
        // found (cutPoints() and longOptions() of the page parsed before).
        bool markupChecked = false;
        std::vector<size_t> cutPoints;
        std::vector<LongOptionText> longOptions;
        // Above 0: the page is never shown below this many page pixels (the
        // viewer's cut). A longer page is then built, styled and laid out
        // only from its markup up to a cut point a little past that
        // (HtmlLimits.h: the start of an element directly in `body`, after
        // everything the whole page needs), and built further when a layout
        // needs more (layout). The limits' counts (elements, depth, runs of
        // text) hold for each part built, not the whole markup. Content of the part left out that would
        // place itself above the cut (absolute positions, negative margins)
        // is not drawn.
        int shownHeight = 0;
    };

    // Null, with one line for people in `refusal`, when the page breaks a
    // limit or cannot be parsed at all. `html` is the page's bytes in its
    // charset; a declared charset that is not read is logged, and the page
    // read as if it were not declared. `url` is the page's address, the
    // base of its relative links (a `base` element may change it).
    static std::unique_ptr<WebDocument> parse(std::string html, std::string url, const Options& options,
                                              std::string* refusal);

    // parse in two halves, so that the style sheets a page names can be
    // fetched before its document is built (the engine reads sheets only
    // while it builds one). check reads the bytes in their charset and
    // checks the markup (nullopt, with the reason, over a limit); build
    // makes the document (null, with the reason, when the engine's tree
    // breaks a limit).
    struct CheckedPage {
        std::string url;
        std::string text;          // UTF-8
        std::string charset;       // what the bytes were read as
        size_t receivedBytes = 0;  // the bytes as received (Options::receivedBytes)
        // The linked and imported style sheets the markup names, absolute,
        // those whose media holds (StyleSheetAddresses.h); empty when the
        // markup was checked before (Options::markupChecked).
        std::vector<std::string> styleSheets;
        // Where the markup may be cut (htmlWithinLimits); when it was
        // checked before, Options::cutPoints.
        std::vector<size_t> cuts;
        // How much of `text` had the limits' counts checked: all of it for a
        // page built whole; none for one built in part, whose parts are
        // checked as they are built (htmlMarkupWithinLimits).
        size_t countedBytes = 0;
        // Options whose text is longer than a select shows (htmlMarkupWithinLimits):
        // the engine is given only what is shown.
        std::vector<LongOptionText> longOptions;
    };
    static std::optional<CheckedPage> check(std::string html, std::string url, const Options& options,
                                            std::string* refusal);
    static std::unique_ptr<WebDocument> build(CheckedPage page, const Options& options, std::string* refusal);
    ~WebDocument();

    // The viewport media queries and viewport units see: Options::viewport,
    // or the one setViewport took since.
    gfx::Size viewport() const;
    // Takes `viewport` for the layouts to come when every media list the
    // page was built with decides on it as on the one it was built for
    // (true); when one does not (false, nothing changed), the page must be
    // built again with it (Options::viewport), as its style differs.
    bool setViewport(gfx::Size viewport);

    // Lays the page out `width` pixels wide; contentSize() afterwards. A
    // page built in part (Options::shownHeight) is built further, as far as
    // needed, until its part reaches `downTo` page pixels (an element of it
    // starts there or below) or it is whole; 0 builds it whole.
    void layout(int width, int downTo = 0);
    // The laid-out page: at least the layout width, as tall as its content
    // (that of the part built, for a page built in part).
    gfx::Size contentSize() const;
    // Whether the whole markup is built (not only a part of it).
    bool isWhole() const;
    // How many bytes of source() are built: all of them when isWhole().
    size_t builtBytes() const;
    // The most (selector, element) pairs the style sheets of the part built
    // may match: the bound the layout engine's style pass kept to
    // (HtmlLimits::maxStyleMatches).
    size_t styleMatches() const;
    // The steps of matching the style pass of the part built took (the
    // user-agent sheet's included): the work bounded by
    // HtmlLimits::maxStyleSteps.
    size_t styleSteps() const;
    // Where the markup may be cut (HtmlLimits.h); empty when the page is
    // always built whole (Options::shownHeight 0).
    const std::vector<size_t>& cutPoints() const;
    // The options whose text the engine is given only as far as it is shown
    // (CheckedPage::longOptions).
    const std::vector<LongOptionText>& longOptions() const;
    // Draws what lies in `clip` (page pixels) into the context's user space,
    // the page's top left at the origin, y down.
    void draw(gfx::BitmapContext& context, const gfx::Rect& clip) const;
    // Whether laying the page out reads the own size of the picture at `url`
    // (an `img` not given both a width and a height): when it does not, the
    // picture's arrival needs no new layout.
    bool layoutReadsPictureSize(const std::string& url) const;
    // Tells the resources the size each picture that lies in `clip` is drawn
    // at (WebResources::wantPixels), in device pixels (page pixels ×
    // `devicePixelsPerPagePixel`), without drawing anything.
    void askForPictures(const gfx::Rect& clip, float devicePixelsPerPagePixel) const;

    // The absolute URL of the link under the point (page pixels), if any.
    std::optional<std::string> linkAt(gfx::Point point) const;
    // The page's address, and the base its relative links resolve against.
    const std::string& url() const;
    const std::string& baseUrl() const;
    // A URL of the page (a link, an image) made absolute.
    std::string resolve(std::string_view reference) const;
    // The `title` element's text ("" without one).
    const std::string& title() const;
    // The content of the first `meta` whose name is `name`.
    std::optional<std::string> metaContent(std::string_view name) const;
    // An attribute of `body` as the page shows it now.
    std::optional<std::string> bodyAttribute(std::string_view name) const;
    // The linked style sheets the page asked for (absolute URLs).
    const std::vector<std::string>& styleSheetUrls() const;
    // The page's forms and their controls in document order (WebForms.h);
    // the controls' boxes are those of the last layout.
    std::vector<WebForm> forms() const;
    std::vector<FormControl> formControls() const;
    // The elements visited by forms() and formControls() so far: each
    // walks the tree once, so a call's steps are linear in the page.
    size_t formWalkSteps() const;
    // The elements the page's tree has handed out to walks of it so far (the
    // engine's own calls included): every walk of ours, whatever the code,
    // reaches an element through its parent (StyleWork.h), so the difference
    // over a call is the elements it visited.
    size_t elementsReached() const;

    // The markup it was parsed from, in UTF-8, and the charset its bytes
    // were read as ("utf-8", "windows-1252", …).
    const std::string& source() const;
    const std::string& charset() const;
    // Its bytes as received, in their charset: what the byte limit counts
    // (Options::receivedBytes when it is parsed again from source()).
    size_t receivedBytes() const;

    // The page as text for tests (the whole page, also one built in part:
    // the rest is built for it, unstyled by pictures, when the whole is
    // within the limits; else the part): one line per block (block, list item,
    // table, cell, caption) and per link and image, indented two spaces per
    // level, each with the block's own text collapsed, in document order:
    //   | h1 "Help"
    //   | p "Pick a topic: Leaderboards"
    //   |   a href="zaruzudiv:push?Leaderboard" "Leaderboards"
    std::string dump() const;

private:
    WebDocument();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace web
