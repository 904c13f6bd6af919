#pragma once
// The tables that turn a server reply's XML elements into records.
//
// OFResourceClass describes one record class: its name and a factory that
// makes an empty record (records are core::Objects). OFResourceNameMap tells
// which record class an element name stands for (each service keeps one of
// its known resources). Entries keep the order they were added in; adding a
// name again keeps both entries and look-ups find the first. Names compare
// exactly (bytes, case included); an unknown name answers null and the
// caller skips that element. Look-ups are linear: the maps are small.
//
// OFSmartObject; built once, then read. Main thread.
#include <string>
#include <string_view>
#include <vector>

#include "online/kernel/smart/OFSmartObject.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

struct OFResourceClass {
    const char* name;
    core::Ref<core::Object> (*create)();
};

class OFResourceNameMap : public OFSmartObject {
public:
    struct ResourceDescription {
        std::string elementName;
        const OFResourceClass* recordClass;
    };

    void addResource(std::string_view elementName, const OFResourceClass* recordClass);
    // The class of the first entry named exactly `elementName`, or null.
    const OFResourceClass* getTypeNamed(std::string_view elementName) const;
    const std::vector<ResourceDescription>& getResources() const { return m_resources; }

private:
    std::vector<ResourceDescription> m_resources;
};
