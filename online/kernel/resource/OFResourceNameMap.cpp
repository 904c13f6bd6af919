/*
 * Answers which record class an element name stands for by scanning, front to back, the vector
 * that addResource appends to.
 */
#include "online/kernel/resource/OFResourceNameMap.h"

void OFResourceNameMap::addResource(std::string_view elementName, const OFResourceClass* recordClass) {
    m_resources.push_back({std::string(elementName), recordClass});
}

const OFResourceClass* OFResourceNameMap::getTypeNamed(std::string_view elementName) const {
    for (const ResourceDescription& resource : m_resources)
        if (resource.elementName == elementName) return resource.recordClass;
    return nullptr;
}
