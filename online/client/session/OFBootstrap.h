#pragma once
// The record of a bootstrap answer ("bootstrap"): the access token and its
// secret, the polling frequencies, the logged-in user and the game's profile
// (nested records), the user's flags and counters and the presence settings.
// Fields keep the texts the server sent (OFTextRecord) and have no getters
// for the XML resource writer, which writes only the id: the token never
// leaves through it.
//
// Main thread.
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/client/resource/OFUser.h"

class OFBootstrap : public OFTextRecord {
public:
    static const OFResourceClass kClass;
    static core::Ref<OFBootstrap> bootstrap();

    const char* getResourceName() const override { return "bootstrap"; }
    const OFResourceDataMap& getDataMap() const override;

    OFUser* user() const { return dynamic_cast<OFUser*>(nested("user")); }
    OFGameProfilePageInfo* gameProfilePageInfo() const {
        return dynamic_cast<OFGameProfilePageInfo*>(nested("game_profile_page_info"));
    }
    // True when any of the three non-device credential flags is.
    bool loggedInUserHasNonDeviceCredential() const;

protected:
    OFBootstrap() = default;
};
