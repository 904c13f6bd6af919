// The parser's other markup: comments, CDATA sections, processing
// instructions and the document type declaration (no internal subset).
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "online/kernel/xml/XMLParserState.h"

using xmlparser::ExternalId;

// Validates text up to `terminator`; answers it (without the terminator).
std::string XMLParserState::takeUntil(const char* terminator, const char* expected) {
    std::string out;
    for (;;) {
        if (!more()) fail(pos, ERR_XMLP_EXPECTED_TOKEN, expected);
        if (startsWith(terminator)) break;
        takeChar(out);
    }
    pos += strlen(terminator);
    return out;
}

// --- comments ---

// After "<!--": "--" may only end the comment.
void XMLParserState::parseComment() {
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

// --- CDATA sections ---

// After "<![CDATA[" (which began at `at`): only inside an element.
void XMLParserState::parseCData(size_t at) {
    if (open.empty()) fail(at, ERR_XMLP_INVALID_AT_TOP);
    std::string body = takeUntil("]]>", "]]>");
    if (parser->startCDATAHandler) check(parser->startCDATAHandler(parser->UserData));
    if (!body.empty() && parser->charactersHandler) reportCDataText(body);
    if (parser->endCDATAHandler) check(parser->endCDATAHandler(parser->UserData));
}

// To the characters handler, in pieces under XMLFLAG_SPLIT_CHARACTERS.
void XMLParserState::reportCDataText(const std::string& body) {
    size_t piece = (parser->XMLFlags & XMLFLAG_SPLIT_CHARACTERS) ? xmlparser::kSplitRun : body.size();
    for (size_t i = 0; i < body.size(); i += piece) {
        size_t n = std::min(piece, body.size() - i);
        check(parser->charactersHandler(parser->UserData, body.data() + i, static_cast<int>(n)));
    }
}

// --- processing instructions ---

// After "<?": a target (never "xml" in any letter case) and its data.
void XMLParserState::parseProcessingInstruction() {
    if (more() && xmlparser::isWhitespace(cur())) fail(pos, ERR_XMLP_WS_NOT_ALLOWED);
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

// --- the document type declaration ---

// After "<!DOCTYPE" (which began at `at`): before the document element and
// only once; an internal subset is refused.
void XMLParserState::parseDoctype(size_t at) {
    if (rootSeen || doctypeSeen) fail(at, ERR_XMLP_INVALID_TOKEN);
    doctypeSeen = true;
    if (!skipWhitespace()) fail(pos, ERR_XMLP_WS_REQUIRED);
    std::string name = parseName(">[");
    bool ws = skipWhitespace();
    ExternalId id;
    if (more() && cur() != '>' && cur() != '[') id = parseExternalId(ws);
    if (more() && cur() == '[') fail(pos, ERR_XMLP_INVALID_DECL, "doctype");
    expect(">");
    reportDoctype(name, id);
}

// PUBLIC with two literals or SYSTEM with one, after whitespace.
ExternalId XMLParserState::parseExternalId(bool afterWhitespace) {
    if (!afterWhitespace) fail(pos, ERR_XMLP_WS_REQUIRED);
    ExternalId id;
    if (startsWith("PUBLIC")) {
        pos += 6;
        id.publicId = parseLiteralAfterWhitespace("PubidLiteral");
        id.systemId = parseLiteralAfterWhitespace("SystemLiteral");
    } else if (startsWith("SYSTEM")) {
        pos += 6;
        id.systemId = parseLiteralAfterWhitespace("SystemLiteral");
    } else {
        fail(pos, ERR_XMLP_EXPECTED_TOKEN, "PUBLIC or SYSTEM");
    }
    skipWhitespace();
    return id;
}

std::string XMLParserState::parseLiteralAfterWhitespace(const char* expected) {
    if (!skipWhitespace()) fail(pos, ERR_XMLP_WS_REQUIRED);
    return parseLiteral(expected);
}

// A quoted literal; `expected` names it in errors.
std::string XMLParserState::parseLiteral(const char* expected) {
    if (!more() || (cur() != '"' && cur() != '\'')) fail(pos, ERR_XMLP_EXPECTED_TOKEN, expected);
    char quote = static_cast<char>(cur());
    ++pos;
    std::string out;
    while (more() && static_cast<char>(cur()) != quote) takeChar(out);
    if (!more()) fail(pos, ERR_XMLP_EXPECTED_TOKEN, expected);
    ++pos;
    return out;
}

void XMLParserState::reportDoctype(const std::string& name, const ExternalId& id) {
    if (parser->startDTDHandler)
        check(parser->startDTDHandler(parser->UserData, name.c_str(),
                                      id.publicId ? id.publicId->c_str() : nullptr,
                                      id.systemId ? id.systemId->c_str() : nullptr, 0));
    if (parser->endDTDHandler) check(parser->endDTDHandler(parser->UserData));
}
