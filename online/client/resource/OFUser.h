#pragma once
// The record of a player: "user" with its id, "name", "profile_picture_url",
// "profile_picture_source", "uses_fanbase_profile_picture",
// "last_played_game_id", "last_played_game_name", "gamer_score",
// "following_local_user", "followed_by_local_user", "online", "lat" and
// "lng". invalidUser() is the local user of a device that never logged in
// (id "0", "Not Logged In"). Kept in the user defaults as its archive
// (OFTextRecord); the offline store keeps id, name and picture URL.
//
// isLocalUser: the record is this device's player: its id is the last
// logged-in user's, or "0" (the player of a device that never logged in).
// A record without an id is nobody's, so never the local user.
//
// The class-level calls of the game (fetching a player, his friends, his
// picture) sit beside the record in the services (OFUserConveniences), since
// this record lives below the services they use; the record holds its
// picture's download for them: releasing the record cancels it.
//
// Main thread.
#include "online/client/net/OFImageDownload.h"
#include "online/client/resource/OFTextRecord.h"

class OFUserConveniences;

class OFUser : public OFTextRecord {
public:
    static const OFResourceClass kClass;
    static core::Ref<OFUser> user();
    static core::Ref<OFUser> invalidUser();
    static core::Ref<OFUser> fromArchive(const core::Value::Dictionary& archive);

    const char* getResourceName() const override { return "user"; }
    const char* getResourceDiscoveredNotification() const override { return "user_discovered"; }
    const OFResourceDataMap& getDataMap() const override;

    std::string name() const { return textOr("name"); }
    void setName(std::string name) { setText("name", std::move(name)); }
    std::string profilePictureUrl() const { return textOr("profile_picture_url"); }
    bool usesFanbaseProfilePicture() const { return flag("uses_fanbase_profile_picture"); }
    // Where the picture comes from: "FbauthCredential", "TwitterCredential"
    // or "Upload".
    std::string profilePictureSource() const { return textOr("profile_picture_source"); }
    // A new picture address and where it comes from (the first kind set
    // wins: Fanbase, Twitter, an uploaded picture; none leaves the source).
    void changeProfilePictureUrl(std::string url, bool fanbase, bool twitter, bool uploaded) {
        setText("profile_picture_url", std::move(url));
        setText("uses_fanbase_profile_picture", fanbase ? "true" : "false");
        if (fanbase || twitter || uploaded)
            setText("profile_picture_source", fanbase   ? "FbauthCredential"
                                              : twitter ? "TwitterCredential"
                                                        : "Upload");
    }
    std::string userId() const { return resourceId().value_or(""); }
    // Against the running client's last logged-in user (none: only "0").
    bool isLocalUser() const;
    // Against a given local user id (services pass their context's).
    bool isLocalUser(const std::string& localUserId) const;
    bool online() const { return flag("online"); }
    // The local player follows this player; this player follows the local player.
    bool followedByLocalUser() const { return flag("followed_by_local_user"); }
    void setFollowedByLocalUser(bool followed) {
        setText("followed_by_local_user", followed ? "true" : "false");
    }
    bool followsLocalUser() const { return flag("following_local_user"); }
    std::string lastPlayedGameName() const { return textOr("last_played_game_name"); }
    uint32_t gamerScore() const { return static_cast<uint32_t>(count("gamer_score")); }
    // Adds a signed delta, wrapping as unsigned 32-bit arithmetic does.
    void adjustGamerscore(int32_t delta) {
        setText("gamer_score", std::to_string(gamerScore() + static_cast<uint32_t>(delta)));
    }

    bool isDownloadingPicture() const { return !m_pictureDownload.isEmpty(); }

protected:
    OFUser() = default;

private:
    friend class OFUserConveniences;  // starts the picture's download into the holder
    OFImageDownloadHolder m_pictureDownload;
};
