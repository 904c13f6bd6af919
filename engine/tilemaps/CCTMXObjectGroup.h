#pragma once
// CCTMXObjectGroup: the named objects of one object group of a TMX map.
// Each object is a dictionary: "name" and "type" (strings, absent when the
// file has none), "x" and "y" (integers, pixels, bottom-left origin, y at the
// object's bottom edge), "width" and "height" (strings as written), and the
// object's own properties (strings). Plain data; main thread only.
#include <string>
#include <vector>

#include "engine/tilemaps/CCTMXTypes.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"
#include "platform/gfx/Geometry.h"

class CCTMXObjectGroup : public core::Object {
public:
    static core::Ref<CCTMXObjectGroup> objectGroup();
    // No name, offset (0, 0), no objects or properties.
    bool init();

    const std::string& groupName() const { return groupName_; }
    void setGroupName(std::string name) { groupName_ = std::move(name); }
    gfx::Point positionOffset() const { return positionOffset_; }
    void setPositionOffset(gfx::Point offset) { positionOffset_ = offset; }
    std::vector<core::Value::Dictionary>& objects() { return objects_; }
    const std::vector<core::Value::Dictionary>& objects() const { return objects_; }
    void setObjects(std::vector<core::Value::Dictionary> objects) { objects_ = std::move(objects); }
    CCTMXProperties& properties() { return properties_; }
    const CCTMXProperties& properties() const { return properties_; }
    void setProperties(CCTMXProperties properties) { properties_ = std::move(properties); }

    // The first object whose "name" is `name`, or null.
    const core::Value::Dictionary* objectNamed(const std::string& name) const;
    // The group property, or null.
    const std::string* propertyNamed(const std::string& name) const;

    std::string description() const override;

protected:
    CCTMXObjectGroup() = default;

private:
    std::string groupName_;
    gfx::Point positionOffset_;
    std::vector<core::Value::Dictionary> objects_;
    CCTMXProperties properties_;
};
