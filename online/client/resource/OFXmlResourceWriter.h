#pragma once
// Records back to XML, the mirror of the reply decoding: a "resources"
// element holding one element per record (named by getResourceName()), each
// with an "id" child and one child per data-map field that has a getter, in
// the order the fields were added. Nested records and record arrays nest.
//
// Output: the declaration `<?xml version="1.0" encoding="UTF-8"?>` then the
// elements, no line breaks or indentation; an absent value is an empty
// element (`<id></id>`). Every text value is escaped (& < > " '), so a value
// can never change the document's structure.
//
// Pure; main thread (records are not locked).
#include <optional>
#include <string>
#include <vector>

#include "online/kernel/resource/OFResourceDataMap.h"

class OFResource;

class OFXmlResourceWriter {
public:
    static std::string xmlStringFromResources(const OFResourceRecords& records);

    struct Node {
        std::string key;
        std::optional<std::string> value;  // a node with a value prints only the value
        std::vector<Node> children;
    };

private:
    static std::vector<Node> buildNodesFromResources(const OFResourceRecords& records);
    static Node buildNodeFromResource(const OFResource* record, std::string key);
    static void appendXml(const Node& node, std::string& out);
};
