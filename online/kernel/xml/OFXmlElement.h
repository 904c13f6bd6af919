#pragma once
// One element of a parsed OFXmlDocument: qualified name, text value,
// attributes and children in document order, and a read flag that the pull
// reader sets when it takes the element (flags are never cleared).
//
// Reading by name is linear in the children overall, not per read: the
// element keeps an index of its children by name (built at the first read by
// name, kept up to date by addChild) with, per name, the position before
// which every child of that name has been read.
//
// Reference counted (OFSmartObject): each child is held by its parent, and an
// element handed out as OFPointer stays valid after its document is gone.
// Main thread only.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "online/kernel/smart/OFSmartObject.h"
#include "online/kernel/xml/XMLBlockPool.h"

class OFXmlElement : public OFSmartObject {
public:
    // The map and its nodes come from the XML block pool, like the element.
    using Attributes = std::map<std::string, std::string, std::less<>,
                                xmlpool::Allocator<std::pair<const std::string, std::string>>>;

    explicit OFXmlElement(std::string name) : m_name(std::move(name)) {}

    // Elements and their child arrays come from the XML block pool: a large
    // document's hundreds of thousands of them are taken and freed at the
    // cost of a list push each (see XMLBlockPool.h).
    static void* operator new(std::size_t bytes) { return xmlpool::allocate(bytes); }
    static void operator delete(void* block, std::size_t bytes) noexcept {
        xmlpool::deallocate(block, bytes);
    }

    const std::string& getName() const { return m_name; }

    // The text; hasValue() is false until text arrives or the end tag is read.
    const std::string& getValue() const { return m_value; }
    bool hasValue() const { return m_hasValue; }
    void setValue(std::string value) {
        m_value = std::move(value);
        m_hasValue = true;
    }
    void appendValue(std::string_view text) {
        m_value.append(text);
        m_hasValue = true;
    }

    // Null when the tag had no attributes.
    const Attributes* getAttributes() const { return m_attributes.get(); }
    void setAttributes(Attributes attributes);

    bool isRead() const { return m_read; }
    // Flags are only ever set: the readers' positions rely on it.
    void markRead() { m_read = true; }

    void addChild(OFXmlElement* child);
    size_t getChildCount() const { return m_children.size(); }
    // Bounds-checked: an index at or past the count fails an assertion.
    OFXmlElement* getChildAt(size_t index) const;

    // First child with exactly this name (and unread, when unreadOnly);
    // never changes a read flag.
    OFXmlElement* getChildWithName(std::string_view name, bool unreadOnly) const;
    // Stores the value of getChildWithName(name, markRead) in `value`,
    // marking the child read when markRead; false (value untouched) when none.
    bool getValueWithName(std::string_view name, std::string& value, bool markRead);
    // The first unread child (of this name), marked read; null when none.
    // The first form hands the child without a retain: it stays owned by this
    // element (hold an OFPointer to keep it beyond this element).
    OFXmlElement* dequeueNextUnreadChild();
    OFPointer<OFXmlElement> dequeueNextUnreadChild(std::string_view name);

private:
    // Releases the subtree without recursion, so deep documents cannot
    // exhaust the stack.
    ~OFXmlElement() override;

    static constexpr size_t kFirstChildren = 4;

    // The two flags first: they fill the room the base leaves after its
    // count, which keeps an element at 128 bytes.
    bool m_hasValue = false;
    bool m_read = false;
    std::string m_value;
    std::string m_name;
    using Children = std::vector<OFPointer<OFXmlElement>, xmlpool::Allocator<OFPointer<OFXmlElement>>>;
    Children m_children;
    struct PooledAttributesDelete {
        void operator()(Attributes* attributes) const noexcept;
    };
    std::unique_ptr<Attributes, PooledAttributesDelete> m_attributes;
    // Every child before this index has been read (flags are only ever set).
    size_t m_firstUnread = 0;

    // The children of one name, in document order, and the index (into
    // `positions`) before which all of them have been read.
    struct NamedChildren {
        std::vector<size_t> positions;
        size_t firstUnread = 0;
    };
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    using NameIndex = std::unordered_map<std::string, NamedChildren, NameHash, std::equal_to<>>;
    // The children of `name` (null when none); builds the index on first use.
    NamedChildren* childrenNamed(std::string_view name) const;
    mutable std::unique_ptr<NameIndex> m_byName;  // null until the first read by name
};
