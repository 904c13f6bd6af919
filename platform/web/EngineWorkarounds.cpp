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
//   The block before it in the flow is noted once the page is styled, by
//   one walk over its parent's children (noteNeighbours).
class EmptyBlockNeighbour {
public:
    void noteBlockBefore(const litehtml::element::ptr& before) { before_ = before; }

protected:
    ~EmptyBlockNeighbour() = default;

    std::weak_ptr<litehtml::element> before_;  // the block before it in the flow, if any
};

template <class Engine>
class WithBoxWorkarounds : public Engine, public EmptyBlockNeighbour {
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
        // Empty by its computed height (and content), not its used one: a
        // box cut to `max-height: 0` is no empty block.
        const bool empty = isEmptyBlock();
        keepToMaxHeight();
        if (empty) collapseMarginsThrough();
        return width;
    }

private:
    // Where the engine let the first child's top margin (or the last's
    // bottom one) out past the content's edge, the content goes down (or
    // grows) by what was let out.
    void keepChildMarginsInside(int y) {
        auto& boxes = this->m_boxes;
        if (boxes.empty()) return;
        int top = 0, bottom = 0;
        if (const litehtml::element::ptr first = soleBlockOf(*boxes.front()))
            top = std::max(0, first->margin_top() - first->get_position().y);
        if (const litehtml::element::ptr last = soleBlockOf(*boxes.back());
            last && this->m_css_height.is_predefined())
            bottom = std::max(
                0, last->get_position().y - last->margin_top() + last->height() - this->m_pos.height);
        for (auto& box : boxes) box->y_shift(top);
        if (this->m_css_height.is_predefined()) this->m_pos.height += top + bottom;
        this->m_margins.top = own_.top;
        this->m_margins.bottom = own_.bottom;
        this->m_pos.y = y + this->content_margins_top();
    }

    // The one element of a block box, or null (a line, or none).
    static litehtml::element::ptr soleBlockOf(litehtml::box& box) {
        if (box.get_type() != litehtml::box_block) return nullptr;
        litehtml::elements_vector elements;
        box.get_elements(elements);
        return elements.size() == 1 ? elements.front() : nullptr;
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
    // no new formatting context, no height (zero or auto), min-height,
    // padding or border across, nothing laid out in it but empty blocks.
    bool isEmptyBlock() const {
        return this->m_display == litehtml::display_block && this->have_parent() &&
               !this->is_floats_holder() && this->in_normal_flow() && isNothing(this->m_css_height) &&
               this->m_pos.height == 0 && isNothing(this->m_css_min_height) && this->m_padding.top == 0 &&
               this->m_padding.bottom == 0 && this->m_borders.top == 0 && this->m_borders.bottom == 0 &&
               own_.top >= 0 && own_.bottom >= 0;
    }

    // The engine has put this box's margin box at `top`: below the block
    // before it by the larger of that block's bottom margin and this box's
    // top one (and any clearance). The next block goes the larger of this
    // box's bottom margin and its own top one below this box's margin box,
    // less the former. So the box stands where the block before it ends
    // (its margin box from there, given back above it) and carries what
    // collapsed above it, with its own bottom margin, down to the next
    // block: the collapsed margin counts once. Without a block before it,
    // only its own two margins collapse. Its bottom margin as the engine
    // left it holds those of the empty blocks inside it, collapsed through.
    void collapseMarginsThrough() {
        const int top = this->m_pos.y - this->m_margins.top;
        int ends = top;  // where the block before it ends: its border box's bottom
        if (const litehtml::element::ptr before = before_.lock()) {
            if (before->margin_bottom() < 0) return;  // negative margins: as the engine adds them
            ends = before->top() + before->height() - before->margin_bottom();
        }
        const int collapsed = this->m_pos.y - ends;
        if (collapsed < 0) return;
        this->m_margins.top = ends - top;
        this->m_margins.bottom = std::max(collapsed, this->m_margins.bottom);
        this->m_pos.y = ends;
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
// makes an empty line, as the engine's bare block break does not. Which
// ones do is noted once the page is styled, by one walk over each parent's
// children (noteNeighbours).
class PageBreak : public litehtml::el_break {
public:
    explicit PageBreak(const std::shared_ptr<litehtml::document>& doc) : litehtml::el_break(doc) {}

    // Its line made 1.2em high; kept in its style too, so a styling again keeps it.
    void followsBreak() {
        m_style.add_property("height", "1.2em", nullptr, false, this);
        m_css_height.set_value(1.2f, litehtml::css_units_em);
    }
};

// Whether `el` is in the flow: it takes a place among its siblings' boxes.
bool inFlow(const litehtml::element::ptr& el) {
    return !el->is_white_space() && el->get_display() != litehtml::display_none && el->in_normal_flow();
}

// A block box in the flow (not inline, nor an inline's text).
bool isBlockBox(const litehtml::element::ptr& el) {
    const litehtml::style_display d = el->get_display();
    return !el->is_inline_box() && d != litehtml::display_inline_text && d != litehtml::display_inline;
}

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

// Words to stand in place of `count` children of a parent from `at`.
struct Replacement {
    size_t at = 0;
    size_t count = 0;
    std::vector<std::string> words;
    std::string replaced;  // the text of the children replaced (a split word's)
};

// Puts each replacement's words, styled as `parent`'s, in place of its
// children, in one pass over them; `replacements` in order, apart from one
// another. The first word each made, null for one that does not fit.
std::vector<litehtml::element*> replaceChildren(const litehtml::element::ptr& parent,
                                                const std::vector<Replacement>& replacements) {
    std::vector<litehtml::element*> firsts(replacements.size(), nullptr);
    litehtml::elements_vector* children = replacements.empty() ? nullptr : childrenToChange(parent);
    if (!children) return firsts;
    const litehtml::document::ptr doc = parent->get_document();
    litehtml::elements_vector out;
    out.reserve(children->size());
    size_t next = 0;  // the first child not yet passed
    for (size_t k = 0; k < replacements.size(); ++k) {
        const Replacement& r = replacements[k];
        if (r.at < next || r.at + r.count > children->size() || r.words.empty()) continue;
        out.insert(out.end(), children->begin() + long(next), children->begin() + long(r.at));
        for (const std::string& text : r.words) {
            auto word = std::make_shared<litehtml::el_text>(text.c_str(), doc);
            word->parent(parent);
            word->parse_styles(false);
            if (!firsts[k]) firsts[k] = word.get();
            out.push_back(std::move(word));
        }
        next = r.at + r.count;
    }
    out.insert(out.end(), children->begin() + long(next), children->end());
    children->swap(out);
    return firsts;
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

// Calls `visit(word, style, text)` for each word of the tree, in document
// order, its parent styling it so (wordStyleOf, read once an element, the
// line's width only `withLine`); `visit` answers the words to stand in its
// place (and puts the word's text in `text`), or none to keep it. Each parent's words are replaced in one
// pass over its children, once they have all been visited; then `replaced(parent, replacements, firsts)`
// (replaceChildren's).
template <class Visit, class Replaced>
void forEachWord(const litehtml::element::ptr& root, bool withLine, Visit visit, Replaced replaced) {
    std::vector<std::pair<litehtml::element::ptr, WordStyle>> stack{{root, wordStyleOf(root, {}, withLine)}};
    std::vector<Replacement> replacements;
    while (!stack.empty()) {
        const auto [el, style] = std::move(stack.back());
        stack.pop_back();
        replacements.clear();
        for (size_t i = 0, n = el->get_children_count(); i < n; ++i) {
            const litehtml::element::ptr child = el->get_child(int(i));
            if (!wordOf(child)) {
                stack.emplace_back(child, wordStyleOf(child, style, withLine));
                continue;
            }
            Replacement r{i, 1, {}, {}};
            r.words = visit(child, style, r.replaced);
            if (!r.words.empty()) replacements.push_back(std::move(r));
        }
        if (replacements.empty()) continue;
        const std::vector<litehtml::element*> firsts = replaceChildren(el, replacements);
        replaced(el, replacements, firsts);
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

void noteNeighbours(const litehtml::element::ptr& root) {
    std::vector<litehtml::element::ptr> stack{root};
    while (!stack.empty()) {
        const litehtml::element::ptr el = std::move(stack.back());
        stack.pop_back();
        litehtml::element::ptr inFlowBefore, shownBefore;  // the last in the flow; the last not blank
        for (size_t i = 0, n = el->get_children_count(); i < n; ++i) {
            const litehtml::element::ptr child = el->get_child(int(i));
            if (auto* block = dynamic_cast<EmptyBlockNeighbour*>(child.get()))
                block->noteBlockBefore(inFlowBefore && isBlockBox(inFlowBefore) ? inFlowBefore : nullptr);
            if (auto* br = dynamic_cast<PageBreak*>(child.get());
                br && shownBefore && shownBefore->is_break())
                br->followsBreak();
            if (!child->is_white_space()) shownBefore = child;
            if (inFlow(child)) inFlowBefore = child;
            stack.push_back(child);
        }
    }
}

void breakWordsAsStyled(const litehtml::element::ptr& root, WordAllowance& allowance) {
    forEachWord(
        root, false,
        [&](const litehtml::element::ptr& word, const WordStyle& style,
            std::string& text) -> std::vector<std::string> {
            if (!style.breakAll) return {};
            word->get_text(text);
            std::vector<std::string> letters = lettersOf(text);
            if (letters.size() < 2 || !takePieces(allowance, letters.size() - 1)) return {};
            return letters;
        },
        [](const litehtml::element::ptr&, const std::vector<Replacement>&,
           const std::vector<litehtml::element*>&) {});
}

bool breakOverlongWords(const litehtml::element::ptr& root, int width, WordAllowance& allowance) {
    allowance.width = width;
    bool split = false;
    forEachWord(
        root, true,
        [&](const litehtml::element::ptr& word, const WordStyle& style,
            std::string& text) -> std::vector<std::string> {
            if (word->get_position().width <= style.line || style.line <= 0 || !style.breaksOverlongWords())
                return {};
            word->get_text(text);
            std::vector<std::string> pieces =
                piecesWithin(text, style.line, word->get_font(), *word->get_document()->container());
            if (pieces.size() < 2 || !takePieces(allowance, pieces.size() - 1)) return {};
            return pieces;
        },
        [&](const litehtml::element::ptr& parent, const std::vector<Replacement>& replacements,
            const std::vector<litehtml::element*>& firsts) {
            for (size_t k = 0; k < replacements.size(); ++k) {
                if (!firsts[k]) continue;
                allowance.splitForWidth.push_back(
                    {parent, firsts[k], replacements[k].words.size(), replacements[k].replaced});
                split = true;
            }
        });
    return split;
}

void joinWordsSplitForAnotherWidth(int width, WordAllowance& allowance) {
    if (width == allowance.width) return;
    // The splits of one parent stand together, in the order of its children.
    std::vector<WordAllowance::Split>& splits = allowance.splitForWidth;
    for (size_t from = 0; from < splits.size();) {
        size_t to = from + 1;
        while (to < splits.size() && !splits[to].parent.owner_before(splits[from].parent) &&
               !splits[from].parent.owner_before(splits[to].parent))
            ++to;
        if (const litehtml::element::ptr parent = splits[from].parent.lock()) {
            std::vector<Replacement> whole;
            size_t k = from;
            for (size_t i = 0, n = parent->get_children_count(); i < n && k < to; ++i) {
                if (parent->get_child(int(i)).get() != splits[k].first) continue;
                if (i + splits[k].pieces > n) break;
                whole.push_back({i, splits[k].pieces, {splits[k].text}, {}});
                allowance.left += splits[k].pieces - 1;
                i += splits[k].pieces - 1;
                ++k;
            }
            replaceChildren(parent, whole);
        }
        from = to;
    }
    splits.clear();
}

}  // namespace web
