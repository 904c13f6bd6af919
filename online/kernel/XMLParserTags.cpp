// The parser's tags: names, namespace prefixes, attributes and their values,
// start and end tags (the open-element stack and the namespace bindings).
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "online/kernel/XMLParserState.h"

using xmlparser::Attribute;
using xmlparser::isWhitespace;
using xmlparser::OpenElement;

namespace {

constexpr const char* kUriXml = "http://www.w3.org/XML/1998/namespace";
constexpr const char* kUriXmlns = "http://www.w3.org/2000/xmlns/";

// The code point of the UTF-8 sequence at `at` and its length in bytes; 0
// when the bytes there are not one well-formed sequence (overlong forms,
// surrogates and values past U+10FFFF included).
size_t decodeUtf8(const std::string& text, size_t at, char32_t& codePoint) {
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

bool isNamespaceDeclaration(const std::string& qname) {
    return qname == "xmlns" || qname.compare(0, 6, "xmlns:") == 0;
}

// The view a handler gets; valid while `att` is unchanged.
XMLRuntimeAtt runtimeAttribute(const Attribute& att) {
    return {att.qname.c_str(), att.value.c_str(), att.uri.c_str(), att.localName.c_str()};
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

// Reads a name that must be followed by whitespace or one of `delimiters`.
std::string XMLParserState::parseName(const char* delimiters) {
    size_t start = pos;
    size_t len = nameCharAt(pos, true);
    if (!len) {
        if (more() && !isWhitespace(cur()) && !strchr(delimiters, cur())) fail(pos, ERR_XMLP_INVALID_NAME);
        fail(pos, ERR_XMLP_EXPECTED_TOKEN, "Name");
    }
    pos += len;
    while ((len = nameCharAt(pos, false)) != 0) pos += len;
    if (more() && !isWhitespace(cur()) && !strchr(delimiters, cur())) fail(pos, ERR_XMLP_INVALID_NAME);
    return text.substr(start, pos - start);
}

// --- namespaces ---

// The URI bound to `prefix` ("" for no prefix without a default namespace);
// an undeclared prefix fails at `at`.
std::string XMLParserState::resolvePrefix(const std::string& prefix, size_t at) {
    if (prefix == "xml") return kUriXml;
    if (prefix == "xmlns") return kUriXmlns;
    auto found = bindings.find(prefix);
    if (found != bindings.end() && !found->second.empty()) {
        if (prefix.empty() || !found->second.back().empty()) return found->second.back();
    }
    if (prefix.empty()) return "";
    fail(at, ERR_XMLP_UNDEF_NSPREFIX, prefix.c_str());
}

void XMLParserState::splitName(const std::string& qname, std::string& prefix, std::string& local) {
    size_t colon = qname.find(':');
    if (colon == std::string::npos) {
        prefix.clear();
        local = qname;
    } else {
        prefix = qname.substr(0, colon);
        local = qname.substr(colon + 1);
    }
}

// --- attributes ---

// A quoted value with references replaced; whitespace characters become
// spaces unless XMLFLAG_PRESERVE_WS_ATTRIBUTES is set.
std::string XMLParserState::parseAttributeValue() {
    if (!more() || (cur() != '"' && cur() != '\'')) fail(pos, ERR_XMLP_EXPECTED_TOKEN, "\"");
    unsigned char quote = cur();
    ++pos;
    std::string value;
    for (;;) {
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
    return value;
}

void XMLParserState::takeAttributeValueChar(std::string& value) {
    size_t before = value.size();
    takeChar(value);
    if (!(parser->XMLFlags & XMLFLAG_PRESERVE_WS_ATTRIBUTES) && value.size() == before + 1 &&
        isWhitespace(static_cast<unsigned char>(value.back())))
        value.back() = ' ';
}

// Reads attributes up to ">" or "/>" (setting `empty` for the latter).
std::vector<Attribute> XMLParserState::parseAttributes(bool& empty) {
    std::vector<Attribute> attributes;
    std::unordered_set<std::string> names;  // grows with the tag's attributes: each check is constant time
    while (!consumeTagEnd(empty)) attributes.push_back(parseAttribute(names));
    return attributes;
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
    if (startsWith("/>")) {
        pos += 2;
        empty = true;
        return true;
    }
    if (!ws) fail(pos, ERR_XMLP_WS_REQUIRED);
    return false;
}

Attribute XMLParserState::parseAttribute(std::unordered_set<std::string>& names) {
    size_t nameAt = pos;
    Attribute att;
    att.qname = parseName("=");
    skipWhitespace();
    expect("=");
    skipWhitespace();
    att.value = parseAttributeValue();
    rememberAttributeName(names, att.qname, nameAt);
    if (att.qname == "xml:space" && att.value != "default" && att.value != "preserve")
        fail(nameAt, ERR_XMLP_INVALID_ATT_VALUE, att.qname.c_str());
    return att;
}

// Refuses a name already in `names`, else adds it.
void XMLParserState::rememberAttributeName(std::unordered_set<std::string>& names, const std::string& qname,
                                           size_t nameAt) {
    if (!names.insert(qname).second) fail(nameAt, ERR_XMLP_DUPL_ATTRIBUTE, qname.c_str());
}

// --- start and end tags ---

// After "<": reads the tag, opens the element and reports it (and its end
// when the tag is empty).
void XMLParserState::parseStartTag() {
    size_t tagStart = pos - 1;
    OpenElement element;
    element.qname = parseName("/>");
    noteTopElement(element.qname, tagStart);
    bool empty = false;
    std::vector<Attribute> attributes = parseAttributes(empty);
    std::string prefix;
    splitName(element.qname, prefix, element.localName);
    std::vector<XMLRuntimeAtt> reported =
        (parser->XMLFlags & XMLFLAG_NAMESPACES)
            ? openWithNamespaces(std::move(element), prefix, attributes, tagStart)
            : openWithoutNamespaces(std::move(element), attributes);
    reportStartElement(reported);
    if (empty) endElement();
}

// The document element may come only once.
void XMLParserState::noteTopElement(const std::string& qname, size_t tagStart) {
    if (!open.empty()) return;
    if (rootSeen) fail(tagStart, ERR_XMLP_MULTIPLE_TOP);
    rootSeen = true;
    rootName = qname;
}

// Binds the element's namespace declarations, opens it and resolves its
// prefix and its attributes' prefixes.
std::vector<XMLRuntimeAtt> XMLParserState::openWithNamespaces(OpenElement element, const std::string& prefix,
                                                              std::vector<Attribute>& attributes,
                                                              size_t tagStart) {
    for (const Attribute& att : attributes) {
        if (att.qname == "xmlns")
            element.namespaces[""] = att.value;
        else if (att.qname.compare(0, 6, "xmlns:") == 0)
            element.namespaces[att.qname.substr(6)] = att.value;
    }
    for (const auto& [declared, uri] : element.namespaces) bindings[declared].push_back(uri);
    open.push_back(std::move(element));
    if (prefix == "xml") fail(tagStart, ERR_XMLP_INVALID_NAME);
    open.back().uri = resolvePrefix(prefix, tagStart);
    return namespacedAttributes(attributes, tagStart);
}

// Declarations are reported (with the xmlns URI) only under
// XMLFLAG_NAMESPACE_PREFIXES.
std::vector<XMLRuntimeAtt> XMLParserState::namespacedAttributes(std::vector<Attribute>& attributes,
                                                                size_t tagStart) {
    std::vector<XMLRuntimeAtt> reported;
    for (Attribute& att : attributes) {
        bool declaration = isNamespaceDeclaration(att.qname);
        std::string attPrefix;
        splitName(att.qname, attPrefix, att.localName);
        att.uri = declaration ? kUriXmlns : attPrefix.empty() ? "" : resolvePrefix(attPrefix, tagStart);
        if (declaration && !(parser->XMLFlags & XMLFLAG_NAMESPACE_PREFIXES)) continue;
        reported.push_back(runtimeAttribute(att));
    }
    return reported;
}

std::vector<XMLRuntimeAtt> XMLParserState::openWithoutNamespaces(OpenElement element,
                                                                 std::vector<Attribute>& attributes) {
    open.push_back(std::move(element));
    std::vector<XMLRuntimeAtt> reported;
    for (Attribute& att : attributes) {
        std::string attPrefix;
        splitName(att.qname, attPrefix, att.localName);
        reported.push_back(runtimeAttribute(att));
    }
    return reported;
}

void XMLParserState::reportStartElement(const std::vector<XMLRuntimeAtt>& attributes) {
    const OpenElement& e = open.back();
    if (!parser->startElementHandler) return;
    check(parser->startElementHandler(parser->UserData, e.uri.c_str(), e.localName.c_str(), e.qname.c_str(),
                                      attributes.data(), static_cast<int>(attributes.size())));
}

// Reports the innermost element's end and drops its namespace bindings.
void XMLParserState::endElement() {
    const OpenElement& e = open.back();
    if (parser->endElementHandler)
        check(
            parser->endElementHandler(parser->UserData, e.uri.c_str(), e.localName.c_str(), e.qname.c_str()));
    for (const auto& declared : e.namespaces) bindings[declared.first].pop_back();
    open.pop_back();
}

// After "</": the name must close the innermost element.
void XMLParserState::parseEndTag() {
    size_t tagStart = pos - 2;
    std::string name = parseName(">");
    skipWhitespace();
    expect(">");
    if (open.empty()) fail(tagStart, ERR_XMLP_INVALID_END_TAG, name.c_str());
    if (open.back().qname != name)
        fail(tagStart, ERR_XMLP_EXPECTED_FOUND, open.back().qname.c_str(), name.c_str());
    endElement();
}
