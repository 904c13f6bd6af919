#include "online/kernel/xml/OFXmlElement.h"

#include <algorithm>
#include <new>

#include "platform/core/Exception.h"

OFXmlElement::~OFXmlElement() {
    // Depth first without recursion and without allocating (a destructor
    // cannot report running out of memory): descending into a child that
    // this walk holds last, the child's own array keeps the rest of the
    // current level and, in the slot the child left, the element descended
    // from before (null at the top). `up` is the latest such child; when a
    // level is done its array gives both back. Each element is taken once.
    Children level = std::move(m_children);
    OFPointer<OFXmlElement> up;
    for (;;) {
        if (level.empty()) {
            if (!up) break;
            Children rest = std::move(up->m_children);
            OFPointer<OFXmlElement> before = std::move(rest.back());
            rest.pop_back();
            up = std::move(before);  // releases the finished child, now childless
            level = std::move(rest);
            continue;
        }
        OFPointer<OFXmlElement> child = std::move(level.back());
        level.pop_back();
        if (child->GetReferenceCount() != 1 || child->m_children.empty()) continue;
        Children grandchildren = std::move(child->m_children);
        level.push_back(std::move(up));  // into the slot `child` left: no allocation
        child->m_children = std::move(level);
        up = std::move(child);
        level = std::move(grandchildren);
    }
}

void OFXmlElement::setAttributes(Attributes attributes) {
    void* block = xmlpool::allocate(sizeof(Attributes));
    m_attributes.reset(new (block) Attributes(std::move(attributes)));
}

void OFXmlElement::PooledAttributesDelete::operator()(Attributes* attributes) const noexcept {
    attributes->~Attributes();
    xmlpool::deallocate(attributes, sizeof(Attributes));
}

OFXmlElement* OFXmlElement::getChildAt(size_t index) const {
    CORE_ASSERT(index < m_children.size(), "Child index out of range");
    return m_children[index].get();
}

void OFXmlElement::addChild(OFXmlElement* child) {
    // Room for four children at first, then twice as much each time: records
    // of a few fields grow their array once or twice instead of four times.
    if (m_children.size() == m_children.capacity())
        m_children.reserve(std::max<size_t>(kFirstChildren, 2 * m_children.size()));
    m_children.emplace_back(child);
    if (m_byName) (*m_byName)[child->m_name].positions.push_back(m_children.size() - 1);
}

OFXmlElement::NamedChildren* OFXmlElement::childrenNamed(std::string_view name) const {
    if (!m_byName) {
        m_byName = std::make_unique<NameIndex>();
        for (size_t i = 0; i < m_children.size(); ++i)
            (*m_byName)[m_children[i]->m_name].positions.push_back(i);
    }
    auto found = m_byName->find(name);
    return found == m_byName->end() ? nullptr : &found->second;
}

OFXmlElement* OFXmlElement::getChildWithName(std::string_view name, bool unreadOnly) const {
    NamedChildren* named = childrenNamed(name);
    if (!named) return nullptr;
    if (!unreadOnly) return m_children[named->positions.front()].get();
    // Read flags are only ever set, so the children passed over stay read.
    while (named->firstUnread < named->positions.size() &&
           m_children[named->positions[named->firstUnread]]->m_read)
        ++named->firstUnread;
    if (named->firstUnread == named->positions.size()) return nullptr;
    return m_children[named->positions[named->firstUnread]].get();
}

bool OFXmlElement::getValueWithName(std::string_view name, std::string& value, bool markRead) {
    OFXmlElement* child = getChildWithName(name, markRead);
    if (!child) return false;
    if (markRead) child->m_read = true;
    value = child->m_value;
    return true;
}

OFXmlElement* OFXmlElement::dequeueNextUnreadChild() {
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
