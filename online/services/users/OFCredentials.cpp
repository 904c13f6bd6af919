/*
 * Describes two credential records to the resource layer. Each class object pairs a class name
 * with a factory that makes an empty record, and each data map lists the field names that record
 * takes from a reply. The display-name lookup stands apart and needs no record.
 */
#include "online/services/users/OFCredentials.h"

namespace {

struct KnownCredentialDisplayName {
    const char* type;
    const char* displayName;
};

const KnownCredentialDisplayName kDisplayNames[] = {
    {"twitter", "Twitter"},
    {"fbauth", "Fanbase"},
    {"http_basic", "Email & Password"},
};

}  // namespace

const OFResourceClass OFUsersCredential::kClass{
    "OFUsersCredential", [] { return core::Ref<core::Object>(OFUsersCredential::credential()); }};

core::Ref<OFUsersCredential> OFUsersCredential::credential() {
    return core::Ref<OFUsersCredential>(new OFUsersCredential);
}

const OFResourceDataMap& OFUsersCredential::getDataMap() const {
    // Built on the first call and then shared by every record of the class, so the returned
    // reference outlives any single record.
    static const OFPointer<OFResourceDataMap> map =
        fieldMap({"credential_type", "profile_picture_url", "profile_picture_updated_at",
                  "has_global_permissions", "is_linked"},
                 {}, false);
    return *map;
}

std::optional<std::string> OFUsersCredential::getDisplayNameForCredentialType(const std::string& type) {
    // The match is exact and case-sensitive: "fbauth" gives "Fanbase", while "Twitter" or an empty
    // type gives no value.
    for (const auto& known : kDisplayNames)
        if (type == known.type) return known.displayName;
    return std::nullopt;
}

const OFResourceClass OFHttpBasicCredential::kClass{
    "OFHttpBasicCredential", [] { return core::Ref<core::Object>(OFHttpBasicCredential::credential()); }};

core::Ref<OFHttpBasicCredential> OFHttpBasicCredential::credential() {
    return core::Ref<OFHttpBasicCredential>(new OFHttpBasicCredential);
}

const OFResourceDataMap& OFHttpBasicCredential::getDataMap() const {
    // Without "crypted_password", "salt" and "remember_token": never kept.
    static const OFPointer<OFResourceDataMap> map =
        fieldMap({"user_id", "email", "remember_token_expires_at", "created_at", "updated_at", "verified",
                  "last_login_at"});
    return *map;
}
