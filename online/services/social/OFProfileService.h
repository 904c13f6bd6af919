#pragma once
// A player's profile (the profile service): the profile with his played
// games, his gamer score, and telling the server that the local player
// looked at his own profile. A user id of "" or the local player's own id
// asks for "me"; another player's profile is compared with the local
// player's games.
//
// Main thread; see OFContextService for ownership.
#include <string>

#include "online/services/social/OFContextService.h"

class OFProfileService : public OFContextService {
public:
    static constexpr std::string_view kServiceName = "OFProfileService";
    static core::Ref<OFProfileService> make(const OFServiceParts& parts) {
        return bound(core::Ref<OFProfileService>(new OFProfileService), parts);
    }

    core::Ref<OFRequestHandle> getProfileForUser(const std::string& userId, const OFDelegate& success,
                                                 const OFDelegate& failure);
    core::Ref<OFRequestHandle> getLocalPlayerProfile(const OFDelegate& success, const OFDelegate& failure);
    core::Ref<OFRequestHandle> getGamerscoreForUser(const std::string& userId, const OFDelegate& success,
                                                    const OFDelegate& failure);
    // Silent (type 3), no call-backs.
    void viewedOwnProfilePage();

protected:
    OFProfileService() = default;
    void populateKnownResources(OFResourceNameMap& map) override;
};
