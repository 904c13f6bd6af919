// The page limits' checks (HtmlLimits.h).
//
// Sections: the checking parse · the nesting scan · the checks
#include "platform/web/HtmlLimits.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/web/AsciiText.h"
#include "platform/web/PlainMarkup.h"
#include "platform/web/TextRuns.h"

namespace web {
namespace {

// --- the checking parse ----------------------------------------------------------------

// Every block the checking parse allocates, linked so that a parse stopped
// half-way can be freed whole (gumbo's own clean-up needs a finished tree).
struct alignas(alignof(std::max_align_t)) ParseBlock {
    ParseBlock* prev;
    ParseBlock* next;
    size_t size;
};

struct ParseArena {
    ParseBlock* head = nullptr;
    size_t used = 0;
    size_t budget = 0;
    std::jmp_buf overBudget;

    ~ParseArena() {
        while (head) {
            ParseBlock* next = head->next;
            std::free(head);
            head = next;
        }
    }
};

// gumbo's allocator: past the budget (or out of memory) the parse is left
// through the jump in parseWithinBudget. Only gumbo's C frames lie between.
void* arenaAllocate(void* userdata, size_t size) {
    auto* arena = static_cast<ParseArena*>(userdata);
    if (size > arena->budget - arena->used) std::longjmp(arena->overBudget, 1);
    auto* block = static_cast<ParseBlock*>(std::malloc(sizeof(ParseBlock) + size));
    if (!block) std::longjmp(arena->overBudget, 1);
    block->prev = nullptr;
    block->next = arena->head;
    block->size = size;
    if (arena->head) arena->head->prev = block;
    arena->head = block;
    arena->used += size;
    return block + 1;
}

void arenaFree(void* userdata, void* pointer) {
    if (!pointer) return;
    auto* arena = static_cast<ParseArena*>(userdata);
    ParseBlock* block = static_cast<ParseBlock*>(pointer) - 1;
    if (block->prev) block->prev->next = block->next;
    if (block->next) block->next->prev = block->prev;
    if (arena->head == block) arena->head = block->next;
    arena->used -= block->size;
    std::free(block);
}

// The parsed tree, or null when the parse went over the budget. No C++
// object with a destructor is made between the setjmp and the parse.
GumboOutput* parseWithinBudget(ParseArena& arena, const GumboOptions& options, const char* text,
                               size_t length) {
    if (setjmp(arena.overBudget) != 0) return nullptr;
    return gumbo_parse_with_options(&options, text, length);
}

// Whether the text inside `node` is laid out: not a script's, a style
// sheet's, a template's or the title's.
bool laysOutItsText(const GumboNode* node) {
    if (node->type == GUMBO_NODE_TEMPLATE) return false;
    if (node->type != GUMBO_NODE_ELEMENT) return true;
    const GumboTag tag = node->v.element.tag;
    return tag != GUMBO_TAG_SCRIPT && tag != GUMBO_TAG_STYLE && tag != GUMBO_TAG_TEMPLATE &&
           tag != GUMBO_TAG_TITLE;
}

// Walks the tree without recursion (its depth is what is being checked).
// The runs of text counted are those laid out.
MarkupCounts countTree(const GumboNode* root) {
    struct Item {
        const GumboNode* node;
        int depth;
        bool laidOut;  // its text is laid out
    };
    MarkupCounts counts;
    std::vector<Item> stack{{root, 0, true}};
    while (!stack.empty()) {
        const Item item = stack.back();
        const GumboNode* node = item.node;
        stack.pop_back();
        const GumboVector* children = nullptr;
        if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
            ++counts.elements;
            counts.depth = std::max(counts.depth, item.depth);
            children = &node->v.element.children;
        } else if (node->type == GUMBO_NODE_DOCUMENT) {
            children = &node->v.document.children;
        } else if (item.laidOut && (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
                                    node->type == GUMBO_NODE_CDATA)) {
            counts.textRuns += textRunsAtMost(node->v.text.text, false);
        }
        if (!children) continue;
        const bool laidOut = item.laidOut && laysOutItsText(node);
        for (unsigned i = 0; i < children->length; ++i)
            stack.push_back({static_cast<const GumboNode*>(children->data[i]), item.depth + 1, laidOut});
    }
    return counts;
}

// The checking parse's budget: what a page within the element limit needs
// (about 250 bytes an element and 2.3 bytes a byte of text were measured
// for real pages; twice that is allowed), never more than the caller's cap.
// A page whose markup multiplies its elements (formatting elements cloned
// for every block) reaches it after a few megabytes, in milliseconds.
constexpr size_t kParseFixedBytes = size_t(1) << 20;
constexpr size_t kParseBytesPerElement = 512;
constexpr size_t kParseBytesPerTextByte = 5;

size_t parseBudgetFor(std::string_view html, const HtmlLimits& limits) {
    const size_t needed = kParseFixedBytes + size_t(std::max(limits.maxElements, 0)) * kParseBytesPerElement +
                          html.size() * kParseBytesPerTextByte;
    return std::min(needed, limits.parseBudgetBytes);
}

const char* attributeOf(const GumboElement& element, const char* name) {
    const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
    return attribute ? attribute->value : nullptr;
}

// The text of an element's text children (a `style` element's sheet).
std::string childText(const GumboElement& element) {
    std::string text;
    for (unsigned i = 0; i < element.children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(element.children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE ||
            child->type == GUMBO_NODE_CDATA)
            text += child->v.text.text;
    }
    return text;
}

// Calls fn(element) for each element of the tree (below the document and
// elements only, not template contents) in document order, without
// recursion (the tree's depth is within the limit already all the same).
template <typename Fn>
void forEachElement(const GumboNode* root, Fn&& fn) {
    std::vector<const GumboNode*> stack{root};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        const GumboVector* children = nullptr;
        if (node->type == GUMBO_NODE_DOCUMENT) children = &node->v.document.children;
        if (node->type == GUMBO_NODE_ELEMENT) {
            fn(node->v.element);
            children = &node->v.element.children;
        }
        if (!children) continue;
        for (unsigned i = children->length; i > 0; --i)
            stack.push_back(static_cast<const GumboNode*>(children->data[i - 1]));
    }
}

