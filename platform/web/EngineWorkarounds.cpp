// The pinned layout engine's workarounds (EngineWorkarounds.h).
//
// Sections: boxes · words
#include "platform/web/EngineWorkarounds.h"

#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_para.h>
#include <litehtml/el_table.h>
#include <litehtml/el_text.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "platform/gfx/CombiningMarks.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/web/AsciiText.h"
#include "platform/web/StyleWork.h"

namespace web {
namespace {

// --- boxes ---------------------------------------------------------------------------

bool isDigits(const char* text) {
    if (!text || !*text) return false;
    for (const char* p = text; *p; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    return true;
}

// A length that holds no box, in pixels: none, `auto`, or zero.
bool isNothing(const litehtml::css_length& length) {
    return length.is_predefined() || length.val() == 0;
}

// The block boxes the engine lays out, with what it gets wrong about them:
// - `max-height`: the engine reads it and never applies it. Once the box
//   is laid out its height is cut to it (the content overflows it, as CSS
//   lets it; `min-height` wins; `box-sizing: border-box` counts the padding
//   and borders in). A percentage, of the containing block's height, is
//   not applied.
// - A box that makes a new block formatting context (an inline-block,
//   `overflow` other than visible; the engine's floats holders) keeps its
//   children's top and bottom margins inside it, as CSS says; the engine
//   collapses them through it as through any block, so its box came out
//   short by them and the next line overlapped it.
// - An empty block (no height, padding, border or content) lets its
//   margins collapse through it with its neighbours' (CSS 2.1, 8.3.1): the
//   engine collapses each pair of siblings only, so `<p>a</p><p></p><p>b</p>`
//   had one margin too many between "a" and "b". Its margins are set so
//   that what the engine adds up around it is the one collapsed margin.
template <class Engine>
class WithBoxWorkarounds : public Engine {
public:
    using Engine::Engine;

    // The engine sets the box's margins from its style here, before the
    // layout collapses them: what the box's own are.
    void calc_outlines(int parent_width) override {
        Engine::calc_outlines(parent_width);
        own_ = this->m_margins;
    }

    int render(int x, int y, int max_width, bool second_pass = false) override {
        const int width = Engine::render(x, y, max_width, second_pass);
        if (this->is_floats_holder() && this->have_parent()) keepChildMarginsInside(y);
        keepToMaxHeight();
        if (isEmptyBlock()) collapseMarginsThrough();
        return width;
    }

private:
    void keepChildMarginsInside(int y) {
        auto& boxes = this->m_boxes;
        if (boxes.empty()) return;
        const bool autoHeight = this->m_css_height.is_predefined();
        int top = 0, bottom = 0;
        if (this->collapse_top_margin() && boxes.front()->get_type() == litehtml::box_block)
            top = boxes.front()->top_margin();
        if (this->collapse_bottom_margin() && boxes.back()->get_type() == litehtml::box_block && autoHeight)
            bottom = boxes.back()->bottom_margin();
        if (top <= 0 && bottom <= 0) return;
        top = std::max(top, 0);
        bottom = std::max(bottom, 0);
        for (auto& box : boxes) box->y_shift(top);
        this->m_pos.height += top + bottom;
        this->m_margins.top = own_.top;
        this->m_margins.bottom = own_.bottom;
        this->m_pos.y = y + this->content_margins_top();
    }

    void keepToMaxHeight() {
        litehtml::css_length& most = this->m_css_max_height;
        if (most.is_predefined() || most.units() == litehtml::css_units_percentage) return;
        const litehtml::document::ptr doc = this->get_document();
        const int fontSize = this->get_font_size();
        int limit = doc->cvt_units(most, fontSize);
        if (this->m_box_sizing == litehtml::box_sizing_border_box)
            limit -= this->m_padding.height() + this->m_borders.height();
        litehtml::css_length& least = this->m_css_min_height;
        if (!least.is_predefined() && least.units() != litehtml::css_units_percentage)
            limit = std::max(limit, doc->cvt_units(least, fontSize));
        this->m_pos.height = std::min(this->m_pos.height, std::max(limit, 0));
    }

    // A block in the flow whose margins adjoin each other (CSS 2.1, 8.3.1):
    // no new formatting context, no height, min-height, padding or border
    // across, nothing laid out in it.
    bool isEmptyBlock() const {
        return this->m_display == litehtml::display_block && this->have_parent() &&
               !this->is_floats_holder() && this->in_normal_flow() && this->m_pos.height == 0 &&
               isNothing(this->m_css_min_height) && this->m_padding.top == 0 && this->m_padding.bottom == 0 &&
               this->m_borders.top == 0 && this->m_borders.bottom == 0 && own_.top >= 0 && own_.bottom >= 0;
    }

    // The engine has put this box's margin box at `top`: below the block
    // before it by the larger of that block's bottom margin and this box's
    // top one (and any clearance). The next block goes the larger of this
    // box's bottom margin and its own top one below this box's margin box,
    // less the former. So the box stands where the block before it ends
    // (its margin box from there, given back above it) and carries what
    // collapsed above it, with its own bottom margin, down to the next
    // block: the collapsed margin counts once. Without a block before it,
    // only its own two margins collapse.
    void collapseMarginsThrough() {
        const int top = this->m_pos.y - this->m_margins.top;
        int ends = top;  // where the block before it ends: its border box's bottom
        if (const litehtml::element::ptr before = blockBefore()) {
            if (before->margin_bottom() < 0) return;  // negative margins: as the engine adds them
            ends = before->top() + before->height() - before->margin_bottom();
        }
        const int collapsed = this->m_pos.y - ends;
        if (collapsed < 0) return;
        this->m_margins.top = ends - top;
        this->m_margins.bottom = std::max(collapsed, own_.bottom);
        this->m_pos.y = ends;
    }

    // The sibling before this box in the flow when it is a block, else null.
    litehtml::element::ptr blockBefore() const {
        const litehtml::element::ptr parent = this->parent();
        if (!parent) return nullptr;
        litehtml::element::ptr before;
        for (size_t i = 0, n = parent->get_children_count(); i < n; ++i) {
            const litehtml::element::ptr child = parent->get_child(int(i));
            if (child.get() == this) break;
            if (child->is_white_space() || child->get_display() == litehtml::display_none ||
                !child->in_normal_flow())
                continue;
            before = child;
        }
        if (!before || before->is_inline_box() || before->get_display() == litehtml::display_inline_text ||
            before->get_display() == litehtml::display_inline)
            return nullptr;
        return before;
    }

    litehtml::margins own_;
};

// `table` with its `height` attribute (pixels, or a percentage), which the
// engine does not read.
class PageTable : public litehtml::el_table {
public:
    explicit PageTable(const std::shared_ptr<litehtml::document>& doc) : litehtml::el_table(doc) {}
    void parse_attributes() override {
        if (const char* height = get_attr("height")) {
            const std::string value = isDigits(height) ? std::string(height) + "px" : std::string(height);
            m_style.add_property("height", value.c_str(), nullptr, false, this);
        }
        litehtml::el_table::parse_attributes();
    }
};

// `br`: a break that follows another break (blanks between them aside)
// makes an empty line, as the engine's bare block break does not.
class PageBreak : public litehtml::el_break {
public:
    explicit PageBreak(const std::shared_ptr<litehtml::document>& doc) : litehtml::el_break(doc) {}
    void parse_styles(bool is_reparse) override {
        if (followsBreak()) m_style.add_property("height", "1.2em", nullptr, false, this);
        litehtml::el_break::parse_styles(is_reparse);
    }

private:
    bool followsBreak() const {
        const litehtml::element::ptr up = parent();
        if (!up) return false;
        litehtml::element::ptr previous;
        for (size_t i = 0, n = up->get_children_count(); i < n; ++i) {
            const litehtml::element::ptr child = up->get_child(int(i));
            if (child.get() == this) return previous && previous->is_break();
            if (!child->is_white_space()) previous = child;
        }
        return false;
    }
};

// The tags whose elements the engine makes of a class of its own (the rest
// are plain tags); those it makes as `div` and `p` get the box workarounds.
bool engineMakesItsOwn(const std::string& tag) {
    for (const char* own : {"br", "img", "table", "td", "th", "link", "title", "a", "tr", "style", "base",
                            "body", "script", "font"})
        if (tag == own) return true;
    return false;
}

// --- words ---------------------------------------------------------------------------

// An element's own value of a property the engine keeps without reading,
// in lower case; null when it sets none or says `inherit`.
std::optional<std::string> ownValue(const litehtml::element::ptr& el, const char* name) {
    const char* value = el->get_style_property(name, false, nullptr);
    if (!value) return std::nullopt;
    std::string lower = asciiLowercase(value);
    if (lower == "inherit") return std::nullopt;
    return lower;
}

// What `word-break` and `overflow-wrap` (`word-wrap`) say for an element's
// words, and the width of the line they stand in, as inherited down the tree.
struct WordStyle {
    bool breakAll = false;          // word-break: break-all
    bool breakWordByBreak = false;  // word-break: break-word
    bool breakWordByWrap = false;   // overflow-wrap or word-wrap: break-word or anywhere
    int line = 0;                   // the content width of the nearest box that is not inline

    bool breaksOverlongWords() const { return breakWordByBreak || breakWordByWrap; }
};

WordStyle wordStyleOf(const litehtml::element::ptr& el, WordStyle style, bool withLine) {
    if (const std::optional<std::string> wb = ownValue(el, "word-break")) {
        style.breakAll = *wb == "break-all";
        style.breakWordByBreak = *wb == "break-word";
    }
    std::optional<std::string> wrap = ownValue(el, "overflow-wrap");
    if (!wrap) wrap = ownValue(el, "word-wrap");
    if (wrap) style.breakWordByWrap = *wrap == "break-word" || *wrap == "anywhere";
    const litehtml::style_display d = el->get_display();
    if (withLine && d != litehtml::display_inline && d != litehtml::display_inline_text)
        style.line = el->get_position().width;
    return style;
}

// A word of the engine (not a blank), or null.
litehtml::el_text* wordOf(const litehtml::element::ptr& el) {
    auto* text = dynamic_cast<litehtml::el_text*>(el.get());
    return text && !text->is_white_space() ? text : nullptr;
}

// Whether `c` is drawn with the letter before it: a combining mark, a
// joiner and what it joins, a skin tone.
bool joinsTheLetterBefore(char32_t c, char32_t before) {
    return gfx::attachesToCluster(c) || c == 0x200D || before == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF);
}

// The letters of a word: each character with the marks and joiners it takes.
std::vector<std::string> lettersOf(const std::string& word) {
    const std::u32string chars = gfx::decodeUtf8(word);
    std::vector<std::string> letters;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (letters.empty() || !joinsTheLetterBefore(chars[i], chars[i - 1])) letters.emplace_back();
        core::appendUtf8(chars[i], letters.back());
    }
    return letters;
}

// Puts `pieces` as words in place of the `count` words at `at` of
// `parent`, styled as they were; the first piece made.
litehtml::element* replaceWords(const litehtml::element::ptr& parent, size_t at, size_t count,
                                const std::vector<std::string>& pieces) {
    auto* tag = dynamic_cast<litehtml::html_tag*>(parent.get());
    if (!tag || pieces.empty()) return nullptr;
    litehtml::elements_vector& children = tag->children();
    const litehtml::document::ptr doc = children[at]->get_document();
    litehtml::elements_vector made;
    made.reserve(pieces.size());
    for (const std::string& piece : pieces) {
        auto word = std::make_shared<litehtml::el_text>(piece.c_str(), doc);
        word->parent(parent);
        word->parse_styles(false);
        made.push_back(std::move(word));
    }
    children.erase(children.begin() + long(at), children.begin() + long(at + count));
    children.insert(children.begin() + long(at), made.begin(), made.end());
    return made.front().get();
}

// Takes `wanted` words from the page's allowance; false (logged once) when it has run out.
bool takePieces(WordAllowance& allowance, size_t wanted) {
    if (wanted <= allowance.left) {
        allowance.left -= wanted;
        return true;
    }
    if (!allowance.runOutLogged)
        core::log("WebView: the page's words are split no further: the rest stay whole (%zu more were asked)",
                  wanted);
    allowance.runOutLogged = true;
    return false;
}

// Calls `visit(parent, index, style)` for each word of the tree, in
// document order, its parent holding it at `index` and styling it so
// (wordStyleOf, read once an element, the line's width only `withLine`);
// `visit` answers how many words now stand there (it may split the word).
template <class Visit>
void forEachWord(const litehtml::element::ptr& root, bool withLine, Visit visit) {
    std::vector<std::pair<litehtml::element::ptr, WordStyle>> stack{{root, wordStyleOf(root, {}, withLine)}};
    while (!stack.empty()) {
        const auto [el, style] = std::move(stack.back());
        stack.pop_back();
        for (size_t i = 0; i < el->get_children_count();) {
            const litehtml::element::ptr child = el->get_child(int(i));
            if (wordOf(child)) {
                i += visit(el, i, style);
            } else {
                stack.emplace_back(child, wordStyleOf(child, style, withLine));
                ++i;
            }
        }
    }
}

// The word's letters gathered into pieces at most `width` wide (a letter
// at least each).
std::vector<std::string> piecesWithin(const std::string& word, int width, litehtml::uint_ptr font,
                                      litehtml::document_container& measure) {
    std::vector<std::string> pieces;
    int used = 0;
    for (const std::string& letter : lettersOf(word)) {
        const int w = measure.text_width(letter.c_str(), font);
        if (pieces.empty() || used + w > width) {
            pieces.emplace_back();
            used = 0;
        }
        pieces.back() += letter;
        used += w;
    }
    return pieces;
}

}  // namespace

