// The parser's text: characters (checked, line ends normalised), character
// and entity references, and runs of character data between markup.
#include <cstring>
#include <string>
#include <string_view>

#include "online/kernel/xml/XMLParserState.h"
#include "platform/core/HexDigit.h"

using xmlparser::isWhitespace;

namespace {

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

// The value of a decimal (or, when `hex`, hexadecimal) digit; -1 for none.
int digitValue(unsigned char c, bool hex) {
    if (hex) return core::hexDigitValue(static_cast<char>(c));
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

struct PredefinedEntity {
    const char* name;  // with its ";"
    char ch;
};
constexpr PredefinedEntity kPredefinedEntities[] = {
    {"gt;", '>'}, {"lt;", '<'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};

}  // namespace

// --- characters ---

// Validates the character at pos, appends it (line ends normalised) to `out`
// and advances.
void XMLParserState::takeChar(std::string& out) {
    if (cur() < 0x80)
        takeAsciiChar(out);
    else
        takeMultiByteChar(out);
}

void XMLParserState::takeAsciiChar(std::string& out) {
    unsigned char c = cur();
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') fail(pos, ERR_XMLP_ILLEGAL_CHAR);
    if (c == '\r') {
        out.push_back('\n');
        ++pos;
        if (more() && cur() == '\n') ++pos;
        return;
    }
    out.push_back(static_cast<char>(c));
    ++pos;
}

// The text is converted UTF-8; refused here are U+FFFE and U+FFFF,
// surrogates and values above U+10FFFF.
void XMLParserState::takeMultiByteChar(std::string& out) {
    unsigned char c = cur();
    int count = c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : c < 0xFC ? 5 : 6;
    unsigned char c1 = static_cast<unsigned char>(text[pos + 1]);
    bool illegal = (c == 0xEF && c1 == 0xBF && (static_cast<unsigned char>(text[pos + 2]) & 0xFE) == 0xBE) ||
                   (c == 0xED && c1 > 0x9F) || (c == 0xF4 && c1 > 0x8F) || c >= 0xF5;
    if (illegal) fail(pos, ERR_XMLP_ILLEGAL_CHAR);
    out.append(text, pos, count);
    pos += count;
}

// --- references ---

// At "&": appends the replacement to `out`; answers whether it is whitespace.
bool XMLParserState::parseReference(std::string& out) {
    size_t start = pos;
    ++pos;
    if (more() && cur() == '#') return parseCharacterReference(start, out);
    if (!takePredefinedEntity(out)) keepUnknownEntity(start, out);
    return false;
}

// At "#" of "&#": decimal or (after "x") hexadecimal, a legal character.
bool XMLParserState::parseCharacterReference(size_t start, std::string& out) {
    ++pos;
    bool hex = more() && (cur() == 'x');
    if (hex) ++pos;
    uint32_t value = 0;
    size_t digits = readReferenceDigits(hex, value);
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

// Reads digits into `value` (which stops growing past U+10FFFF); answers
// their count.
size_t XMLParserState::readReferenceDigits(bool hex, uint32_t& value) {
    size_t digits = 0;
    while (more()) {
        int d = digitValue(cur(), hex);
        if (d < 0) break;
        if (value < 0x110000) value = value * (hex ? 16 : 10) + d;
        ++digits;
        ++pos;
    }
    return digits;
}

bool XMLParserState::takePredefinedEntity(std::string& out) {
    for (const auto& e : kPredefinedEntities) {
        if (startsWith(e.name)) {
            pos += strlen(e.name);
            out.push_back(e.ch);
            return true;
        }
    }
    return false;
}

// Any other entity is kept as written, "&" and ";" included.
void XMLParserState::keepUnknownEntity(size_t start, std::string& out) {
    size_t len = nameCharAt(pos, true);
    if (!len) fail(start, ERR_XMLP_INVALID_TOKEN);
    pos += len;
    while ((len = nameCharAt(pos, false)) != 0) pos += len;
    if (!more() || cur() != ';') fail(pos, ERR_XMLP_EXPECTED_TOKEN, ";");
    ++pos;
    out.append(text, start, pos - start);
}

// --- character data ---

// Reads up to the next "<" or the end. Runs of only whitespace inside an
// element go to the ignorable-whitespace handler; anything but whitespace
// outside the document element is an error.
void XMLParserState::parseCharacterData() {
    const bool split = parser->XMLFlags & XMLFLAG_SPLIT_CHARACTERS;
    // Inside an element, plain bytes (no reference, line end to normalise,
    // "]" or character outside ASCII) are taken in bulk; a run made only of
    // them is reported straight from the text, without a copy.
    const bool bulk = !split && !open.empty();
    const size_t start = pos;
    bool hasText = false;
    if (bulk) takePlainBytes(hasText);
    if (!more() || cur() == '<') {
        if (!open.empty() && pos < text.size()) reportRun(text.substr(start, pos - start), hasText);
        return;
    }
    std::string run(text, start, pos - start);
    while (more() && cur() != '<') {
        if (bulk) {
            const size_t from = pos;
            takePlainBytes(hasText);
            if (pos != from) {
                run.append(text, from, pos - from);
                continue;
            }
        }
        takeCharacterDataPiece(run, hasText);
        if (split && run.size() >= xmlparser::kSplitRun && hasText) {
            reportRun(run, true);
            run.clear();
            hasText = false;
        }
    }
    // A run cut off by the end of input belongs to an unclosed element:
    // the parse fails there, and the partial text is not delivered.
    if (!open.empty() && pos < text.size()) reportRun(run, hasText);
}

// Moves past plain bytes: whitespace other than carriage return, and ASCII
// characters other than "<", "&" and "]"; sets `hasText` when one of them
// is not whitespace.
void XMLParserState::takePlainBytes(bool& hasText) {
    // 0: not plain, 1: whitespace, 2: text.
    static constexpr auto kKinds = [] {
        struct Table {
            uint8_t kind[256] = {};
        } t;
        for (int c = 0x21; c < 0x80; ++c) t.kind[c] = 2;
        t.kind[static_cast<int>('<')] = t.kind[static_cast<int>('&')] = t.kind[static_cast<int>(']')] = 0;
        t.kind[static_cast<int>(' ')] = t.kind[static_cast<int>('\t')] = t.kind[static_cast<int>('\n')] = 1;
        return t;
    }();
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    uint8_t seen = 0;
    size_t p = pos;
    for (uint8_t kind; p < size && (kind = kKinds.kind[bytes[p]]) != 0; ++p) seen |= kind;
    pos = p;
    if (seen & 2) hasText = true;
}

// Takes one reference or character into `run`; sets `hasText` for anything
// but whitespace.
void XMLParserState::takeCharacterDataPiece(std::string& run, bool& hasText) {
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
}

void XMLParserState::reportRun(std::string_view run, bool hasText) {
    if (run.empty()) return;
    if (hasText) {
        if (!parser->charactersHandler) return;
        check(parser->charactersHandler(parser->UserData, run.data(), static_cast<int>(run.size())));
    } else if (!open.empty() && parser->ignorableWhitespaceHandler) {
        check(parser->ignorableWhitespaceHandler(parser->UserData, run.data(), static_cast<int>(run.size())));
    }
}
