// The layout engine's callbacks over our graphics (PageContainer.h).
//
// Sections: elements · fonts and text · images and resources · painting ·
// the page's surroundings
#include "platform/web/PageContainer.h"
#include "platform/core/Utf8.h"

#include <litehtml/el_anchor.h>
#include <litehtml/el_base.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_link.h>
#include <litehtml/el_para.h>
#include <litehtml/el_script.h>
#include <litehtml/el_style.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_title.h>
#include <litehtml/el_tr.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/core/Log.h"
#include "platform/gfx/CombiningMarks.h"
#include "platform/gfx/LineBreaking.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/web/AsciiText.h"
#include "platform/web/EngineWorkarounds.h"
#include "platform/web/MediaQueries.h"
#include "platform/web/Outlines.h"
#include "platform/web/StyleColours.h"
#include "platform/web/WebUrl.h"

namespace web {
namespace {

// --- elements ------------------------------------------------------------------

// `body` with its `bgcolor` attribute, and the bridge's attributes in place
// of the page's own: they are set before the engine sets the page's, which
// are then ignored for those names.
class PageBody : public litehtml::el_body {
public:
    // The replacements are copied, then set through the base class: this class's own set_attr
    // would ignore those very names. A name without a value is still blocked, so the page's
    // attribute is dropped and nothing takes its place.
    PageBody(const std::shared_ptr<litehtml::document>& doc, const BodyAttributes& replaced)
        : litehtml::el_body(doc), replaced_(replaced) {
        for (const auto& [name, value] : replaced_)
            if (value) litehtml::el_body::set_attr(name.c_str(), value->c_str());
    }
    void set_attr(const char* name, const char* value) override {
        // The name is lowercased for the lookup, so the keys of `replaced_` have to be in lower
        // case to match.
        if (replaced_.count(asciiLowercase(name ? name : ""))) return;
        litehtml::el_body::set_attr(name, value);
    }
    // get_attr sees what the constructor or set_attr stored, so a `bgcolor` given in the
    // replacements is used here like the page's own.
    void parse_attributes() override {
        // A hint below the element's own style attribute, which the base parses next.
        if (const char* colour = get_attr("bgcolor"))
            m_style.add_property("background-color", colour, nullptr, false, this);
        litehtml::el_body::parse_attributes();
    }

private:
    BodyAttributes replaced_;
};

// The element the engine would make for one of its own tags that we do not
// make otherwise (its document's own choice of class), counted.
std::shared_ptr<litehtml::element> engineElement(const std::string& tag,
                                                 const std::shared_ptr<litehtml::document>& doc,
                                                 StyleWork& work) {
    if (tag == "img") return counted<litehtml::el_image>(work, doc);
    if (tag == "td" || tag == "th") return counted<litehtml::el_td>(work, doc);
    if (tag == "title") return counted<litehtml::el_title>(work, doc);
    if (tag == "a") return counted<litehtml::el_anchor>(work, doc);
    if (tag == "tr") return counted<litehtml::el_tr>(work, doc);
    if (tag == "base") return counted<litehtml::el_base>(work, doc);
    if (tag == "script") return counted<litehtml::el_script>(work, doc);
    if (tag == "font") return counted<litehtml::el_font>(work, doc);
    // create_element hands this null on to the engine as its answer.
    return nullptr;
}

// `style`: its text with its media decided (MediaQueries.h), and none of it
// when its own `media` does not hold (the engine ignores that attribute) or
// its rules would pass the style pass's bound. The decisions are the
// container's, which outlives the document's build.
class PageStyle : public litehtml::el_style {
public:
    // The `media` attribute is picked out of the map here, whatever the case of its name. Without
    // one `media_` stays empty, and an empty list holds.
    PageStyle(const std::shared_ptr<litehtml::document>& doc, const litehtml::string_map& attributes,
              MediaDecisions& media, PageContainer& container)
        : litehtml::el_style(doc), decisions_(media), container_(container) {
        for (const auto& [name, value] : attributes)
            if (equalsIgnoringAsciiCase(name, "media")) media_ = value;
    }
    // The children are also kept in this class's own list, from which parse_attributes puts the
    // sheet's text together.
    bool appendChild(const litehtml::element::ptr& el) override {
        children_.push_back(el);
        return litehtml::el_style::appendChild(el);
    }
    void parse_attributes() override {
        // The list is remembered even when it does not hold, so a later change of viewport under
        // which it would hold is noticed by decideAlikeOn.
        if (!decisions_.matches(media_)) return;
        litehtml::tstring text;
        for (const auto& child : children_) child->get_text(text);
        // Media are decided before the sheet is weighed against the style pass's bound. The base
        // class's parse_attributes is not called, since it would add the undecided text to the
        // document as well.
        const std::string sheet = container_.admittedSheet(decisions_.decided(text));
        if (!sheet.empty()) get_document()->add_stylesheet(sheet.c_str(), nullptr, nullptr);
    }

private:
    MediaDecisions& decisions_;
    PageContainer& container_;
    std::string media_;
    litehtml::elements_vector children_;
};

// `link`: a style sheet whose `media` does not hold is neither fetched nor used.
class PageLink : public litehtml::el_link {
public:
    PageLink(const std::shared_ptr<litehtml::document>& doc, MediaDecisions& media)
        : litehtml::el_link(doc), decisions_(media) {}

protected:
    void parse_attributes() override {
        const char* rel = get_attr("rel");
        const char* media = get_attr("media");
        // Only style sheets with a `media` attribute are decided on, and the list is remembered
        // either way. Returning before the base class runs is what keeps the sheet from being
        // imported; other links go on to it unchanged.
        if (rel && equalsIgnoringAsciiCase(rel, "stylesheet") && media && !decisions_.matches(media)) return;
        litehtml::el_link::parse_attributes();
    }

private:
    MediaDecisions& decisions_;
};

gfx::Rect rectOf(const litehtml::position& p) {
    return gfx::Rect{{float(p.x), float(p.y)}, {float(p.width), float(p.height)}};
}

// Draws an image upright into `r` of a y-down context.
void drawImageIn(gfx::BitmapContext& c, const gfx::Image& image, const gfx::Rect& r) {
    c.saveGState();
    // Images are drawn y up, so the origin moves to the bottom left of `r` and the y axis is
    // flipped. For `r` at y 10 and 20 high, the image's y 0 lands at 30 and its y 20 at 10.
    c.translateCTM(r.origin.x, r.origin.y + r.size.height);
    c.scaleCTM(1, -1);
    c.drawImage(gfx::Rect{{0, 0}, r.size}, &image);
    c.restoreGState();
}

// The mean of the corner radii, for a rounded rectangle.
float meanRadius(const litehtml::border_radiuses& r) {
    // Eight numbers, a horizontal and a vertical radius for each corner, become one for the whole
    // shape: a single corner of 8 by 8 gives 16 / 8 = 2 on all four.
    return float(r.top_left_x + r.top_right_x + r.bottom_left_x + r.bottom_right_x + r.top_left_y +
                 r.top_right_y + r.bottom_left_y + r.bottom_right_y) /
           8;
}

}  // namespace

// `baseUrl_` copies `url_`, not the moved-from parameter, so `url_` has to be declared before it
// in the class. `resources` may be null: imageUrl then gives no address and import_css loads
// nothing.
PageContainer::PageContainer(std::string url, gfx::Size viewport, const BodyAttributes& bodyAttributes,
                             WebResources* resources)
    : url_(std::move(url)),
      baseUrl_(url_),
      viewport_(viewport),
      media_(viewport),
      bodyAttributes_(bodyAttributes),
      resources_(resources) {}

PageContainer::~PageContainer() = default;

// The answer depends on the base in force at the call: set_base_url may change it while the page
// is being built.
std::string PageContainer::resolve(std::string_view reference) const {
    return resolveUrl(baseUrl_, reference);
}

std::shared_ptr<litehtml::element> PageContainer::create_element(
    const litehtml::tchar_t* tag_name, const litehtml::string_map& attributes,
    const std::shared_ptr<litehtml::document>& doc) {
    const std::string tag = asciiLowercase(tag_name ? tag_name : "");
    // The view points into the engine's map and is good only while that map is unchanged; a
    // missing attribute reads as empty.
    const auto attribute = [&](const char* name) {
        const auto at = attributes.find(name);
        return at == attributes.end() ? std::string_view() : std::string_view(at->second);
    };
    // Done for each element before any of the returns below, because admittedSheet later asks the
    // same object how many pairs a sheet makes.
    styleMatches_.addElement(tag, attribute("id"), attribute("class"));
    if (const auto style = attributes.find("style"); style != attributes.end()) {
        std::string kept = withInvalidDeclarationsDropped(style->second);
        // The map is the engine's own, not const: it sets the element's attributes from it after this call.
        if (kept != style->second) const_cast<std::string&>(style->second) = std::move(kept);
    }
    // The engine makes an element's text right after the element.
    rawTextNext_ = tag == "style" || tag == "title";
    // Every element is made here, so the style pass's work is counted on all of them.
    if (tag == "body") return counted<PageBody>(styleWork_, doc, bodyAttributes_);
    if (tag == "style") return counted<PageStyle>(styleWork_, doc, attributes, media_, *this);
    if (tag == "link") return counted<PageLink>(styleWork_, doc, media_);
    // The workarounds come before the engine's plain classes, so a tag known to both gets the
    // workaround.
    if (auto element = elementWithWorkarounds(tag, doc, styleWork_)) return element;
    return engineElement(tag, doc, styleWork_);
}

// --- fonts and text ---------------------------------------------------------------

const WebFont* PageContainer::font(litehtml::uint_ptr handle) const {
    // A handle is the font's index plus one, 0 meaning no font: handle 1 is fonts_[0]. A handle
    // out of range or of a deleted font gives null, which the text callbacks check for.
    if (handle == 0 || handle > fonts_.size()) return nullptr;
    return fonts_[handle - 1].get();
}

litehtml::uint_ptr PageContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                              litehtml::font_style italic, unsigned int decoration,
                                              litehtml::font_metrics* fm) {
    // Sizes are held to 1 to 512 pixels: 0 becomes 1 and 900 becomes 512.
    std::unique_ptr<WebFont> f = WebFont::make(faceName ? faceName : "", std::clamp(size, 1, 512), weight,
                                               italic == litehtml::fontStyleItalic, decoration);
    // With handle 0 text measures 0 wide and draws nothing.
    if (!f) return 0;
    if (fm) {
        fm->ascent = f->ascent();
        fm->descent = f->descent();
        fm->height = f->height();
        fm->x_height = f->xHeight();
        // Words and spaces are drawn one by one, so under a decoration the spaces have to be drawn
        // too, or the line would break between words.
        fm->draw_spaces =
            (decoration & (Decoration::Underline | Decoration::LineThrough | Decoration::Overline)) != 0;
    }
    fonts_.push_back(std::move(f));
    // The size after the push is the new font's index plus one, so the first font gets handle 1.
    return fonts_.size();
}