// The style references of the tree in document order.
std::vector<StyleReference> styleReferencesOf(const GumboNode* root) {
    std::vector<StyleReference> out;
    std::string base;
    forEachElement(root, [&](const GumboElement& element) {
        const char* media = attributeOf(element, "media");
        if (element.tag == GUMBO_TAG_BASE) {
            if (const char* href = attributeOf(element, "href"); href && *href) base = href;
        } else if (element.tag == GUMBO_TAG_LINK) {
            const char* rel = attributeOf(element, "rel");
            const char* href = attributeOf(element, "href");
            if (rel && href && *href && equalsIgnoringAsciiCase(rel, "stylesheet"))
                out.push_back({true, href, media ? media : "", base});
        } else if (element.tag == GUMBO_TAG_STYLE) {
            out.push_back({false, childText(element), media ? media : "", base});
        }
    });
    return out;
}

// Elements whose meaning reaches the whole page: a page cut before one of
// them would lose it.
bool concernsTheWholePage(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_STYLE:
        case GUMBO_TAG_LINK:
        case GUMBO_TAG_BASE:
        case GUMBO_TAG_META:
        case GUMBO_TAG_TITLE:
        case GUMBO_TAG_FORM:
        case GUMBO_TAG_INPUT:
        case GUMBO_TAG_TEXTAREA:
        case GUMBO_TAG_BUTTON:
        case GUMBO_TAG_LABEL:
        case GUMBO_TAG_SELECT:
            return true;
        default:
            return false;
    }
}

const GumboNode* childElement(const GumboNode* parent, GumboTag tag) {
    const GumboVector& children =
        parent->type == GUMBO_NODE_DOCUMENT ? parent->v.document.children : parent->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == tag) return child;
    }
    return nullptr;
}

