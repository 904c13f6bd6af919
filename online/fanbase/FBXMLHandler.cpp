/*
 * Builds the reply's values from parser events with two stacks that move in step: one holds the
 * value of each open element, the other its name. Text gathers in one buffer and is settled on the
 * top element when the next tag arrives; a closing tag then pops the element and hands it to the
 * one below. The last pop leaves the root value and its name.
 */
#include "online/fanbase/FBXMLHandler.h"

#include <string>

namespace {

bool isBlankText(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

// Stores a finished child in its parent: appended to an array, set by name
// in a dictionary (a placeholder becomes one).
void adoptChild(core::Value& parent, core::CompactString name, core::Value child) {
    if (core::Value::Array* array = parent.getArray()) {
        array->push_back(std::move(child));
        return;
    }
    // Text stored before the first child gives way: an element holding "x" becomes {b: "y"} when
    // its child b with text "y" closes.
    if (!parent.isDictionary()) parent = core::Value(core::Value::Dictionary{});
    parent.getDictionary()->set(std::move(name), std::move(child));
}

}  // namespace

core::Value* FBXMLHandler::parentValue() {
    if (m_stack.size() < 2) return nullptr;
    core::Value& parent = m_stack[m_stack.size() - 2];
    if (parent.isNull()) parent = core::Value(core::Value::Dictionary{});
    return &parent;
}

void FBXMLHandler::flushCharacters() {
    if (m_chars.empty()) return;
    // The buffer keeps its room for the next run of text.
    if (isBlankText(m_chars) || m_stack.empty()) {
        // Indentation before a closing tag must not count as text, or it would replace the
        // dictionary built from the children.
        m_chars.clear();
        return;
    }
    core::Value* parent = parentValue();
    if (parent && parent->isArray()) {
        // An array drops its children's names, so the text carries its own: uid with text 5 in a
        // list is stored as {uid: "5"}.
        m_stack.back() = core::Value(
            core::Value::Dictionary{{m_nameStack.back(), core::Value(std::string_view(m_chars))}});
    } else {
        m_stack.back() = core::Value(std::string_view(m_chars));
    }
    m_chars.clear();
}

void FBXMLHandler::didStartElement(core::XmlEventParser* parser, const std::string& name,
                                   const core::XmlAttributes& attributes) {
    // Checked before the push: with 64 elements open, the 65th is refused and neither stack grows.
    if (m_stack.size() >= kMaxDepth) {
        parser->abortParsing("elements nest deeper than " + std::to_string(kMaxDepth));
        return;
    }
    flushCharacters();
    auto list = attributes.find("list");
    m_stack.push_back(list != attributes.end() && list->second == "true" ? core::Value(core::Value::Array{})
                                                                         : core::Value());
    m_nameStack.emplace_back(std::string_view(name));
}

void FBXMLHandler::foundCharacters(core::XmlEventParser*, std::string_view text) {
    m_chars.append(text);
}

void FBXMLHandler::didEndElement(core::XmlEventParser*, const std::string&) {
    flushCharacters();
    if (m_stack.empty()) return;
    core::Value value = std::move(m_stack.back());
    core::CompactString name = std::move(m_nameStack.back());
    m_stack.pop_back();
    m_nameStack.pop_back();
    if (m_stack.empty()) {
        m_rootObject = std::move(value);
        m_rootName = std::string(name.view());
        return;
    }
    adoptChild(m_stack.back(), std::move(name), std::move(value));
}

void FBXMLHandler::parseErrorOccurred(core::XmlEventParser*, const std::string& error) {
    if (!m_parseError) m_parseError = error;
}
