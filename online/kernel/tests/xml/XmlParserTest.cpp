#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "online/kernel/xml/XMLParser.h"
#include "platform/core/testing/AllocFailure.h"

namespace {

// Records every handler call as one line of text.
struct Recorder {
    std::vector<std::string> events;
    int abortOn = -1;  // index of the event whose handler answers XML_ABORT
    int errorCalls = 0;

    int add(std::string e) {
        events.push_back(std::move(e));
        return static_cast<int>(events.size()) - 1 == abortOn ? XML_ABORT : XML_OK;
    }
};

struct Input {
    std::string data;
    size_t position = 0;
    int failWith = 0;  // a reader failure code answered once the data is delivered
};

int readInput(uint8_t* buffer, int wanted, int* delivered, void* inputData) {
    auto* in = static_cast<Input*>(inputData);
    size_t n = std::min(in->data.size() - in->position, static_cast<size_t>(wanted));
    memcpy(buffer, in->data.data() + in->position, n);
    in->position += n;
    *delivered = static_cast<int>(n);
    if (n < static_cast<size_t>(wanted)) return in->failWith ? in->failWith : 1;
    return 0;
}

Recorder* rec(void* u) {
    return static_cast<Recorder*>(u);
}

struct Result {
    int ok;
    int code;
    std::string message;
    int line, column;
    std::vector<std::string> events;
    int errorCalls;
};

// How the text reaches the parser: through an input procedure, or as bytes
// in memory (an exact-size copy, so a read past them is caught by the
// address sanitizer).
enum class Feed { procedure, memory };

Result parse(const std::string& text, int flags = -1, const char* encoding = nullptr, int abortOn = -1,
             int failWith = 0, XML_EncodingAliasHandler alias = nullptr, size_t sizeHint = 0,
             Feed feed = Feed::procedure) {
    Recorder r;
    r.abortOn = abortOn;
    XMLParser* p = nullptr;
    EXPECT_NE(XMLParser_Create(&p), nullptr);
    EXPECT_EQ(p->XMLFlags, 5);
    if (flags >= 0) p->XMLFlags = flags;
    p->UserData = &r;
    p->startDocumentHandler = [](void* u) { return rec(u)->add("startDoc"); };
    p->endDocumentHandler = [](void* u) { return rec(u)->add("endDoc"); };
    p->startElementHandler = [](void* u, const char* uri, const char* local, const char* q,
                                const XMLRuntimeAtt* a, int n) {
        std::string e = std::string("start ") + q + " {" + uri + "}" + local;
        for (int i = 0; i < n; ++i)
            e += std::string(" ") + a[i].qname + "=" + a[i].value + "{" + a[i].uri + "}" +
                 (strcmp(a[i].localName, a[i].qname) ? a[i].localName : "");
        return rec(u)->add(e);
    };
    p->endElementHandler = [](void* u, const char*, const char*, const char* q) {
        return rec(u)->add(std::string("end ") + q);
    };
    p->charactersHandler = [](void* u, const char* c, int n) {
        return rec(u)->add("chars [" + std::string(c, n) + "]");
    };
    p->ignorableWhitespaceHandler = [](void* u, const char* c, int n) {
        return rec(u)->add("ws [" + std::string(c, n) + "]");
    };
    p->commentHandler = [](void* u, const char* c, int n) {
        return rec(u)->add("comment [" + std::string(c, n) + "]");
    };
    p->startCDATAHandler = [](void* u) { return rec(u)->add("startCDATA"); };
    p->endCDATAHandler = [](void* u) { return rec(u)->add("endCDATA"); };
    p->processingInstructionHandler = [](void* u, const char* t, const char* d) {
        return rec(u)->add(std::string("pi ") + t + " [" + d + "]");
    };
    p->xmlDeclHandler = [](void* u, const char* v, const char* e, const char* s) {
        return rec(u)->add(std::string("decl ") + v + " " + (e ? e : "-") + " " + (s ? s : "-"));
    };
    p->startDTDHandler = [](void* u, const char* n, const char* pub, const char* sys, int) {
        return rec(u)->add(std::string("dtd ") + n + " " + (pub ? pub : "-") + " " + (sys ? sys : "-"));
    };
    p->endDTDHandler = [](void* u) { return rec(u)->add("endDtd"); };
    p->encodingAliasHandler = alias;
    p->errorHandler = [](XMLParser* parser) { ++rec(parser->UserData)->errorCalls; };
    p->InputSizeHint = sizeHint;
    Input in{text, 0, failWith};
    Result res;
    if (feed == Feed::memory) {
        std::unique_ptr<char[]> exact(new char[text.size()]);
        memcpy(exact.get(), text.data(), text.size());
        res.ok = XMLParser_ParseMemory(p, exact.get(), text.size(), encoding);
    } else {
        res.ok = XMLParser_Parse(p, readInput, &in, encoding);
    }
    res.code = p->ErrorCode;
    res.message = p->ErrorString;
    res.line = p->ErrorLine;
    res.column = p->ErrorColumn;
    res.events = r.events;
    res.errorCalls = r.errorCalls;
    XMLParser_Free(p);
    return res;
}

std::string joined(const std::vector<std::string>& events) {
    std::string s;
    for (const auto& e : events) s += e + "\n";
    return s;
}

}  // namespace