// The cut points of the tree (htmlWithinLimits).
std::vector<size_t> cutPointsOf(const GumboNode* root, std::string_view html) {
    // Where the last element the whole page needs starts.
    size_t wholePageUntil = 0;
    forEachElement(root, [&](const GumboElement& element) {
        if (concernsTheWholePage(element.tag))
            wholePageUntil = std::max(wholePageUntil, size_t(element.start_pos.offset) + 1);
    });
    std::vector<size_t> cuts;
    const GumboNode* html_ = childElement(root, GUMBO_TAG_HTML);
    const GumboNode* body = html_ ? childElement(html_, GUMBO_TAG_BODY) : nullptr;
    if (!body) return cuts;
    // Only start tags as written, in source order (the parser moves some
    // elements, such as those written inside a table, before it).
    size_t last = 0;
    const GumboVector& children = body->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type != GUMBO_NODE_ELEMENT) continue;
        const GumboElement& element = child->v.element;
        const size_t at = element.start_pos.offset;
        const bool written = (child->parse_flags & GUMBO_INSERTION_BY_PARSER) == 0 &&
                             element.original_tag.data != nullptr && at < html.size() && html[at] == '<';
        if (!written || at <= last) {
            cuts.clear();  // what went before may have been moved: no cut before here
            last = std::max(last, at);
            continue;
        }
        last = at;
        if (at > wholePageUntil) cuts.push_back(at);
    }
    return cuts;
}

// The checking parse of `html` in `arena` under the budget for `limits`;
// null over it.
GumboOutput* parseInArena(ParseArena& arena, std::string_view html, const HtmlLimits& limits) {
    arena.budget = parseBudgetFor(html, limits);
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = arenaAllocate;
    options.deallocator = arenaFree;
    options.userdata = &arena;
    return parseWithinBudget(arena, options, html.data(), html.size());
}

// Whether `counts` keep the limits.
bool countsWithinLimits(const MarkupCounts& counts, const HtmlLimits& limits) {
    return counts.elements <= limits.maxElements && counts.depth <= limits.maxDepth &&
           counts.textRuns <= limits.maxTextRuns;
}

// Step 2 by the checking parse; with `counted` false, without refusing for
// its counts (the budget still holds), saying in `countsHold` whether they do.
bool treeWithinLimits(std::string_view html, const HtmlLimits& limits, std::string* reason,
                      std::vector<StyleReference>* styles, std::vector<size_t>* cuts, bool counted = true,
                      bool* countsHold = nullptr) {
    ParseArena arena;
    GumboOutput* output = parseInArena(arena, html, limits);
    if (!output) return core::failWithReason(reason, "The page's markup would make too large a document.");
    MarkupCounts counts = countTree(output->document);
    if (countsHold) *countsHold = countsWithinLimits(counts, limits);
    if (!counted) counts = {};
    // The arena frees the tree (its destructor), without gumbo's recursive clean-up.
    if (counts.elements > limits.maxElements)
        return core::failWithReason(reason, core::format("The page has more than %d elements (%d).",
                                                         limits.maxElements, counts.elements));
    if (counts.depth > limits.maxDepth)
        return core::failWithReason(
            reason, core::format("The page nests elements deeper than %d levels (%d).", limits.maxDepth,
                                 counts.depth));
    if (counts.textRuns > limits.maxTextRuns)
        return core::failWithReason(reason, core::format("The page has more than %d runs of text (%ld).",
                                                         limits.maxTextRuns, counts.textRuns));
    if (styles) *styles = styleReferencesOf(output->document);
    if (cuts) *cuts = cutPointsOf(output->document, html);
    return true;
}

// --- the nesting scan --------------------------------------------------------------------

// How the nesting scan takes a start tag (HTML's tree construction in the
// body, outside foreign content; markupNestingAtLeast).
enum class NestingRole : uint8_t {
    Other,    // anything else: what it does to the open elements is not followed (the run ends)
    Nests,    // phrasing: put in the current node and left open (reconstructed formatting only deepens)
    Block,    // the same, after closing an open p
    Rule,     // hr: closes an open p, put in and closed at once
    Void,     // put in the current node and closed at once
    RawText,  // its text runs to its own end tag, which closes it
    Select,   // the parser ignores the tags inside until the select ends
    Stop,     // what follows is read otherwise (foreign content, frames, templates, plain text)
};