void PageContainer::delete_font(litehtml::uint_ptr hFont) {
    // The slot is emptied and not erased: erasing would shift the fonts after it and make their
    // handles name other fonts.
    if (hFont > 0 && hFont <= fonts_.size()) fonts_[hFont - 1].reset();
}

int PageContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
    const WebFont* f = font(hFont);
    return f && text ? f->textWidth(text) : 0;
}

void PageContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                              litehtml::web_color color, const litehtml::position& pos) {
    const WebFont* f = font(hFont);
    gfx::BitmapContext* c = contextOf(hdc);
    if (!f || !c || !text) return;
    // Only a numbered list's marker (drawn by the engine as text) lies left
    // of a right-to-left item.
    const litehtml::position at = rightToLeftItems_.empty() ? pos : shownMarkerPlace(pos);
    // `at` is the top of the text's box while the font draws from the baseline, so the ascent is
    // added: y 100 with an ascent of 12 draws at 112.
    f->draw(*c, text, float(at.x), float(at.y + f->ascent()), colourOf(color));
}

int PageContainer::pt_to_px(int pt) const {
    // 12 points make 16 pixels; 10 points make 13.33, rounded to 13.
    return int(std::lround(double(pt) * 96 / 72));
}

int PageContainer::get_default_font_size() const {
    // The same 16 pixels that media queries take for an em, so the two should change together.
    return 16;
}

