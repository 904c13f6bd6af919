// The event-driven XML reader: events in document order, attributes, split
// character data, errors with their position, refusal of external entities,
// and delegate exceptions carried out of the C reader.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/XmlEventParser.h"

namespace {

// Checks core::XmlEventParser from outside by handing it short documents and comparing the events
// its delegate receives. The recorder turns each callback into one string, so a test can compare a
// whole parse with a flat list such as "<a>", "text:x", "</a>". Errors go into a separate string,
// to be matched against the parser's own error(). Tests that need a misbehaving delegate derive
// from the recorder and call its start handler first, so the element that triggers the trouble is
// still in the list. In each test the delegate is set before parse() runs.
struct Recorder : core::XmlEventParserDelegate {
    virtual ~Recorder() = default;  // a test derives from it
    std::vector<std::string> events;
    std::string errors;
    void didStartElement(core::XmlEventParser*, const std::string& name,
                         const core::XmlAttributes& attributes) override {
        std::string e = "<" + name;
        for (const auto& [k, v] : attributes) e += " " + k + "=" + v;
        events.push_back(e + ">");
    }
    void didEndElement(core::XmlEventParser*, const std::string& name) override {
        events.push_back("</" + name + ">");
    }
    void foundCharacters(core::XmlEventParser*, std::string_view text) override {
        // rfind with position 0 is a prefix test. Text may arrive in pieces, so "AB", "<", "C"
        // would still become the single entry "text:AB<C", while text after a tag starts a new
        // one.
        if (!events.empty() && events.back().rfind("text:", 0) == 0)
            events.back() += text;
        else
            events.push_back("text:" + std::string(text));
    }
    void parseErrorOccurred(core::XmlEventParser*, const std::string& error) override { errors = error; }
};

TEST(XmlEventParserTest, ReportsElementsAttributesAndTextInOrder) {
    core::Ref<core::XmlEventParser> parser = core::XmlEventParser::parserWithData(
        "<?xml version=\"1.0\"?><map b=\"2\" a=\"&amp;1\"><x:data>AB&lt;C</x:data><e/></map>");
    Recorder r;
    parser->setDelegate(&r);
    ASSERT_TRUE(parser->parse());
    EXPECT_EQ(parser->error(), "");
    // The attributes are expected as a before b although the document writes b first, and entities
    // are expected already decoded.
    EXPECT_EQ(r.events, (std::vector<std::string>{"<map a=&1 b=2>", "<x:data>", "text:AB<C", "</x:data>",
                                                  "<e>", "</e>", "</map>"}));
}

TEST(XmlEventParserTest, MalformedDocumentsFailWithAPosition) {
    // In turn: empty input, an unclosed element, a mismatched end tag, an unquoted attribute, no
    // root element, an undeclared entity and a second root.
    const char* cases[] = {"", "<a>", "<a></b>", "<a x=1/>", "text", "<a>&undefined;</a>", "<a/><b/>"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        core::Ref<core::XmlEventParser> parser = core::XmlEventParser::parserWithData(text);
        Recorder r;
        parser->setDelegate(&r);
        EXPECT_FALSE(parser->parse());
        EXPECT_EQ(parser->error().rfind("line ", 0), 0u) << parser->error();
        EXPECT_EQ(r.errors, parser->error());
    }
}

TEST(XmlEventParserTest, ExternalEntitiesAreNeverLoaded) {
    core::Ref<core::XmlEventParser> parser = core::XmlEventParser::parserWithData(
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><a>&e;</a>");
    Recorder r;
    parser->setDelegate(&r);
    EXPECT_FALSE(parser->parse());
    // Only text is ruled out, since the start of <a> may be reported before the entity is reached.
    for (const std::string& e : r.events) EXPECT_EQ(e.rfind("text:", 0), std::string::npos) << e;
}

TEST(XmlEventParserTest, ADelegateExceptionStopsTheParseAndIsRethrown) {
    struct Thrower final : Recorder {
        void didStartElement(core::XmlEventParser* p, const std::string& name,
                             const core::XmlAttributes& a) override {
            Recorder::didStartElement(p, name, a);
            if (name == "stop") throw std::runtime_error("stopped");
        }
    } r;
    core::Ref<core::XmlEventParser> parser = core::XmlEventParser::parserWithData("<a><stop/><after/></a>");
    parser->setDelegate(&r);
    EXPECT_THROW(parser->parse(), std::runtime_error);
    // Neither "</stop>" nor anything of <after/> may follow the throw.
    EXPECT_EQ(r.events, (std::vector<std::string>{"<a>", "<stop>"}));
}

// An abort refuses the document where it stands: no later event (not even
// the end of the element that asked), the reason in the error, and a second
// reason does not replace the first. The next parse starts afresh.
TEST(XmlEventParserTest, ADelegateAbortRefusesTheDocumentWithItsReason) {
    struct Refuser final : Recorder {
        void didStartElement(core::XmlEventParser* p, const std::string& name,
                             const core::XmlAttributes& a) override {
            Recorder::didStartElement(p, name, a);
            if (name == "stop") {
                p->abortParsing("too deep");
                p->abortParsing("second reason");
            }
        }
    } r;
    core::Ref<core::XmlEventParser> parser =
        core::XmlEventParser::parserWithData("<a>\n <stop/><after>text</after></a>");
    parser->setDelegate(&r);
    EXPECT_FALSE(parser->parse());
    EXPECT_EQ(parser->error(), "line 2, column 8: too deep");
    EXPECT_EQ(r.errors, parser->error());
    EXPECT_EQ(r.events, (std::vector<std::string>{"<a>", "text:\n ", "<stop>"}));

    // An abort requested between parses must not carry over into the next one.
    parser->abortParsing("outside a parse");
    struct Plain final : Recorder {
    } plain;
    parser->setDelegate(&plain);
    EXPECT_TRUE(parser->parse()) << parser->error();  // well-formed, and nobody refuses it now
    // The error left by the refused parse has to be cleared by a successful one.
    EXPECT_EQ(parser->error(), "");
}

TEST(XmlEventParserTest, AMissingFileGivesNoParser) {
    EXPECT_FALSE(core::XmlEventParser::parserWithContentsOfFile("/nonexistent/map.tmx"));
}

}  // namespace
