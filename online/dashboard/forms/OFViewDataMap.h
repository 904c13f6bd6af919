#pragma once
// The fields of a dashboard form: each request field name paired with the
// tag of the view that holds its value (OFViewDataMap), the writer that walks
// such a map over a root view into a serialiser (OFViewDataGetter) and the
// matching setter for values going back into views (OFViewDataSetter).
//
// Views are matched by their exact class, never by a base class: a label, a
// text field, a text view and a switch have writers; a subclass of any of
// them (a dashboard's own text field, say) writes nothing, so a form names
// only views whose value it means to send. A tag that names no view under
// the root writes nothing and the walk goes on.
//
// Values written: the text of a label, text field or text view as a text
// value; the state of a switch as a boolean (off writes `false`, never
// nothing).
//
// Ownership: the map is an OFSmartObject held through OFPointer; the getter
// holds the root view and the map for its own lifetime. Main thread (views).
#include <cstdint>
#include <string>
#include <vector>

#include "online/kernel/serializer/OFISerializer.h"
#include "online/kernel/smart/OFSmartObject.h"
#include "platform/core/Ref.h"
#include "platform/ui/views/View.h"

class OFViewDataMap : public OFSmartObject {
public:
    struct FieldReference {
        std::string name;
        int32_t tag = 0;
    };
    using References = std::vector<FieldReference>;

    // Appends a reference; duplicates are kept and written in order.
    void addFieldReference(const std::string& name, int32_t tag) { m_references.push_back({name, tag}); }
    References::const_iterator begin() const { return m_references.begin(); }
    References::const_iterator end() const { return m_references.end(); }
    size_t size() const { return m_references.size(); }
    bool empty() const { return m_references.empty(); }

private:
    References m_references;
};

class OFViewDataGetter {
public:
    OFViewDataGetter(ui::View* root, OFViewDataMap* map);

    // Writes every mapped field, in map order.
    void serialize(OFISerializer* stream) const;
    // Writes one view's value under `name`; nothing for a null view or one
    // whose exact class has no writer. Answers whether it wrote.
    static bool serializeView(ui::View* view, const std::string& name, OFISerializer* stream);

private:
    core::Ref<ui::View> m_root;
    OFPointer<OFViewDataMap> m_map;
};

class OFViewDataSetter {
public:
    // Puts `value` into the view by its exact class (a label's text); answers
    // whether the view's class has a setter.
    static bool setValue(ui::View* view, const std::string& value);
};
