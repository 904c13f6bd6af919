// The parser's tags: names, namespace prefixes, attributes and their values,
// start and end tags (the open-element stack and the namespace bindings).
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "online/kernel/xml/XMLParserState.h"

using xmlparser::Attribute;
using xmlparser::isWhitespace;
using xmlparser::OpenElement;

namespace {

constexpr const char* kUriXml = "http://www.w3.org/XML/1998/namespace";
constexpr const char* kUriXmlns = "http://www.w3.org/2000/xmlns/";

// The code point of the UTF-8 sequence at `at` and its length in bytes; 0
// when the bytes there are not one well-formed sequence (overlong forms,
// surrogates and values past U+10FFFF included).
size_t decodeUtf8(std::string_view text, size_t at, char32_t& codePoint) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4 || text.size() - at < length) return 0;
    char32_t value = lead & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    codePoint = value;
    return length;
}

// The ASCII name characters (isNameAscii) as a table, for the name loop.
constexpr struct NameAsciiTable {
    bool is[256] = {};
    constexpr NameAsciiTable() {
        for (int c = 0; c < 0x80; ++c) is[c] = xmlparser::isNameAscii(static_cast<unsigned char>(c));
    }
} kNameAscii;

// Bytes an attribute value takes as they stand: printable ASCII other than
// the quotes, "<" and "&" (other whitespace is normalised, other bytes checked).
constexpr struct PlainInValueTable {
    bool is[256] = {};
    constexpr PlainInValueTable() {
        for (int c = 0x20; c < 0x80; ++c) is[c] = c != '"' && c != '\'' && c != '<' && c != '&';
    }
} kPlainInValue;

// Whether `c` may follow a name: whitespace or one of `delimiters`.
bool endsName(unsigned char c, const char* delimiters) {
    if (isWhitespace(c)) return true;
    for (; *delimiters; ++delimiters)
        if (static_cast<unsigned char>(*delimiters) == c) return true;
    return false;
}