std::shared_ptr<litehtml::element> elementWithWorkarounds(const std::string& tag,
                                                          const std::shared_ptr<litehtml::document>& doc,
                                                          StyleWork& work) {
    if (tag == "table") return counted<PageTable>(work, doc);
    if (tag == "br") return counted<PageBreak>(work, doc);
    if (tag == "div") return counted<WithBoxWorkarounds<litehtml::el_div>>(work, doc);
    if (tag == "p") return counted<WithBoxWorkarounds<litehtml::el_para>>(work, doc);
    if (!engineMakesItsOwn(tag)) return counted<WithBoxWorkarounds<litehtml::html_tag>>(work, doc);
    return nullptr;
}

void breakWordsAsStyled(const litehtml::element::ptr& root, WordAllowance& allowance) {
    forEachWord(root, false,
                [&](const litehtml::element::ptr& parent, size_t at, const WordStyle& style) -> size_t {
                    if (!style.breakAll) return 1;
                    std::string text;
                    parent->get_child(int(at))->get_text(text);
                    const std::vector<std::string> letters = lettersOf(text);
                    if (letters.size() < 2 || !takePieces(allowance, letters.size() - 1)) return 1;
                    replaceWords(parent, at, 1, letters);
                    return letters.size();
                });
}

bool breakOverlongWords(const litehtml::element::ptr& root, int width, WordAllowance& allowance) {
    allowance.width = width;
    bool split = false;
    forEachWord(
        root, true, [&](const litehtml::element::ptr& parent, size_t at, const WordStyle& style) -> size_t {
            const litehtml::element::ptr word = parent->get_child(int(at));
            if (word->get_position().width <= style.line || style.line <= 0 || !style.breaksOverlongWords())
                return 1;
            std::string text;
            word->get_text(text);
            const std::vector<std::string> pieces =
                piecesWithin(text, style.line, word->get_font(), *word->get_document()->container());
            if (pieces.size() < 2 || !takePieces(allowance, pieces.size() - 1)) return 1;
            allowance.splitForWidth.push_back(
                {parent, replaceWords(parent, at, 1, pieces), pieces.size(), text});
            split = true;
            return pieces.size();
        });
    return split;
}

void joinWordsSplitForAnotherWidth(int width, WordAllowance& allowance) {
    if (width == allowance.width) return;
    for (const WordAllowance::Split& split : allowance.splitForWidth) {
        const litehtml::element::ptr parent = split.parent.lock();
        if (!parent) continue;
        for (size_t i = 0, n = parent->get_children_count(); i < n; ++i) {
            if (parent->get_child(int(i)).get() != split.first) continue;
            if (i + split.pieces <= n) {
                replaceWords(parent, i, split.pieces, {split.text});
                allowance.left += split.pieces - 1;
            }
            break;
        }
    }
    allowance.splitForWidth.clear();
}

}  // namespace web