const litehtml::tchar_t* PageContainer::get_default_font_name() const {
    return "Helvetica";
}

// Works byte by byte. In the C locale only ASCII letters change, so the bytes of longer UTF-8
// characters pass through whole.
void PageContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    bool wordStart = true;
    for (char& ch : text) {
        // toupper, tolower and isspace are undefined for negative values, which a plain char above
        // 127 may have.
        const auto c = static_cast<unsigned char>(ch);
        if (tt == litehtml::text_transform_uppercase) ch = char(std::toupper(c));
        if (tt == litehtml::text_transform_lowercase) ch = char(std::tolower(c));
        if (tt == litehtml::text_transform_capitalize && wordStart) ch = char(std::toupper(c));
        // Set after the character is handled, so it speaks of the next one. Only white space
        // starts a word: `new-york city` becomes `New-york City`.
        wordStart = std::isspace(c) != 0;
    }
}

void PageContainer::split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                               const std::function<void(const litehtml::tchar_t*)>& on_space) {
    // The flag is cleared whatever the text holds, so it covers only the first text after a
    // `style` or `title` element is made. Blank or null text takes the ordinary path below.
    if (std::exchange(rawTextNext_, false) && text &&
        !std::all_of(text, text + std::strlen(text), isHtmlBlank)) {
        on_word(text);  // a style sheet's or the title's, not laid out: one word
        return;
    }
    std::u32string chars = gfx::decodeUtf8(text ? text : "");
    // This has to come before the breaks are computed, so that breaks[i] speaks of chars[i] in the
    // loop below.
    gfx::boundClusters(chars);
    const std::vector<uint8_t> breaks = gfx::lineBreakOpportunities(chars);
    std::string word;
    // Reports the word gathered so far, if there is one, so spaces in a row or at the start give
    // no empty words. The pointer passed is good only during the call, as the word is cleared
    // right after.
    const auto endWord = [&] {
        if (word.empty()) return;
        on_word(word.c_str());
        word.clear();
    };
    for (size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {  // each one a space of its own
            endWord();
            const char space[2] = {char(c), 0};
            on_space(space);
            continue;
        }
        // A break stands before character i, so the word ends before the character is added: with
        // breaks[2] set, `abcd` is reported as `ab` and `cd` with no space between.
        if (breaks[i]) endWord();
        core::appendUtf8(c, word);
    }
    // The last word has no space or break after it to end it.
    endWord();
}

