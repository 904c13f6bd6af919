/*
 * Sets up an empty object group and answers lookups by name, going through the objects in stored
 * order and leaving group properties to the shared finder.
 */
#include "engine/tilemaps/CCTMXObjectGroup.h"

#include "platform/core/Format.h"

core::Ref<CCTMXObjectGroup> CCTMXObjectGroup::objectGroup() {
    return core::makeInitialised(new CCTMXObjectGroup, [&](CCTMXObjectGroup& group) { return group.init(); });
}

bool CCTMXObjectGroup::init() {
    groupName_.clear();
    positionOffset_ = gfx::Point{0, 0};
    objects_.clear();
    objects_.reserve(10);
    properties_.clear();
    return true;
}

const core::Value::Dictionary* CCTMXObjectGroup::objectNamed(const std::string& name) const {
    for (const core::Value::Dictionary& object : objects_) {
        const core::Value* value = object.find("name");
        // Objects whose name is absent or not a string are passed over, so searching for an empty
        // name does not return them.
        if (value && value->getString() && *value->getString() == name) return &object;
    }
    return nullptr;
}

const std::string* CCTMXObjectGroup::propertyNamed(const std::string& name) const {
    return CCTMXFindProperty(properties_, name);
}

std::string CCTMXObjectGroup::description() const {
    return core::describe(this, "Name = %s | Objects = %zu", groupName_.c_str(), objects_.size());
}
