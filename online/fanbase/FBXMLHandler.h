#pragma once
// Turns a REST reply of the social network into values while the event
// parser reads it: an element becomes its text (a string), a dictionary of
// its child elements by name (a later child of a name replaces an earlier
// one), an array of its children when it carries list="true", or null when
// it is empty or holds only white space. Text directly inside a list's
// child element becomes a one-entry dictionary {name: text}.
//
// The network's replies nest a few levels: an element deeper than kMaxDepth
// aborts the parse (the reply is then not well-formed), so the values built
// are never deeper than that and copying or freeing them stays shallow.
//
// One parse per handler; any thread (one at a time).
#include <optional>
#include <string>
#include <vector>

#include "platform/core/CompactString.h"
#include "platform/core/Value.h"
#include "platform/core/XmlEventParser.h"

class FBXMLHandler final : public core::XmlEventParserDelegate {
public:
    // Elements a reply may nest, the root element counted.
    static constexpr size_t kMaxDepth = 64;

    // The root value, moved out (the handler keeps null).
    core::Value takeRootObject() { return std::move(m_rootObject); }
    const std::string& rootName() const { return m_rootName; }
    const std::optional<std::string>& parseError() const { return m_parseError; }

    void didStartElement(core::XmlEventParser* parser, const std::string& name,
                         const core::XmlAttributes& attributes) override;
    void didEndElement(core::XmlEventParser* parser, const std::string& name) override;
    void foundCharacters(core::XmlEventParser* parser, std::string_view text) override;
    void parseErrorOccurred(core::XmlEventParser* parser, const std::string& error) override;

private:
    void flushCharacters();
    // The value below the top (a placeholder made a dictionary); null when
    // fewer than two values are open.
    core::Value* parentValue();

    std::vector<core::Value> m_stack;
    std::vector<core::CompactString> m_nameStack;
    core::Value m_rootObject;
    std::string m_rootName;
    std::string m_chars;
    std::optional<std::string> m_parseError;
};