TEST(XMLParser, ReportsDocumentEventsInOrder) {
    Result r = parse(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<!DOCTYPE a SYSTEM \"a.dtd\">\n"
        "<!-- hi --><?app do this?>\n"
        "<a x='1'  y=\"a\tb\">\n  <b>te&amp;xt &nbsp;&#x41;&#65;</b>\r\n<![CDATA[ <raw> ]]><c/></a>\n");
    EXPECT_EQ(r.ok, 1) << r.message;
    EXPECT_EQ(joined(r.events),
              "decl 1.0 UTF-8 yes\n"
              "startDoc\n"
              "dtd a - a.dtd\n"
              "endDtd\n"
              "comment [ hi ]\n"
              "pi app [do this]\n"
              "start a {}a x=1{} y=a b{}\n"
              "ws [\n  ]\n"
              "start b {}b\n"
              "chars [te&xt &nbsp;AA]\n"
              "end b\n"
              "ws [\n]\n"
              "startCDATA\n"
              "chars [ <raw> ]\n"
              "endCDATA\n"
              "start c {}c\n"
              "end c\n"
              "end a\n"
              "endDoc\n");
}

TEST(XMLParser, ResolvesNamespacesAndDropsDeclarations) {
    Result r = parse("<p:a xmlns:p='urn:p' xmlns='urn:d' p:k='v' k='w'><b xmlns=''/><xml:c/></p:a>");
    EXPECT_EQ(r.code, ERR_XMLP_INVALID_NAME);  // the element prefix xml is reserved
    ASSERT_GE(r.events.size(), 4u);
    EXPECT_EQ(r.events[1], "start p:a {urn:p}a p:k=v{urn:p}k k=w{}");
    EXPECT_EQ(r.events[2], "start b {}b");

    // Declarations stay in the vector with their flag; without namespace
    // processing prefixes are not checked.
    Result kept = parse("<a xmlns:q='urn:q'/>", XMLFLAG_NAMESPACES | XMLFLAG_NAMESPACE_PREFIXES);
    EXPECT_EQ(kept.events[1], "start a {}a xmlns:q=urn:q{http://www.w3.org/2000/xmlns/}q");
    Result plain = parse("<u:a u:k='1'/>", 0);
    EXPECT_EQ(plain.ok, 1) << plain.message;
}

