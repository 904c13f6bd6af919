// The parser's start of input: the encoding (given by the caller, a
// byte-order mark, the byte pattern of "<?xml" or the declaration), the
// <?xml ...?> declaration itself and the conversion of the rest to UTF-8.
#include <strings.h>

#include <cstring>
#include <string>

#include "online/kernel/xml/XMLParserState.h"

using xmlparser::XmlDeclaration;

// --- the encoding ---

void XMLParserState::setEncoding(const char* declared) {
    const char* name = declared;
    if (parser->encodingAliasHandler) {
        const char* alias = parser->encodingAliasHandler(parser->UserData, declared);
        if (alias) name = alias;
    }
    bool isUtf8 = strcasecmp(name, "UTF-8") == 0;
    if (converter) {
        if (isUtf8 && encodingName.empty()) return;
        if (!encodingName.empty() && strcasecmp(name, encodingName.c_str()) == 0) return;
        std::string from = encodingName.empty() ? "UTF-8" : encodingName;
        fail(pos, ERR_XMLP_SWITCH_ENCODING, from.c_str(), name);
    }
    converter = XMLConverterForName(name);
    if (!converter) fail(pos, ERR_XMLP_UNSUP_ENCODING, name);
    if (!isUtf8) encodingName.assign(name, strnlen(name, 19));
}

// Detects the input's encoding, reads the XML declaration and converts the
// input to UTF-8. The declaration is ASCII in every supported encoding: it is
// read from the raw bytes, then the rest is converted with the settled
// converter.
void XMLParserState::settleEncoding() {
    // The input is read where it stands; a byte-order mark is dropped.
    text = input.substr(skipByteOrderMarkOrDetectEncoding());
    pos = 0;
    size_t declarationEnd = 0;
    if (startsWith("<?xml") && text.size() > 5 &&
        xmlparser::isWhitespace(static_cast<unsigned char>(text[5])))
        declarationEnd = parseXmlDeclaration();
    convertAfter(declarationEnd);
}

// Sets the encoding that the first bytes show; answers the length of a UTF-8
// byte-order mark (dropped), else 0. The mark settles UTF-8, so a
// declaration of another encoding after it is refused.
size_t XMLParserState::skipByteOrderMarkOrDetectEncoding() {
    const auto* b = reinterpret_cast<const uint8_t*>(input.data());
    size_t n = input.size();
    auto at = [&](size_t i) { return i < n ? b[i] : -1; };
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        setEncoding("UTF-8");
        return 3;
    }
    if ((at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) ||
        (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF)) {
        setEncoding("UCS-4");
    } else if ((at(0) == 0xFE && at(1) == 0xFF) || (at(0) == 0xFF && at(1) == 0xFE)) {
        setEncoding("UTF-16");
    } else if (at(0) == 0 && at(1) == 0 && at(2) == 0 && at(3) == '<') {
        setEncoding(narrowedDeclarationEncoding(4, false).c_str());
    } else if (at(0) == '<' && at(1) == 0 && at(2) == 0 && at(3) == 0) {
        setEncoding(narrowedDeclarationEncoding(4, true).c_str());
    } else if (at(0) == 0 && at(1) == '<') {
        setEncoding(narrowedDeclarationEncoding(2, false).c_str());
    } else if (at(0) == '<' && at(1) == 0) {
        setEncoding(narrowedDeclarationEncoding(2, true).c_str());
    }
    return 0;
}

// The encoding name in a 16- or 32-bit XML declaration (error when it has
// none).
std::string XMLParserState::narrowedDeclarationEncoding(int unit, bool littleEndian) {
    std::string declaration = narrowedDeclaration(unit, littleEndian);
    size_t at = declaration.find("encoding");
    if (declaration.compare(0, 5, "<?xml") != 0 || at == std::string::npos)
        fail(0, ERR_XMLP_EXPECTED_TOKEN, "EncodingDecl");
    size_t q = declaration.find_first_of("\"'", at);
    size_t e = q == std::string::npos ? q : declaration.find(declaration[q], q + 1);
    if (e == std::string::npos) fail(0, ERR_XMLP_EXPECTED_TOKEN, "EncodingDecl");
    return declaration.substr(q + 1, e - q - 1);
}

// The raw input up to the first ">", narrowed from units of `unit` bytes to
// bytes (error at a unit above 127).
std::string XMLParserState::narrowedDeclaration(int unit, bool littleEndian) {
    std::string declaration;
    for (size_t i = 0; i + unit <= input.size(); i += unit) {
        uint32_t v = 0;
        for (int k = 0; k < unit; ++k) {
            uint8_t b = static_cast<uint8_t>(input[i + (littleEndian ? unit - 1 - k : k)]);
            v = (v << 8) | b;
        }
        if (v > 127) fail(0, ERR_XMLP_INVALID_DECL, "XML");
        declaration.push_back(static_cast<char>(v));
        if (v == '>') break;
    }
    return declaration;
}

