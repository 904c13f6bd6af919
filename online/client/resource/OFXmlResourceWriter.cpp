/*
 * Turns a list of records into one XML string in two passes. The build functions first make a tree
 * of Nodes from each record's id and data map, then appendXml walks that tree depth first and
 * appends to a single string. Getters therefore run only in the first pass and escaping happens
 * only in the second. The two build functions call each other for nested records and arrays, so a
 * record must not reach itself through fields that have getters.
 */
#include "online/client/resource/OFXmlResourceWriter.h"

#include "online/client/resource/OFResource.h"
#include "platform/core/TextEscapes.h"

std::string OFXmlResourceWriter::xmlStringFromResources(const OFResourceRecords& records) {
    std::string out = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    appendXml(Node{"resources", std::nullopt, buildNodesFromResources(records)}, out);
    return out;
}

std::vector<OFXmlResourceWriter::Node> OFXmlResourceWriter::buildNodesFromResources(
    const OFResourceRecords& records) {
    std::vector<Node> nodes;
    for (const core::Ref<core::Object>& object : records) {
        // Only records can be written; other objects have no element name.
        if (auto* record = dynamic_cast<const OFResource*>(object.get())) {
            nodes.push_back(buildNodeFromResource(record, record->getResourceName()));
        }
    }
    return nodes;
}

OFXmlResourceWriter::Node OFXmlResourceWriter::buildNodeFromResource(const OFResource* record,
                                                                     std::string key) {
    Node node{std::move(key), std::nullopt, {}};
    // A field whose nested record is null, or is not an OFResource, still gets its element: "user"
    // prints as <user></user>, without even an id child.
    if (!record) return node;
    node.children.push_back(Node{"id", record->resourceId(), {}});
    for (const OFResourceDataMap::FieldDescription& field : record->getDataMap().getFields()) {
        // A field without a getter leaves no element at all, unlike an absent value, which leaves
        // an empty one.
        if (!field.getter) continue;
        const OFResourceValue value = field.getter(*record);
        // The field's description decides which alternative of the value is expected. A value
        // holding another one makes get_if return null and is written as an empty element.
        if (field.isResourceArray) {
            const auto* records = std::get_if<OFResourceRecords>(&value);
            node.children.push_back(Node{field.dataFieldName, std::nullopt,
                                         records ? buildNodesFromResources(*records) : std::vector<Node>{}});
        } else if (field.resourceClass) {
            const auto* nested = std::get_if<core::Ref<core::Object>>(&value);
            node.children.push_back(buildNodeFromResource(
                nested ? dynamic_cast<const OFResource*>(nested->get()) : nullptr, field.dataFieldName));
        } else {
            const auto* text = std::get_if<std::string>(&value);
            node.children.push_back(
                Node{field.dataFieldName, text ? std::optional<std::string>(*text) : std::nullopt, {}});
        }
    }
    return node;
}

namespace {

// `text` markup-escaped, each carriage return as a reference: a parser reads
// a bare one as a line feed, so the value would not read back as written.
void appendResourceValue(std::string& out, std::string_view text) {
    // For "a\rb" the loop appends "a" and the reference and sets start to 2, then the tail call
    // appends "b". The reference goes in directly, since escaping it would turn its ampersand into
    // text.
    size_t start = 0;
    for (size_t cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r', start)) {
        core::appendMarkupEscaped(out, text.substr(start, cr - start), core::Apostrophe::xml);
        out += "&#13;";
        start = cr + 1;
    }
    core::appendMarkupEscaped(out, text.substr(start), core::Apostrophe::xml);
}

}  // namespace

void OFXmlResourceWriter::appendXml(const Node& node, std::string& out) {
    out += '<';
    core::appendMarkupEscaped(out, node.key, core::Apostrophe::xml);
    out += '>';
    if (node.value) {
        appendResourceValue(out, *node.value);
    } else {
        for (const Node& child : node.children) appendXml(child, out);
    }
    out += "</";
    core::appendMarkupEscaped(out, node.key, core::Apostrophe::xml);
    out += '>';
}
