#include "platform/web/BidiLines.h"

#include <litehtml/el_break.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/FontShaping.h"
#include "platform/gfx/StringDrawing.h"

namespace web {
namespace {

// UTF-8 lead bytes below 0xD6 begin code points under U+0580, where no
// right-to-left letter is.
constexpr unsigned char kFirstLeadOfRightToLeft = 0xD6;
constexpr std::string_view kRtl = "rtl";

bool hasHighLead(std::string_view utf8) {
    return std::any_of(utf8.begin(), utf8.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= kFirstLeadOfRightToLeft; });
}

// The code point a numeric character reference starting at `at` names
// ("&#1513;", "&#x5E9;", the semicolon optional), or 0 for none.
char32_t numericReferenceAt(std::string_view text, size_t at) {
    if (text.compare(at, 2, "&#") != 0) return 0;
    size_t i = at + 2;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    uint32_t value = 0;
    const size_t first = i;
    for (; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        int digit = -1;
        if (std::isdigit(c))
            digit = c - '0';
        else if (hex && std::isxdigit(c))
            digit = std::tolower(c) - 'a' + 10;
        if (digit < 0) break;
        value = std::min<uint32_t>(value * (hex ? 16 : 10) + uint32_t(digit), 0x110000);
    }
    return i > first && value < 0x110000 ? char32_t(value) : 0;
}

// Whether the markup's character references name a right-to-left letter
// or the right-to-left mark (`&rlm;`, the one named reference that is
// strong right to left): written so, such text has no high byte at all.
bool referencesRightToLeft(std::string_view markup) {
    for (size_t at = markup.find('&'); at != std::string_view::npos; at = markup.find('&', at + 1)) {
        if (markup.compare(at, 5, "&rlm;") == 0) return true;
        const char32_t referenced = numericReferenceAt(markup, at);
        if (referenced != 0 && gfx::hasRightToLeft(std::u32string_view(&referenced, 1))) return true;
    }
    return false;
}

// Where an element's content box is on the page: its position in its
// parent's content box plus the parent's (what get_placement adds up, carried
// down the walk instead of climbing back for each element).
struct PagePoint {
    int x = 0, y = 0;
    PagePoint inside(const litehtml::element::ptr& el) const {
        const litehtml::position& p = el->get_position();
        return {x + p.x, y + p.y};
    }
};

// A piece of a line the engine placed as one: a word, a blank, or an inline
// box (a picture, a control, an inline block: U+FFFC to the algorithm).
struct LineUnit {
    litehtml::element::ptr element;
    std::string text;           // UTF-8
    PagePoint parent;           // the page position of its parent's content box
    bool breaksBefore = false;  // a <br> or a block came before it

