/*
 * Turns a notification element of a server reply into a record by letting the generic resource
 * builder fill it. The builder works from the field map below, which ties element names to text
 * members, and from the class entry, whose creator makes the blank record.
 */
#include "online/client/resource/OFServerNotification.h"

#include "online/client/resource/OFRecordFields.h"

const OFResourceClass OFServerNotification::kClass{"OFServerNotification", &OFServerNotification::create};

core::Ref<core::Object> OFServerNotification::create() {
    return core::Ref<core::Object>(new OFServerNotification);
}

core::Ref<OFServerNotification> OFServerNotification::fromElement(OFXmlElement& element) {
    // A map with this one element name is enough here, since the class to build is passed in
    // directly.
    OFPointer<OFResourceNameMap> map(new OFResourceNameMap);
    map->addResource(kServerNotificationElement, &kClass);
    core::Ref<OFResource> record = OFResource::buildIdentifiedResource(element, kClass, *map);
    // The cast gives null when no record was built or it is of another class, so callers must test
    // the result.
    return core::Ref<OFServerNotification>(dynamic_cast<OFServerNotification*>(record.get()));
}

const OFResourceDataMap& OFServerNotification::getDataMap() const {
    using N = OFServerNotification;
    // Built on the first call and shared by all notifications afterwards. Element names and
    // members can differ: "backImage" fills backgroundImage.
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::text(*m, "showDefaultNotification", &N::showDefaultNotification);
        offields::text(*m, "text", &N::text);
        offields::text(*m, "detail", &N::detail);
        offields::text(*m, "backDefaultImage", &N::backgroundDefaultImage);
        offields::text(*m, "backImage", &N::backgroundImage);
        offields::text(*m, "iconDefaultImage", &N::iconDefaultImage);
        offields::text(*m, "iconImage", &N::iconImage);
        offields::text(*m, "statusDefaultImage", &N::statusDefaultImage);
        offields::text(*m, "statusImage", &N::statusImage);
        offields::text(*m, "score", &N::score);
        offields::text(*m, "inputTab", &N::inputTab);
        offields::text(*m, "inputControllerName", &N::inputControllerName);
        return m;
    }();
    return *map;
}