struct NestingTag {
    std::string_view name;
    NestingRole role;
};

constexpr NestingTag kNestingTags[] = {
    {"b", NestingRole::Nests},          {"big", NestingRole::Nests},
    {"code", NestingRole::Nests},       {"em", NestingRole::Nests},
    {"font", NestingRole::Nests},       {"i", NestingRole::Nests},
    {"s", NestingRole::Nests},          {"small", NestingRole::Nests},
    {"strike", NestingRole::Nests},     {"strong", NestingRole::Nests},
    {"tt", NestingRole::Nests},         {"u", NestingRole::Nests},
    {"span", NestingRole::Nests},       {"abbr", NestingRole::Nests},
    {"cite", NestingRole::Nests},       {"dfn", NestingRole::Nests},
    {"kbd", NestingRole::Nests},        {"q", NestingRole::Nests},
    {"samp", NestingRole::Nests},       {"sub", NestingRole::Nests},
    {"sup", NestingRole::Nests},        {"var", NestingRole::Nests},
    {"label", NestingRole::Nests},      {"del", NestingRole::Nests},
    {"ins", NestingRole::Nests},        {"mark", NestingRole::Nests},
    {"address", NestingRole::Block},    {"article", NestingRole::Block},
    {"aside", NestingRole::Block},      {"blockquote", NestingRole::Block},
    {"center", NestingRole::Block},     {"div", NestingRole::Block},
    {"dl", NestingRole::Block},         {"fieldset", NestingRole::Block},
    {"figcaption", NestingRole::Block}, {"figure", NestingRole::Block},
    {"footer", NestingRole::Block},     {"header", NestingRole::Block},
    {"main", NestingRole::Block},       {"nav", NestingRole::Block},
    {"ol", NestingRole::Block},         {"section", NestingRole::Block},
    {"ul", NestingRole::Block},         {"hr", NestingRole::Rule},
    {"area", NestingRole::Void},        {"br", NestingRole::Void},
    {"embed", NestingRole::Void},       {"img", NestingRole::Void},
    {"image", NestingRole::Void},       {"input", NestingRole::Void},
    {"wbr", NestingRole::Void},         {"meta", NestingRole::Void},
    {"link", NestingRole::Void},        {"base", NestingRole::Void},
    {"param", NestingRole::Void},       {"source", NestingRole::Void},
    {"track", NestingRole::Void},       {"title", NestingRole::RawText},
    {"textarea", NestingRole::RawText}, {"style", NestingRole::RawText},
    {"script", NestingRole::RawText},   {"iframe", NestingRole::RawText},
    {"noembed", NestingRole::RawText},  {"noframes", NestingRole::RawText},
    {"xmp", NestingRole::RawText},      {"select", NestingRole::Select},
    {"svg", NestingRole::Stop},         {"math", NestingRole::Stop},
    {"frameset", NestingRole::Stop},    {"template", NestingRole::Stop},
    {"plaintext", NestingRole::Stop},   {"noscript", NestingRole::Stop},
};

NestingRole nestingRoleOf(std::string_view lowercaseName) {
    for (const NestingTag& tag : kNestingTags)
        if (tag.name == lowercaseName) return tag.role;
    return NestingRole::Other;
}

// A tag as the tokenizer reads it: its name (lower case) and where it ends.
struct ReadTag {
    std::string name;
    size_t end = 0;  // past its '>'; 0 when the text ends inside it (the parser drops it)
};

