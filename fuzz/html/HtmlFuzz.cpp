// Feeds arbitrary bytes to the path a page takes once it has arrived in the
// web view: the limits, the parse over our document container (its linked
// style sheets answered with a small sheet; a long page built in part down
// to a small cut, then whole), layout at the view's width,
// drawing the first screen into a bitmap context, the links under a few
// points, the metas the bridge reads, the dump, and the page turned (its
// media lists decided again for another viewport). A refusal is fine; any
// crash, leak, hang or sanitizer report is a fault, and so is a check whose
// quick scan of plain markup gives another verdict, reason, style
// references or cut points than the checking parse, and a nesting scan
// that finds a chain deeper than the parse's tree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/web/HtmlLimits.h"
#include "platform/web/WebDocument.h"

namespace {

// Every linked style sheet is the same small sheet; there are no images.
class FuzzResources : public web::WebResources {
public:
    const gfx::Image* image(const std::string&) override { return nullptr; }
    const std::string* styleSheet(const std::string&) override { return &sheet_; }
    void want(const std::string&, Kind) override {}

private:
    std::string sheet_ = "p { color: #204080; margin: 2px } td { border: 1px solid red }";
};

struct Checked {
    bool within = false;
    std::string reason;
    std::vector<web::StyleReference> styles;
    std::vector<size_t> cuts;
};

template <typename Check>
Checked checked(std::string_view html, Check check) {
    Checked c;
    c.within = check(html, web::HtmlLimits{}, &c.reason, &c.styles, &c.cuts);
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Refusals and missing resources log a line each: drop them.
    static const bool quiet = (core::setLogSink([](std::string_view) {}), true);
    (void)quiet;
    static FuzzResources resources;
    static const core::Ref<gfx::BitmapContext> context = gfx::BitmapContext::create(
        nullptr, 320, 480, 8, 320 * 4, gfx::ColorSpace::RGB, gfx::AlphaInfo::PremultipliedLast);

    const std::string_view html(reinterpret_cast<const char*>(data), size);
    const Checked quick = checked(html, [](auto&&... a) { return web::htmlWithinLimits(a...); });
    const Checked parsed = checked(html, [](auto&&... a) { return web::htmlWithinLimitsByParsing(a...); });
    if (quick.within != parsed.within || quick.reason != parsed.reason || quick.styles != parsed.styles ||
        quick.cuts != parsed.cuts)
        __builtin_trap();
    // The nesting scan never claims more than the parse's tree holds (small inputs: the parse of deep
    // nesting takes the square of its depth).
    if (const std::optional<web::MarkupCounts> counts =
            size < (size_t(1) << 16) ? web::parsedMarkupCounts(html) : std::nullopt;
        counts && web::markupNestingAtLeast(html) + 2 > std::max(counts->depth, 2))
        __builtin_trap();

    web::WebDocument::Options options;
    options.resources = &resources;
    options.shownHeight = 480;  // as the view builds a long page: in part, then further
    options.bodyAttributes["orientation"] = "90";
    std::string refusal;
    std::unique_ptr<web::WebDocument> page =
        web::WebDocument::parse(std::string(reinterpret_cast<const char*>(data), size),
                                "https://api.zz.test/pages/fuzz.html", options, &refusal);
    if (!page) return 0;
    page->layout(320, 480);
    context->clearRect(gfx::Rect{{0, 0}, {320, 480}});
    context->saveGState();
    page->draw(*context, gfx::Rect{{0, 0}, {320, 480}});
    context->restoreGState();
    const gfx::Size laidOut = page->contentSize();
    for (gfx::Point p :
         {gfx::Point{10, 10}, gfx::Point{160, 40}, gfx::Point{laidOut.width / 2, laidOut.height / 2}})
        (void)page->linkAt(p);
    (void)page->title();
    (void)page->metaContent("of:bar-button-href");
    (void)page->bodyAttribute("class");
    (void)page->resolve("../a?b#c");
    (void)page->dump();
    page->layout(320);  // the rest built
    (void)page->contentSize();
    // Turned: its media lists decided again, taken when they decide alike.
    if (page->setViewport({480, 320})) page->layout(480);
    return 0;
}
