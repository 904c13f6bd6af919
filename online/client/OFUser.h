#pragma once
// The record of a player, as far as the client's start-up needs it: "user"
// with its id, "name", "profile_picture_url", "uses_fanbase_profile_picture"
// and "last_played_game_name". invalidUser() is the local user of a device
// that never logged in (id "0", "Not Logged In"). Kept in the user defaults
// as its archive (OFTextRecord).
//
// Main thread.
#include "online/client/OFTextRecord.h"

class OFUser : public OFTextRecord {
public:
    static const OFResourceClass kClass;
    static core::Ref<OFUser> user();
    static core::Ref<OFUser> invalidUser();
    static core::Ref<OFUser> fromArchive(const core::Value::Dictionary& archive);

    const char* getResourceName() const override { return "user"; }
    const OFResourceDataMap& getDataMap() const override;

    std::string name() const { return textOr("name"); }
    void setName(std::string name) { setText("name", std::move(name)); }
    std::string profilePictureUrl() const { return textOr("profile_picture_url"); }
    bool usesFanbaseProfilePicture() const { return flag("uses_fanbase_profile_picture"); }

protected:
    OFUser() = default;
};