TEST(XMLParser, MalformedInputGivesCodeAndMessage) {
    struct Case {
        const char* text;
        int code;
        const char* message;
    } cases[] = {
        {"", 11, "Expected 'document element'"},
        {"   \n ", 11, "Expected 'document element'"},
        {"<a>", 9, "Tag 'a' was not closed"},
        {"<a><b>te", 9, "Tag 'b' was not closed"},
        {"<a></b>", 10, "Expected 'a', found 'b'"},
        {"<a/></a>", 5, "End tag 'a' was not expected here"},
        {"<a/><b/>", 12, "Only one top level element is allowed"},
        {"text<a/>", 13, "Invalid at the top level of the document"},
        {"<a/>tail", 13, "Invalid at the top level of the document"},
        {"&amp;<a/>", 13, "Invalid at the top level of the document"},
        {"<![CDATA[x]]><a/>", 13, "Invalid at the top level of the document"},
        {"<?xml version=\"1.1\"?><a/>", 18, "Invalid XML declaration"},
        {"<?xml encoding=\"UTF-8\" version=\"1.0\"?><a/>", 18, "Invalid XML declaration"},
        {"<?xml version=\"1.0\"standalone=\"yes\"?><a/>", 8, "Whitespace required"},
        {"<?xml version=\"1.0\" standalone=\"maybe\"?><a/>", 18, "Invalid XML declaration"},
        {"<!DOCTYPE a [ ]><a/>", 18, "Invalid doctype declaration"},
        {"<!DOCTYPE a OTHER 'x'><a/>", 11, "Expected 'PUBLIC or SYSTEM'"},
        {"<a/><!DOCTYPE a>", 3, "Invalid token"},
        {"<a>]]></a>", 3, "Invalid token"},
        {"<a b='<'/>", 3, "Invalid token"},
        {"<a>&#;</a>", 3, "Invalid token"},
        {"<a>&#xZZ;</a>", 3, "Invalid token"},
        {"<a>&#65</a>", 11, "Expected ';'"},
        {"<a>&#0;</a>", 21, "Illegal character"},
        {"<a>&#xD800;</a>", 21, "Illegal character"},
        {"<a>\x01</a>", 21, "Illegal character"},
        {"<a>\xEF\xBF\xBE</a>", 21, "Illegal character"},
        {"<a>\xED\xA0\x80</a>", 21, "Illegal character"},
        {"<a>\xF4\x90\x80\x80</a>", 21, "Illegal character"},
        {"<a b='1'c='2'/>", 8, "Whitespace required"},
        {"<a b='1' b='2'/>", 15, "Duplicate attribute 'b'"},
        {"<a xml:space='keep'/>", 19, "Invalid value for attribute 'xml:space'"},
        {"<p:a/>", 14, "Undefined namespace prefix 'p'"},
        {"<a q:b='1'/>", 14, "Undefined namespace prefix 'q'"},
        {"<a b />", 11, "Expected '='"},
        {"<a b/>", 4, "Invalid name"},
        {"<>", 11, "Expected 'Name'"},
        {"<a$/>", 4, "Invalid name"},
        {"<a><!-- x -- y --></a>", 11, "Expected '-->'"},
        {"<a><!-- open", 11, "Expected '-->'"},
        {"<a><![CDATA[open", 11, "Expected ']]>'"},
        {"<a><? x?></a>", 7, "Whitespace not allowed here"},
        {"<a><?XmL x?></a>", 18, "Invalid xml declaration"},
        {"<a><?pi open", 11, "Expected '?>'"},
        {"<a b='1", 11, "Expected '''"},
    };
    for (const Case& c : cases) {
        Result r = parse(c.text);
        EXPECT_EQ(r.ok, 0) << c.text;
        EXPECT_EQ(r.code, c.code) << c.text;
        EXPECT_EQ(r.message, c.message) << c.text;
        EXPECT_EQ(r.errorCalls, 1) << c.text;
    }
}

// Names outside ASCII follow the XML 1.0 character ranges, by code point.
TEST(XMLParser, NamesFollowTheXmlNameCharacterRanges) {
    const std::pair<const char*, const char*> valid[] = {
        {"<\xC3\xA9/>", "\xC3\xA9"},  // U+00E9 letter
        {"<a\xC2\xB7"
         "b/>",
         "a\xC2\xB7"
         "b"},                                                        // U+00B7 inside a name
        {"<a\xCC\x80/>", "a\xCC\x80"},                                // U+0300 combining mark inside
        {"<_\xE2\x80\xBF/>", "_\xE2\x80\xBF"},                        // U+203F inside
        {"<\xE6\x97\xA5\xE6\x9C\xAC/>", "\xE6\x97\xA5\xE6\x9C\xAC"},  // CJK letters
        {"<\xEF\xBF\xBD/>", "\xEF\xBF\xBD"},                          // U+FFFD, last of its range
        {"<\xF0\x90\x80\x80/>", "\xF0\x90\x80\x80"},                  // U+10000, four bytes
        {"<\xCD\xBF/>", "\xCD\xBF"},                                  // U+037F
    };
    for (const auto& [text, name] : valid) {
        Result r = parse(text);
        EXPECT_EQ(r.ok, 1) << text << ": " << r.message;
        ASSERT_GE(r.events.size(), 2u) << text;
        EXPECT_EQ(r.events[1], std::string("start ") + name + " {}" + name);
    }
    const char* const invalid[] = {
        "<a\xC3\x97/>",  // U+00D7 multiplication sign
        "<a\xC3\xB7/>",  // U+00F7 division sign
        "<\xCC\x80"
        "a/>",          // U+0300 may not start a name
        "<\xC2\xB7/>",  // nor U+00B7
        "<a\xE2\x80\x80"
        "b/>",                    // U+2000 en quad
        "<a\xE2\x80\x8B/>",       // U+200B zero-width space
        "<\xCD\xBE/>",            // U+037E Greek question mark
        "<a \xE3\x80\x80='1'/>",  // U+3000 ideographic space as an attribute name
        "<\xF3\xB0\x80\x80/>",    // U+F0000, past the last range
        "<a></a\xC3\x97>",        // in an end tag
    };
    for (const char* text : invalid) {
        Result r = parse(text);
        EXPECT_EQ(r.ok, 0) << text;
        EXPECT_EQ(r.code, ERR_XMLP_INVALID_NAME) << text << ": " << r.message;
    }
}

