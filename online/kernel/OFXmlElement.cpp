#include "online/kernel/OFXmlElement.h"

#include "platform/core/Exception.h"

OFXmlElement::~OFXmlElement() {
    std::vector<OFPointer<OFXmlElement>> pending = std::move(m_children);
    while (!pending.empty()) {
        OFPointer<OFXmlElement> child = std::move(pending.back());
        pending.pop_back();
        if (child->GetReferenceCount() == 1) {
            // Last holder: take its children so its own destruction is flat.
            for (auto& grandchild : child->m_children) pending.push_back(std::move(grandchild));
            child->m_children.clear();
        }
    }
}

void OFXmlElement::setAttributes(Attributes attributes) {
    m_attributes = std::make_unique<Attributes>(std::move(attributes));
}

OFXmlElement* OFXmlElement::getChildAt(size_t index) const {
    CORE_ASSERT(index < m_children.size(), "Child index out of range");
    return m_children[index].get();
}

OFXmlElement* OFXmlElement::getChildWithName(std::string_view name, bool unreadOnly) const {
    for (const auto& child : m_children)
        if (child->m_name == name && !(unreadOnly && child->m_read)) return child.get();
    return nullptr;
}

bool OFXmlElement::getValueWithName(std::string_view name, std::string& value, bool markRead) {
    OFXmlElement* child = getChildWithName(name, markRead);
    if (!child) return false;
    if (markRead) child->m_read = true;
    value = child->m_value;
    return true;
}

OFPointer<OFXmlElement> OFXmlElement::dequeueNextUnreadChild() {
    while (m_firstUnread < m_children.size() && m_children[m_firstUnread]->m_read) ++m_firstUnread;
    if (m_firstUnread == m_children.size()) return nullptr;
    OFXmlElement* child = m_children[m_firstUnread++].get();
    child->m_read = true;
    return child;
}

OFPointer<OFXmlElement> OFXmlElement::dequeueNextUnreadChild(std::string_view name) {
    OFXmlElement* child = getChildWithName(name, true);
    if (child) child->m_read = true;
    return child;
}
