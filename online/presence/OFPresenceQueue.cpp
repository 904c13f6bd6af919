/*
 * Describes the queue record to the resource decoder: a factory and a map with one field.
 */
#include "online/presence/OFPresenceQueue.h"

namespace presence {

const OFResourceClass OFPresenceQueue::kClass{"OFPresenceQueue", &OFPresenceQueue::create};

core::Ref<core::Object> OFPresenceQueue::create() {
    return core::Ref<core::Object>(new OFPresenceQueue);
}

const OFResourceDataMap& OFPresenceQueue::getDataMap() const {
    // Built on the first call and then shared by all instances, since the map holds member
    // functions and no record's data.
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        m->addField("name", OFResourceDataMap::makeSetter(&OFPresenceQueue::setName),
                    OFResourceDataMap::makeGetter(&OFPresenceQueue::getName));
        return m;
    }();
    return *map;
}

}  // namespace presence