TEST(XMLParser, ErrorPositionPointsAtTheOffendingText) {
    Result r = parse("<a>\n  <b>\xc3\xa9\xc3\xa9</c>\n</a>");
    EXPECT_EQ(r.code, ERR_XMLP_EXPECTED_FOUND);
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(r.column, 8);  // "  <b>éé" counted in characters: the "</c>" starts at 8
}

TEST(XMLParser, HandlerAbortEndsTheParse) {
    // Events: 0 startDoc, 1 start a, 2 start b.
    Result r = parse("<a><b/><c/></a>", -1, nullptr, 2);
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.code, ERR_XMLP_ABORT);
    EXPECT_EQ(r.message, "Parsing aborted");
    EXPECT_EQ(joined(r.events), "startDoc\nstart a {}a\nstart b {}b\nendDoc\n");
}

TEST(XMLParser, DetectsAndConvertsEncodings) {
    Result bom = parse("\xEF\xBB\xBF<a>x</a>");
    EXPECT_EQ(bom.ok, 1) << bom.message;
    EXPECT_EQ(bom.events[2], "chars [x]");

    Result latin = parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>");
    EXPECT_EQ(latin.ok, 1) << latin.message;
    EXPECT_EQ(latin.events[3], "chars [caf\xC3\xA9]");
    Result ascii = parse("<?xml version='1.0' encoding='us-ascii'?><a>\xE9</a>");
    EXPECT_EQ(ascii.events[3], "chars [\xC3\xA9]");
    Result given = parse("<a>\xE9</a>", -1, "ISO-8859-1");
    EXPECT_EQ(given.events[2], "chars [\xC3\xA9]");

    struct Case {
        std::string text;
        const char* encoding;
        int code;
        const char* message;
    } cases[] = {
        {std::string("\xFF\xFE<\0a\0/\0>\0", 10), nullptr, 17, "Unsupported encoding 'UTF-16'"},
        {std::string("\xFE\xFF\0<\0a", 6), nullptr, 17, "Unsupported encoding 'UTF-16'"},
        {std::string("\xFF\xFE\0\0<\0\0\0", 8), nullptr, 17, "Unsupported encoding 'UCS-4'"},
        {std::string("\0<\0a\0/\0>", 8), nullptr, 11, "Expected 'EncodingDecl'"},
        {"<a>\xC0\x80</a>", nullptr, 16, "Encoding error"},
        {"<a>\xE0\x80\xAF</a>", nullptr, 16, "Encoding error"},
        {"<a>\x80</a>", nullptr, 16, "Encoding error"},
        {"<a>\xC3", nullptr, 16, "Encoding error"},
        {"<?xml version='1.0' encoding='EBCDIC'?><a/>", nullptr, 17, "Unsupported encoding 'EBCDIC'"},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><a/>", "UTF-8", 24,
         "Switch from encoding 'UTF-8' to 'ISO-8859-1' is not supported"},
        {"<?xml version='1.0' encoding='UTF-8'?><a/>", "US-ASCII", 24,
         "Switch from encoding 'US-ASCII' to 'UTF-8' is not supported"},
        // A UTF-8 byte-order mark settles the encoding: a declaration of
        // another is refused, not read as that one ("é" as "Ã©").
        {"\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><a>caf\xC3\xA9</a>", nullptr, 24,
         "Switch from encoding 'UTF-8' to 'ISO-8859-1' is not supported"},
        {"\xEF\xBB\xBF<?xml version='1.0' encoding='US-ASCII'?><a/>", nullptr, 24,
         "Switch from encoding 'UTF-8' to 'US-ASCII' is not supported"},
    };
    for (const Case& c : cases) {
        Result r = parse(c.text, -1, c.encoding);
        EXPECT_EQ(r.code, c.code) << c.message;
        EXPECT_EQ(r.message, c.message);
    }
    // A declaration of the encoding already in use is accepted.
    EXPECT_EQ(parse("<?xml version='1.0' encoding='utf-8'?><a/>", -1, "UTF-8").ok, 1);
    Result markedUtf8 = parse("\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?><a>caf\xC3\xA9</a>");
    EXPECT_EQ(markedUtf8.ok, 1) << markedUtf8.message;
    EXPECT_EQ(markedUtf8.events[3], "chars [caf\xC3\xA9]");

    // The host may map an unknown name to a supported one.
    Result aliased = parse("<?xml version='1.0' encoding='latin-1'?><a>\xE9</a>", -1, nullptr, -1, 0,
                           [](void*, const char* name) -> const char* {
                               return strcmp(name, "latin-1") == 0 ? "ISO-8859-1" : nullptr;
                           });
    EXPECT_EQ(aliased.ok, 1) << aliased.message;
    EXPECT_EQ(aliased.events[3], "chars [\xC3\xA9]");
}

