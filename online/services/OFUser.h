#pragma once
// The record of one player (XML "user"): every service that answers players
// builds these; the offline store keeps id, name and picture URL in its
// users table, and the client keeps the local player's record.
//
// Main thread. Records are values owned by whoever holds them.
#include <cstdint>
#include <string>

#include "online/client/OFResource.h"

class OFSqlQuery;

// The user id as a number; 0 for text that is not a whole number above 0.
int64_t OFUserIdValue(const std::string& userId);

class OFUser : public OFResource {
public:
    static const OFResourceClass kClass;
    static core::Ref<core::Object> create();
    static core::Ref<OFUser> withId(const std::string& id, const std::string& name);
    // Id "0", name "Not Logged In": stands in when nobody is logged in.
    static core::Ref<OFUser> invalidUser();
    // A row of the users table: id, name and picture URL only.
    static core::Ref<OFUser> fromLocalRow(OFSqlQuery& row);

    const char* getResourceName() const override { return "user"; }
    const char* getResourceDiscoveredNotification() const override { return "user_discovered"; }
    const OFResourceDataMap& getDataMap() const override;

    std::string userId() const { return resourceId().value_or(""); }
    // Adds a signed delta, wrapping as unsigned 32-bit arithmetic does.
    void adjustGamerscore(int32_t delta) { gamerScore += static_cast<uint32_t>(delta); }
    // "" leaves the field empty.
    void setProfilePictureUrl(const std::string& v) { profilePictureUrl = v; }
    void setProfilePictureSource(const std::string& v) { profilePictureSource = v; }
    // The source follows the first true flag: fanbase, twitter, uploaded.
    void changeProfilePictureUrl(const std::string& url, bool fanbase, bool twitter, bool uploaded);

    // XML setters and getters (texts).
    void setName(const std::string& v) { name = v; }
    std::string getName() const { return name; }
    std::string getProfilePictureUrl() const { return profilePictureUrl; }
    std::string getProfilePictureSource() const { return profilePictureSource; }
    void setUsesFanbaseProfilePicture(const std::string& v);
    std::string getUsesFanbaseProfilePicture() const;
    void setLastPlayedGameId(const std::string& v) { lastPlayedGameId = v; }
    std::string getLastPlayedGameId() const { return lastPlayedGameId; }
    void setLastPlayedGameName(const std::string& v) { lastPlayedGameName = v; }
    std::string getLastPlayedGameName() const { return lastPlayedGameName; }
    void setGamerScore(const std::string& v);
    std::string getGamerScore() const { return std::to_string(gamerScore); }
    void setFollowsLocalUser(const std::string& v);
    std::string getFollowsLocalUser() const;
    void setFollowedByLocalUser(const std::string& v);
    std::string getFollowedByLocalUser() const;
    void setOnline(const std::string& v);
    std::string getOnline() const;
    void setLatitude(const std::string& v);
    std::string getLatitude() const;
    void setLongitude(const std::string& v);
    std::string getLongitude() const;

    std::string name;
    std::string profilePictureUrl;
    std::string profilePictureSource;
    bool usesFanbaseProfilePicture = false;
    std::string lastPlayedGameId;
    std::string lastPlayedGameName;
    bool followsLocalUser = false;
    bool followedByLocalUser = false;
    uint32_t gamerScore = 0;
    bool online = false;
    double latitude = 0.0;
    double longitude = 0.0;

protected:
    OFUser() = default;
};
