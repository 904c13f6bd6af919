// The parser's driver: the public procedures, error recording, the reading
// position, the input and the loop over a document's markup. The other parts
// are XMLParserDeclaration.cpp, XMLParserText.cpp, XMLParserTags.cpp and
// XMLParserMarkup.cpp; their shared state is XMLParserState.h.
#include "online/kernel/xml/XMLParser.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "online/kernel/xml/XMLParserState.h"

using xmlparser::BodyEnd;
using xmlparser::ParseStopped;

namespace {

constexpr int kBlockSize = 512;

// Indexed by error code in fail() and XMLParser_ErrorFormat, so the order of the entries matters.
// The extra arguments given to fail() must match the entry's conversions in number and type.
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
constexpr int kMessageCount = static_cast<int>(sizeof kMessages / sizeof kMessages[0]);

// fail() records an error only while ErrorCode is ERR_XMLP_NONE, so a code left from an earlier
// parse would hide the errors of the next one.
void clearError(XMLParser* parser) {
    parser->ErrorCode = ERR_XMLP_NONE;
    parser->ErrorString[0] = '\0';
    parser->ErrorLine = parser->ErrorColumn = 0;
}

// Replaces the parser's state with a new one; null (with the error recorded)
// when memory runs out.
XMLParserState* freshState(XMLParser* parser) {
    delete parser->state;
    parser->state = new (std::nothrow) XMLParserState;
    XMLParserState* s = parser->state;
    if (!s) {
        parser->ErrorCode = ERR_XMLP_MEMORY_ALLOC;
        // Written out by hand because fail() is a member of the state that could not be created.
        // parser->state stays null, which the position queries answer with -1.
        snprintf(parser->ErrorString, sizeof parser->ErrorString, "%s", kMessages[ERR_XMLP_MEMORY_ALLOC]);
        if (parser->errorHandler) parser->errorHandler(parser);
        return nullptr;
    }
    s->parser = parser;
    return s;
}

}  // namespace

// --- errors and positions ---

void XMLParserState::fail(size_t at, int code, ...) {
    // The first error wins: a later call neither overwrites it nor calls the error handler again,
    // but still throws to stop the parse.
    if (parser->ErrorCode == ERR_XMLP_NONE) {
        parser->ErrorCode = code;
        va_list args;
        va_start(args, code);
        vsnprintf(parser->ErrorString, sizeof parser->ErrorString, kMessages[code], args);
        va_end(args);
        // Moves back to where the faulty construct starts, never forward, and must happen before
        // line() and column(), which count up to pos.
        pos = at < pos ? at : pos;
        parser->ErrorLine = line();
        parser->ErrorColumn = column();
        if (parser->errorHandler) parser->errorHandler(parser);
    }
    throw ParseStopped{};
}

// Each fail() throws, so the last line is reached only by codes that match none of the tests; it
// puts the number itself in the message.
void XMLParserState::failReader(int code) {
    if (code == BIS_ERR_MEMALLOC) fail(pos, ERR_XMLP_MEMORY_ALLOC);
    if (code == BIS_ERR_ENCODING) fail(pos, ERR_XMLP_ENCODING);
    if (code == BIS_ERR_INPUT) fail(pos, ERR_XMLP_IO);
    fail(pos, ERR_XMLP_READER_FATAL, code);
}

// For places outside parseBody's try block, such as its own bad_alloc handler and finishDocument,
// where a ParseStopped would escape to the caller.
void XMLParserState::failWithoutUnwinding(int code) {
    try {
        fail(pos, code);
    } catch (const ParseStopped&) {
    }
}

void XMLParserState::check(int handlerResult) {
    if (handlerResult == XML_ABORT) fail(pos, ERR_XMLP_ABORT);
}

int XMLParserState::line() const {
    int n = 1;
    for (size_t i = 0; i < pos && i < text.size(); ++i) {
        if (text[i] == '\n' && !(i > 0 && text[i - 1] == '\r')) ++n;
        if (text[i] == '\r') ++n;
    }
    return n;
}