TEST(XMLParser, EncodingErrorComesAfterTheTextBeforeIt) {
    Result r = parse("<a><b>ok</b><c>\xC0\x80</c></a>");
    EXPECT_EQ(r.code, ERR_XMLP_ENCODING);
    EXPECT_EQ(joined(r.events),
              "startDoc\nstart a {}a\nstart b {}b\nchars [ok]\nend b\nstart c {}c\nendDoc\n");
}

// An invalid byte after an ASCII run of any length (ASCII is checked eight
// bytes at a time) fails where it stands: the text before it is kept and the
// error is raised at its column.
TEST(XMLParser, EncodingErrorAfterAsciiRunsOfEveryLength) {
    for (size_t run = 0; run <= 20; ++run) {
        for (const char* bad : {"\x80", "\xC3", "\xC0\x80"}) {
            Result r = parse("<a>" + std::string(run, 'x') + bad + "yyyyyyyyyy</a>");
            EXPECT_EQ(r.code, ERR_XMLP_ENCODING) << run;
            EXPECT_EQ(r.column, static_cast<int>(4 + run)) << run;
            EXPECT_EQ(joined(r.events), "startDoc\nstart a {}a\nendDoc\n") << run;
        }
    }
}

// Text is taken in runs of plain bytes and character by character around
// what needs work (references, line ends, "]", characters outside ASCII);
// the reported run is the same either way.
TEST(XMLParser, TextRunsJoinPlainAndSpecialCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain text longer than a word", "chars [plain text longer than a word]"},
        {"line\r\nend\rhere", "chars [line\nend\nhere]"},
        {"a &amp; b ] c \xC3\xA9 d&#33;", "chars [a & b ] c \xC3\xA9 d!]"},
        {"\xC3\xA9 then ascii", "chars [\xC3\xA9 then ascii]"},
        {" \t\n ", "ws [ \t\n ]"},
        {" \t\r\n", "ws [ \t\n]"},
        {"  x  ", "chars [  x  ]"},
        {"&#32; ", "ws [  ]"},
    };
    for (const auto& [body, event] : cases) {
        Result r = parse("<a>" + body + "<b/></a>");
        EXPECT_EQ(r.ok, 1) << body << ": " << r.message;
        ASSERT_GE(r.events.size(), 3u) << body;
        EXPECT_EQ(r.events[2], event) << body;
    }
}

// Attribute names are compared directly for the first few attributes of a
// tag and through a set beyond; a repeat is found at any position, and one
// tag's names never count against the next tag.
TEST(XMLParser, DuplicateAttributesAreFoundAtAnyCount) {
    auto tag = [](size_t count, int repeat) {
        std::string text = "<a";
        for (size_t i = 0; i < count; ++i) text += " n" + std::to_string(i) + "='" + std::to_string(i) + "'";
        if (repeat >= 0) text += " n" + std::to_string(repeat) + "='again'";
        return text + "/>";
    };
    const struct {
        size_t count;
        int repeat;  // -1: none
    } cases[] = {{1, 0},  {15, 14}, {16, 0},  {16, 15}, {17, 8},
                 {40, 0}, {40, 39}, {40, 20}, {40, -1}, {16, -1}};
    for (const auto& c : cases) {
        Result r = parse(tag(c.count, c.repeat));
        if (c.repeat < 0) {
            EXPECT_EQ(r.ok, 1) << c.count << ": " << r.message;
            ASSERT_GE(r.events.size(), 2u);
            EXPECT_NE(r.events[1].find(" n" + std::to_string(c.count - 1) + "="), std::string::npos);
        } else {
            EXPECT_EQ(r.code, ERR_XMLP_DUPL_ATTRIBUTE) << c.count << " " << c.repeat;
            EXPECT_EQ(r.message, "Duplicate attribute 'n" + std::to_string(c.repeat) + "'");
        }
    }
    Result nested = parse("<a x='1' y='2'><b y='3'/><c/></a>");
    EXPECT_EQ(nested.ok, 1) << nested.message;
    EXPECT_EQ(
        joined(nested.events),
        "startDoc\nstart a {}a x=1{} y=2{}\nstart b {}b y=3{}\nend b\nstart c {}c\nend c\nend a\nendDoc\n");
}

