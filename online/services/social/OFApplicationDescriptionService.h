#pragma once
// The store-style description of one game (OFApplicationDescription,
// "application_description"): name, icon, price, version and texts. An
// empty icon URL is no icon.
//
// Main thread; see OFContextService for ownership.
#include <string>

#include "online/services/social/OFContextService.h"

class OFApplicationDescription : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "application_description"; }
    const OFResourceDataMap& getDataMap() const override;

    std::string name;
    std::optional<std::string> iconUrl;
    std::string itunesId, price, currentVersion, briefDescription, extendedDescription, applicationId;

protected:
    OFApplicationDescription() = default;
};

class OFApplicationDescriptionService : public OFContextService {
public:
    static constexpr std::string_view kServiceName = "OFApplicationDescriptionService";
    static core::Ref<OFApplicationDescriptionService> make(const OFServiceParts& parts) {
        return bound(core::Ref<OFApplicationDescriptionService>(new OFApplicationDescriptionService), parts);
    }
    // An empty id fails at once.
    core::Ref<OFRequestHandle> getShowWithId(const std::string& clientApplicationId,
                                             const OFDelegate& success, const OFDelegate& failure);

protected:
    OFApplicationDescriptionService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;
};