    int pageLeft() const { return parent.x + element->left(); }
    int pageTop() const { return parent.y + element->get_position().y; }
    int pageBottom() const { return pageTop() + element->get_position().height; }
    int pageX() const { return parent.x + element->get_position().x; }
};

// The units of one block's lines, in document order.
struct BlockUnits {
    litehtml::element::ptr owner;
    std::vector<LineUnit> units;
    bool breakPending = false;
    bool highLeads = false;  // a unit's text may hold right-to-left letters
    std::string opened;      // isolate marks that go before the next unit's text
};

// The isolate mark an inline element's `dir` opens (its words are set apart
// from the line around them, in the direction it names), or none.
const char* isolateOpenedBy(const litehtml::element::ptr& el) {
    const char* dir = el->get_attr("dir");
    if (!dir) return nullptr;
    if (strcasecmp(dir, "rtl") == 0) return "\u2067";
    if (strcasecmp(dir, "ltr") == 0) return "\u2066";
    if (strcasecmp(dir, "auto") == 0) return "\u2068";
    return nullptr;
}
constexpr std::string_view kIsolateClosing = "\u2069";

bool isInline(litehtml::style_display d) {
    return d == litehtml::display_inline || d == litehtml::display_inline_text ||
           d == litehtml::display_inline_block || d == litehtml::display_inline_table;
}

bool outOfFlow(const litehtml::element::ptr& el) {
    const litehtml::element_position p = el->get_element_position();
    return el->get_float() != litehtml::float_none || p == litehtml::element_position_absolute ||
           p == litehtml::element_position_fixed;
}

void orderBlock(const litehtml::element::ptr& block, PagePoint content);

void add(BlockUnits& block, litehtml::element::ptr el, std::string text, PagePoint parent) {
    if (!block.opened.empty()) text = std::exchange(block.opened, std::string()) + text;
    block.highLeads = block.highLeads || hasHighLead(text);
    block.units.push_back(LineUnit{std::move(el), std::move(text), parent, block.breakPending});
    block.breakPending = false;
}

// Gathers the line units of `parent`'s inline content (its content box at
// `content` on the page) into `block`; each child that makes a block of its
// own is ordered on its own.
void gather(const litehtml::element::ptr& parent, PagePoint content, BlockUnits& block) {
    const size_t count = parent->get_children_count();
    for (size_t i = 0; i < count; ++i) {
        const litehtml::element::ptr child = parent->get_child(int(i));
        const litehtml::style_display display = child->get_display();
        if (display == litehtml::display_none || child->skip()) continue;
        if (outOfFlow(child) || !isInline(display)) {
            orderBlock(child, content.inside(child));
            block.breakPending = true;
            continue;
        }
        if (display == litehtml::display_inline_text) {
            litehtml::tstring text;
            child->get_text(text);
            add(block, child, std::move(text), content);
        } else if (dynamic_cast<litehtml::el_break*>(child.get())) {
            block.breakPending = true;
        } else if (display == litehtml::display_inline && !child->is_replaced() &&
                   child->get_children_count() > 0) {
            const char* isolate = isolateOpenedBy(child);
            const size_t before = block.units.size();
            if (isolate) block.opened += isolate;
            gather(child, content.inside(child), block);
            if (isolate && block.units.size() > before)
                block.units.back().text += kIsolateClosing;
            else if (isolate)
                block.opened.resize(block.opened.size() - strlen(isolate));
        } else {
            add(block, child, "\xEF\xBF\xBC", content);  // U+FFFC
            if (!child->is_replaced())
                orderBlock(child, content.inside(child));  // an inline block's own lines
        }
    }
}

// The block's base direction: its or its nearest ancestor's `dir`.
gfx::TextDirection baseDirection(const BlockUnits& block) {
    for (litehtml::element::ptr el = block.owner; el; el = el->parent()) {
        const char* dir = el->get_attr("dir");
        if (!dir) continue;
        if (strcasecmp(dir, "rtl") == 0) return gfx::TextDirection::RightToLeft;
        if (strcasecmp(dir, "ltr") == 0) return gfx::TextDirection::LeftToRight;
        if (strcasecmp(dir, "auto") == 0) {
            std::string text;
            for (const LineUnit& u : block.units) text += u.text;
            return gfx::paragraphDirection(gfx::decodeUtf8(text));
        }
    }
    return gfx::TextDirection::LeftToRight;
}

// Moves the units of one line (units [first, last)) into display order.
void orderLine(std::vector<LineUnit>& units, size_t first, size_t last, gfx::TextDirection base) {
    if (base == gfx::TextDirection::LeftToRight &&
        std::none_of(units.begin() + std::ptrdiff_t(first), units.begin() + std::ptrdiff_t(last),
                     [](const LineUnit& u) { return hasHighLead(u.text); }))
        return;
    // A unit is shaped and ordered whole by its font: it takes one level.
    std::u32string text;
    std::vector<size_t> starts;
    for (size_t i = first; i < last; ++i) {
        starts.push_back(text.size());
        text += gfx::decodeUtf8(units[i].text.empty() ? std::string(" ") : units[i].text);
    }
    const gfx::PieceOrder shown = gfx::orderPieces(text, starts, base);
    const std::vector<uint8_t>& unitLevels = shown.levels;
    if (std::all_of(unitLevels.begin(), unitLevels.end(), [](uint8_t level) { return level == 0; })) return;
    std::vector<int> lefts, widths, gaps;
    int previousRight = 0;
    for (size_t i = first; i < last; ++i) {
        const int left = units[i].pageLeft();
        lefts.push_back(left);
        widths.push_back(units[i].element->width());
        gaps.push_back(i == first ? 0 : std::max(0, left - previousRight));
        previousRight = left + widths.back();
    }
    // The gap before a unit (an inline element's padding, a border) stays
    // on the unit's own starting side: its left in a left-to-right run, its
    // right in a right-to-left one.
    if (lefts.empty()) return;
    int pen = lefts.front();
    for (const size_t k : shown.order) {
        const bool rightToLeft = unitLevels[k] % 2 != 0;
        if (!rightToLeft) pen += gaps[k];
        units[first + k].element->get_position().x += pen - lefts[k];
        pen += widths[k];
        if (rightToLeft) pen += gaps[k];
    }
}

// A right-to-left table row shows its first cell at the right: each cell's
// box is mirrored within the table's.
void mirrorCells(const litehtml::element::ptr& row, PagePoint rowContent) {
    litehtml::element::ptr table = row->parent();
    while (table && table->get_display() != litehtml::display_table) table = table->parent();
    if (!table) return;
    const int tableLeft = table->get_placement().x;
    const int tableRight = tableLeft + table->get_position().width;
    const size_t count = row->get_children_count();
    for (size_t i = 0; i < count; ++i) {
        const litehtml::element::ptr cell = row->get_child(int(i));
        if (cell->get_display() != litehtml::display_table_cell) continue;
        const int left = rowContent.x + cell->left();
        const int mirrored = tableRight - (left - tableLeft) - cell->width();
        cell->get_position().x += mirrored - left;
    }
}

void orderBlock(const litehtml::element::ptr& owner, PagePoint content) {
    BlockUnits block;
    block.owner = owner;
    gather(owner, content, block);
    const bool row = owner->get_display() == litehtml::display_table_row;
    if (!block.highLeads && block.units.empty() && !row) return;
    const gfx::TextDirection base = baseDirection(block);
    if (row && base == gfx::TextDirection::RightToLeft) mirrorCells(owner, content);
    if (!block.highLeads && base == gfx::TextDirection::LeftToRight) return;
    std::vector<LineUnit>& units = block.units;
    if (units.empty()) return;
    // The engine lays each line left to right: a unit that starts left of
    // the one before it, or below it, begins the next line.
    size_t lineStart = 0;
    for (size_t i = 1; i <= units.size(); ++i) {
        const bool ends = i == units.size() || units[i].breaksBefore ||
                          units[i].pageX() < units[i - 1].pageX() ||
                          units[i].pageTop() >= units[i - 1].pageBottom();
        if (!ends) continue;
        orderLine(units, lineStart, i, base);
        lineStart = i;
    }
}

}  // namespace