// --- images and resources ----------------------------------------------------------

std::string PageContainer::imageUrl(const char* src, const char* base) const {
    // An empty answer means there is no picture to ask for. It is also what guards `resources_`:
    // an address that is not empty implies the pointer is set, so callers test only the address.
    if (!resources_ || !src || !*src) return {};
    return (base && *base) ? resolveUrl(base, src) : resolve(src);
}

const gfx::Image* PageContainer::imageFor(const char* src, const char* base) {
    const std::string url = imageUrl(src, base);
    if (url.empty()) return nullptr;
    // A picture not there yet is asked for and null returned, and the caller paints without it.
    const gfx::Image* image = resources_->image(url);
    if (!image) resources_->want(url, WebResources::Kind::Image);
    return image;
}

void PageContainer::measurePicture(const std::string& src, const char* base, int width, int height) {
    const std::string url = imageUrl(src.c_str(), base);
    if (url.empty() || width <= 0 || height <= 0) return;
    // Rounded up so the picture never has fewer pixels than the box needs: 33 pixels at a scale of
    // 1.5 are 49.5, asked for as 50.
    resources_->wantPixels(url, {static_cast<unsigned long>(std::ceil(float(width) * measuringScale_)),
                                 static_cast<unsigned long>(std::ceil(float(height) * measuringScale_))});
}

void PageContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) {
    litehtml::size ignored;
    // The call is made for its side effect, asking for a picture whose size is not known yet; the
    // size itself is dropped.
    get_image_size(src, baseurl, ignored);
}

void PageContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                   litehtml::size& sz) {
    // This 0 by 0 stands when there is no address or the size is not known yet.
    sz.width = sz.height = 0;
    const std::string url = imageUrl(src, baseurl);
    if (url.empty()) return;
    if (const std::optional<gfx::PixelSize> size = resources_->imageSize(url)) {  // at most 16,384 a side
        sz.width = int(size->width);
        sz.height = int(size->height);
    } else {
        resources_->want(url, WebResources::Kind::Image);
    }
}

void PageContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url,
                               litehtml::tstring& baseurl) {
    // The engine passes the string form (`@import "a.css"`) with its quotes.
    std::string_view reference = url;
    // At least two characters are required, so a lone quote is not taken for both ends. `"a.css"`
    // becomes `a.css`.
    if (reference.size() >= 2 && (reference.front() == '"' || reference.front() == '\'') &&
        reference.back() == reference.front())
        reference = reference.substr(1, reference.size() - 2);
    const std::string absolute = baseurl.empty() ? resolve(reference) : resolveUrl(baseurl, reference);
    // A sheet linked from the page is level 1; one imported from a sheet, one below it.
    const auto from = importDepths_.find(baseurl);
    // `baseurl` is still the importing sheet's address here, so the lookup has to come before it
    // is replaced below. A sheet linked from the page is 1, and one it imports finds that entry
    // and becomes 2.
    const int depth = from == importDepths_.end() ? 1 : from->second + 1;
    // The engine goes on with this as the sheet's own address, against which the relative
    // addresses in it are resolved. It is set even when nothing is loaded.
    baseurl = absolute;
    if (!isHttpUrl(absolute) || !resources_) return;
    // An import that is too deep is refused before it is counted; repeated ones count each time.
    // The count is what surely ends two sheets that import each other: emplace below keeps the
    // first depth of each, so they could go round without reaching the depth limit.
    if (depth > WebResources::kMaxImportDepth || ++importsThisParse_ > WebResources::kMaxStyleSheets) {
        // Logged once for each container, however many sheets are left out.
        if (!loggedImportCap_)
            core::log("WebView: style sheets imported deeper than %d or more than %d in all are left out",
                      WebResources::kMaxImportDepth, WebResources::kMaxStyleSheets);
        loggedImportCap_ = true;
        return;
    }
    // Each address is listed once, whether its sheet is there yet or still has to be fetched.
    if (std::find(styleSheets_.begin(), styleSheets_.end(), absolute) == styleSheets_.end())
        styleSheets_.push_back(absolute);
    if (const std::string* sheet = resources_->styleSheet(absolute)) {
        // Recorded before the engine reads the sheet, whose own imports look up their depth by
        // this address.
        importDepths_.emplace(absolute, depth);
        // The text comes back empty when the sheet would pass the bound.
        text = admittedSheet(media_.decided(*sheet));
    } else {
        // `text` is left as the engine passed it, and the page goes on without the sheet.
        resources_->want(absolute, WebResources::Kind::StyleSheet);
    }
}