// The attribute budget is asked before each attribute is read, across the
// document's tags and for namespace declarations too: the first attribute
// past it stops the parse where it stands, inside its tag, and that tag is
// never reported.
TEST(XMLParser, TheAttributeBudgetStopsTheParseInsideTheTag) {
    auto attributes = [](size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=''";
        return text;
    };
    const std::string wide = "<r x='1'><t" + attributes(100000) + "/></r>";
    const struct {
        const char* what;
        std::string text;
        size_t budget;
        int column;         // of the error; 0: none
        size_t startsSeen;  // start-tag events reported
    } cases[] = {
        {"a wide tag", wide, 10, int(std::string("<r x='1'><t").size() + attributes(9).size() + 2), 1},
        {"the budget spent by the tags before", "<r a='1' b='2'><t c='3' d='4'/></r>", 3, 25, 1},
        {"namespace declarations", "<r xmlns='u' xmlns:p='v'><p:t/></r>", 1, 14, 0},
        {"at the budget", "<r a='1' b='2'><t c='3' d='4'/></r>", 4, 0, 2},
        {"no attributes, no budget", "<r><t/></r>", 0, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XMLParser* p = XMLParser_Create(nullptr);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->AttributesLeft, SIZE_MAX);
        size_t starts = 0;
        p->UserData = &starts;
        p->startElementHandler = [](void* u, const char*, const char*, const char*, const XMLRuntimeAtt*,
                                    int) {
            ++*static_cast<size_t*>(u);
            return XML_OK;
        };
        p->AttributesLeft = c.budget;
        const int ok = XMLParser_ParseMemory(p, c.text.data(), c.text.size(), nullptr);
        EXPECT_EQ(starts, c.startsSeen);
        if (c.column) {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(p->ErrorCode, ERR_XMLP_ABORT);
            EXPECT_EQ(p->ErrorLine, 1);
            EXPECT_EQ(p->ErrorColumn, c.column);
            EXPECT_EQ(p->AttributesLeft, 0u);
        } else {
            EXPECT_EQ(ok, 1) << p->ErrorString;
        }
        XMLParser_Free(p);
    }
}

TEST(XMLParser, ReaderFailuresMapToErrors) {
    struct Case {
        int readerCode;
        int code;
        const char* message;
    } cases[] = {
        {BIS_ERR_INPUT, 23, "I/O error"},
        {BIS_ERR_MEMALLOC, 1, "Out of memory"},
        {BIS_ERR_ENCODING, 16, "Encoding error"},
        {-50, 2, "Fatal error (code: -50)"},
    };
    for (const Case& c : cases) {
        Result r = parse("<a>partial", -1, nullptr, -1, c.readerCode);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.message, c.message);
    }
}

TEST(XMLParser, FlagsChangeWhatHandlersSee) {
    // Attribute whitespace is kept with flag bit 5.
    Result keep = parse("<a v='x\ty\nz'/>", XMLFLAG_NAMESPACES | XMLFLAG_PRESERVE_WS_ATTRIBUTES);
    EXPECT_EQ(keep.events[1], "start a {}a v=x\ty\nz{}");
    Result norm = parse("<a v='x\ty\r\nz'/>");
    EXPECT_EQ(norm.events[1], "start a {}a v=x y z{}");

    // Bit 9 stops after the start-document handler.
    Result check = parse("<a><unclosed>", XMLFLAG_CHECK_ENCODING_ONLY);
    EXPECT_EQ(check.ok, 1);
    EXPECT_EQ(joined(check.events), "startDoc\n");

    // Bit 8 splits long runs into pieces of 4091 bytes.
    std::string body(10000, 'x');
    Result split = parse("<a>" + body + "</a>", XMLFLAG_SPLIT_CHARACTERS);
    ASSERT_EQ(split.events.size(), 7u);
    EXPECT_EQ(split.events[2].size(), 4091u + 8);
    EXPECT_EQ(split.events[4].size(), 10000u - 2 * 4091u + 8);
    Result whole = parse("<a>" + body + "</a>");
    EXPECT_EQ(whole.events.size(), 5u);
}

// The announced input size only makes room: a right, short, long or absent
// size gives the same events, errors and positions, for input of one block
// and of many, clean, malformed or converted from another encoding.
TEST(XMLParser, TheAnnouncedInputSizeChangesNothingButRoom) {
    std::string many = "<r>";
    for (int i = 0; i < 300; ++i)
        many += "<v a=\"" + std::to_string(i) + "\">t&amp;" + std::to_string(i) + "</v>";
    const std::string texts[] = {
        "<a>x</a>",
        many + "</r>",
        many + "<unclosed>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        const Result unknown = parse(text);
        for (size_t hint : {text.size(), size_t(1), 10 * text.size()}) {
            SCOPED_TRACE(hint);
            const Result announced = parse(text, -1, nullptr, -1, 0, nullptr, hint);
            EXPECT_EQ(announced.ok, unknown.ok);
            EXPECT_EQ(announced.code, unknown.code);
            EXPECT_EQ(announced.line, unknown.line);
            EXPECT_EQ(announced.column, unknown.column);
            EXPECT_EQ(joined(announced.events), joined(unknown.events));
        }
    }
}

