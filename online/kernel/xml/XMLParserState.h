#pragma once
// Internal to the XML parser's own files (XMLParser.cpp, XMLParserDeclaration.cpp,
// XMLParserText.cpp, XMLParserTags.cpp, XMLParserMarkup.cpp); nothing else
// includes it. Users of the parser see XMLParser.h only.
//
// XMLParserState is everything one parse needs. XMLParser_Parse builds a new
// one in XMLParser::state for each document (the parser record owns it;
// XMLParser_Free deletes it). Each part of the parser defines the members of
// its job, listed below by file.
//
// Failures: `fail` records the first error in the parser record (code,
// message, line, column, error handler) and throws xmlparser::ParseStopped,
// which XMLParser_Parse catches; nothing leaves XMLParser_Parse.
// One thread at a time, like the parser record.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "online/kernel/xml/XMLEncoding.h"
#include "online/kernel/xml/XMLParser.h"
#include "online/kernel/xml/XMLSupport.h"

namespace xmlparser {

// Character runs are delivered in pieces of this many bytes under
// XMLFLAG_SPLIT_CHARACTERS.
constexpr size_t kSplitRun = 4091;

// Unwinds a parse after its first error has been recorded.
struct ParseStopped {};

inline bool isWhitespace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
constexpr bool isNameStartAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}
constexpr bool isNameAscii(unsigned char c) {
    return isNameStartAscii(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The local name is the end of the qualified name, after its prefix: kept
// as an offset into it instead of a copy.
struct OpenElement {
    std::string qname, uri;
    size_t localAt = 0;                             // where the local name starts in `qname`
    std::map<std::string, std::string> namespaces;  // declared by this element
    const char* localName() const { return qname.c_str() + localAt; }
};

// The open elements, innermost last. A closed element's entry keeps its
// strings' storage for the next element opened at that depth, so a document
// of repeated records opens its elements without allocating.
class OpenElementStack {
public:
    bool empty() const { return m_depth == 0; }
    OpenElement& back() { return m_entries[m_depth - 1]; }
    const OpenElement& back() const { return m_entries[m_depth - 1]; }
    // A new innermost entry, every field empty.
    OpenElement& push() {
        if (m_depth == m_entries.size()) m_entries.emplace_back();
        OpenElement& e = m_entries[m_depth++];
        e.qname.clear();
        e.uri.clear();
        e.localAt = 0;
        e.namespaces.clear();
        return e;
    }
    void pop() { --m_depth; }
    void clear() { m_depth = 0; }

private:
    std::vector<OpenElement> m_entries;
    size_t m_depth = 0;
};

struct Attribute {
    std::string qname, value, uri;
    size_t localAt = 0;  // where the local name starts in `qname`
    size_t nameAt = 0;   // where the name stands in the text
};

// The pseudo-attributes of <?xml ...?>.
struct XmlDeclaration {
    std::string version;
    std::optional<std::string> encoding, standalone;
};

// PUBLIC and SYSTEM literals of a document type declaration.
struct ExternalId {
    std::optional<std::string> publicId, systemId;
};

// How the document body ended: parsed (well or not), or skipped because only
// the encoding was to be checked.
enum class BodyEnd { parsed, encodingChecked };

}  // namespace xmlparser

struct XMLParserState {
    XMLParser* parser = nullptr;
    std::string raw;         // input bytes gathered from an input procedure
    std::string_view input;  // the input's bytes: `raw`, or the caller's own (XMLParser_ParseMemory)
    std::string converted;   // the input converted to UTF-8, when it was in another encoding
    // The document in UTF-8: a view of `input` (UTF-8 input is parsed where
    // it stands) or of `converted`; it never changes during the parse.
    std::string_view text;
    size_t pos = 0;         // reading position in `text`
    int readerFailure = 0;  // reader code met after the last converted byte
    bool haveInput = false;

    XMLConverter converter = nullptr;
    std::string encodingName;  // recorded non-UTF-8 name

    xmlparser::OpenElementStack open;
    // One tag's attributes and what is reported of them, reused from tag to
    // tag (their strings keep their storage); the names seen in the tag once
    // it has many attributes.
    std::vector<xmlparser::Attribute> tagAttributes;
    size_t tagAttributeCount = 0;
    std::vector<XMLRuntimeAtt> reportedAttributes;
    std::unordered_set<std::string_view> tagAttributeNames;
    // Prefix -> its declarations, innermost last ("" is the default namespace).
    std::map<std::string, std::vector<std::string>, std::less<>> bindings;
    bool rootSeen = false;
    bool doctypeSeen = false;
    std::string rootName;

    // --- XMLParser.cpp: errors, position, reading, input, the document ---
    [[noreturn]] void fail(size_t at, int code, ...);
    [[noreturn]] void failReader(int code);
    // Records an error outside the unwinding part of a parse.
    void failWithoutUnwinding(int code);
    void check(int handlerResult);  // fails with ERR_XMLP_ABORT on XML_ABORT
    int line() const;
    int column() const;

    // True while bytes remain; at the end, a reader failure met there is raised.
    bool more() {
        if (pos < text.size()) return true;
        raisePendingReaderFailure();
        return false;
    }
    void raisePendingReaderFailure();
    unsigned char cur() const { return static_cast<unsigned char>(text[pos]); }
    bool startsWith(const char* s) const;
    // Answers whether there was any; one inline test when there is none.
    bool skipWhitespace() {
        if (pos < text.size() && !xmlparser::isWhitespace(cur())) return false;
        return skipWhitespaceRun();
    }
    bool skipWhitespaceRun();
    void expect(const char* token);

    // Reads the whole input (from `read`, or the bytes already in `input`
    // when it is null) and settles its encoding; false when that failed.
    bool prepareInput(XML_InputProc read, void* inputData, const char* encoding);
    void readAll(XML_InputProc read, void* inputData);
    xmlparser::BodyEnd parseBody();
    void parseDocument();
    void parseMarkup();
    void finishDocument();

    // --- XMLParserDeclaration.cpp: the XML declaration and the encoding ---
    void setEncoding(const char* declared);
    void settleEncoding();
    size_t skipByteOrderMarkOrDetectEncoding();
    std::string narrowedDeclarationEncoding(int unit, bool littleEndian);
    std::string narrowedDeclaration(int unit, bool littleEndian);
    void convertAfter(size_t declarationEnd);
    size_t parseXmlDeclaration();
    bool atNextDeclarationAttribute();
    void parseDeclarationAttribute(xmlparser::XmlDeclaration& declaration, int index);
    void acceptDeclarationAttribute(xmlparser::XmlDeclaration& declaration, const std::string& name,
                                    std::string value, int index, size_t nameStart);
    std::string quotedValue();
    void reportXmlDeclaration(const xmlparser::XmlDeclaration& declaration);

    // --- XMLParserText.cpp: characters, references, character data ---
    void takeChar(std::string& out);
    void takeAsciiChar(std::string& out);
    void takeMultiByteChar(std::string& out);
    bool parseReference(std::string& out);
    bool parseCharacterReference(size_t start, std::string& out);
    size_t readReferenceDigits(bool hex, uint32_t& value);
    bool takePredefinedEntity(std::string& out);
    void keepUnknownEntity(size_t start, std::string& out);
    void parseCharacterData();
    void takePlainBytes(bool& hasText);
    void takeCharacterDataPiece(std::string& run, bool& hasText);
    void reportRun(std::string_view run, bool hasText);

    // --- XMLParserTags.cpp: names, namespaces, attributes, tags ---
    size_t nameCharAt(size_t at, bool first) const;
    // Reads a name that must be followed by whitespace or one of
    // `delimiters`; answers where it starts (it ends at pos).
    size_t scanName(const char* delimiters);
    std::string parseName(const char* delimiters);
    // The URI bound to `prefix`; the reference lasts until the bindings change.
    const std::string& resolvePrefix(std::string_view prefix, size_t at);
    static void splitName(std::string_view qname, std::string_view& prefix, std::string_view& local);
    void parseAttributeValue(std::string& value);
    void takeAttributeValueChar(std::string& value);
    void parseStartTag();
    void noteTopElement(std::string_view qname, size_t tagStart);
    // Reads attributes into tagAttributes (tagAttributeCount of them).
    void parseAttributes(bool& empty);
    bool consumeTagEnd(bool& empty);
    void parseAttribute(xmlparser::Attribute& att);
    void rememberAttributeName(size_t index, size_t nameAt);
    void openWithNamespaces(std::string_view qname, std::string_view prefix, std::string_view local,
                            size_t tagStart);
    void namespacedAttributes(size_t tagStart);
    void openWithoutNamespaces(std::string_view qname, std::string_view local);
    void reportStartElement();
    void endElement();
    void parseEndTag();

    // --- XMLParserMarkup.cpp: comments, CDATA, processing instructions, doctype ---
    std::string takeUntil(const char* terminator, const char* expected);
    void parseComment();
    void parseCData(size_t at);
    void reportCDataText(const std::string& body);
    void parseProcessingInstruction();
    std::string parseLiteral(const char* expected);
    std::string parseLiteralAfterWhitespace(const char* expected);
    void parseDoctype(size_t at);
    xmlparser::ExternalId parseExternalId(bool afterWhitespace);
    void reportDoctype(const std::string& name, const xmlparser::ExternalId& id);
};
