// A quick scan of plain markup (PlainMarkup.h). Every rule below follows
// the parser's tree construction for the tokens it allows; a token it does
// not allow ends the scan (nullopt), never guesses.
//
// Sections: tags · text and attributes · the scanner
#include "platform/web/PlainMarkup.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/AsciiText.h"
#include "platform/web/TextRuns.h"
#include "platform/web/WebForms.h"

namespace web {
namespace {

// --- tags ----------------------------------------------------------------------------------------

enum class TagKind : uint8_t {
    Html,
    Head,
    Body,
    HeadVoid,        // meta, link, base
    Title,           // its text is escapable raw text
    Style,           // its text is raw text
    Block,           // closes an open p; flow inside
    List,            // ul, ol: li inside
    ListItem,        // li
    DefinitionList,  // dl: dt, dd inside
    DefinitionItem,  // dt, dd
    PhrasingBlock,   // p, h1-h6: no block inside
    Form,
    Rule,  // hr
    Anchor,
    Inline,
    Button,
    InlineVoid,  // br, img, input, wbr
    Select,      // option and optgroup inside, nothing else
    OptGroup,    // options inside
    Option,      // text inside
};

struct TagInfo {
    std::string_view name;
    TagKind kind;
};

constexpr TagInfo kTags[] = {
    {"html", TagKind::Html},         {"head", TagKind::Head},         {"body", TagKind::Body},
    {"meta", TagKind::HeadVoid},     {"link", TagKind::HeadVoid},     {"base", TagKind::HeadVoid},
    {"title", TagKind::Title},       {"style", TagKind::Style},       {"div", TagKind::Block},
    {"section", TagKind::Block},     {"article", TagKind::Block},     {"aside", TagKind::Block},
    {"header", TagKind::Block},      {"footer", TagKind::Block},      {"nav", TagKind::Block},
    {"main", TagKind::Block},        {"blockquote", TagKind::Block},  {"center", TagKind::Block},
    {"address", TagKind::Block},     {"figure", TagKind::Block},      {"figcaption", TagKind::Block},
    {"ul", TagKind::List},           {"ol", TagKind::List},           {"li", TagKind::ListItem},
    {"dl", TagKind::DefinitionList}, {"dt", TagKind::DefinitionItem}, {"dd", TagKind::DefinitionItem},
    {"p", TagKind::PhrasingBlock},   {"h1", TagKind::PhrasingBlock},  {"h2", TagKind::PhrasingBlock},
    {"h3", TagKind::PhrasingBlock},  {"h4", TagKind::PhrasingBlock},  {"h5", TagKind::PhrasingBlock},
    {"h6", TagKind::PhrasingBlock},  {"form", TagKind::Form},         {"hr", TagKind::Rule},
    {"a", TagKind::Anchor},          {"b", TagKind::Inline},          {"i", TagKind::Inline},
    {"em", TagKind::Inline},         {"strong", TagKind::Inline},     {"span", TagKind::Inline},
    {"code", TagKind::Inline},       {"small", TagKind::Inline},      {"big", TagKind::Inline},
    {"sub", TagKind::Inline},        {"sup", TagKind::Inline},        {"u", TagKind::Inline},
    {"s", TagKind::Inline},          {"tt", TagKind::Inline},         {"font", TagKind::Inline},
    {"q", TagKind::Inline},          {"abbr", TagKind::Inline},       {"cite", TagKind::Inline},
    {"kbd", TagKind::Inline},        {"samp", TagKind::Inline},       {"var", TagKind::Inline},
    {"label", TagKind::Inline},      {"del", TagKind::Inline},        {"ins", TagKind::Inline},
    {"strike", TagKind::Inline},     {"button", TagKind::Button},     {"br", TagKind::InlineVoid},
    {"img", TagKind::InlineVoid},    {"input", TagKind::InlineVoid},  {"wbr", TagKind::InlineVoid},
    {"select", TagKind::Select},     {"optgroup", TagKind::OptGroup}, {"option", TagKind::Option},
};

const TagInfo* tagNamed(std::string_view lowercaseName) {
    for (const TagInfo& tag : kTags)
        if (tag.name == lowercaseName) return &tag;
    return nullptr;
}

bool isVoid(TagKind k) {
    return k == TagKind::HeadVoid || k == TagKind::Rule || k == TagKind::InlineVoid;
}

// Those the parser lets close an open p (and that need flow around them).
bool isBlockLevel(TagKind k) {
    switch (k) {
        case TagKind::Block:
        case TagKind::List:
        case TagKind::ListItem:
        case TagKind::DefinitionList:
        case TagKind::DefinitionItem:
        case TagKind::PhrasingBlock:
        case TagKind::Form:
        case TagKind::Rule:
            return true;
        default:
            return false;
    }
}

// Elements whose meaning reaches the whole page (as cutPointsOf in HtmlLimits.cpp).
bool concernsTheWholePage(std::string_view name) {
    return name == "style" || name == "link" || name == "base" || name == "meta" || name == "title" ||
           name == "form" || name == "input" || name == "button" || name == "label" || name == "select";
}

// --- text and attributes -------------------------------------------------------------------------

// Whether every code point is one the parser takes as it is: valid UTF-8,
// no NUL, none of the controls and non-characters it replaces (with an
// error each).
bool takenAsWritten(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == 0x7F || (c < 0x20 && !isHtmlBlank(char(c)))) return false;
            ++i;
            continue;
        }
        int length = 0;
        char32_t point = 0;
        if (c >= 0xC2 && c <= 0xDF)
            length = 2, point = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3, point = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4, point = c & 0x07;
        else
            return false;
        if (i + size_t(length) > n) return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        if (point <= 0x9F || (point >= 0xFDD0 && point <= 0xFDEF) || (point & 0xFFFE) == 0xFFFE) return false;
        i += size_t(length);
    }
    return true;
}