// A document handed over in memory is read where it stands, and reads like
// the same bytes from an input procedure: events, errors and their
// positions, for clean, malformed and converted input, input cut inside a
// name or a character, and every flag set.
TEST(XMLParser, ADocumentInMemoryReadsLikeOneFromAProcedure) {
    std::string many = "<r>";
    for (int i = 0; i < 300; ++i)
        many += "<v a=\"" + std::to_string(i) + "\">t&amp;" + std::to_string(i) + "</v>\n";
    const std::string utf16le("<\0a\0>\0\xE9\0<\0/\0a\0>\0", 16);
    const std::string texts[] = {
        "<a>x</a>",
        many + "</r>",
        many + "<unclosed>",
        "<a>x</a",
        "<a b='1",
        "<a>caf\xC3",
        "<a>x &amp",
        "\xEF\xBB\xBF<a>bom</a>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>",
        utf16le,
        "<a>ok</a>\xFF",
        "<p:a xmlns:p='urn:p' p:k=' x\ty\r\n'>t\r\n<![CDATA[c]]><!--n--><?pi d?></p:a>",
        "",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        for (int flags : {-1, 0,
                          XMLFLAG_NAMESPACES | XMLFLAG_NAMESPACE_PREFIXES | XMLFLAG_PRESERVE_WS_ATTRIBUTES |
                              XMLFLAG_SPLIT_CHARACTERS}) {
            SCOPED_TRACE(flags);
            const Result procedure = parse(text, flags);
            const Result memory = parse(text, flags, nullptr, -1, 0, nullptr, 0, Feed::memory);
            EXPECT_EQ(memory.ok, procedure.ok);
            EXPECT_EQ(memory.code, procedure.code);
            EXPECT_EQ(memory.message, procedure.message);
            EXPECT_EQ(memory.line, procedure.line);
            EXPECT_EQ(memory.column, procedure.column);
            EXPECT_EQ(joined(memory.events), joined(procedure.events));
        }
    }
    // The bytes past the given size are not part of the document, and a
    // declared encoding given by the caller applies as before.
    XMLParser* p = XMLParser_Create(nullptr);
    ASSERT_NE(p, nullptr);
    const char longer[] = "<a>x</a><b>";
    EXPECT_EQ(XMLParser_ParseMemory(p, longer, 8, nullptr), 1) << p->ErrorString;
    const char latin1[] = "<a>caf\xE9</a>";
    EXPECT_EQ(XMLParser_ParseMemory(p, latin1, sizeof latin1 - 1, "ISO-8859-1"), 1) << p->ErrorString;
    EXPECT_EQ(XMLParser_ParseMemory(p, nullptr, 0, nullptr), 0);
    EXPECT_STREQ(p->ErrorString, "Expected 'document element'");
    XMLParser_Free(p);
    EXPECT_EQ(XMLParser_ParseMemory(nullptr, longer, 8, nullptr), 0);
}

