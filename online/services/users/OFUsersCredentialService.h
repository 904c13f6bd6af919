#pragma once
// The player's credentials on the server: lists of linked and linkable
// credentials, importing friends from a social network, and where the
// profile picture comes from. Every call answers the request's handle; the
// success call-back gets the series of parsed records.
//
// Main thread. The provider and the front outlive the service.
#include <string>
#include <vector>

#include "online/client/net/OFService.h"
#include "online/services/users/OFCredentials.h"

class OFUsersCredentialService : public OFService {
public:
    static constexpr std::string_view kServiceName = "OFUsersCredentialService";
    static core::Ref<OFUsersCredentialService> make(const OFServiceParts& parts);

    // GET "users_credentials" ("only_include_linked_credentials", "user_id" = "me").
    core::Ref<OFRequestHandle> getIndex(bool onlyIncludeLinkedCredentials, const OFDelegate& success,
                                        const OFDelegate& failure);
    // The same with "only_include_not_linked_credentials" and
    // "only_include_friends_credentials", with the "Downloaded" banner.
    core::Ref<OFRequestHandle> getIndex(bool onlyIncludeNotLinkedCredentials,
                                        bool onlyIncludeFriendsCredentials, const OFDelegate& success,
                                        const OFDelegate& failure);
    // GET "users_credentials/import_friends" ("credential_name", "user_id" = "me").
    core::Ref<OFRequestHandle> importFriendsFromCredentialType(const std::string& credentialType,
                                                               const OFDelegate& success,
                                                               const OFDelegate& failure);
    core::Ref<OFRequestHandle> getProfilePictureCredentialsForLocalUser(const OFDelegate& success,
                                                                        const OFDelegate& failure);
    core::Ref<OFRequestHandle> requestProfilePictureUpdateForLocalUser(const OFDelegate& success,
                                                                       const OFDelegate& failure);
    // POST "profile_picture/select/<type>" ("http_basic" when empty; the type
    // is escaped as one path segment).
    core::Ref<OFRequestHandle> selectProfilePictureSourceForLocalUser(const std::string& credentialType,
                                                                      const OFDelegate& success,
                                                                      const OFDelegate& failure);
    // POST "profile_picture/select/http_basic" with "uploaded_profile_picture":
    // the JPEG bytes as a binary part, or the empty text without a picture.
    core::Ref<OFRequestHandle> uploadProfilePictureLocalUser(const std::vector<uint8_t>& jpeg,
                                                             const OFDelegate& success,
                                                             const OFDelegate& failure);

protected:
    void populateKnownResources(OFResourceNameMap& map) override;

private:
    OFUsersCredentialService() = default;
};