// The parser's line ends: CR LF and a lone CR read as LF.
std::string withLineFeeds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

struct Attribute {
    std::string name;  // lower case
    std::string_view value;
};

// One tag as the tokenizer reads it.
struct TagToken {
    std::string name;  // lower case
    std::vector<Attribute> attributes;
    bool selfClosing = false;
    size_t end = 0;  // past its '>'
};

// The first value of `name` (the parser drops repeats), as the parser
// gives it ("" when absent, `present` false); nullopt when the scan cannot
// say (a character reference).
std::optional<std::string> attributeValue(const TagToken& tag, std::string_view name, bool* present) {
    *present = false;
    for (const Attribute& a : tag.attributes) {
        if (a.name != name) continue;
        *present = true;
        if (a.value.find('&') != std::string_view::npos) return std::nullopt;
        return withLineFeeds(a.value);
    }
    return std::string();
}

// --- the scanner ---------------------------------------------------------------------------------

class Scanner {
public:
    explicit Scanner(std::string_view html) : html_(html) {}

    std::optional<PlainMarkupScan> scan() {
        if (!takenAsWritten(html_)) return std::nullopt;
        size_t textStart = 0;
        size_t i = 0;
        while (i < html_.size()) {
            if (html_[i] != '<') {
                ++i;
                continue;
            }
            const char next = i + 1 < html_.size() ? html_[i + 1] : '\0';
            const bool startTag = isAsciiLetter(next);
            const bool endTag = next == '/' && i + 2 < html_.size() && isAsciiLetter(html_[i + 2]);
            const bool markup = startTag || endTag || next == '!' || next == '?' || next == '/';
            if (!markup) {  // a '<' that is text (an error the parser notes)
                ++i;
                ++errors_;
                continue;
            }
            if (!text(html_.substr(textStart, i - textStart))) return std::nullopt;
            std::optional<size_t> after;
            if (startTag)
                after = this->startTag(i);
            else if (endTag)
                after = this->endTag(i);
            else if (next == '!')
                after = bang(i);
            if (!after) return std::nullopt;
            i = textStart = *after;
        }
        if (!text(html_.substr(textStart))) return std::nullopt;
        const bool complete = phase_ == Phase::AfterBody || phase_ == Phase::AfterAfterBody ||
                              (phase_ == Phase::InBody && stack_.size() == 2);
        if (!complete) return std::nullopt;
        out_.elements = elements_;
        out_.depth = depth_;
        out_.textRunsAtMost = runs_;
        // Each node, token and error the parse makes, with room to spare
        // (some 250 bytes an element and 2.3 a byte of text are usual).
        out_.parseBytesAtMost = 1024 * (tokens_ + 4) + 256 * (attributes_ + errors_) + 4 * html_.size();
        for (size_t at : bodyChildren_)
            if (at > wholePageUntil_) out_.cuts.push_back(at);
        return std::move(out_);
    }

private:
    enum class Phase { Initial, BeforeHead, InHead, AfterHead, InBody, AfterBody, AfterAfterBody };
    struct Open {
        const TagInfo* tag;
    };