bool mayHoldRightToLeft(std::string_view utf8) {
    const auto named = std::search(utf8.begin(), utf8.end(), kRtl.begin(), kRtl.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    if (named != utf8.end()) return true;  // dir="rtl" on a page of left-to-right letters
    return (hasHighLead(utf8) && gfx::hasRightToLeft(gfx::decodeUtf8(std::string(utf8)))) ||
           referencesRightToLeft(utf8);
}

void rightToLeftListItems(const litehtml::element::ptr& el, PagePoint content, bool rightToLeft,
                          std::vector<litehtml::position>& out) {
    if (const char* dir = el->get_attr("dir")) {
        if (strcasecmp(dir, "rtl") == 0) rightToLeft = true;
        if (strcasecmp(dir, "ltr") == 0) rightToLeft = false;
    }
    if (rightToLeft && el->get_display() == litehtml::display_list_item) {
        const litehtml::position& p = el->get_position();
        out.push_back(litehtml::position(content.x, content.y, p.width, p.height));
    }
    const size_t count = el->get_children_count();
    for (size_t i = 0; i < count; ++i) {
        const litehtml::element::ptr child = el->get_child(int(i));
        if (child->get_display() == litehtml::display_none || child->skip()) continue;
        rightToLeftListItems(child, content.inside(child), rightToLeft, out);
    }
}

std::vector<litehtml::position> rightToLeftListItems(const litehtml::element::ptr& root) {
    std::vector<litehtml::position> out;
    if (!root) return out;
    const litehtml::position placed = root->get_placement();
    rightToLeftListItems(root, PagePoint{placed.x, placed.y}, false, out);
    return out;
}

void orderLinesForDisplay(const litehtml::element::ptr& root) {
    if (!root) return;
    const litehtml::position placed = root->get_placement();
    orderBlock(root, PagePoint{placed.x, placed.y});
}

}  // namespace web