std::string PageContainer::admittedSheet(std::string css) {
    // Invalid declarations are dropped first, so the sheet is weighed in the form in which it is
    // returned.
    css = withInvalidDeclarationsDropped(css);
    const size_t pairs = styleMatches_.pairsOf(css);
    // Written as a subtraction so that a large `pairs` cannot overflow a sum. It relies on
    // styleMatchesGiven_ not passing the budget, which holds because only sheets that fit are
    // added to it: with 900 of 1000 given, 100 pairs fit and 101 do not.
    const bool keepsBound = !styleOverBudget() && pairs <= styleMatchBudget_ - styleMatchesGiven_;
    // Counts refused sheets too, unlike styleMatchesGiven_.
    styleMatchesAsked_ += pairs;
    // A sheet is taken whole or not at all, never cut short.
    if (!keepsBound) return {};
    styleMatchesGiven_ += pairs;
    return css;
}

// --- painting ------------------------------------------------------------------------

litehtml::position PageContainer::shownMarkerPlace(litehtml::position at) const {
    for (const litehtml::position& item : rightToLeftItems_) {
        // The engine puts an outside marker left of its item's first line:
        // mirrored, it stands as far right of the item's right edge.
        const int gap = item.x - (at.x + at.width);
        // A gap below 0 means the text lies inside the item or to its right and stays put. A
        // marker at x 20, 10 wide, beside an item at 40 that is 200 wide has a gap of 10 and is
        // shown at 250. An item without height still counts as one pixel high, so its marker is
        // found.
        if (gap >= 0 && at.y >= item.y && at.y < item.y + std::max(item.height, 1)) {
            at.x = item.x + item.width + gap;
            break;
        }
    }
    return at;
}

void PageContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    // A scale above 0 marks the pass that records how many pixels pictures need. This comes before
    // the context check so that it works when there is nothing to draw into.
    if (measuringScale_ > 0 && !marker.image.empty())
        measurePicture(marker.image, marker.baseurl, marker.pos.width, marker.pos.height);
    gfx::BitmapContext* c = contextOf(hdc);
    if (!c) return;
    const gfx::Rect r = rectOf(shownMarkerPlace(marker.pos));
    if (!marker.image.empty()) {
        if (const gfx::Image* image = imageFor(marker.image.c_str(), marker.baseurl))
            drawImageIn(*c, *image, r);
        // A marker with an image never falls back to a drawn shape, even while the image is not
        // there yet.
        return;
    }
    c->saveGState();
    c->setFillColor(colourOf(marker.color));
    c->setStrokeColor(colourOf(marker.color));
    switch (marker.marker_type) {
        case litehtml::list_style_type_circle:
            c->beginPath();
            c->addEllipseInRect(
                gfx::Rect{{r.origin.x + 0.5f, r.origin.y + 0.5f}, {r.size.width - 1, r.size.height - 1}});
            c->strokePath();
            break;
        case litehtml::list_style_type_square:
            c->fillRect(r);
            break;
        default:  // disc, and kinds the engine does not number itself
            c->beginPath();
            c->addEllipseInRect(r);
            c->fillPath();
            break;
    }
    c->restoreGState();
}

void PageContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    if (measuringScale_ > 0 && !bg.image.empty()) {
        const std::string url = imageUrl(bg.image.c_str(), bg.baseurl.c_str());
        const std::optional<gfx::PixelSize> own = url.empty() ? std::nullopt : resources_->imageSize(url);
        // While the picture's own size is unknown nothing is recorded, because a background
        // without a size of its own takes the picture's.
        if (own)
            measurePicture(bg.image, bg.baseurl.c_str(),
                           bg.image_size.width > 0 ? bg.image_size.width : int(own->width),
                           bg.image_size.height > 0 ? bg.image_size.height : int(own->height));
    }
    gfx::BitmapContext* c = contextOf(hdc);
    if (!c) return;
    const gfx::Rect clip = rectOf(bg.clip_box);
    c->saveGState();
    const float radius = meanRadius(bg.border_radius);
    c->beginPath();
    if (radius > 0)
        c->addRoundedRect(clip, radius, radius);
    else
        c->addRect(clip);
    // Cuts both the colour and the picture to the box, rounded or not, until the state is restored
    // at the end.
    c->clip();
    if (bg.color.alpha > 0) {
        c->setFillColor(colourOf(bg.color));
        c->fillRect(clip);
    }
    if (!bg.image.empty()) {
        if (const gfx::Image* image = imageFor(bg.image.c_str(), bg.baseurl.c_str())) {
            // A picture's pixels may be fewer than its own size: tiles take the latter.
            const std::optional<gfx::PixelSize> own =
                resources_->imageSize(imageUrl(bg.image.c_str(), bg.baseurl.c_str()));
            // The size from the layout comes first, then the picture's own, then that of the
            // pixels held: a picture 1000 wide held as 500 pixels still makes tiles 1000 wide.
            const float w = bg.image_size.width > 0 ? float(bg.image_size.width)
                            : own                   ? float(own->width)
                                                    : float(image->width());
            const float h = bg.image_size.height > 0 ? float(bg.image_size.height)
                            : own                    ? float(own->height)
                                                     : float(image->height());
            // The engine gives the first tile's place in page pixels, origin box included.
            const gfx::Rect tile{{float(bg.position_x), float(bg.position_y)}, {w, h}};
            // A tile without width or height covers nothing, however often it is repeated.
            if (w > 0 && h > 0) {
                if (bg.repeat == litehtml::background_repeat_no_repeat) {
                    drawImageIn(*c, *image, tile);
                } else {
                    // drawTiledImage repeats in both directions, so repeating in one is done by
                    // clipping to the tile's row or column. The clip is in page coordinates and
                    // has to be set before the flip below.
                    if (bg.repeat == litehtml::background_repeat_repeat_x)
                        c->clipToRect(gfx::Rect{{clip.origin.x, tile.origin.y}, {clip.size.width, h}});
                    if (bg.repeat == litehtml::background_repeat_repeat_y)
                        c->clipToRect(gfx::Rect{{tile.origin.x, clip.origin.y}, {w, clip.size.height}});
                    // Tiles are drawn y up: flipped about the tile's middle they stand upright.
                    c->translateCTM(0, 2 * tile.origin.y + h);
                    // Together with the translation this maps y to 2 * top + height - y: for a
                    // tile at 10 and 20 high, 10 goes to 30 and 30 to 10, so the tile lands on
                    // itself, turned over.
                    c->scaleCTM(1, -1);
                    c->drawTiledImage(tile, image);
                }
            }
        }
    }
    c->restoreGState();
}

void PageContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                 const litehtml::position& draw_pos, bool) {
    gfx::BitmapContext* c = contextOf(hdc);
    if (!c) return;
    auto visible = [](const litehtml::border& b) {
        return b.width > 0 && b.style != litehtml::border_style_none &&
               b.style != litehtml::border_style_hidden;
    };
    const gfx::Rect r = rectOf(draw_pos);
    const float radius = meanRadius(borders.radius);
    c->saveGState();
    const litehtml::border& t = borders.top;
    const bool uniform = visible(t) && t.width == borders.left.width && t.width == borders.right.width &&
                         t.width == borders.bottom.width && t.color.red == borders.left.color.red &&
                         t.color.green == borders.left.color.green && t.color.blue == borders.left.color.blue;
    if (radius > 0 && uniform) {
        // A rounded frame: the outer shape less the inner one.
        const float w = float(t.width);
        c->setFillColor(colourOf(t.color));
        c->beginPath();
        c->addRoundedRect(r, radius, radius);
        // The inner corners are rounder by the border's width less, and square once it reaches the
        // radius: radius 10 with a border of 3 gives 7, with 12 gives 0.
        c->addRoundedRect(
            gfx::Rect{{r.origin.x + w, r.origin.y + w}, {r.size.width - 2 * w, r.size.height - 2 * w}},
            std::max(0.0f, radius - w), std::max(0.0f, radius - w));
        // The inside lies in both shapes, so the even-odd rule leaves it empty; the winding rule
        // could fill it too.
        c->fillPath(gfx::FillRule::EvenOdd);
    } else {
        const float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
        auto side = [&](const litehtml::border& b, const gfx::Rect& rect) {
            if (!visible(b)) return;
            c->setFillColor(colourOf(b.color));
            c->fillRect(rect);
        };
        side(borders.top, gfx::Rect{{x, y}, {w, float(borders.top.width)}});
        side(borders.bottom,
             gfx::Rect{{x, y + h - float(borders.bottom.width)}, {w, float(borders.bottom.width)}});
        // Left and right run the full height and are drawn last, so at the corners they cover the
        // top and bottom sides; the joins are square, not mitred.
        side(borders.left, gfx::Rect{{x, y}, {float(borders.left.width), h}});
        side(borders.right,
             gfx::Rect{{x + w - float(borders.right.width), y}, {float(borders.right.width), h}});
    }
    c->restoreGState();
}

void PageContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius,
                             bool valid_x, bool valid_y) {
    // No clip is set while measuring or without a context, and clipDepth_ stays as it is. del_clip
    // makes the same test, which keeps the two in step.
    gfx::BitmapContext* c = measuringScale_ > 0 ? nullptr : gfx::currentContext();
    if (!c) return;
    constexpr float kEverywhere = 1e7f;
    gfx::Rect r = rectOf(pos);
    // An axis that does not clip is widened to 10,000,000 pixels either way, far past the page, so
    // one rectangle serves every case.
    if (!valid_x) r.origin.x = -kEverywhere, r.size.width = 2 * kEverywhere;
    if (!valid_y) r.origin.y = -kEverywhere, r.size.height = 2 * kEverywhere;
    c->saveGState();
    const float radius = meanRadius(bdr_radius);
    // Rounded corners make sense only where both axes clip; with one left open a plain rectangle
    // is used.
    if (radius > 0 && valid_x && valid_y) {
        c->beginPath();
        c->addRoundedRect(r, radius, radius);
        c->clip();
    } else {
        c->clipToRect(r);
    }
    // Counts the states saved here and not yet restored, one for each clip.
    ++clipDepth_;
}

// Takes off the clips still set. Call it with their context still current and not while measuring:
// otherwise del_clip returns without lowering clipDepth_, and this loop ends only at 0.
void PageContainer::unwindClips() {
    while (clipDepth_ > 0) del_clip();
}

void PageContainer::del_clip() {
    gfx::BitmapContext* c = measuringScale_ > 0 ? nullptr : gfx::currentContext();
    // With no clip of ours left, restoring would take away a state saved by the code that is
    // painting the page.
    if (!c || clipDepth_ == 0) return;
    c->restoreGState();
    --clipDepth_;
}

// --- the page's surroundings -------------------------------------------------------

void PageContainer::set_caption(const litehtml::tchar_t* caption) {
    title_ = caption ? caption : "";
}

void PageContainer::set_base_url(const litehtml::tchar_t* base_url) {
    // Resolved against the page's address, not the base in force, so a second relative base does
    // not build on the first. An empty one changes nothing.
    if (base_url && *base_url) baseUrl_ = resolveUrl(url_, base_url);
}

void PageContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

void PageContainer::on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) {}

void PageContainer::set_cursor(const litehtml::tchar_t*) {}

void PageContainer::get_client_rect(litehtml::position& client) const {
    // The viewport starts at 0, 0, and fractions of a pixel are cut off.
    client = litehtml::position(0, 0, int(viewport_.width), int(viewport_.height));
}

// The engine sees media lists only as `all` and `not all` (decided by
// MediaQueries.h); these answers are the viewport's now, for its units
// (vw, vh), which setViewport changes only while the lists decide alike.
void PageContainer::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = int(viewport_.width);
    media.height = media.device_height = int(viewport_.height);
    // These four agree with what MediaQueries.h answers for the same features, so a change belongs
    // in both places.
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    media.resolution = 96;
}

void PageContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "en";
    culture.clear();
}

}  // namespace web