// Converts `text` after the declaration to UTF-8 (UTF-8 when no encoding was
// settled). Bytes after an encoding failure are never seen: the failure is
// raised when the reader reaches it.
void XMLParserState::convertAfter(size_t declarationEnd) {
    if (!converter) converter = Utf8ToUtf8;
    pos = declarationEnd;
    if (converter == Utf8ToUtf8) {
        // UTF-8 stays where it is: checked in place and cut at the first
        // invalid sequence, as a conversion would have cut it.
        size_t rest = text.size() - declarationEnd;
        size_t valid = Utf8ValidPrefix(reinterpret_cast<const uint8_t*>(text.data()) + declarationEnd, rest);
        if (valid != rest) {
            readerFailure = BIS_ERR_ENCODING;
            text = text.substr(0, declarationEnd + valid);
        }
        return;
    }
    converted.assign(text.substr(0, declarationEnd));
    size_t taken = 0;
    int result = converter(reinterpret_cast<const uint8_t*>(text.data()) + declarationEnd,
                           text.size() - declarationEnd, converted, &taken);
    if (result != 0) readerFailure = BIS_ERR_ENCODING;
    text = converted;
}

// --- the XML declaration ---

// Parses <?xml ... ?> at the start of `text`; answers the offset after it.
size_t XMLParserState::parseXmlDeclaration() {
    pos = 5;
    XmlDeclaration declaration;
    for (int index = 0; atNextDeclarationAttribute(); ++index) parseDeclarationAttribute(declaration, index);
    if (declaration.version.empty()) fail(pos, ERR_XMLP_INVALID_DECL, "XML");
    pos += 2;
    size_t end = pos;
    if (declaration.encoding) setEncoding(declaration.encoding->c_str());
    reportXmlDeclaration(declaration);
    return end;
}

// Skips the whitespace before a pseudo-attribute; false at "?>".
bool XMLParserState::atNextDeclarationAttribute() {
    bool ws = skipWhitespace();
    if (startsWith("?>")) return false;
    if (!more()) fail(pos, ERR_XMLP_INVALID_DECL, "XML");
    if (!ws) fail(pos, ERR_XMLP_WS_REQUIRED);
    return true;
}

void XMLParserState::parseDeclarationAttribute(XmlDeclaration& declaration, int index) {
    size_t nameStart = pos;
    while (more() && xmlparser::isNameAscii(cur())) ++pos;
    std::string name(text.substr(nameStart, pos - nameStart));
    skipWhitespace();
    if (!more() || cur() != '=') fail(pos, ERR_XMLP_INVALID_DECL, "XML");
    ++pos;
    skipWhitespace();
    acceptDeclarationAttribute(declaration, name, quotedValue(), index, nameStart);
}

// Version first (only 1.0), then an optional encoding, then an optional
// standalone of yes or no; anything else is an invalid declaration.
void XMLParserState::acceptDeclarationAttribute(XmlDeclaration& declaration, const std::string& name,
                                                std::string value, int index, size_t nameStart) {
    if (name == "version" && index == 0) {
        if (value != "1.0") fail(nameStart, ERR_XMLP_INVALID_DECL, "XML");
        declaration.version = std::move(value);
    } else if (name == "encoding" && index == 1) {
        declaration.encoding = std::move(value);
    } else if (name == "standalone" && index >= 1 && !declaration.standalone) {
        if (value != "yes" && value != "no") fail(nameStart, ERR_XMLP_INVALID_DECL, "XML");
        declaration.standalone = std::move(value);
    } else {
        fail(nameStart, ERR_XMLP_INVALID_DECL, "XML");
    }
}

std::string XMLParserState::quotedValue() {
    if (!more() || (cur() != '"' && cur() != '\'')) fail(pos, ERR_XMLP_INVALID_DECL, "XML");
    char quote = static_cast<char>(cur());
    size_t end = text.find(quote, pos + 1);
    if (end == std::string::npos) fail(pos, ERR_XMLP_INVALID_DECL, "XML");
    std::string value(text.substr(pos + 1, end - pos - 1));
    pos = end + 1;
    return value;
}

void XMLParserState::reportXmlDeclaration(const XmlDeclaration& declaration) {
    if (!parser->xmlDeclHandler) return;
    check(parser->xmlDeclHandler(parser->UserData, declaration.version.c_str(),
                                 declaration.encoding ? declaration.encoding->c_str() : nullptr,
                                 declaration.standalone ? declaration.standalone->c_str() : nullptr));
}