// The tag whose '<' is at `at` (a start tag, or an end tag's "</"), read
// by the tokenizer's states: the name, then attributes whose values may be
// quoted (a '>' inside quotes does not end the tag).
ReadTag readTagAt(std::string_view html, size_t at) {
    ReadTag tag;
    const size_t n = html.size();
    size_t i = at + (html[at + 1] == '/' ? 2 : 1);
    while (i < n && !isHtmlBlank(html[i]) && html[i] != '/' && html[i] != '>')
        tag.name += char(std::tolower(static_cast<unsigned char>(html[i++])));
    for (;;) {  // before an attribute's name
        while (i < n && (isHtmlBlank(html[i]) || html[i] == '/')) ++i;
        if (i >= n) return tag;
        if (html[i] == '>') break;
        ++i;  // the name's first character (an '=' there belongs to it)
        while (i < n && !isHtmlBlank(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=') ++i;
        while (i < n && isHtmlBlank(html[i])) ++i;
        if (i >= n || html[i] != '=') continue;
        ++i;
        while (i < n && isHtmlBlank(html[i])) ++i;
        if (i >= n) return tag;
        if (html[i] == '"' || html[i] == '\'') {
            const size_t close = html.find(html[i], i + 1);
            if (close == std::string_view::npos) return tag;
            i = close + 1;
        } else {
            while (i < n && !isHtmlBlank(html[i]) && html[i] != '>') ++i;
        }
    }
    tag.end = i + 1;
    return tag;
}

// Past the '>' that ends a bogus comment (or a doctype) whose text starts at `from`.
size_t pastBogusComment(std::string_view html, size_t from) {
    const size_t close = html.find('>', from);
    return close == std::string_view::npos ? html.size() : close + 1;
}

// Past the comment whose "<!--" is at `at`.
size_t pastComment(std::string_view html, size_t at) {
    const size_t from = at + 4;
    const std::string_view rest = html.substr(from);
    if (rest.substr(0, 1) == ">") return from + 1;
    if (rest.substr(0, 2) == "->") return from + 2;
    const size_t dashes = rest.find("-->"), bang = rest.find("--!>");
    if (dashes == std::string_view::npos && bang == std::string_view::npos) return html.size();
    return dashes < bang ? from + dashes + 3 : from + bang + 4;
}

// Whether `text` holds "<frameset" in any case (wherever it stands).
bool mayHoldFrameset(std::string_view text) {
    constexpr std::string_view kTag = "<frameset";
    for (size_t at = text.find('<'); at != std::string_view::npos && at + kTag.size() <= text.size();
         at = text.find('<', at + 1))
        if (equalsIgnoringAsciiCase(text.substr(at, kTag.size()), kTag)) return true;
    return false;
}

// Whether the tag makes the parser adopt formatting elements (which moves
// special elements and what is below them): an end tag of a formatting
// element, or an `a` or `nobr` start tag.
bool adoptsFormatting(std::string_view lowercaseName, bool endTag) {
    static constexpr std::string_view kFormatting[] = {"a",    "b", "big",   "code",   "em",     "font", "i",
                                                       "nobr", "s", "small", "strike", "strong", "tt",   "u"};
    if (!endTag) return lowercaseName == "a" || lowercaseName == "nobr";
    return std::find(std::begin(kFormatting), std::end(kFormatting), lowercaseName) != std::end(kFormatting);
}

bool isTablePart(std::string_view lowercaseName) {
    static constexpr std::string_view kParts[] = {"caption", "table", "tbody", "tfoot",
                                                  "thead",   "tr",    "td",    "th"};
    return std::find(std::begin(kParts), std::end(kParts), lowercaseName) != std::end(kParts);
}

}  // namespace

int markupNestingAtLeast(std::string_view html, int enough) {
    // A run: start tags that nest (and text, comments and void elements
    // between them); each makes the chain one longer. The run ends at any
    // other tag, and its chain stays in the tree: the parser moves nodes
    // only when it adopts formatting elements (an end tag of one, or an
    // `a` or `nobr` start tag), and then only special elements (the blocks
    // here) with all below them. So the segments of a chain from one block
    // to the next always hold, and the chain as a whole until such a tag.
    int chain = 0, segment = 0;
    int longestChain = 0, longestSegment = 0;  // the chain's since the last adoption
    bool mayCloseP = true;                     // at a run's start an open p may be in scope
    bool inSelect = false;
    // Until the body holds a character, a frameset may still take the
    // body's place (and all the chains in it) out of the tree.
    bool framesetMayDropBody = true;
    const auto endRun = [&] {
        chain = segment = 0;
        mayCloseP = true;
    };
    const auto noteText = [&](std::string_view text) {
        if (framesetMayDropBody)
            framesetMayDropBody =
                std::all_of(text.begin(), text.end(), [](char c) { return isHtmlBlank(c) || c == '\0'; });
    };
    // What is certain when the scan stops at `from` and the rest is not
    // followed: the segments, unless a frameset may come and take the body.
    const auto unfollowedFrom = [&](size_t from) {
        return framesetMayDropBody && mayHoldFrameset(html.substr(std::min(from, html.size())))
                   ? 0
                   : longestSegment;
    };
    const size_t n = html.size();
    size_t i = 0;
    while (longestSegment < enough || framesetMayDropBody) {
        const size_t at = html.find('<', i);
        if (at == std::string_view::npos || at + 1 >= n) break;
        noteText(html.substr(i, at - i));
        const char next = html[at + 1];
        if (next == '!') {
            i = html.substr(at + 2, 2) == "--" ? pastComment(html, at) : pastBogusComment(html, at + 2);
            continue;
        }
        if (next == '?') {
            i = pastBogusComment(html, at + 1);
            continue;
        }
        if (next == '/' && (at + 2 >= n || !isAsciiLetter(html[at + 2]))) {
            i = at + 2 < n && html[at + 2] == '>' ? at + 3 : pastBogusComment(html, at + 2);
            continue;
        }
        if (next != '/' && !isAsciiLetter(next)) {  // a '<' of text
            noteText("<");
            i = at + 1;
            continue;
        }
        const ReadTag tag = readTagAt(html, at);
        if (tag.end == 0) break;  // the text ends inside the tag
        i = tag.end;
        // In a select inside a table its parts close the select: not followed.
        if (inSelect && isTablePart(tag.name)) return unfollowedFrom(i);
        if (!inSelect && adoptsFormatting(tag.name, next == '/')) longestChain = longestSegment;
        if (next == '/') {  // an end tag
            if (!inSelect) endRun();
            if (tag.name == "select") inSelect = false;
            continue;
        }
        NestingRole role = nestingRoleOf(tag.name);
        if (inSelect) {  // only these tags count there
            if (tag.name == "select" || tag.name == "input" || tag.name == "keygen" ||
                tag.name == "textarea") {
                inSelect = false;  // they close the select (the others are then put in the body)
                endRun();
                if (tag.name == "select") continue;
            } else if (tag.name != "script" && role != NestingRole::Stop) {
                continue;
            }
        }
        switch (role) {
            case NestingRole::Nests:
                ++chain;
                ++segment;
                break;
            case NestingRole::Block:
                chain = mayCloseP ? 1 : chain + 1;
                segment = 1;
                mayCloseP = false;
                break;
            case NestingRole::Rule:
                if (mayCloseP) chain = segment = 0;
                mayCloseP = false;
                break;
            case NestingRole::Void:
                break;
            case NestingRole::RawText: {
                // Put in the current node and closed by its end tag: the run goes on
                // (xmp first closes an open p).
                if (tag.name == "xmp") endRun();
                const size_t end = rawTextEndIn(html, i, tag.name);
                if (end == std::string_view::npos) return unfollowedFrom(i);
                // A script's escaped text ("<!--") may hide its end tag: not followed.
                if (tag.name == "script" && html.substr(i, end - i).find("<!--") != std::string_view::npos)
                    return unfollowedFrom(i);
                const ReadTag close = readTagAt(html, end);
                if (close.end == 0) return unfollowedFrom(i);
                i = close.end;
                break;
            }
            case NestingRole::Select:
                inSelect = true;
                framesetMayDropBody = false;
                endRun();
                break;
            case NestingRole::Stop:
                return tag.name == "frameset" && framesetMayDropBody ? 0 : unfollowedFrom(i);
            case NestingRole::Other:
                endRun();
                break;
        }
        longestChain = std::max(longestChain, chain);
        longestSegment = std::max(longestSegment, segment);
    }
    return std::max(longestChain, longestSegment);
}

// --- the checks ------------------------------------------------------------------------

bool pageBytesWithinLimits(size_t receivedBytes, const HtmlLimits& limits, std::string* reason) {
    return receivedBytes <= limits.maxBytes ||
           core::failWithReason(reason,
                                core::format("The page is larger than %zu bytes as received (%zu bytes).",
                                             limits.maxBytes, receivedBytes));
}

bool htmlTextWithinLimits(std::string_view html, const HtmlLimits& limits, std::string* reason) {
    if (!pageBytesWithinLimits(html.size(), limits, reason)) return false;
    int startTags = 0;
    for (size_t i = 0; i + 1 < html.size(); ++i)
        if (html[i] == '<' && isAsciiLetter(html[i + 1]) && ++startTags > limits.maxElements)
            return core::failWithReason(reason,
                                        core::format("The page has more than %d tags.", limits.maxElements));
    // The body, html and the chain: html at depth 1, the chain's first at 3 or deeper.
    const int nesting = markupNestingAtLeast(html, limits.maxDepth - 1);
    if (nesting + 2 > limits.maxDepth)
        return core::failWithReason(
            reason, core::format("The page nests elements deeper than %d levels (at least %d).",
                                 limits.maxDepth, nesting + 2));
    return true;
}

namespace {

// Steps 1 and 2, refusing for the latter's counts only when `counted`;
// `countsHold` says whether they hold (false when unsure).
bool markupWithinLimits(std::string_view html, const HtmlLimits& limits, std::string* reason,
                        std::vector<StyleReference>* styles, std::vector<size_t>* cuts, bool counted,
                        bool* countsHold = nullptr, std::vector<LongOptionText>* longOptions = nullptr) {
    if (!htmlTextWithinLimits(html, limits, reason)) return false;
    // Plain markup well within the limits needs no parse; near them, the parse
    // decides. Not counted, only the budget can refuse: the scan's bound
    // (one the parse never passes) decides it alone.
    if (std::optional<PlainMarkupScan> scan = scanPlainMarkup(html)) {
        const bool within = countsWithinLimits({scan->elements, scan->depth, scan->textRunsAtMost}, limits);
        const size_t budget = parseBudgetFor(html, limits);
        if (counted ? within && scan->parseBytesAtMost <= budget / 2 : scan->parseBytesAtMost <= budget) {
            if (countsHold) *countsHold = within;
            if (styles) *styles = std::move(scan->styles);
            if (cuts) *cuts = std::move(scan->cuts);
            if (longOptions) *longOptions = std::move(scan->longOptions);
            return true;
        }
    }
    return treeWithinLimits(html, limits, reason, styles, cuts, counted, countsHold);
}

}  // namespace

bool htmlWithinLimits(std::string_view html, const HtmlLimits& limits, std::string* reason,
                      std::vector<StyleReference>* styles, std::vector<size_t>* cuts) {
    return markupWithinLimits(html, limits, reason, styles, cuts, true);
}

bool htmlMarkupWithinLimits(std::string_view html, const HtmlLimits& limits, std::string* reason,
                            std::vector<StyleReference>* styles, std::vector<size_t>* cuts, bool* countsHold,
                            std::vector<LongOptionText>* longOptions) {
    return markupWithinLimits(html, limits, reason, styles, cuts, false, countsHold, longOptions);
}

std::optional<MarkupCounts> parsedMarkupCounts(std::string_view html, const HtmlLimits& limits) {
    ParseArena arena;
    GumboOutput* output = parseInArena(arena, html, limits);
    if (!output) return std::nullopt;
    return countTree(output->document);
}

bool htmlWithinLimitsByParsing(std::string_view html, const HtmlLimits& limits, std::string* reason,
                               std::vector<StyleReference>* styles, std::vector<size_t>* cuts) {
    return htmlTextWithinLimits(html, limits, reason) && treeWithinLimits(html, limits, reason, styles, cuts);
}

}  // namespace web
