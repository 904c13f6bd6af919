#pragma once
// The record of POST presence/queue.xml: the name of the server-side queue
// the presence connection subscribes to. Element "presence_queue", one field
// "name". Main thread.
#include <string>

#include "online/client/resource/OFResource.h"

namespace presence {

class OFPresenceQueue : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "presence_queue"; }
    const OFResourceDataMap& getDataMap() const override;

    const std::string& name() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    std::string getName() const { return m_name; }

protected:
    OFPresenceQueue() = default;

private:
    static core::Ref<core::Object> create();
    std::string m_name;
};

}  // namespace presence