// NameStartChar of XML 1.0 (fifth edition), outside ASCII.
bool isNameStartCodePoint(char32_t c) {
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// NameChar outside ASCII: a start character, the middle dot and the
// combining marks.
bool isNameCodePoint(char32_t c) {
    return isNameStartCodePoint(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool isNamespaceDeclaration(std::string_view qname) {
    return qname == "xmlns" || qname.substr(0, 6) == "xmlns:";
}

// The view a handler gets; valid while `att` is unchanged.
XMLRuntimeAtt runtimeAttribute(const Attribute& att) {
    return {att.qname.c_str(), att.value.c_str(), att.uri.c_str(), att.qname.c_str() + att.localAt};
}

}  // namespace

// --- names ---

// Length in bytes of a name character at `at` (0 when it is none).
size_t XMLParserState::nameCharAt(size_t at, bool first) const {
    if (at >= text.size()) return 0;
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) return (first ? xmlparser::isNameStartAscii(c) : xmlparser::isNameAscii(c)) ? 1 : 0;
    // Outside ASCII the code point decides, by the ranges of XML 1.0.
    char32_t codePoint = 0;
    size_t length = decodeUtf8(text, at, codePoint);
    if (!length) return 0;
    return (first ? isNameStartCodePoint(codePoint) : isNameCodePoint(codePoint)) ? length : 0;
}

size_t XMLParserState::scanName(const char* delimiters) {
    const size_t start = pos;
    const size_t size = text.size();
    // ASCII name characters from a table, others by their code point.
    size_t len = pos < size && static_cast<unsigned char>(text[pos]) < 0x80
                     ? xmlparser::isNameStartAscii(static_cast<unsigned char>(text[pos]))
                     : nameCharAt(pos, true);
    if (!len) {
        if (more() && !endsName(cur(), delimiters)) fail(pos, ERR_XMLP_INVALID_NAME);
        fail(pos, ERR_XMLP_EXPECTED_TOKEN, "Name");
    }
    pos += len;
    for (;;) {
        while (pos < size && kNameAscii.is[static_cast<unsigned char>(text[pos])]) ++pos;
        if (pos == size || static_cast<unsigned char>(text[pos]) < 0x80) break;
        len = nameCharAt(pos, false);
        if (!len) break;
        pos += len;
    }
    if (more() && !endsName(cur(), delimiters)) fail(pos, ERR_XMLP_INVALID_NAME);
    return start;
}

std::string XMLParserState::parseName(const char* delimiters) {
    size_t start = scanName(delimiters);
    return std::string(text.substr(start, pos - start));
}

// --- namespaces ---

// The URI bound to `prefix` ("" for no prefix without a default namespace);
// an undeclared prefix fails at `at`.
const std::string& XMLParserState::resolvePrefix(std::string_view prefix, size_t at) {
    static const std::string kNone, kXml = kUriXml, kXmlns = kUriXmlns;
    if (prefix == "xml") return kXml;
    if (prefix == "xmlns") return kXmlns;
    auto found = bindings.find(prefix);
    if (found != bindings.end() && !found->second.empty()) {
        if (prefix.empty() || !found->second.back().empty()) return found->second.back();
    }
    if (prefix.empty()) return kNone;
    fail(at, ERR_XMLP_UNDEF_NSPREFIX, std::string(prefix).c_str());
}

void XMLParserState::splitName(std::string_view qname, std::string_view& prefix, std::string_view& local) {
    size_t colon = qname.find(':');
    if (colon == std::string_view::npos) {
        prefix = {};
        local = qname;
    } else {
        prefix = qname.substr(0, colon);
        local = qname.substr(colon + 1);
    }
}

// --- attributes ---

// A quoted value with references replaced; whitespace characters become
// spaces unless XMLFLAG_PRESERVE_WS_ATTRIBUTES is set.
void XMLParserState::parseAttributeValue(std::string& value) {
    if (!more() || (cur() != '"' && cur() != '\'')) fail(pos, ERR_XMLP_EXPECTED_TOKEN, "\"");
    unsigned char quote = cur();
    ++pos;
    value.clear();
    for (;;) {
        // Plain bytes go in as one piece; the rest one character at a time.
        const size_t run = pos;
        while (pos < text.size() && kPlainInValue.is[static_cast<unsigned char>(text[pos])]) ++pos;
        if (pos != run) value.append(text.substr(run, pos - run));
        if (!more()) fail(pos, ERR_XMLP_EXPECTED_TOKEN, quote == '"' ? "\"" : "'");
        unsigned char c = cur();
        if (c == quote) break;
        if (c == '<') fail(pos, ERR_XMLP_INVALID_TOKEN);
        if (c == '&')
            parseReference(value);
        else
            takeAttributeValueChar(value);
    }
    ++pos;
}

void XMLParserState::takeAttributeValueChar(std::string& value) {
    size_t before = value.size();
    takeChar(value);
    if (!(parser->XMLFlags & XMLFLAG_PRESERVE_WS_ATTRIBUTES) && value.size() == before + 1 &&
        isWhitespace(static_cast<unsigned char>(value.back())))
        value.back() = ' ';
}

// Reads attributes up to ">" or "/>" (setting `empty` for the latter), each
// taken from the parser's AttributesLeft.
void XMLParserState::parseAttributes(bool& empty) {
    tagAttributeCount = 0;
    tagAttributeNames.clear();
    while (!consumeTagEnd(empty)) {
        // The budget is asked before each attribute is read: a tag of very
        // many stops at the first one past it, not after gathering them all.
        if (parser->AttributesLeft == 0) fail(pos, ERR_XMLP_ABORT);
        --parser->AttributesLeft;
        if (tagAttributeCount == tagAttributes.size()) tagAttributes.emplace_back();
        parseAttribute(tagAttributes[tagAttributeCount]);
        ++tagAttributeCount;
    }
}

// Skips whitespace and takes the tag's end when it is there; an attribute
// must follow whitespace.
bool XMLParserState::consumeTagEnd(bool& empty) {
    bool ws = skipWhitespace();
    if (!more()) fail(pos, ERR_XMLP_EXPECTED_TOKEN, ">");
    if (cur() == '>') {
        ++pos;
        return true;
    }
    if (cur() == '/' && pos + 1 < text.size() && text[pos + 1] == '>') {
        pos += 2;
        empty = true;
        return true;
    }
    if (!ws) fail(pos, ERR_XMLP_WS_REQUIRED);
    return false;
}

// Reads the attribute at tagAttributes[tagAttributeCount] into `att`.
void XMLParserState::parseAttribute(Attribute& att) {
    size_t nameAt = pos;
    size_t nameStart = scanName("=");
    att.qname.assign(text, nameStart, pos - nameStart);
    att.nameAt = nameStart;
    att.uri.clear();
    att.localAt = 0;
    skipWhitespace();
    expect("=");
    skipWhitespace();
    parseAttributeValue(att.value);
    rememberAttributeName(tagAttributeCount, nameAt);
    if (att.qname == "xml:space" && att.value != "default" && att.value != "preserve")
        fail(nameAt, ERR_XMLP_INVALID_ATT_VALUE, att.qname.c_str());
}

// Refuses the name of attribute `index` when an earlier attribute of the tag
// has it. A few names are compared directly; from kLinearNames on, the names
// (as they stand in the text) go into a hash set, so a tag of very many
// attributes is still checked in linear time.
void XMLParserState::rememberAttributeName(size_t index, size_t nameAt) {
    constexpr size_t kLinearNames = 16;
    const std::string& qname = tagAttributes[index].qname;
    if (index < kLinearNames) {
        for (size_t i = 0; i < index; ++i)
            if (tagAttributes[i].qname == qname) fail(nameAt, ERR_XMLP_DUPL_ATTRIBUTE, qname.c_str());
        return;
    }
    auto nameInText = [&](const Attribute& att) { return text.substr(att.nameAt, att.qname.size()); };
    if (index == kLinearNames)
        for (size_t i = 0; i < index; ++i) tagAttributeNames.insert(nameInText(tagAttributes[i]));
    if (!tagAttributeNames.insert(nameInText(tagAttributes[index])).second)
        fail(nameAt, ERR_XMLP_DUPL_ATTRIBUTE, qname.c_str());
}

// --- start and end tags ---

// After "<": reads the tag, opens the element and reports it (and its end
// when the tag is empty).
void XMLParserState::parseStartTag() {
    size_t tagStart = pos - 1;
    size_t nameStart = scanName("/>");
    // The name as it stands in the text, which stays put during the parse.
    std::string_view qname = text.substr(nameStart, pos - nameStart);
    noteTopElement(qname, tagStart);
    bool empty = false;
    parseAttributes(empty);
    std::string_view prefix, local;
    splitName(qname, prefix, local);
    if (parser->XMLFlags & XMLFLAG_NAMESPACES)
        openWithNamespaces(qname, prefix, local, tagStart);
    else
        openWithoutNamespaces(qname, local);
    reportStartElement();
    if (empty) endElement();
}

// The document element may come only once.
void XMLParserState::noteTopElement(std::string_view qname, size_t tagStart) {
    if (!open.empty()) return;
    if (rootSeen) fail(tagStart, ERR_XMLP_MULTIPLE_TOP);
    rootSeen = true;
    rootName = qname;
}

// Binds the element's namespace declarations, opens it and resolves its
// prefix and its attributes' prefixes.
void XMLParserState::openWithNamespaces(std::string_view qname, std::string_view prefix,
                                        std::string_view local, size_t tagStart) {
    OpenElement& element = open.push();
    element.qname = qname;
    element.localAt = static_cast<size_t>(local.data() - qname.data());
    for (size_t i = 0; i < tagAttributeCount; ++i) {
        const Attribute& att = tagAttributes[i];
        if (att.qname == "xmlns")
            element.namespaces[""] = att.value;
        else if (att.qname.compare(0, 6, "xmlns:") == 0)
            element.namespaces[att.qname.substr(6)] = att.value;
    }
    for (const auto& [declared, uri] : element.namespaces) bindings[declared].push_back(uri);
    if (prefix == "xml") fail(tagStart, ERR_XMLP_INVALID_NAME);
    element.uri = resolvePrefix(prefix, tagStart);
    namespacedAttributes(tagStart);
}

// Declarations are reported (with the xmlns URI) only under
// XMLFLAG_NAMESPACE_PREFIXES.
void XMLParserState::namespacedAttributes(size_t tagStart) {
    reportedAttributes.clear();
    for (size_t i = 0; i < tagAttributeCount; ++i) {
        Attribute& att = tagAttributes[i];
        bool declaration = isNamespaceDeclaration(att.qname);
        std::string_view attPrefix, attLocal;
        splitName(att.qname, attPrefix, attLocal);
        att.localAt = static_cast<size_t>(attLocal.data() - att.qname.data());
        att.uri = declaration ? kUriXmlns : attPrefix.empty() ? "" : resolvePrefix(attPrefix, tagStart);
        if (declaration && !(parser->XMLFlags & XMLFLAG_NAMESPACE_PREFIXES)) continue;
        reportedAttributes.push_back(runtimeAttribute(att));
    }
}

void XMLParserState::openWithoutNamespaces(std::string_view qname, std::string_view local) {
    OpenElement& element = open.push();
    element.qname = qname;
    element.localAt = static_cast<size_t>(local.data() - qname.data());
    reportedAttributes.clear();
    for (size_t i = 0; i < tagAttributeCount; ++i) {
        Attribute& att = tagAttributes[i];
        std::string_view attPrefix, attLocal;
        splitName(att.qname, attPrefix, attLocal);
        att.localAt = static_cast<size_t>(attLocal.data() - att.qname.data());
        reportedAttributes.push_back(runtimeAttribute(att));
    }
}

void XMLParserState::reportStartElement() {
    const OpenElement& e = open.back();
    if (!parser->startElementHandler) return;
    check(parser->startElementHandler(parser->UserData, e.uri.c_str(), e.localName(), e.qname.c_str(),
                                      reportedAttributes.data(),
                                      static_cast<int>(reportedAttributes.size())));
}

// Reports the innermost element's end and drops its namespace bindings.
void XMLParserState::endElement() {
    const OpenElement& e = open.back();
    if (parser->endElementHandler)
        check(parser->endElementHandler(parser->UserData, e.uri.c_str(), e.localName(), e.qname.c_str()));
    for (const auto& declared : e.namespaces) bindings[declared.first].pop_back();
    open.pop();
}

// After "</": the name must close the innermost element.
void XMLParserState::parseEndTag() {
    size_t tagStart = pos - 2;
    size_t nameStart = scanName(">");
    std::string_view name = text.substr(nameStart, pos - nameStart);
    skipWhitespace();
    expect(">");
    if (open.empty()) fail(tagStart, ERR_XMLP_INVALID_END_TAG, std::string(name).c_str());
    if (open.back().qname != name)
        fail(tagStart, ERR_XMLP_EXPECTED_FOUND, open.back().qname.c_str(), std::string(name).c_str());
    endElement();
}
