#pragma once
// The records of a player's credentials: OFUsersCredential (XML
// "users_credential": a linked or linkable e-mail, Twitter or Fanbase
// account) and OFHttpBasicCredential ("http_basic_credential": the e-mail
// credential's details). The credential types and their display names:
// "twitter" Twitter, "fbauth" Fanbase, "http_basic" Email & Password.
//
// The e-mail credential's password digest, salt and remember token are
// never taken from a reply: they are not fields of the record, so they are
// neither kept nor archived.
//
// Main thread.
#include <optional>
#include <string>

#include "online/client/resource/OFTextRecord.h"

class OFUsersCredential : public OFTextRecord {
public:
    static const OFResourceClass kClass;
    static core::Ref<OFUsersCredential> credential();
    const char* getResourceName() const override { return "users_credential"; }
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_users_credential_discovered";
    }
    const OFResourceDataMap& getDataMap() const override;

    std::string credentialType() const { return textOr("credential_type"); }
    std::string credentialProfilePictureUrl() const { return textOr("profile_picture_url"); }
    std::string profilePictureUpdatedAt() const { return textOr("profile_picture_updated_at"); }
    // Only the exact text "true".
    bool hasGlobalPermissions() const { return textOr("has_global_permissions") == "true"; }
    bool isLinked() const { return flag("is_linked"); }
    bool isHttpBasic() const { return credentialType() == "http_basic"; }
    bool isTwitter() const { return credentialType() == "twitter"; }
    bool isFanbase() const { return credentialType() == "fbauth"; }

    // Null for an unknown type.
    static std::optional<std::string> getDisplayNameForCredentialType(const std::string& type);

protected:
    OFUsersCredential() = default;
};

class OFHttpBasicCredential : public OFTextRecord {
public:
    static const OFResourceClass kClass;
    static core::Ref<OFHttpBasicCredential> credential();
    const char* getResourceName() const override { return "http_basic_credential"; }
    const OFResourceDataMap& getDataMap() const override;

    std::string userId() const { return textOr("user_id"); }
    std::string email() const { return textOr("email"); }
    bool verified() const { return flag("verified"); }
    std::string lastLoginAt() const { return textOr("last_login_at"); }

protected:
    OFHttpBasicCredential() = default;
};
