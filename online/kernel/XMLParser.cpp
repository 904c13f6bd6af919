#include "online/kernel/XMLParser.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "online/kernel/XMLEncoding.h"
#include "online/kernel/XMLSupport.h"

namespace {

constexpr int kBlockSize = 512;
constexpr size_t kSplitRun = 4091;
constexpr const char* kUriXml = "http://www.w3.org/XML/1998/namespace";
constexpr const char* kUriXmlns = "http://www.w3.org/2000/xmlns/";

const char* const kMessages[] = {
    "",
    "Out of memory",
    "Fatal error (code: %d)",
    "Invalid token",
    "Invalid name",
    "End tag '%s' was not expected here",
    "Reference to undefined entity '%s'",
    "Whitespace not allowed here",
    "Whitespace required",
    "Tag '%s' was not closed",
    "Expected '%s', found '%s'",
    "Expected '%s'",
    "Only one top level element is allowed",
    "Invalid at the top level of the document",
    "Undefined namespace prefix '%s'",
    "Duplicate attribute '%s'",
    "Encoding error",
    "Unsupported encoding '%s'",
    "Invalid %s declaration",
    "Invalid value for attribute '%s'",
    "Parsing aborted",
    "Illegal character",
    "Recursive reference in entity '%s'",
    "I/O error",
    "Switch from encoding '%s' to '%s' is not supported",
};

// Unwinds a parse after its first error has been recorded.
struct ParseStopped {};

bool isWhitespace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isNameStartAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}
bool isNameAscii(unsigned char c) {
    return isNameStartAscii(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
// Characters XML 1.0 allows in a document.
bool isXmlChar(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

struct OpenElement {
    std::string qname, uri, localName;
    std::map<std::string, std::string> namespaces;  // declared by this element
};

struct Attribute {
    std::string qname, value, uri, localName;
};

}  // namespace

// Everything one parse needs; rebuilt by each XMLParser_Parse.
struct XMLParserState {
    XMLParser* parser = nullptr;
    std::string raw;        // input bytes as delivered
    std::string text;       // the input converted to UTF-8
    size_t pos = 0;         // reading position in `text`
    int readerFailure = 0;  // reader code met after the last converted byte
    bool haveInput = false;

    XMLConverter converter = nullptr;
    std::string encodingName;  // recorded non-UTF-8 name

    std::vector<OpenElement> open;
    // Prefix -> its declarations, innermost last ("" is the default namespace).
    std::map<std::string, std::vector<std::string>> bindings;
    bool rootSeen = false;
    bool doctypeSeen = false;
    std::string rootName;

    // ---- errors ----
    [[noreturn]] void fail(size_t at, int code, ...) {
        if (parser->ErrorCode == ERR_XMLP_NONE) {
            parser->ErrorCode = code;
            va_list args;
            va_start(args, code);
            vsnprintf(parser->ErrorString, sizeof parser->ErrorString, kMessages[code], args);
            va_end(args);
            pos = at < pos ? at : pos;
            parser->ErrorLine = line();
            parser->ErrorColumn = column();
            if (parser->errorHandler) parser->errorHandler(parser);
        }
        throw ParseStopped{};
    }
    [[noreturn]] void failReader(int code) {
        if (code == BIS_ERR_MEMALLOC) fail(pos, ERR_XMLP_MEMORY_ALLOC);
        if (code == BIS_ERR_ENCODING) fail(pos, ERR_XMLP_ENCODING);
        if (code == BIS_ERR_INPUT) fail(pos, ERR_XMLP_IO);
        fail(pos, ERR_XMLP_READER_FATAL, code);
    }
    void check(int handlerResult) {
        if (handlerResult == XML_ABORT) fail(pos, ERR_XMLP_ABORT);
    }

    int line() const {
        int n = 1;
        for (size_t i = 0; i < pos && i < text.size(); ++i) {
            if (text[i] == '\n' && !(i > 0 && text[i - 1] == '\r')) ++n;
            if (text[i] == '\r') ++n;
        }
        return n;
    }
    int column() const {
        size_t start = pos < text.size() ? pos : text.size();
        while (start > 0 && text[start - 1] != '\n' && text[start - 1] != '\r') --start;
        int n = 1;
        for (size_t i = start; i < pos && i < text.size(); ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
        return n;
    }

    // ---- reading ----
    // True while bytes remain; at the end, a reader failure met there is raised.
    bool more() {
        if (pos < text.size()) return true;
        if (readerFailure) failReader(readerFailure);
        return false;
    }
    unsigned char cur() const { return static_cast<unsigned char>(text[pos]); }
    bool startsWith(const char* s) const { return text.compare(pos, strlen(s), s) == 0; }
    // Skips whitespace; answers whether there was any.
    bool skipWhitespace() {
        size_t start = pos;
        while (more() && isWhitespace(cur())) ++pos;
        return pos != start;
    }
    void expect(const char* token) {
        if (!more() || !startsWith(token)) fail(pos, ERR_XMLP_EXPECTED_TOKEN, token);
        pos += strlen(token);
    }

    // ---- encodings ----
    void setEncoding(const char* declared) {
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

    void readAll(XML_InputProc input, void* inputData) {
        if (!input) return;
        uint8_t block[kBlockSize];
        for (;;) {
            int delivered = 0;
            int result = input(block, kBlockSize, &delivered, inputData);
            if (delivered > 0)
                raw.append(reinterpret_cast<const char*>(block), std::min(delivered, kBlockSize));
            haveInput = true;
            if (result == 1) return;
            if (result < 0) {
                readerFailure = result;
                return;
            }
        }
    }

    // Narrows a 16- or 32-bit XML declaration to bytes and returns its
    // encoding name (error when it has none or a unit above 127).
    std::string narrowedDeclarationEncoding(int unit, bool littleEndian) {
        std::string decl;
        for (size_t i = 0; i + unit <= raw.size(); i += unit) {
            uint32_t v = 0;
            for (int k = 0; k < unit; ++k) {
                uint8_t b = static_cast<uint8_t>(raw[i + (littleEndian ? unit - 1 - k : k)]);
                v = (v << 8) | b;
            }
            if (v > 127) fail(0, ERR_XMLP_INVALID_DECL, "XML");
            decl.push_back(static_cast<char>(v));
            if (v == '>') break;
        }
        size_t at = decl.find("encoding");
        if (decl.compare(0, 5, "<?xml") != 0 || at == std::string::npos)
            fail(0, ERR_XMLP_EXPECTED_TOKEN, "EncodingDecl");
        size_t q = decl.find_first_of("\"'", at);
        size_t e = q == std::string::npos ? q : decl.find(decl[q], q + 1);
        if (e == std::string::npos) fail(0, ERR_XMLP_EXPECTED_TOKEN, "EncodingDecl");
        return decl.substr(q + 1, e - q - 1);
    }

    // Detects the input's encoding, reads the XML declaration and converts
    // the input to UTF-8.
    void settleEncoding() {
        const auto* b = reinterpret_cast<const uint8_t*>(raw.data());
        size_t n = raw.size();
        size_t start = 0;
        auto at = [&](size_t i) { return i < n ? b[i] : -1; };
        if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
            start = 3;
        } else if ((at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) ||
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
        // The declaration is ASCII in every supported encoding: read it from
        // the raw bytes, then convert everything with the settled converter.
        text.assign(raw, start, std::string::npos);
        pos = 0;
        size_t declEnd = 0;
        if (startsWith("<?xml") && text.size() > 5 && isWhitespace(static_cast<unsigned char>(text[5]))) {
            declEnd = parseXmlDeclaration();
        }
        if (!converter) converter = Utf8ToUtf8;
        std::string converted = text.substr(0, declEnd);
        size_t taken = 0;
        int result = converter(reinterpret_cast<const uint8_t*>(text.data()) + declEnd, text.size() - declEnd,
                               converted, &taken);
        // Bytes after an encoding failure are never seen: the failure is
        // raised when the reader reaches it.
        if (result != 0) readerFailure = BIS_ERR_ENCODING;
        text = std::move(converted);
        pos = declEnd;
    }

    std::string quotedValue() {
        if (!more() || (cur() != '"' && cur() != '\'')) fail(pos, ERR_XMLP_INVALID_DECL, "XML");
        char quote = static_cast<char>(cur());
        size_t end = text.find(quote, pos + 1);
        if (end == std::string::npos) fail(pos, ERR_XMLP_INVALID_DECL, "XML");
        std::string value = text.substr(pos + 1, end - pos - 1);
        pos = end + 1;
        return value;
    }

    // Parses <?xml ... ?> at the start of `text`; answers the offset after it.
    size_t parseXmlDeclaration() {
        pos = 5;
        std::string version, encoding, standalone;
        bool haveEncoding = false, haveStandalone = false;
        int index = 0;
        for (;;) {
            bool ws = skipWhitespace();
            if (startsWith("?>")) break;
            if (!more()) fail(pos, ERR_XMLP_INVALID_DECL, "XML");
            if (!ws) fail(pos, ERR_XMLP_WS_REQUIRED);
            size_t nameStart = pos;
            while (more() && isNameAscii(cur())) ++pos;
            std::string name = text.substr(nameStart, pos - nameStart);
            skipWhitespace();
            if (!more() || cur() != '=') fail(pos, ERR_XMLP_INVALID_DECL, "XML");
            ++pos;
            skipWhitespace();
            std::string value = quotedValue();
            if (name == "version" && index == 0) {
                if (value != "1.0") fail(nameStart, ERR_XMLP_INVALID_DECL, "XML");
                version = value;
            } else if (name == "encoding" && index == 1) {
                encoding = value;
                haveEncoding = true;
            } else if (name == "standalone" && index >= 1 && !haveStandalone) {
                if (value != "yes" && value != "no") fail(nameStart, ERR_XMLP_INVALID_DECL, "XML");
                standalone = value;
                haveStandalone = true;
            } else {
                fail(nameStart, ERR_XMLP_INVALID_DECL, "XML");
            }
            ++index;
        }
        if (version.empty()) fail(pos, ERR_XMLP_INVALID_DECL, "XML");
        pos += 2;
        size_t end = pos;
        if (haveEncoding) setEncoding(encoding.c_str());
        if (parser->xmlDeclHandler)
            check(parser->xmlDeclHandler(parser->UserData, version.c_str(),
                                         haveEncoding ? encoding.c_str() : nullptr,
                                         haveStandalone ? standalone.c_str() : nullptr));
        return end;
    }

    // ---- names ----
    // Length in bytes of a name character at `at` (0 when it is none).
    size_t nameCharAt(size_t at, bool first) const {
        if (at >= text.size()) return 0;
        unsigned char c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) return (first ? isNameStartAscii(c) : isNameAscii(c)) ? 1 : 0;
        // Letters and marks outside ASCII: sequences of two or three bytes;
        // four-byte characters end a name.
        if (c >= 0xC2 && c < 0xE0) return 2;
        if (c >= 0xE0 && c < 0xF0) return 3;
        return 0;
    }
    // Reads a name that must be followed by whitespace or one of `delimiters`.
    std::string parseName(const char* delimiters) {
        size_t start = pos;
        size_t len = nameCharAt(pos, true);
        if (!len) {
            if (more() && !isWhitespace(cur()) && !strchr(delimiters, cur()))
                fail(pos, ERR_XMLP_INVALID_NAME);
            fail(pos, ERR_XMLP_EXPECTED_TOKEN, "Name");
        }
        pos += len;
        while ((len = nameCharAt(pos, false)) != 0) pos += len;
        if (more() && !isWhitespace(cur()) && !strchr(delimiters, cur())) fail(pos, ERR_XMLP_INVALID_NAME);
        return text.substr(start, pos - start);
    }

    // ---- references ----
    // At "&": appends the replacement to `out`; answers whether it is whitespace.
    bool parseReference(std::string& out) {
        size_t start = pos;
        ++pos;
        if (more() && cur() == '#') {
            ++pos;
            bool hex = more() && (cur() == 'x');
            if (hex) ++pos;
            uint32_t value = 0;
            size_t digits = 0;
            while (more()) {
                unsigned char c = cur();
                int d = (c >= '0' && c <= '9')          ? c - '0'
                        : hex && (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : hex && (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                        : -1;
                if (d < 0) break;
                if (value < 0x110000) value = value * (hex ? 16 : 10) + d;
                ++digits;
                ++pos;
            }
            if (!more() || cur() != ';') {
                if (digits == 0) fail(start, ERR_XMLP_INVALID_TOKEN);
                fail(pos, ERR_XMLP_EXPECTED_TOKEN, ";");
            }
            if (digits == 0) fail(start, ERR_XMLP_INVALID_TOKEN);
            ++pos;
            if (!isXmlChar(value)) fail(start, ERR_XMLP_ILLEGAL_CHAR);
            appendUtf8(out, value);
            return isWhitespace(static_cast<unsigned char>(value < 0x80 ? value : 'x'));
        }
        static const struct {
            const char* name;
            char ch;
        } kEntities[] = {{"gt;", '>'}, {"lt;", '<'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};
        for (const auto& e : kEntities) {
            if (startsWith(e.name)) {
                pos += strlen(e.name);
                out.push_back(e.ch);
                return false;
            }
        }
        // Any other entity is kept as written.
        size_t len = nameCharAt(pos, true);
        if (!len) fail(start, ERR_XMLP_INVALID_TOKEN);
        pos += len;
        while ((len = nameCharAt(pos, false)) != 0) pos += len;
        if (!more() || cur() != ';') fail(pos, ERR_XMLP_EXPECTED_TOKEN, ";");
        ++pos;
        out.append(text, start, pos - start);
        return false;
    }

    // ---- character data ----
    // Validates the character at pos, appends it (line ends normalised) to
    // `out` and advances.
    void takeChar(std::string& out) {
        unsigned char c = cur();
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') fail(pos, ERR_XMLP_ILLEGAL_CHAR);
            if (c == '\r') {
                out.push_back('\n');
                ++pos;
                if (more() && cur() == '\n') ++pos;
                return;
            }
            out.push_back(static_cast<char>(c));
            ++pos;
            return;
        }
        int count = c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : c < 0xFC ? 5 : 6;
        unsigned char c1 = static_cast<unsigned char>(text[pos + 1]);
        bool illegal =
            (c == 0xEF && c1 == 0xBF && (static_cast<unsigned char>(text[pos + 2]) & 0xFE) == 0xBE) ||
            (c == 0xED && c1 > 0x9F) || (c == 0xF4 && c1 > 0x8F) || c >= 0xF5;
        if (illegal) fail(pos, ERR_XMLP_ILLEGAL_CHAR);
        out.append(text, pos, count);
        pos += count;
    }

    void reportRun(const std::string& run, bool hasText) {
        if (run.empty()) return;
        if (hasText) {
            if (!parser->charactersHandler) return;
            check(parser->charactersHandler(parser->UserData, run.data(), static_cast<int>(run.size())));
        } else if (!open.empty() && parser->ignorableWhitespaceHandler) {
            check(parser->ignorableWhitespaceHandler(parser->UserData, run.data(),
                                                     static_cast<int>(run.size())));
        }
    }

    void parseCharacterData() {
        std::string run;
        bool hasText = false;
        while (more() && cur() != '<') {
            if (cur() == '&') {
                if (open.empty()) fail(pos, ERR_XMLP_INVALID_AT_TOP);
                if (!parseReference(run)) hasText = true;
            } else if (cur() == ']' && startsWith("]]>")) {
                fail(pos, ERR_XMLP_INVALID_TOKEN);
            } else {
                size_t at = pos;
                bool ws = isWhitespace(cur());
                takeChar(run);
                if (!ws) {
                    if (open.empty()) fail(at, ERR_XMLP_INVALID_AT_TOP);
                    hasText = true;
                }
            }
            if ((parser->XMLFlags & XMLFLAG_SPLIT_CHARACTERS) && run.size() >= kSplitRun && hasText) {
                reportRun(run, true);
                run.clear();
                hasText = false;
            }
        }
        // A run cut off by the end of input belongs to an unclosed element:
        // the parse fails there, and the partial text is not delivered.
        if (!open.empty() && pos < text.size()) reportRun(run, hasText);
    }

    // ---- markup ----
    std::string resolvePrefix(const std::string& prefix, size_t at) {
        if (prefix == "xml") return kUriXml;
        if (prefix == "xmlns") return kUriXmlns;
        auto found = bindings.find(prefix);
        if (found != bindings.end() && !found->second.empty()) {
            if (prefix.empty() || !found->second.back().empty()) return found->second.back();
        }
        if (prefix.empty()) return "";
        fail(at, ERR_XMLP_UNDEF_NSPREFIX, prefix.c_str());
    }

    static void splitName(const std::string& qname, std::string& prefix, std::string& local) {
        size_t colon = qname.find(':');
        if (colon == std::string::npos) {
            prefix.clear();
            local = qname;
        } else {
            prefix = qname.substr(0, colon);
            local = qname.substr(colon + 1);
        }
    }

    std::string parseAttributeValue() {
        if (!more() || (cur() != '"' && cur() != '\'')) fail(pos, ERR_XMLP_EXPECTED_TOKEN, "\"");
        unsigned char quote = cur();
        ++pos;
        std::string value;
        for (;;) {
            if (!more()) fail(pos, ERR_XMLP_EXPECTED_TOKEN, quote == '"' ? "\"" : "'");
            unsigned char c = cur();
            if (c == quote) break;
            if (c == '<') fail(pos, ERR_XMLP_INVALID_TOKEN);
            if (c == '&') {
                parseReference(value);
                continue;
            }
            size_t before = value.size();
            takeChar(value);
            if (!(parser->XMLFlags & XMLFLAG_PRESERVE_WS_ATTRIBUTES) && value.size() == before + 1 &&
                isWhitespace(static_cast<unsigned char>(value.back())))
                value.back() = ' ';
        }
        ++pos;
        return value;
    }

    void parseStartTag() {
        size_t tagStart = pos - 1;
        OpenElement element;
        element.qname = parseName("/>");
        if (open.empty()) {
            if (rootSeen) fail(tagStart, ERR_XMLP_MULTIPLE_TOP);
            rootSeen = true;
            rootName = element.qname;
        }
        std::vector<Attribute> attributes;
        // Attribute names seen in this tag (copied keys), for duplicates.
        struct Names {
            XMLHTable* table = XMLHTable_Create(nullptr, 64);
            ~Names() { XMLHTable_Destroy(table, nullptr, 0); }
        } names;
        if (!names.table) fail(pos, ERR_XMLP_MEMORY_ALLOC);
        bool empty = false;
        for (;;) {
            bool ws = skipWhitespace();
            if (!more()) fail(pos, ERR_XMLP_EXPECTED_TOKEN, ">");
            if (cur() == '>') {
                ++pos;
                break;
            }
            if (startsWith("/>")) {
                pos += 2;
                empty = true;
                break;
            }
            if (!ws) fail(pos, ERR_XMLP_WS_REQUIRED);
            size_t nameAt = pos;
            Attribute att;
            att.qname = parseName("=");
            skipWhitespace();
            expect("=");
            skipWhitespace();
            att.value = parseAttributeValue();
            if (XMLHTable_Lookup(names.table, att.qname.c_str()))
                fail(nameAt, ERR_XMLP_DUPL_ATTRIBUTE, att.qname.c_str());
            if (!XMLHTable_Insert(names.table, att.qname.data(), names.table) &&
                !XMLHTable_Lookup(names.table, att.qname.c_str()))
                fail(nameAt, ERR_XMLP_MEMORY_ALLOC);
            if (att.qname == "xml:space" && att.value != "default" && att.value != "preserve")
                fail(nameAt, ERR_XMLP_INVALID_ATT_VALUE, att.qname.c_str());
            attributes.push_back(std::move(att));
        }

        bool namespaces = parser->XMLFlags & XMLFLAG_NAMESPACES;
        std::string prefix;
        splitName(element.qname, prefix, element.localName);
        std::vector<XMLRuntimeAtt> reported;
        if (namespaces) {
            for (const Attribute& att : attributes) {
                if (att.qname == "xmlns")
                    element.namespaces[""] = att.value;
                else if (att.qname.compare(0, 6, "xmlns:") == 0)
                    element.namespaces[att.qname.substr(6)] = att.value;
            }
            for (const auto& [declared, uri] : element.namespaces) bindings[declared].push_back(uri);
            open.push_back(std::move(element));
            OpenElement& e = open.back();
            if (prefix == "xml") fail(tagStart, ERR_XMLP_INVALID_NAME);
            e.uri = resolvePrefix(prefix, tagStart);
            for (Attribute& att : attributes) {
                bool declaration = att.qname == "xmlns" || att.qname.compare(0, 6, "xmlns:") == 0;
                std::string attPrefix;
                splitName(att.qname, attPrefix, att.localName);
                att.uri = declaration         ? kUriXmlns
                          : attPrefix.empty() ? ""
                                              : resolvePrefix(attPrefix, tagStart);
                if (declaration && !(parser->XMLFlags & XMLFLAG_NAMESPACE_PREFIXES)) continue;
                reported.push_back(
                    {att.qname.c_str(), att.value.c_str(), att.uri.c_str(), att.localName.c_str()});
            }
        } else {
            open.push_back(std::move(element));
            for (Attribute& att : attributes) {
                std::string attPrefix;
                splitName(att.qname, attPrefix, att.localName);
                reported.push_back(
                    {att.qname.c_str(), att.value.c_str(), att.uri.c_str(), att.localName.c_str()});
            }
        }
        const OpenElement& e = open.back();
        if (parser->startElementHandler)
            check(parser->startElementHandler(parser->UserData, e.uri.c_str(), e.localName.c_str(),
                                              e.qname.c_str(), reported.data(),
                                              static_cast<int>(reported.size())));
        if (empty) endElement();
    }

    void endElement() {
        const OpenElement& e = open.back();
        if (parser->endElementHandler)
            check(parser->endElementHandler(parser->UserData, e.uri.c_str(), e.localName.c_str(),
                                            e.qname.c_str()));
        for (const auto& declared : e.namespaces) bindings[declared.first].pop_back();
        open.pop_back();
    }

    void parseEndTag() {
        size_t tagStart = pos - 2;
        std::string name = parseName(">");
        skipWhitespace();
        expect(">");
        if (open.empty()) fail(tagStart, ERR_XMLP_INVALID_END_TAG, name.c_str());
        if (open.back().qname != name)
            fail(tagStart, ERR_XMLP_EXPECTED_FOUND, open.back().qname.c_str(), name.c_str());
        endElement();
    }

    // Validates text up to `terminator`; answers it (without the terminator).
    std::string takeUntil(const char* terminator, const char* expected) {
        std::string out;
        for (;;) {
            if (!more()) fail(pos, ERR_XMLP_EXPECTED_TOKEN, expected);
            if (startsWith(terminator)) break;
            takeChar(out);
        }
        pos += strlen(terminator);
        return out;
    }

    void parseComment() {
        std::string body;
        for (;;) {
            if (!more()) fail(pos, ERR_XMLP_EXPECTED_TOKEN, "-->");
            if (startsWith("--")) break;
            takeChar(body);
        }
        pos += 2;
        if (!more() || cur() != '>') fail(pos, ERR_XMLP_EXPECTED_TOKEN, "-->");
        ++pos;
        if (parser->commentHandler)
            check(parser->commentHandler(parser->UserData, body.data(), static_cast<int>(body.size())));
    }

    void parseCData(size_t at) {
        if (open.empty()) fail(at, ERR_XMLP_INVALID_AT_TOP);
        std::string body = takeUntil("]]>", "]]>");
        if (parser->startCDATAHandler) check(parser->startCDATAHandler(parser->UserData));
        if (!body.empty() && parser->charactersHandler) {
            size_t piece = (parser->XMLFlags & XMLFLAG_SPLIT_CHARACTERS) ? kSplitRun : body.size();
            for (size_t i = 0; i < body.size(); i += piece) {
                size_t n = std::min(piece, body.size() - i);
                check(parser->charactersHandler(parser->UserData, body.data() + i, static_cast<int>(n)));
            }
        }
        if (parser->endCDATAHandler) check(parser->endCDATAHandler(parser->UserData));
    }

    void parseProcessingInstruction() {
        if (more() && isWhitespace(cur())) fail(pos, ERR_XMLP_WS_NOT_ALLOWED);
        size_t at = pos;
        std::string target = parseName("?");
        if (strcasecmp(target.c_str(), "xml") == 0) fail(at, ERR_XMLP_INVALID_DECL, "xml");
        std::string data;
        if (startsWith("?>")) {
            pos += 2;
        } else {
            skipWhitespace();
            data = takeUntil("?>", "?>");
        }
        if (parser->processingInstructionHandler)
            check(parser->processingInstructionHandler(parser->UserData, target.c_str(), data.c_str()));
    }

    std::string parseLiteral(const char* expected) {
        if (!more() || (cur() != '"' && cur() != '\'')) fail(pos, ERR_XMLP_EXPECTED_TOKEN, expected);
        char quote = static_cast<char>(cur());
        ++pos;
        std::string out;
        while (more() && static_cast<char>(cur()) != quote) takeChar(out);
        if (!more()) fail(pos, ERR_XMLP_EXPECTED_TOKEN, expected);
        ++pos;
        return out;
    }

    void parseDoctype(size_t at) {
        if (rootSeen || doctypeSeen) fail(at, ERR_XMLP_INVALID_TOKEN);
        doctypeSeen = true;
        if (!skipWhitespace()) fail(pos, ERR_XMLP_WS_REQUIRED);
        std::string name = parseName(">[");
        bool ws = skipWhitespace();
        std::string publicId, systemId;
        bool havePublic = false, haveSystem = false;
        if (more() && cur() != '>' && cur() != '[') {
            if (!ws) fail(pos, ERR_XMLP_WS_REQUIRED);
            if (startsWith("PUBLIC")) {
                pos += 6;
                if (!skipWhitespace()) fail(pos, ERR_XMLP_WS_REQUIRED);
                publicId = parseLiteral("PubidLiteral");
                havePublic = true;
                if (!skipWhitespace()) fail(pos, ERR_XMLP_WS_REQUIRED);
                systemId = parseLiteral("SystemLiteral");
                haveSystem = true;
            } else if (startsWith("SYSTEM")) {
                pos += 6;
                if (!skipWhitespace()) fail(pos, ERR_XMLP_WS_REQUIRED);
                systemId = parseLiteral("SystemLiteral");
                haveSystem = true;
            } else {
                fail(pos, ERR_XMLP_EXPECTED_TOKEN, "PUBLIC or SYSTEM");
            }
            skipWhitespace();
        }
        if (more() && cur() == '[') fail(pos, ERR_XMLP_INVALID_DECL, "doctype");
        expect(">");
        if (parser->startDTDHandler)
            check(parser->startDTDHandler(parser->UserData, name.c_str(),
                                          havePublic ? publicId.c_str() : nullptr,
                                          haveSystem ? systemId.c_str() : nullptr, 0));
        if (parser->endDTDHandler) check(parser->endDTDHandler(parser->UserData));
    }

    void mainLoop() {
        for (;;) {
            parseCharacterData();
            if (!more()) break;
            size_t at = pos;
            ++pos;  // "<"
            if (startsWith("![CDATA[")) {
                pos += 8;
                parseCData(at);
            } else if (startsWith("?")) {
                pos += 1;
                parseProcessingInstruction();
            } else if (startsWith("!--")) {
                pos += 3;
                parseComment();
            } else if (startsWith("/")) {
                pos += 1;
                parseEndTag();
            } else if (startsWith("!DOCTYPE")) {
                pos += 8;
                parseDoctype(at);
            } else {
                parseStartTag();
            }
        }
        if (!open.empty()) fail(pos, ERR_XMLP_UNCLOSED_TAG, open.back().qname.c_str());
        if (!rootSeen) fail(pos, ERR_XMLP_EXPECTED_TOKEN, "document element");
    }
};

XMLParser* XMLParser_Create(XMLParser** out) {
    auto* parser = new (std::nothrow) XMLParser{};
    if (parser) parser->XMLFlags = XMLFLAG_NAMESPACES | XMLFLAG_DEFAULT_BIT2;
    if (out) *out = parser;
    return parser;
}

void XMLParser_Free(XMLParser* parser) {
    if (!parser) return;
    delete parser->state;
    delete parser;
}

int XMLParser_Parse(XMLParser* parser, XML_InputProc input, void* inputData, const char* encoding) {
    if (!parser) return 0;
    parser->ErrorCode = ERR_XMLP_NONE;
    parser->ErrorString[0] = '\0';
    parser->ErrorLine = parser->ErrorColumn = 0;
    delete parser->state;
    parser->state = new (std::nothrow) XMLParserState;
    XMLParserState* s = parser->state;
    if (!s) {
        parser->ErrorCode = ERR_XMLP_MEMORY_ALLOC;
        snprintf(parser->ErrorString, sizeof parser->ErrorString, "%s", kMessages[ERR_XMLP_MEMORY_ALLOC]);
        if (parser->errorHandler) parser->errorHandler(parser);
        return 0;
    }
    s->parser = parser;
    try {
        if (encoding) s->setEncoding(encoding);
        s->readAll(input, inputData);
        s->settleEncoding();
    } catch (const ParseStopped&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    try {
        if (parser->startDocumentHandler) s->check(parser->startDocumentHandler(parser->UserData));
        if (parser->XMLFlags & XMLFLAG_CHECK_ENCODING_ONLY) return 1;
        s->mainLoop();
    } catch (const ParseStopped&) {
    } catch (const std::bad_alloc&) {
        try {
            s->fail(s->pos, ERR_XMLP_MEMORY_ALLOC);
        } catch (const ParseStopped&) {
        }
    }
    s->open.clear();
    if (parser->endDocumentHandler && parser->endDocumentHandler(parser->UserData) == XML_ABORT &&
        parser->ErrorCode == ERR_XMLP_NONE) {
        try {
            s->fail(s->pos, ERR_XMLP_ABORT);
        } catch (const ParseStopped&) {
        }
    }
    return parser->ErrorCode == ERR_XMLP_NONE ? 1 : 0;
}

int XMLParser_GetCurrentLine(XMLParser* parser) {
    if (!parser || !parser->state || !parser->state->haveInput) return -1;
    return parser->state->line();
}

int XMLParser_GetCurrentColumn(XMLParser* parser) {
    if (!parser || !parser->state || !parser->state->haveInput) return -1;
    return parser->state->column();
}

const char* XMLParser_ErrorFormat(int code) {
    if (code < 0 || code >= static_cast<int>(sizeof kMessages / sizeof kMessages[0])) return "";
    return kMessages[code];
}