    // Text between markup: where it stands decides whether the tree is known.
    bool text(std::string_view text) {
        if (text.empty()) return true;
        runs_ += textRunsAtMost(text, true);
        errors_ += long(std::count(text.begin(), text.end(), '&'));
        const bool blank = std::all_of(text.begin(), text.end(), isHtmlBlank);
        return blank || phase_ == Phase::InBody;
    }

    bool has(TagKind kind) const {
        return std::any_of(stack_.begin(), stack_.end(), [&](const Open& o) { return o.tag->kind == kind; });
    }

    // The tag from `at` ('<', then a letter or '/' and a letter).
    std::optional<TagToken> readTag(size_t at) {
        TagToken tag;
        size_t i = at + (html_[at + 1] == '/' ? 2 : 1);
        const size_t n = html_.size();
        while (i < n && !isHtmlBlank(html_[i]) && html_[i] != '/' && html_[i] != '>')
            tag.name += char(std::tolower(static_cast<unsigned char>(html_[i++])));
        for (;;) {
            while (i < n && isHtmlBlank(html_[i])) ++i;
            if (i >= n) return std::nullopt;
            if (html_[i] == '>') break;
            if (html_[i] == '/') {
                if (i + 1 < n && html_[i + 1] == '>') {
                    tag.selfClosing = true;
                    ++i;
                    break;
                }
                return std::nullopt;
            }
            // An attribute's name, then perhaps its value.
            Attribute attribute;
            if (html_[i] == '=') return std::nullopt;
            while (i < n && !isHtmlBlank(html_[i]) && html_[i] != '/' && html_[i] != '>' && html_[i] != '=') {
                const char c = html_[i++];
                if (c == '"' || c == '\'' || c == '<') return std::nullopt;
                attribute.name += char(std::tolower(static_cast<unsigned char>(c)));
            }
            while (i < n && isHtmlBlank(html_[i])) ++i;
            if (i < n && html_[i] == '=') {
                ++i;
                while (i < n && isHtmlBlank(html_[i])) ++i;
                if (i >= n) return std::nullopt;
                if (html_[i] == '"' || html_[i] == '\'') {
                    const size_t close = html_.find(html_[i], i + 1);
                    if (close == std::string_view::npos) return std::nullopt;
                    attribute.value = html_.substr(i + 1, close - i - 1);
                    i = close + 1;
                } else if (html_[i] != '>') {
                    const size_t from = i;
                    while (i < n && !isHtmlBlank(html_[i]) && html_[i] != '>') {
                        const char c = html_[i++];
                        if (c == '"' || c == '\'' || c == '<' || c == '=' || c == '`') return std::nullopt;
                    }
                    attribute.value = html_.substr(from, i - from);
                }
            }
            errors_ += long(std::count(attribute.value.begin(), attribute.value.end(), '&'));
            ++attributes_;
            tag.attributes.push_back(std::move(attribute));
        }
        tag.end = i + 1;
        ++tokens_;
        return tag;
    }

