#include "platform/web/HtmlLimits.h"

#include <gumbo.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/web/AsciiText.h"
#include "platform/web/PlainMarkup.h"

namespace web {
namespace {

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

struct TreeCounts {
    int elements = 0;
    int depth = 0;
    long textRuns = 0;
};

// Words and the blanks between them, as the layout engine splits text.
long textRunsOf(const char* text) {
    long runs = 0;
    bool inWord = false, inBlank = false;
    for (const char* p = text; *p; ++p) {
        const bool blank = isHtmlBlank(*p);
        if (blank && !inBlank) ++runs;
        if (!blank && !inWord) ++runs;
        inBlank = blank;
        inWord = !blank;
    }
    return runs;
}

// Walks the tree without recursion (its depth is what is being checked).
TreeCounts countTree(const GumboNode* root) {
    TreeCounts counts;
    std::vector<std::pair<const GumboNode*, int>> stack{{root, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        const GumboVector* children = nullptr;
        if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
            ++counts.elements;
            counts.depth = std::max(counts.depth, depth);
            children = &node->v.element.children;
        } else if (node->type == GUMBO_NODE_DOCUMENT) {
            children = &node->v.document.children;
        } else if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
                   node->type == GUMBO_NODE_CDATA) {
            counts.textRuns += textRunsOf(node->v.text.text);
        }
        if (!children) continue;
        for (unsigned i = 0; i < children->length; ++i)
            stack.emplace_back(static_cast<const GumboNode*>(children->data[i]), depth + 1);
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

// Step 2 by the checking parse.
bool treeWithinLimits(std::string_view html, const HtmlLimits& limits, std::string* reason,
                      std::vector<StyleReference>* styles, std::vector<size_t>* cuts) {
    ParseArena arena;
    arena.budget = parseBudgetFor(html, limits);
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = arenaAllocate;
    options.deallocator = arenaFree;
    options.userdata = &arena;
    GumboOutput* output = parseWithinBudget(arena, options, html.data(), html.size());
    if (!output) return core::failWithReason(reason, "The page's markup would make too large a document.");
    const TreeCounts counts = countTree(output->document);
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

}  // namespace

bool htmlTextWithinLimits(std::string_view html, const HtmlLimits& limits, std::string* reason) {
    if (html.size() > limits.maxBytes)
        return core::failWithReason(reason, core::format("The page is larger than %zu bytes (%zu bytes).",
                                                         limits.maxBytes, html.size()));
    int startTags = 0;
    for (size_t i = 0; i + 1 < html.size(); ++i)
        if (html[i] == '<' && isAsciiLetter(html[i + 1]) && ++startTags > limits.maxElements)
            return core::failWithReason(reason,
                                        core::format("The page has more than %d tags.", limits.maxElements));
    return true;
}

bool htmlWithinLimits(std::string_view html, const HtmlLimits& limits, std::string* reason,
                      std::vector<StyleReference>* styles, std::vector<size_t>* cuts) {
    if (!htmlTextWithinLimits(html, limits, reason)) return false;
    // Plain markup well within the limits needs no parse; near them, the parse decides.
    if (std::optional<PlainMarkupScan> scan = scanPlainMarkup(html);
        scan && scan->elements <= limits.maxElements && scan->depth <= limits.maxDepth &&
        scan->textRunsAtMost <= limits.maxTextRuns &&
        scan->parseBytesAtMost <= parseBudgetFor(html, limits) / 2) {
        if (styles) *styles = std::move(scan->styles);
        if (cuts) *cuts = std::move(scan->cuts);
        return true;
    }
    return treeWithinLimits(html, limits, reason, styles, cuts);
}

bool htmlWithinLimitsByParsing(std::string_view html, const HtmlLimits& limits, std::string* reason,
                               std::vector<StyleReference>* styles, std::vector<size_t>* cuts) {
    return htmlTextWithinLimits(html, limits, reason) && treeWithinLimits(html, limits, reason, styles, cuts);
}

}  // namespace web
