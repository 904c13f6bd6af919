// One page over the layout engine (WebDocument.h).
//
// Sections: the engine's tree · parsing and drawing · the page's parts ·
//   forms · source and dump
#include "platform/web/WebDocument.h"

#include <litehtml.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <exception>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/ui/views/View.h"
#include "platform/web/AsciiText.h"
#include "platform/web/BidiLines.h"
#include "platform/web/EngineWorkarounds.h"
#include "platform/web/Outlines.h"
#include "platform/web/PageContainer.h"
#include "platform/web/StyleSheetAddresses.h"
#include "platform/web/StyleWork.h"
#include "platform/web/TextEncoding.h"
#include "platform/web/UserAgentStyle.h"

namespace web {
namespace {

// --- the engine's tree -----------------------------------------------------------------

// The engine's context holds the parsed default style sheet; one per thread,
// made once, outliving the thread's documents.
litehtml::context& engineContext() {
    thread_local litehtml::context context = [] {
        litehtml::context c;
        c.load_master_stylesheet(userAgentStyleSheet());
        return c;
    }();
    return context;
}

const char* tagOf(const litehtml::element::ptr& el) {
    const char* tag = el->get_tagName();
    return tag ? tag : "";
}

struct EngineCounts {
    int elements = 0;
    int depth = 0;
    int tableNesting = 0;
};

bool isTable(litehtml::style_display d) {
    return d == litehtml::display_table || d == litehtml::display_inline_table;
}

// Elements (not text runs), depth and tables inside tables of the engine's
// tree, without recursion.
EngineCounts countEngineTree(const litehtml::element::ptr& root) {
    struct Item {
        litehtml::element::ptr element;
        int depth;
        int tables;
    };
    EngineCounts counts;
    std::vector<Item> stack{{root, 1, 0}};
    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        if (*tagOf(item.element)) {
            ++counts.elements;
            counts.depth = std::max(counts.depth, item.depth);
        }
        // Anonymous tables (no tag) count: they are laid out like any other.
        if (isTable(item.element->get_display())) ++item.tables;
        counts.tableNesting = std::max(counts.tableNesting, item.tables);
        for (size_t i = 0, n = item.element->get_children_count(); i < n; ++i)
            stack.push_back({item.element->get_child(int(i)), item.depth + 1, item.tables});
    }
    return counts;
}

// The addresses of the `img` elements whose own size the layout reads: those
// not given both a width and a height.
std::set<std::string> picturesSizingTheLayout(const litehtml::element::ptr& root,
                                              const PageContainer& container) {
    std::set<std::string> out;
    std::vector<litehtml::element::ptr> stack{root};
    while (!stack.empty()) {
        litehtml::element::ptr element = std::move(stack.back());
        stack.pop_back();
        if (equalsIgnoringAsciiCase(tagOf(element), "img") &&
            (element->get_css_width().is_predefined() || element->get_css_height().is_predefined()))
            if (const char* src = element->get_attr("src")) out.insert(container.resolve(src));
        for (size_t i = 0, n = element->get_children_count(); i < n; ++i)
            stack.push_back(element->get_child(int(i)));
    }
    return out;
}

bool isDumpedBlock(litehtml::style_display d) {
    return d == litehtml::display_block || d == litehtml::display_list_item || d == litehtml::display_table ||
           d == litehtml::display_table_cell || d == litehtml::display_table_caption;
}

bool isLink(const litehtml::element::ptr& el) {
    return equalsIgnoringAsciiCase(tagOf(el), "a") && el->get_attr("href");
}

bool isImage(const litehtml::element::ptr& el) {
    return equalsIgnoringAsciiCase(tagOf(el), "img");
}

// `text` appended to `out` with each run of blanks one space, none leading.
void appendCollapsed(std::string_view text, std::string& out) {
    for (char c : text) {
        const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
}

// Text of `el`'s inline content, nested blocks left out, blanks collapsed.
void gatherText(const litehtml::element::ptr& el, std::string& out) {
    for (size_t i = 0, n = el->get_children_count(); i < n; ++i) {
        const litehtml::element::ptr child = el->get_child(int(i));
        const litehtml::style_display d = child->get_display();
        if (d == litehtml::display_none) continue;
        if (child->is_break()) {
            if (!out.empty() && out.back() != ' ') out += ' ';
            continue;
        }
        if (*tagOf(child) && isDumpedBlock(d)) continue;
        if (!*tagOf(child)) {
            litehtml::tstring text;
            child->get_text(text);
            appendCollapsed(text, out);
        } else {
            gatherText(child, out);
        }
    }
}

std::string collapsedText(const litehtml::element::ptr& el) {
    std::string text;
    gatherText(el, text);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void dumpElement(const litehtml::element::ptr& el, int depth, std::string& out) {
    for (size_t i = 0, n = el->get_children_count(); i < n; ++i) {
        const litehtml::element::ptr child = el->get_child(int(i));
        if (!*tagOf(child) || child->get_display() == litehtml::display_none || child->is_break()) continue;
        const bool block = isDumpedBlock(child->get_display());
        const bool link = isLink(child), image = isImage(child);
        if (!block && !link && !image) {
            dumpElement(child, depth, out);
            continue;
        }
        out += "| " + std::string(size_t(depth) * 2, ' ') + tagOf(child);
        if (link) out += " href=" + ui::quotedForDump(child->get_attr("href"));
        if (image) out += " src=" + ui::quotedForDump(child->get_attr("src", ""));
        const std::string text = collapsedText(child);
        if (!text.empty()) out += " " + ui::quotedForDump(text);
        out += "\n";
        dumpElement(child, depth + 1, out);
    }
}

}  // namespace

// --- parsing and drawing ---------------------------------------------------------------

namespace {

litehtml::element::ptr bodyOf(const litehtml::document::ptr& document) {
    return document && document->root() ? document->root()->select_one("body") : nullptr;
}

// The resources for a page built only to be read (its dump): its style
// sheets, and no picture asked for.
class SheetsOnly : public WebResources {
public:
    explicit SheetsOnly(WebResources* resources) : resources_(resources) {}
    const gfx::Image* image(const std::string&) override { return nullptr; }
    std::optional<gfx::PixelSize> imageSize(const std::string&) override { return std::nullopt; }
    const std::string* styleSheet(const std::string& url) override { return resources_->styleSheet(url); }
    void want(const std::string&, Kind) override {}

private:
    WebResources* resources_;
};

// A page is first built from about this much markup a pixel of the height
// it is shown down to, at 320 pixels wide (a column of text takes some
// 2.5 bytes a pixel; markup, more).
constexpr double kMarkupBytesPerPixel = 2;

// The limits a page's UTF-8 is checked against: its bytes were counted as
// received, in its own charset (pageBytesWithinLimits); its UTF-8, up to
// three times as long, is not counted again.
HtmlLimits decodedTextLimits(HtmlLimits limits) {
    limits.maxBytes = std::numeric_limits<size_t>::max();
    return limits;
}

}  // namespace

struct WebDocument::Impl {
    // The engine's tree of some markup over a container of its own; the tree
    // refers to the container, so it goes first.
    struct EngineDocument {
        std::unique_ptr<PageContainer> container;
        litehtml::document::ptr document;

        EngineDocument() = default;
        EngineDocument(EngineDocument&&) = default;
        EngineDocument& operator=(EngineDocument&& other) {
            document.reset();
            container = std::move(other.container);
            document = std::move(other.document);
            return *this;
        }
        ~EngineDocument() { document.reset(); }
    };

    std::string source;
    std::string charset;
    size_t receivedBytes = 0;  // the page's bytes as received, in its charset
    std::string url;
    BodyAttributes bodyAttributes;  // the container refers to it
    gfx::Size viewport;
    HtmlLimits limits;
    WebResources* resources = nullptr;
    std::vector<size_t> cuts;                 // where the markup may be cut
    size_t builtUpTo = 0;                     // the markup built: source[0, builtUpTo)
    size_t countedUpTo = 0;                   // source[0, countedUpTo) is within the limits' counts
    std::vector<LongOptionText> longOptions;  // in source order
    bool partFinal = false;                   // building more broke a limit: the part built stays
    bool rightToLeft = false;                 // the source holds right-to-left text: lines are reordered
    EngineDocument engine;
    // The engine's (the container and the tree built), as the code below names them.
    PageContainer* container = nullptr;
    litehtml::document* document = nullptr;
    std::vector<ElementOutline> outlines;  // of the tree built, which it goes before
    int layoutWidth = 0;
    std::set<std::string> picturesSizingTheLayout;
    mutable size_t formWalkSteps = 0;  // elements visited listing forms and controls
    WordAllowance words;               // the words the word-breaking workarounds may still make

    litehtml::element::ptr body() const { return bodyOf(engine.document); }

    // The engine's tree of source[0, upTo) over `resources`; null, with the
    // reason, when it cannot be read or breaks a limit.
    std::optional<EngineDocument> buildEngine(size_t upTo, WebResources* over, std::string* refusal) const;
    // Builds the markup up to `upTo` in place of the part built; false (the
    // part kept), with the reason, when that breaks a limit.
    bool buildUpTo(size_t upTo, std::string* refusal);
    // The markup the engine builds for source[0, upTo): each long option's
    // text cut to what a select shows, and its whole text (collapsed, as
    // the option's value is read) put in a value attribute when it has
    // none, so the engine never holds, splits or measures the rest.
    std::string engineMarkup(size_t upTo) const;
    // Whether source[0, upTo) keeps the limits' counts (checked once for each part).
    bool partWithinLimits(size_t upTo, std::string* refusal) const;
    // The first cut point at `bytes` or past it; the markup's end past the
    // last, or when less than `bytes` would be left past the cut.
    size_t cutFrom(size_t bytes) const;
    // Whether an element of the part built starts at `downTo` or below.
    bool partReaches(int downTo) const;
    // Lays the part built out at layoutWidth, and again once its words too
    // wide for their lines have been split where the page allows it.
    void render();
    // Whether the part built shows nothing: its body holds no element or
    // text displayed (a first part of only the head's style sheets, say).
    bool partShowsNothing() const;
};

WebDocument::WebDocument() : impl_(std::make_unique<Impl>()) {}

WebDocument::~WebDocument() = default;

std::optional<WebDocument::Impl::EngineDocument> WebDocument::Impl::buildEngine(size_t upTo,
                                                                                WebResources* over,
                                                                                std::string* refusal) const {
    EngineDocument built;
    built.container = std::make_unique<PageContainer>(url, viewport, bodyAttributes, over);
    built.container->setStyleMatchBudget(limits.maxStyleMatches);
    StyleWork& styleWork = built.container->styleWork();
    styleWork.arm(limits.maxStyleSteps);
    try {
        const bool asWritten = upTo >= source.size() && longOptions.empty();
        const std::string part = asWritten ? std::string() : engineMarkup(upTo);
        built.document = litehtml::document::createFromUTF8(asWritten ? source.c_str() : part.c_str(),
                                                            built.container.get(), &engineContext());
    } catch (const std::exception& e) {
        core::failWithReason(refusal, core::format("The page could not be read (%s).", e.what()));
        return std::nullopt;
    }
    styleWork.disarm();
    // The pass stopped when it had spent its budget: the styles are not all applied.
    if (styleWork.overBudget()) {
        core::failWithReason(refusal,
                             core::format("The page's style rules take too long to match its elements (more "
                                          "than %zu steps).",
                                          limits.maxStyleSteps));
        return std::nullopt;
    }
    if (!built.document || !built.document->root()) {
        core::failWithReason(refusal, "The page could not be read.");
        return std::nullopt;
    }
    // The sheet that passed the bound was withheld, so the style pass kept to it.
    if (built.container->styleOverBudget()) {
        core::failWithReason(
            refusal, core::format("The page's style rules would match its elements too often (%zu times; at "
                                  "most %zu).",
                                  built.container->styleMatchesAsked(), limits.maxStyleMatches));
        return std::nullopt;
    }
    const EngineCounts counts = countEngineTree(built.document->root());
    if (counts.tableNesting > limits.maxTableNesting) {
        core::failWithReason(refusal, core::format("The page has tables nested more than %d deep (%d).",
                                                   limits.maxTableNesting, counts.tableNesting));
        return std::nullopt;
    }
    // The engine adds anonymous boxes for table parts out of place (a table
    // and a row around a lone cell), at most two per level of the parsed tree.
    if (counts.elements > limits.maxElements * 3 || counts.depth > limits.maxDepth * 3) {
        core::failWithReason(refusal,
                             core::format("The page is too large to lay out (%d elements, depth %d).",
                                          counts.elements, counts.depth));
        return std::nullopt;
    }
    return built;
}

std::string WebDocument::Impl::engineMarkup(size_t upTo) const {
    upTo = std::min(upTo, source.size());
    std::string out;
    size_t from = 0;
    for (const LongOptionText& o : longOptions) {
        if (o.textTo > upTo) break;
        out.append(source, from, o.valueAt - from);
        if (!o.hasValue) {
            std::string value;
            appendCollapsed(std::string_view(source).substr(o.textFrom, o.textTo - o.textFrom), value);
            while (!value.empty() && value.back() == ' ') value.pop_back();
            out += " value=\"";
            for (char c : value) out += c == '"' ? std::string_view("&quot;") : std::string_view(&c, 1);
            out += '"';
        }
        out.append(source, o.valueAt, o.shownTo - o.valueAt);
        from = o.textTo;
    }
    out.append(source, from, upTo - from);
    return out;
}

bool WebDocument::Impl::partWithinLimits(size_t upTo, std::string* refusal) const {
    return upTo <= countedUpTo || htmlWithinLimits(std::string_view(source).substr(0, upTo), limits, refusal);
}

bool WebDocument::Impl::buildUpTo(size_t upTo, std::string* refusal) {
    if (!partWithinLimits(upTo, refusal)) return false;
    countedUpTo = std::max(countedUpTo, std::min(upTo, source.size()));
    std::optional<EngineDocument> built = buildEngine(upTo, resources, refusal);
    if (!built) return false;
    outlines.clear();
    engine = std::move(*built);
    container = engine.container.get();
    document = engine.document.get();
    builtUpTo = std::min(upTo, source.size());
    picturesSizingTheLayout = web::picturesSizingTheLayout(engine.document->root(), *container);
    outlines = outlinesUnder(engine.document->root());
    words = WordAllowance{};
    words.left = size_t(limits.maxTextRuns);
    noteNeighbours(engine.document->root());
    breakWordsAsStyled(engine.document->root(), words);
    return true;
}

void WebDocument::Impl::render() {
    joinWordsSplitForAnotherWidth(layoutWidth, words);
    document->render(layoutWidth);
    if (breakOverlongWords(engine.document->root(), layoutWidth, words)) document->render(layoutWidth);
}

size_t WebDocument::Impl::cutFrom(size_t bytes) const {
    const auto at = std::lower_bound(cuts.begin(), cuts.end(), bytes);
    // Less markup left past the cut than was wanted: the whole costs little
    // more than the part, and spares building again when the part falls short.
    return at == cuts.end() || source.size() - *at < bytes ? source.size() : *at;
}

bool WebDocument::Impl::partReaches(int downTo) const {
    const litehtml::element::ptr b = body();
    if (!b || downTo <= 0) return false;
    for (size_t i = b->get_children_count(); i > 0; --i) {
        const litehtml::element::ptr child = b->get_child(int(i - 1));
        if (!*tagOf(child) || child->get_display() == litehtml::display_none) continue;
        return child->get_placement().y >= downTo;
    }
    return false;
}

bool WebDocument::Impl::partShowsNothing() const {
    const litehtml::element::ptr b = body();
    if (!b) return true;
    for (size_t i = 0, n = b->get_children_count(); i < n; ++i) {
        const litehtml::element::ptr child = b->get_child(int(i));
        if (!child->is_white_space() && child->get_display() != litehtml::display_none) return false;
    }
    return true;
}

std::unique_ptr<WebDocument> WebDocument::parse(std::string html, std::string url, const Options& options,
                                                std::string* refusal) {
    std::optional<CheckedPage> page = check(std::move(html), std::move(url), options, refusal);
    return page ? build(std::move(*page), options, refusal) : nullptr;
}

std::optional<WebDocument::CheckedPage> WebDocument::check(std::string html, std::string url,
                                                           const Options& options, std::string* refusal) {
    CheckedPage page;
    page.receivedBytes = options.receivedBytes != 0 ? options.receivedBytes : html.size();
    if (!pageBytesWithinLimits(page.receivedBytes, options.limits, refusal)) return std::nullopt;
    // Text read again is UTF-8, whatever its bytes were first read as: the
    // charset given then names that (Options::charset).
    const bool readAgain = options.receivedBytes != 0;
    DecodedText text = decodePage(html, readAgain ? std::string_view("utf-8") : options.charset);
    if (readAgain && !canonicalCharset(options.charset).empty())
        text.charset = canonicalCharset(options.charset);
    html = {};
    const HtmlLimits limits = decodedTextLimits(options.limits);
    if (!text.unsupported.empty())
        core::log("WebView: %s declares the charset \"%.40s\", which is not read; it is read as %s",
                  url.c_str(), text.unsupported.c_str(), text.charset.c_str());
    if (text.unlabelledLegacy)
        core::log("WebView: %s declares no charset and is not UTF-8; it is read as windows-1252",
                  url.c_str());
    // A page built in part has the counts checked on each part as it is built.
    const bool inPart = options.shownHeight > 0;
    if (options.markupChecked) {
        if (!htmlTextWithinLimits(text.text, limits, refusal)) return std::nullopt;
        page.cuts = options.cutPoints;
        page.longOptions = options.longOptions;
    } else {
        std::vector<StyleReference> styles;
        bool countsHold = true;
        if (inPart ? !htmlMarkupWithinLimits(text.text, limits, refusal, &styles, &page.cuts, &countsHold,
                                             &page.longOptions)
                   : !htmlWithinLimits(text.text, limits, refusal, &styles, &page.cuts))
            return std::nullopt;
        page.styleSheets = styleSheetsToFetch(styles, url, options.viewport);
        page.countedBytes = countsHold ? text.text.size() : 0;
    }
    if (options.markupChecked) page.countedBytes = inPart ? 0 : text.text.size();
    page.url = std::move(url);
    page.text = std::move(text.text);
    page.charset = std::move(text.charset);
    return page;
}

std::unique_ptr<WebDocument> WebDocument::build(CheckedPage checked, const Options& options,
                                                std::string* refusal) {
    std::unique_ptr<WebDocument> page(new WebDocument);
    Impl& d = *page->impl_;
    d.source = std::move(checked.text);
    d.charset = std::move(checked.charset);
    d.receivedBytes = checked.receivedBytes;
    d.url = std::move(checked.url);
    d.bodyAttributes = options.bodyAttributes;
    d.viewport = options.viewport;
    d.limits = decodedTextLimits(options.limits);
    d.resources = options.resources;
    d.countedUpTo = checked.countedBytes;
    d.longOptions = std::move(checked.longOptions);
    d.rightToLeft = mayHoldRightToLeft(d.source);
    size_t upTo = d.source.size();
    if (options.shownHeight > 0) {
        d.cuts = std::move(checked.cuts);
        upTo = d.cutFrom(size_t(double(options.shownHeight) * kMarkupBytesPerPixel *
                                std::max(1.0, double(options.viewport.width) / 320)));
    }
    if (!d.buildUpTo(upTo, refusal)) return nullptr;
    // A part that shows nothing cannot reach the cut: more is built at once,
    // and a page whose next part breaks a limit is refused as a first part
    // over it is (else it would be shown blank, the reason only logged).
    while (d.builtUpTo < d.source.size() && d.partShowsNothing())
        if (!d.buildUpTo(d.cutFrom(d.builtUpTo + d.builtUpTo / 2 + 1), refusal)) return nullptr;
    return page;
}

bool WebDocument::layoutReadsPictureSize(const std::string& url) const {
    return impl_->picturesSizingTheLayout.count(url) > 0;
}

void WebDocument::layout(int width, int downTo) {
    Impl& d = *impl_;
    d.layoutWidth = std::max(1, width);
    d.render();
    while (d.builtUpTo < d.source.size() && !d.partFinal && !d.partReaches(downTo)) {
        // More markup, in proportion to the height still missing, with room
        // to spare, and at least half as much again.
        const int reached = std::max(1, d.document->height());
        const double wanted = downTo > 0 ? double(d.builtUpTo) * 1.25 * downTo / reached : 0;
        const size_t upTo =
            downTo > 0 ? d.cutFrom(size_t(std::max(wanted, double(d.builtUpTo) * 1.5))) : d.source.size();
        std::string refusal;
        if (!d.buildUpTo(upTo, &refusal)) {  // the part built stays, and no more is built
            core::log("WebView: %s is shown down to %d of its markup's %zu bytes: %s", d.url.c_str(),
                      int(d.builtUpTo), d.source.size(), refusal.c_str());
            d.partFinal = true;
            break;
        }
        d.render();
    }
    if (d.rightToLeft) {
        orderLinesForDisplay(d.document->root());
        d.container->setRightToLeftListItems(rightToLeftListItems(d.document->root()));
    }
}

gfx::Size WebDocument::viewport() const {
    return impl_->viewport;
}

bool WebDocument::setViewport(gfx::Size viewport) {
    Impl& d = *impl_;
    if (!d.container->mediaDecisions().decideAlikeOn(viewport)) return false;
    d.viewport = viewport;
    d.container->setViewport(viewport);
    d.document->media_changed();  // the engine reads the viewport again (vw, vh)
    return true;
}

bool WebDocument::isWhole() const {
    return impl_->builtUpTo >= impl_->source.size();
}

size_t WebDocument::builtBytes() const {
    return impl_->builtUpTo;
}

size_t WebDocument::formWalkSteps() const {
    return impl_->formWalkSteps;
}

size_t WebDocument::elementsReached() const {
    return impl_->container->styleWork().childrenReached();
}

size_t WebDocument::styleMatches() const {
    return impl_->container->styleMatchesGiven();
}

size_t WebDocument::styleSteps() const {
    return impl_->container->styleWork().spent();
}

const std::vector<size_t>& WebDocument::cutPoints() const {
    return impl_->cuts;
}

const std::vector<LongOptionText>& WebDocument::longOptions() const {
    return impl_->longOptions;
}

gfx::Size WebDocument::contentSize() const {
    return gfx::Size{float(std::max(impl_->layoutWidth, impl_->document->width())),
                     float(std::max(0, impl_->document->height()))};
}

void WebDocument::draw(gfx::BitmapContext& context, const gfx::Rect& clip) const {
    const litehtml::position area(int(clip.origin.x), int(clip.origin.y), int(clip.size.width + 1),
                                  int(clip.size.height + 1));
    gfx::pushContext(&context);
    impl_->document->draw(reinterpret_cast<litehtml::uint_ptr>(&context), 0, 0, &area);
    impl_->container->unwindClips();
    drawOutlines(context, impl_->outlines, clip);
    gfx::popContext();
}

void WebDocument::askForPictures(const gfx::Rect& clip, float devicePixelsPerPagePixel) const {
    // The engine counts boxes that only touch the area's edge as inside it.
    const litehtml::position area(int(clip.origin.x), int(clip.origin.y),
                                  std::max(0, int(clip.size.width) - 1),
                                  std::max(0, int(clip.size.height) - 1));
    impl_->container->setMeasuringPictures(devicePixelsPerPagePixel);
    impl_->document->draw(0, 0, 0, &area);
    impl_->container->setMeasuringPictures(0);
}

// --- the page's parts ------------------------------------------------------------------

std::optional<std::string> WebDocument::linkAt(gfx::Point point) const {
    const int x = int(point.x), y = int(point.y);
    for (litehtml::element::ptr el = impl_->document->root()->get_element_by_point(x, y, x, y); el;
         el = el->parent()) {
        if (isLink(el)) return resolve(el->get_attr("href"));
    }
    return std::nullopt;
}

const std::string& WebDocument::url() const {
    return impl_->container->url();
}

const std::string& WebDocument::baseUrl() const {
    return impl_->container->baseUrl();
}

std::string WebDocument::resolve(std::string_view reference) const {
    return impl_->container->resolve(reference);
}

const std::string& WebDocument::title() const {
    return impl_->container->title();
}

std::optional<std::string> WebDocument::metaContent(std::string_view name) const {
    for (const litehtml::element::ptr& meta : impl_->document->root()->select_all("meta")) {
        const char* metaName = meta->get_attr("name");
        if (metaName && equalsIgnoringAsciiCase(metaName, name))
            return std::string(meta->get_attr("content", ""));
    }
    return std::nullopt;
}

std::optional<std::string> WebDocument::bodyAttribute(std::string_view name) const {
    const litehtml::element::ptr body = impl_->body();
    const char* value = body ? body->get_attr(std::string(name).c_str()) : nullptr;
    if (!value) return std::nullopt;
    return std::string(value);
}

const std::vector<std::string>& WebDocument::styleSheetUrls() const {
    return impl_->container->styleSheetUrls();
}

// --- forms -----------------------------------------------------------------------------

namespace {

bool isFormElement(std::string_view tag) {
    static constexpr std::string_view kTags[] = {"form", "input", "textarea", "button", "label", "select"};
    return std::any_of(std::begin(kTags), std::end(kTags),
                       [&](std::string_view t) { return equalsIgnoringAsciiCase(tag, t); });
}

// The page's forms and controls, from one walk of its tree.
struct FormTree {
    std::vector<litehtml::element::ptr> elements;  // forms and controls, in document order
    std::vector<int> standsIn;                  // for each of elements: the innermost form around it, or -1
    std::vector<litehtml::element::ptr> forms;  // the forms, in document order (indices above)
    // Each id's first element: its index in forms (-1 when it is no form)
    // and in elements (-1 when it is neither a form nor a control).
    struct FirstWithId {
        int form = -1;
        int element = -1;
    };
    std::unordered_map<std::string, FirstWithId> firstWithId;
};

// One walk over the tree (`steps` counts the elements visited), without recursion.
FormTree formTreeOf(const litehtml::element::ptr& root, size_t& steps) {
    struct Item {
        litehtml::element::ptr element;
        int form;  // the innermost form around it
    };
    FormTree tree;
    std::vector<Item> stack{{root, -1}};
    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        ++steps;
        const litehtml::element::ptr& el = item.element;
        const std::string_view tag = tagOf(el);
        int inner = item.form;
        if (isFormElement(tag)) {
            tree.elements.push_back(el);
            tree.standsIn.push_back(item.form);
        }
        const bool isForm = equalsIgnoringAsciiCase(tag, "form");
        if (isForm) {
            inner = int(tree.forms.size());
            tree.forms.push_back(el);
        }
        if (const char* id = el->get_attr("id"))
            tree.firstWithId.try_emplace(
                id, FormTree::FirstWithId{isForm ? inner : -1,
                                          isFormElement(tag) ? int(tree.elements.size()) - 1 : -1});
        for (size_t i = el->get_children_count(); i > 0; --i)
            stack.push_back({el->get_child(int(i - 1)), inner});
    }
    return tree;
}

// Of the radio buttons of a group marked checked, the last one stays
// checked, as a page's parse leaves them (WebForms.h: groups).
void checkOneRadioButtonOfEachGroup(std::vector<FormControl>& controls) {
    std::map<std::pair<int, std::string>, FormControl*> checkedOfGroup;
    for (FormControl& c : controls) {
        if (c.kind != FormControl::Kind::Radio || !c.checked || c.name.empty()) continue;
        FormControl*& checked = checkedOfGroup[{c.form, c.name}];
        if (checked) checked->checked = false;
        checked = &c;
    }
}

FormControl::Kind inputKind(const std::string& type) {
    if (type == "password") return FormControl::Kind::Password;
    if (type == "email") return FormControl::Kind::Email;
    if (type == "hidden") return FormControl::Kind::Hidden;
    if (type == "submit") return FormControl::Kind::Submit;
    if (type == "checkbox") return FormControl::Kind::Checkbox;
    if (type == "radio") return FormControl::Kind::Radio;
    if (type == "button") return FormControl::Kind::Button;
    return FormControl::Kind::Text;
}

std::string attributeOf(const litehtml::element::ptr& el, const char* name) {
    const char* value = el->get_attr(name);
    return value ? std::string(value) : std::string();
}

// A select's options in document order (inside optgroups too, disabled
// with theirs), and the last one marked selected.
void readOptions(const litehtml::element::ptr& el, FormControl& select, bool inDisabledGroup = false) {
    for (size_t i = 0; i < el->get_children_count(); ++i) {
        const litehtml::element::ptr child = el->get_child(int(i));
        const std::string tag = asciiLowercase(tagOf(child));
        if (tag == "optgroup") readOptions(child, select, child->get_attr("disabled") != nullptr);
        if (tag != "option") continue;
        litehtml::tstring text;
        child->get_text(text);
        std::string label;
        appendCollapsed(text, label);
        while (!label.empty() && label.back() == ' ') label.pop_back();
        const char* value = child->get_attr("value");
        if (child->get_attr("selected")) select.selected = int(select.options.size());
        select.options.push_back(
            {label, value ? std::string(value) : label, inDisabledGroup || child->get_attr("disabled")});
    }
}

// A textarea's text as the page has it: its text nodes joined (the engine
// splits the parser's text at blanks and keeps each blank; no markup is read
// inside). The parser has dropped a line feed right after the start tag,
// as HTML says, and made each CR LF or CR a line feed.
std::string textAreaText(const litehtml::element::ptr& el) {
    std::string text;
    std::vector<litehtml::element::ptr> stack{el};
    while (!stack.empty()) {
        const litehtml::element::ptr node = std::move(stack.back());
        stack.pop_back();
        if (!*tagOf(node)) {
            litehtml::tstring piece;
            node->get_text(piece);
            text += piece;
        }
        for (size_t i = node->get_children_count(); i > 0; --i) stack.push_back(node->get_child(int(i - 1)));
    }
    return text;
}

// Whether a label can name `el` as its control: a button, a select, a
// textarea or an input that is not hidden.
bool isLabelable(const litehtml::element::ptr& el) {
    const std::string tag = asciiLowercase(tagOf(el));
    if (tag == "input") return asciiLowercase(attributeOf(el, "type")) != "hidden";
    return tag == "button" || tag == "select" || tag == "textarea";
}

// The control of the label tree.elements[k], an index into tree.elements
// (-1: none): the first element with the id its `for` names when that is
// labelable; without `for`, the first labelable element inside it (those
// follow it in the tree's order).
int labelledElement(const FormTree& tree, size_t k) {
    const litehtml::element::ptr& label = tree.elements[k];
    if (const char* target = label->get_attr("for")) {
        const auto named = tree.firstWithId.find(target);
        if (named == tree.firstWithId.end() || named->second.element < 0) return -1;
        return isLabelable(tree.elements[size_t(named->second.element)]) ? named->second.element : -1;
    }
    for (size_t j = k + 1; j < tree.elements.size() && tree.elements[j]->is_ancestor(label); ++j)
        if (isLabelable(tree.elements[j])) return int(j);
    return -1;
}

// The box of `el` as laid out, page pixels (none when it has no area): an
// inline element (a label in a line of text) has no box of its own, only
// one for each line it spans, placed from its parent's origin; its box is
// their union.
std::optional<gfx::Rect> boxOf(const litehtml::element::ptr& el) {
    const litehtml::position p = el->get_placement();
    litehtml::position box = p;
    if (el->get_display() == litehtml::display_inline) {
        litehtml::position::vector lines;
        el->get_inline_boxes(lines);
        if (!lines.empty()) {
            const litehtml::position& own = el->get_position();
            int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
            for (const litehtml::position& line : lines) {
                left = std::min(left, line.left());
                top = std::min(top, line.top());
                right = std::max(right, line.right());
                bottom = std::max(bottom, line.bottom());
            }
            box = litehtml::position(p.x - own.x + left, p.y - own.y + top, right - left, bottom - top);
        }
    }
    if (box.width <= 0 || box.height <= 0) return std::nullopt;
    return gfx::Rect{{float(box.x), float(box.y)}, {float(box.width), float(box.height)}};
}

// Whether a disabled fieldset around `el` disables it: one it does not
// stand in the first legend of.
bool disabledByFieldset(const litehtml::element::ptr& el) {
    litehtml::element::ptr below = el;
    for (litehtml::element::ptr up = el->parent(); up; below = up, up = up->parent()) {
        if (!equalsIgnoringAsciiCase(tagOf(up), "fieldset") || !up->get_attr("disabled")) continue;
        litehtml::element::ptr legend;
        for (size_t i = 0; i < up->get_children_count() && !legend; ++i)
            if (equalsIgnoringAsciiCase(tagOf(up->get_child(int(i))), "legend"))
                legend = up->get_child(int(i));
        if (below != legend) return true;
    }
    return false;
}

}  // namespace

std::vector<WebForm> WebDocument::forms() const {
    const FormTree tree = formTreeOf(impl_->document->root(), impl_->formWalkSteps);
    std::vector<WebForm> out;
    for (const auto& el : tree.forms) {
        WebForm form;
        const char* action = el->get_attr("action");
        form.action = action && *action ? resolve(action) : url();
        form.method = asciiLowercase(attributeOf(el, "method")) == "post" ? "POST" : "GET";
        form.multipart = asciiLowercase(attributeOf(el, "enctype")) == "multipart/form-data";
        form.encoding = formEncoding(el->get_attr("accept-charset"), charset());
        out.push_back(std::move(form));
    }
    return out;
}

std::vector<FormControl> WebDocument::formControls() const {
    const FormTree tree = formTreeOf(impl_->document->root(), impl_->formWalkSteps);
    std::vector<FormControl> out;
    std::vector<int> controlOf(tree.elements.size(), -1);  // each element's index in out
    std::vector<std::pair<size_t, int>> labelled;  // each label's index in out, its control's in elements
    for (size_t k = 0; k < tree.elements.size(); ++k) {
        const litehtml::element::ptr& el = tree.elements[k];
        const std::string tag = asciiLowercase(tagOf(el));
        if (tag == "form") continue;
        FormControl c;
        // Its form: the one it names (the first element with that id, when
        // that is a form), else the one it stands in.
        if (const char* owner = el->get_attr("form")) {
            const auto named = tree.firstWithId.find(owner);
            c.form = named == tree.firstWithId.end() ? -1 : named->second.form;
        } else {
            c.form = tree.standsIn[k];
        }
        c.disabled = tag != "label" && (el->get_attr("disabled") || disabledByFieldset(el));
        c.name = attributeOf(el, "name");
        c.id = attributeOf(el, "id");
        c.value = attributeOf(el, "value");
        const std::string type = asciiLowercase(attributeOf(el, "type"));
        if (tag == "input") {
            c.kind = inputKind(type);
            // A one-line field's value holds no line breaks (HTML's value
            // sanitization); a hidden one's keeps them.
            if (c.kind == FormControl::Kind::Text || c.kind == FormControl::Kind::Password ||
                c.kind == FormControl::Kind::Email)
                std::erase_if(c.value, [](char ch) { return ch == '\r' || ch == '\n'; });
            c.checked = el->get_attr("checked") != nullptr;
            c.isSubmit = c.kind == FormControl::Kind::Submit;
            if (c.kind == FormControl::Kind::Submit && c.value.empty()) c.value = "Submit";
            c.text = c.value;
        } else if (tag == "textarea") {
            c.kind = FormControl::Kind::TextArea;
            c.text = textAreaText(el);
            c.value = c.text;
        } else if (tag == "select") {
            c.kind = FormControl::Kind::Select;
            readOptions(el, c);
            if (c.selected < 0) {  // none marked: the first that is not disabled, if any
                const auto enabled = std::find_if(c.options.begin(), c.options.end(),
                                                  [](const SelectOption& o) { return !o.disabled; });
                if (enabled != c.options.end()) c.selected = int(enabled - c.options.begin());
            }
        } else if (tag == "button") {
            c.kind = FormControl::Kind::Button;
            c.isSubmit = type.empty() || type == "submit";
            c.text = collapsedText(el);
        } else {
            c.kind = FormControl::Kind::Label;
            c.text = collapsedText(el);
            labelled.emplace_back(out.size(), labelledElement(tree, k));
        }
        if (el->is_visible() && impl_->layoutWidth > 0) c.frame = boxOf(el);
        controlOf[k] = int(out.size());
        out.push_back(std::move(c));
    }
    for (const auto& [label, element] : labelled)
        if (element >= 0) out[label].labelled = controlOf[size_t(element)];
    checkOneRadioButtonOfEachGroup(out);
    return out;
}

// --- source and dump -------------------------------------------------------------------

const std::string& WebDocument::source() const {
    return impl_->source;
}

const std::string& WebDocument::charset() const {
    return impl_->charset;
}

size_t WebDocument::receivedBytes() const {
    return impl_->receivedBytes;
}

std::string WebDocument::dump() const {
    std::string out;
    const Impl& d = *impl_;
    if (d.builtUpTo < d.source.size() && d.partWithinLimits(d.source.size(), nullptr)) {
        SheetsOnly sheets(d.resources);
        std::optional<Impl::EngineDocument> whole =
            d.buildEngine(d.source.size(), d.resources ? &sheets : nullptr, nullptr);
        if (whole) {
            if (const litehtml::element::ptr body = bodyOf(whole->document)) dumpElement(body, 0, out);
            return out;
        }
    }
    if (const litehtml::element::ptr body = d.body()) dumpElement(body, 0, out);
    return out;
}

}  // namespace web
