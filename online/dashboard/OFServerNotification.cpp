/*
 * Turns an XML element into a notification record whose fields are all text. fromElement ties the
 * element's name to kClass, whose create function makes the empty record, and getDataMap links
 * field names to the string members that receive their values.
 */
#include "online/dashboard/OFServerNotification.h"

const OFResourceClass OFServerNotification::kClass{"OFServerNotification", &OFServerNotification::create};

core::Ref<core::Object> OFServerNotification::create() {
    return core::Ref<core::Object>(new OFServerNotification);
}

core::Ref<OFServerNotification> OFServerNotification::fromElement(OFXmlElement& element) {
    OFPointer<OFResourceNameMap> map(new OFResourceNameMap);
    map->addResource(kServerNotificationElement, &kClass);
    core::Ref<OFResource> record = OFResource::buildIdentifiedResource(element, kClass, *map);
    // The checked cast gives null when no record was built or it has another type, so callers must
    // test the result.
    return core::Ref<OFServerNotification>(dynamic_cast<OFServerNotification*>(record.get()));
}

const OFResourceDataMap& OFServerNotification::getDataMap() const {
    using N = OFServerNotification;
    // Built on first use and shared by all records, so the setters capture the member pointer and
    // take the record as an argument.
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        const std::pair<const char*, std::string N::*> fields[] = {
            {"showDefaultNotification", &N::showDefaultNotification},
            {"text", &N::text},
            {"detail", &N::detail},
            {"backDefaultImage", &N::backgroundDefaultImage},
            {"backImage", &N::backgroundImage},
            {"iconDefaultImage", &N::iconDefaultImage},
            {"iconImage", &N::iconImage},
            {"statusDefaultImage", &N::statusDefaultImage},
            {"statusImage", &N::statusImage},
            {"score", &N::score},
            {"inputTab", &N::inputTab},
            {"inputControllerName", &N::inputControllerName},
        };
        for (const auto& [name, member] : fields)
            m->addField(
                name,
                [member](core::Object& record, const OFResourceValue& value) {
                    // A value that is not a string leaves the member as it was.
                    if (const std::string* text = std::get_if<std::string>(&value))
                        static_cast<N&>(record).*member = *text;
                },
                nullptr);
        return m;
    }();
    return *map;
}