// Attribute values are taken a run of plain bytes at a time: what stands
// around references, line ends, whitespace and characters outside ASCII
// comes out in order, and the errors inside a value keep their positions.
TEST(XMLParser, AttributeValuesKeepTheirTextAroundSpecialCharacters) {
    struct Case {
        const char* tag;
        int flags;
        const char* event;  // the start event, or the error message
        int column;         // of the error; 0 for none
    };
    const int preserve = XMLFLAG_NAMESPACES | XMLFLAG_PRESERVE_WS_ATTRIBUTES;
    const Case cases[] = {
        {"<a v='plain text 0123456789 ~!@#$%^*()_+'/>", -1,
         "start a {}a v=plain text 0123456789 ~!@#$%^*()_+{}", 0},
        {"<a v='ab&amp;cd&#x41;&#66;e&lt;&gt;&quot;&apos;f'/>", -1, "start a {}a v=ab&cdABe<>\"'f{}", 0},
        {"<a v='x\ty\nz\r\nw\rq'/>", -1, "start a {}a v=x y z w q{}", 0},
        {"<a v='x\ty\nz\r\nw\rq'/>", preserve, "start a {}a v=x\ty\nz\nw\nq{}", 0},
        {"<a v=\"it's\" w='say \"hi\"'/>", -1, "start a {}a v=it's{} w=say \"hi\"{}", 0},
        {"<a v='caf\xC3\xA9 \xE2\x82\xAC &#xE9;'/>", -1, "start a {}a v=caf\xC3\xA9 \xE2\x82\xAC \xC3\xA9{}",
         0},
        {"<a v='&nbsp;x'/>", -1, "start a {}a v=&nbsp;x{}", 0},
        {"<a v='ab<c'/>", -1, "Invalid token", 9},
        {"<a v='ab\x01c'/>", -1, "Illegal character", 9},
        {"<a v='abc", -1, "Expected '''", 10},
        {"<a v='\xEF\xBF\xBE'/>", -1, "Illegal character", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const Result r = parse(c.tag, c.flags);
        if (c.column == 0) {
            ASSERT_EQ(r.ok, 1) << r.message;
            EXPECT_EQ(r.events[1], c.event);
        } else {
            EXPECT_EQ(r.ok, 0);
            EXPECT_EQ(r.message, c.event);
            EXPECT_EQ(r.column, c.column);
        }
    }
}

TEST(XMLParser, NoInputProcedureAndNoParserAreHandled) {
    XMLParser* p = XMLParser_Create(nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(XMLParser_GetCurrentLine(p), -1);
    EXPECT_EQ(XMLParser_Parse(p, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(p->ErrorCode, ERR_XMLP_EXPECTED_TOKEN);
    EXPECT_STREQ(p->ErrorString, "Expected 'document element'");
    XMLParser_Free(p);
    XMLParser_Free(nullptr);
    EXPECT_EQ(XMLParser_GetCurrentColumn(nullptr), -1);
    EXPECT_EQ(XMLParser_Parse(nullptr, readInput, nullptr, nullptr), 0);
}

// Memory running out at each allocation of a parse in turn (the parser's
// own creation included): the parse answers 0 with the memory error, or
// succeeds with every event of the whole parse; never a shortened success,
// nothing leaked (the sanitizer build checks), nothing thrown.
TEST(XMLParser, RunningOutOfMemoryAnywhereIsReported) {
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE r SYSTEM \"r.dtd\">\n"
        "<r xmlns='urn:a' xmlns:b='urn:b' first='1' b:second='a value long enough to own a block'>"
        "<!-- a comment --><?pi some data?>"
        "<b:child attr='x&amp;y'>text &lt; &#x263A; more</b:child>"
        "<![CDATA[cdata <not a tag>]]>" +
        std::string(5000, 'z') + "<empty/></r>";
    struct Count {
        int events = 0;
    };
    const auto parseCounting = [&](Count& count, int& errorCode) {
        XMLParser* p = nullptr;
        if (!XMLParser_Create(&p)) {
            errorCode = ERR_XMLP_MEMORY_ALLOC;
            return 0;
        }
        p->UserData = &count;
        const auto add = [](void* u) {
            ++static_cast<Count*>(u)->events;
            return XML_OK;
        };
        p->startElementHandler = [](void* u, const char*, const char*, const char*, const XMLRuntimeAtt*,
                                    int n) {
            static_cast<Count*>(u)->events += 1 + n;
            return XML_OK;
        };
        p->endElementHandler = [](void* u, const char*, const char*, const char*) {
            ++static_cast<Count*>(u)->events;
            return XML_OK;
        };
        p->charactersHandler = [](void* u, const char*, int n) {
            static_cast<Count*>(u)->events += n;
            return XML_OK;
        };
        p->startDocumentHandler = add;
        p->endDocumentHandler = add;
        const int ok = XMLParser_ParseMemory(p, doc.data(), doc.size(), nullptr);
        errorCode = p->ErrorCode;
        XMLParser_Free(p);
        return ok;
    };
    Count whole;
    int wholeError = 0;
    ASSERT_EQ(parseCounting(whole, wholeError), 1) << XMLParser_ErrorFormat(wholeError);
    Count count;
    int ok = 0, errorCode = 0;
    const core::testing::AllocationSweep sweep = core::testing::failEachAllocationInTurn(
        [&] {
            count = Count{};
            ok = parseCounting(count, errorCode);
        },
        [&](const core::testing::FailedAllocationRun& run) {
            EXPECT_FALSE(run.threwBadAlloc) << "allocation " << run.nth;
            if (ok)
                EXPECT_EQ(count.events, whole.events) << "allocation " << run.nth;
            else
                EXPECT_EQ(errorCode, ERR_XMLP_MEMORY_ALLOC) << "allocation " << run.nth;
            EXPECT_TRUE(ok || run.fired);
            return !::testing::Test::HasFailure();
        });
    EXPECT_TRUE(sweep) << sweep.fault();
}