    std::optional<size_t> startTag(size_t at) {
        std::optional<TagToken> token = readTag(at);
        if (!token) return std::nullopt;
        const TagInfo* tag = tagNamed(token->name);
        if (!tag || (token->selfClosing && !isVoid(tag->kind))) return std::nullopt;
        if (!placeable(*tag)) return std::nullopt;
        ++elements_;
        const TagKind parent = stack_.empty() ? TagKind::Html : stack_.back().tag->kind;
        if (phase_ == Phase::InBody && stack_.size() == 2 && parent == TagKind::Body)
            bodyChildren_.push_back(at);
        if (concernsTheWholePage(tag->name)) wholePageUntil_ = std::max(wholePageUntil_, at + 1);
        depth_ = std::max(depth_, int(stack_.size()) + 1);
        if (!noteStyle(*tag, *token)) return std::nullopt;
        size_t after = token->end;
        if (tag->kind == TagKind::Html) phase_ = Phase::BeforeHead;
        if (tag->kind == TagKind::Head) phase_ = Phase::InHead;
        if (tag->kind == TagKind::Body) phase_ = Phase::InBody;
        if (tag->kind == TagKind::Title || tag->kind == TagKind::Style) {
            // Its text runs to its own end tag, which closes it.
            const size_t close = rawTextEndIn(html_, after, tag->name);
            if (close == std::string_view::npos) return std::nullopt;
            // Neither is laid out: its text is no run.
            const std::string_view content = html_.substr(after, close - after);
            if (tag->kind == TagKind::Title) errors_ += long(std::count(content.begin(), content.end(), '&'));
            if (tag->kind == TagKind::Style) out_.styles.back().text = withLineFeeds(content);
            std::optional<TagToken> end = readTag(close);
            if (!end) return std::nullopt;
            return end->end;
        }
        if (tag->kind == TagKind::Option) {
            bool hasValue = false;
            attributeValue(*token, "value", &hasValue);
            option_ = {token->end - 1, hasValue, after, 0, 0};
            tokensAtOption_ = tokens_;
        }
        if (!isVoid(tag->kind)) stack_.push_back({tag});
        return after;
    }

    // An option closed at `at` whose text, all of it between its tags,
    // is longer than a select shows: noted (PlainMarkupScan::longOptions).
    void noteOptionText(size_t at) {
        if (tokens_ != tokensAtOption_ + 1) return;  // a comment in it
        const std::string_view text = html_.substr(option_.textFrom, at - option_.textFrom);
        if (text.find('&') != std::string_view::npos) return;
        // Its first characters as the label collapses them, to one past
        // what is shown, ending on one that is not blank.
        size_t shown = 0;
        bool blankBefore = false;
        for (size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if ((c & 0xC0) == 0x80) continue;  // inside a character
            if (isHtmlBlank(char(c))) {
                blankBefore = shown > 0;
                continue;
            }
            shown += blankBefore ? 2 : 1;
            blankBefore = false;
            if (shown > kMaxShownOptionCharacters) {
                size_t end = i + 1;
                while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
                option_.shownTo = option_.textFrom + end;
                option_.textTo = at;
                out_.longOptions.push_back(option_);
                return;
            }
        }
    }

    // Whether the parser puts `tag` where it stands, as a child of the current node.
    bool placeable(const TagInfo& tag) {
        const TagKind k = tag.kind;
        switch (phase_) {
            case Phase::Initial:
                return k == TagKind::Html;
            case Phase::BeforeHead:
                return k == TagKind::Head;
            case Phase::InHead:
                return k == TagKind::HeadVoid || k == TagKind::Title || k == TagKind::Style;
            case Phase::AfterHead:
                return k == TagKind::Body;
            case Phase::InBody:
                break;
            default:
                return false;
        }
        const TagKind parent = stack_.back().tag->kind;
        // In a select the parser takes only options and groups as written.
        if (has(TagKind::Select))
            return (k == TagKind::Option && (parent == TagKind::Select || parent == TagKind::OptGroup)) ||
                   (k == TagKind::OptGroup && parent == TagKind::Select);
        if (k == TagKind::Option || k == TagKind::OptGroup) return false;
        if (k == TagKind::Select) return !has(TagKind::Button);
        if (k == TagKind::Html || k == TagKind::Head || k == TagKind::Body) return false;
        if (isBlockLevel(k) && has(TagKind::PhrasingBlock)) return false;
        if (k == TagKind::ListItem) return parent == TagKind::List;
        if (k == TagKind::DefinitionItem) return parent == TagKind::DefinitionList;
        if (k == TagKind::Form) return !has(TagKind::Form);
        if (k == TagKind::Anchor) return !has(TagKind::Anchor);
        if (k == TagKind::Button) return !has(TagKind::Button);
        return true;
    }