// Goes back to the last line break, then counts characters instead of bytes by skipping UTF-8
// continuation bytes: after a two-byte letter at the start of a line, the column is 2.
int XMLParserState::column() const {
    size_t start = pos < text.size() ? pos : text.size();
    while (start > 0 && text[start - 1] != '\n' && text[start - 1] != '\r') --start;
    int n = 1;
    for (size_t i = start; i < pos && i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
    return n;
}

// --- reading ---

void XMLParserState::raisePendingReaderFailure() {
    if (readerFailure) failReader(readerFailure);
}

bool XMLParserState::startsWith(const char* s) const {
    size_t n = strlen(s);
    // The subtraction relies on pos never being past the end of text; otherwise it would wrap to a
    // huge length.
    return text.size() - pos >= n && memcmp(text.data() + pos, s, n) == 0;
}

bool XMLParserState::skipWhitespaceRun() {
    size_t start = pos;
    while (pos < text.size() && xmlparser::isWhitespace(cur())) ++pos;
    if (pos == text.size()) more();  // raises a reader failure met at the end
    return pos != start;
}

void XMLParserState::expect(const char* token) {
    const bool single = token[0] && !token[1];
    // One-character tokens are compared directly, without strlen and memcmp. On a mismatch pos is
    // left at the offending character.
    if (!more() || !(single ? cur() == static_cast<unsigned char>(token[0]) : startsWith(token)))
        fail(pos, ERR_XMLP_EXPECTED_TOKEN, token);
    pos += single ? 1 : strlen(token);
}

// --- input ---

bool XMLParserState::prepareInput(XML_InputProc read, void* inputData, const char* encoding) {
    try {
        if (encoding) setEncoding(encoding);
        if (read) readAll(read, inputData);
        // Runs last because the input must be in place by then, either from readAll or set by
        // XMLParser_ParseMemory.
        settleEncoding();
    } catch (const ParseStopped&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void XMLParserState::readAll(XML_InputProc read, void* inputData) {
    // One block past the announced size: the procedure's last call may
    // still ask for a whole block.
    if (parser->InputSizeHint > 0) raw.reserve(parser->InputSizeHint + kBlockSize);
    uint8_t block[kBlockSize];
    for (;;) {
        // Reset for each call, so a procedure that leaves it unset delivers nothing instead of
        // repeating the previous count.
        int delivered = 0;
        int result = read(block, kBlockSize, &delivered, inputData);
        // Clamped so that a procedure claiming more than it was offered, say 600 bytes, cannot
        // make append read past the 512-byte block.
        if (delivered > 0) raw.append(reinterpret_cast<const char*>(block), std::min(delivered, kBlockSize));
        haveInput = true;
        // Kept for later instead of raised here, so the bytes delivered before the failure still
        // become input.
        if (result < 0) readerFailure = result;
        // Only 1 or a negative result ends the loop; a procedure that returns 0 is called again
        // even if it delivered nothing.
        if (result == 1 || result < 0) break;
    }
    input = raw;
}

// --- the document ---

BodyEnd XMLParserState::parseBody() {
    // A ParseStopped needs no handling, since fail() has already recorded the error. The result is
    // `parsed` even then, so the caller must look at ErrorCode.
    try {
        if (parser->startDocumentHandler) check(parser->startDocumentHandler(parser->UserData));
        if (parser->XMLFlags & XMLFLAG_CHECK_ENCODING_ONLY) return BodyEnd::encodingChecked;
        parseDocument();
    } catch (const ParseStopped&) {
    } catch (const std::bad_alloc&) {
        failWithoutUnwinding(ERR_XMLP_MEMORY_ALLOC);
    }
    return BodyEnd::parsed;
}

void XMLParserState::parseDocument() {
    for (;;) {
        parseCharacterData();
        if (!more()) break;
        parseMarkup();
    }
    // Reached only at the end of the input. The last entry of `open` is the one named in the
    // message.
    if (!open.empty()) fail(pos, ERR_XMLP_UNCLOSED_TAG, open.back().qname.c_str());
    if (!rootSeen) fail(pos, ERR_XMLP_EXPECTED_TOKEN, "document element");
}

// At "<": parses whichever markup starts there.
void XMLParserState::parseMarkup() {
    // Remembers the "<" so that parseCData and parseDoctype receive the start of their construct,
    // although pos has moved on.
    size_t at = pos;
    ++pos;  // "<"
    // Tags are by far the most common: one byte tells them from the rest.
    const char next = pos < text.size() ? text[pos] : '\0';
    if (next != '!' && next != '?' && next != '/') {
        parseStartTag();
    } else if (startsWith("![CDATA[")) {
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
        // A "!" that opens none of the forms above, as in "<!ELEMENT", also ends up in
        // parseStartTag, with pos still on the "!".
        parseStartTag();
    }
}

// Elements left open are dropped; an end-document handler's abort counts
// only when the parse had no error.
void XMLParserState::finishDocument() {
    open.clear();
    // The handler is called after a failed parse too; the ErrorCode test only keeps its abort from
    // replacing the earlier error.
    if (parser->endDocumentHandler && parser->endDocumentHandler(parser->UserData) == XML_ABORT &&
        parser->ErrorCode == ERR_XMLP_NONE)
        failWithoutUnwinding(ERR_XMLP_ABORT);
}

// --- public procedures ---

XMLParser* XMLParser_Create(XMLParser** out) {
    // The empty braces matter: freshState deletes parser->state and fail() tests the error
    // handler, so both have to start out null.
    auto* parser = new (std::nothrow) XMLParser{};
    if (parser) {
        parser->XMLFlags = XMLFLAG_NAMESPACES | XMLFLAG_DEFAULT_BIT2;
        parser->AttributesLeft = SIZE_MAX;
    }
    // `out` is set to null when the allocation fails, matching the return value.
    if (out) *out = parser;
    return parser;
}

void XMLParser_Free(XMLParser* parser) {
    if (!parser) return;
    delete parser->state;
    delete parser;
}

namespace {

// One document from the state's input (gathered from `read` when given).
int parseDocument(XMLParserState& s, XML_InputProc read, void* inputData, const char* encoding) {
    // If the input cannot be prepared, neither the start nor the end handler runs. An
    // encoding-only check succeeds after the start handler, without finishDocument and so without
    // the end handler.
    if (!s.prepareInput(read, inputData, encoding)) return 0;
    if (s.parseBody() == BodyEnd::encodingChecked) return 1;
    s.finishDocument();
    return s.parser->ErrorCode == ERR_XMLP_NONE ? 1 : 0;
}

}  // namespace

int XMLParser_Parse(XMLParser* parser, XML_InputProc input, void* inputData, const char* encoding) {
    if (!parser) return 0;
    clearError(parser);
    XMLParserState* s = freshState(parser);
    if (!s) return 0;
    return parseDocument(*s, input, inputData, encoding);
}

int XMLParser_ParseMemory(XMLParser* parser, const char* data, size_t size, const char* encoding) {
    if (!parser) return 0;
    clearError(parser);
    XMLParserState* s = freshState(parser);
    if (!s) return 0;
    // `data` is not used when size is 0, so it may be null then.
    s->input = std::string_view(size ? data : "", size);
    s->haveInput = true;
    return parseDocument(*s, nullptr, nullptr, encoding);
}

int XMLParser_GetCurrentLine(XMLParser* parser) {
    // The state outlives the parse, so the position can be asked for from a handler and after the
    // parse returns, until the next parse replaces the state.
    if (!parser || !parser->state || !parser->state->haveInput) return -1;
    return parser->state->line();
}

int XMLParser_GetCurrentColumn(XMLParser* parser) {
    if (!parser || !parser->state || !parser->state->haveInput) return -1;
    return parser->state->column();
}

const char* XMLParser_ErrorFormat(int code) {
    // Unknown codes give an empty string, not null. Known ones give the raw format with its %s or
    // %d still in place.
    if (code < 0 || code >= kMessageCount) return "";
    return kMessages[code];
}
