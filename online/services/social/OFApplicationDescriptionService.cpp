/*
 * Fetches the store-style description of one game and turns the reply into an
 * OFApplicationDescription. populateKnownResources ties the element name to the record class,
 * getDataMap ties each field name to a member, and getShowWithId sends the GET whose reply those
 * two describe.
 */
#include "online/services/social/OFApplicationDescriptionService.h"

#include "online/client/net/OFPathSegment.h"
#include "online/client/resource/OFRecordFields.h"

OF_RECORD_CLASS(OFApplicationDescription);

const OFResourceDataMap& OFApplicationDescription::getDataMap() const {
    using R = OFApplicationDescription;
    // Built on the first call and shared by every record of this class; the static pointer keeps
    // the map alive, so the returned reference stays valid.
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        offields::text(*m, "name", &R::name);
        m->addField(
            "icon_url",
            [](core::Object& r, const OFResourceValue& v) {
                // get_if gives null when the value holds something other than text, so such a
                // value clears the icon just as empty text does, replacing what was there before.
                auto* s = std::get_if<std::string>(&v);
                static_cast<R&>(r).iconUrl = s && !s->empty() ? std::optional<std::string>(*s) : std::nullopt;
            },
            nullptr);
        offields::text(*m, "price", &R::price);
        offields::text(*m, "itunes_id", &R::itunesId);
        offields::text(*m, "current_version", &R::currentVersion);
        offields::text(*m, "description_brief", &R::briefDescription);
        offields::text(*m, "description_extended", &R::extendedDescription);
        offields::text(*m, "client_application_id", &R::applicationId);
        return m;
    }();
    return *map;
}

void OFApplicationDescriptionService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("application_description", &OFApplicationDescription::kClass);
}

core::Ref<OFRequestHandle> OFApplicationDescriptionService::getShowWithId(
    const std::string& clientApplicationId, const OFDelegate& success, const OFDelegate& failure) {
    // Without an id the path would hold an empty segment,
    // "client_applications//application_descriptions.xml", which names no game.
    if (clientApplicationId.empty()) return failAtOnce(failure);
    return send("GET",
                "client_applications/" + OFPathSegment(clientApplicationId) + "/application_descriptions.xml",
                nullptr, success, failure, 2, "Downloaded Application Description");
}