    // Notes a style reference, as styleReferencesOf in HtmlLimits.cpp does;
    // false when the scan cannot say what the parser would give.
    bool noteStyle(const TagInfo& tag, const TagToken& token) {
        bool present = false;
        if (tag.name == "base") {
            const std::optional<std::string> href = attributeValue(token, "href", &present);
            if (!href) return false;
            if (!href->empty()) base_ = *href;
            return true;
        }
        if (tag.name != "link" && tag.name != "style") return true;
        bool hasMedia = false;
        const std::optional<std::string> media = attributeValue(token, "media", &hasMedia);
        if (!media) return false;
        if (tag.name == "style") {
            out_.styles.push_back({false, "", *media, base_});
            return true;
        }
        bool hasRel = false, hasHref = false;
        const std::optional<std::string> rel = attributeValue(token, "rel", &hasRel);
        const std::optional<std::string> href = attributeValue(token, "href", &hasHref);
        if (!rel || !href) return false;
        if (hasRel && hasHref && !href->empty() && equalsIgnoringAsciiCase(*rel, "stylesheet"))
            out_.styles.push_back({true, *href, *media, base_});
        return true;
    }

    std::optional<size_t> endTag(size_t at) {
        std::optional<TagToken> token = readTag(at);
        if (!token || stack_.empty()) return std::nullopt;
        if (phase_ == Phase::AfterBody && token->name == "html") {
            phase_ = Phase::AfterAfterBody;
            return token->end;
        }
        if (phase_ == Phase::AfterBody || phase_ == Phase::AfterAfterBody ||
            token->name != stack_.back().tag->name)
            return std::nullopt;
        const TagKind k = stack_.back().tag->kind;
        if (k == TagKind::Html) return std::nullopt;
        if (k == TagKind::Option) noteOptionText(at);
        if (k == TagKind::Head) phase_ = Phase::AfterHead;
        if (k == TagKind::Body) {
            phase_ = Phase::AfterBody;
            return token->end;  // the body stays open for what follows
        }
        stack_.pop_back();
        return token->end;
    }

    // `<!`: a doctype (first) or a comment.
    std::optional<size_t> bang(size_t at) {
        const std::string_view rest = html_.substr(at);
        if (rest.size() >= 9 && equalsIgnoringAsciiCase(rest.substr(2, 7), "doctype")) {
            if (phase_ != Phase::Initial || sawDoctype_) return std::nullopt;
            sawDoctype_ = true;
            const size_t close = html_.find('>', at);
            if (close == std::string_view::npos) return std::nullopt;
            ++tokens_;
            return close + 1;
        }
        if (rest.substr(0, 4) != "<!--") return std::nullopt;
        // "<!-->", "<!--->" and "--" inside are comments the parser reads otherwise.
        if (rest.substr(4, 1) == ">" || rest.substr(4, 2) == "->") return std::nullopt;
        const size_t close = rest.find("-->", 4);
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view content = rest.substr(4, close - 4);
        if (content.find("--") != std::string_view::npos || (!content.empty() && content.back() == '-'))
            return std::nullopt;
        ++tokens_;
        return at + close + 3;
    }

    std::string_view html_;
    Phase phase_ = Phase::Initial;
    std::vector<Open> stack_;
    bool sawDoctype_ = false;
    int elements_ = 0;
    int depth_ = 0;
    long runs_ = 0;
    long tokens_ = 0;
    long attributes_ = 0;
    long errors_ = 0;
    std::string base_;
    size_t wholePageUntil_ = 0;
    std::vector<size_t> bodyChildren_;
    LongOptionText option_;  // the option open, if any
    long tokensAtOption_ = 0;
    PlainMarkupScan out_;
};

}  // namespace

size_t rawTextEndIn(std::string_view html, size_t from, std::string_view name) {
    for (size_t i = html.find("</", from); i != std::string_view::npos; i = html.find("</", i + 1)) {
        const size_t after = i + 2 + name.size();
        if (after >= html.size()) return std::string_view::npos;
        const char c = html[after];
        if (equalsIgnoringAsciiCase(html.substr(i + 2, name.size()), name) &&
            (isHtmlBlank(c) || c == '/' || c == '>'))
            return i;
    }
    return std::string_view::npos;
}

std::optional<PlainMarkupScan> scanPlainMarkup(std::string_view html) {
    return Scanner(html).scan();
}

}  // namespace web
