/*
 * Copies form values out of views into a serialiser, and a value back into a view, by looking up
 * the view's run-time class in a table of plain functions. A getter walks its map in order, finds
 * each view by tag under the root and passes it to serializeView, which runs the matching writer;
 * setValue makes the same kind of lookup among the setters. Writers and setters cast without a
 * check, so they rely on that lookup having matched first.
 */
#include "online/dashboard/forms/OFViewDataMap.h"

#include <typeindex>
#include <typeinfo>

#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"

namespace {

using Writer = void (*)(ui::View&, const std::string&, OFISerializer&);
using Setter = void (*)(ui::View&, const std::string&);

void writeText(const std::string& text, const std::string& name, OFISerializer& stream) {
    OFText value = text;  // held for the duration of the call
    stream.io(name.c_str(), value);
}

void writeValueLabel(ui::View& view, const std::string& name, OFISerializer& stream) {
    writeText(static_cast<ui::Label&>(view).text(), name, stream);
}
void writeValueTextField(ui::View& view, const std::string& name, OFISerializer& stream) {
    writeText(static_cast<ui::TextField&>(view).text(), name, stream);
}
void writeValueTextView(ui::View& view, const std::string& name, OFISerializer& stream) {
    writeText(static_cast<ui::TextView&>(view).text(), name, stream);
}
void writeValueSwitch(ui::View& view, const std::string& name, OFISerializer& stream) {
    bool on = static_cast<ui::Switch&>(view).isOn();
    stream.io(name.c_str(), on);
}

void setValueLabel(ui::View& view, const std::string& value) {
    static_cast<ui::Label&>(view).setText(value);
}

struct GetterEntry {
    std::type_index viewClass;
    Writer writer;
};
struct SetterEntry {
    std::type_index viewClass;
    Setter setter;
};

// One table per process, read-only after its first use.
const std::vector<GetterEntry>& availableGetters() {
    // Each row's class must be the one its function casts to. Rows match by equality, so a new
    // kind of view needs a row of its own even when an existing writer would suit it.
    static const std::vector<GetterEntry> table = {
        {typeid(ui::Label), &writeValueLabel},
        {typeid(ui::TextField), &writeValueTextField},
        {typeid(ui::TextView), &writeValueTextView},
        {typeid(ui::Switch), &writeValueSwitch},
    };
    return table;
}

const std::vector<SetterEntry>& availableSetters() {
    // Labels alone can be filled: for a text field, setValue answers false and leaves the view as
    // it was.
    static const std::vector<SetterEntry> table = {{typeid(ui::Label), &setValueLabel}};
    return table;
}

}  // namespace

OFViewDataGetter::OFViewDataGetter(ui::View* root, OFViewDataMap* map) : m_root(root), m_map(map) {}

void OFViewDataGetter::serialize(OFISerializer* stream) const {
    if (!stream || !m_map || !m_root) return;
    for (const OFViewDataMap::FieldReference& reference : *m_map)
        serializeView(m_root->viewWithTag(reference.tag), reference.name, stream);
}

bool OFViewDataGetter::serializeView(ui::View* view, const std::string& name, OFISerializer* stream) {
    if (!view || !stream) return false;
    // typeid on the dereferenced pointer gives the object's own class rather than ui::View, and
    // throws on null, which is why the null test comes first.
    const std::type_index viewClass(typeid(*view));
    for (const GetterEntry& entry : availableGetters()) {
        if (entry.viewClass != viewClass) continue;
        entry.writer(*view, name, *stream);
        return true;
    }
    return false;
}

bool OFViewDataSetter::setValue(ui::View* view, const std::string& value) {
    if (!view) return false;
    const std::type_index viewClass(typeid(*view));
    for (const SetterEntry& entry : availableSetters()) {
        if (entry.viewClass != viewClass) continue;
        entry.setter(*view, value);
        return true;
    }
    return false;
}
