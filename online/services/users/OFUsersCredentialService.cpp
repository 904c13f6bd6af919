/*
 * Turns each call into one request through the inherited getAction or postAction, gathering its
 * parameters in a new query writer. The list and import requests name the player in a "user_id"
 * parameter, while the profile-picture requests send no user id. The service adds no state of its
 * own, so calls do not depend on one another.
 */
#include "online/services/users/OFUsersCredentialService.h"

#include "online/client/net/OFNotificationData.h"
#include "online/client/net/OFPathSegment.h"

namespace {

using Writer = OFPointer<OFHttpNestedQueryStringWriter>;

// A new writer for each request keeps parameters of one call from appearing in the next.
Writer writer() {
    return Writer(new OFHttpNestedQueryStringWriter);
}

// A false value is written too, so the server receives the filter in either state.
void addFlag(OFHttpNestedQueryStringWriter& w, const char* name, bool value) {
    w.io(name, value);
}

// This is a parameter value and differs from the "@me" that OFUserService puts into paths; the two
// are not interchangeable.
void addMe(OFHttpNestedQueryStringWriter& w) {
    OFText me = std::string("me");
    w.io("user_id", me);
}

}  // namespace

core::Ref<OFUsersCredentialService> OFUsersCredentialService::make(const OFServiceParts& parts) {
    return bound(core::Ref<OFUsersCredentialService>(new OFUsersCredentialService), parts);
}

void OFUsersCredentialService::populateKnownResources(OFResourceNameMap& map) {
    map.addResource("users_credential", &OFUsersCredential::kClass);
}

core::Ref<OFRequestHandle> OFUsersCredentialService::getIndex(bool onlyIncludeLinkedCredentials,
                                                              const OFDelegate& success,
                                                              const OFDelegate& failure) {
    Writer w = writer();
    addFlag(*w, "only_include_linked_credentials", onlyIncludeLinkedCredentials);
    addMe(*w);
    return getAction("users_credentials", w.get(), success, failure, 0, nullptr);
}

// Shares its path with the one-flag overload, but the first flag has the opposite sense: true asks
// there for linked credentials and here for those not linked. Adding or dropping an argument at a
// call site therefore changes the filter as well as the notification.
core::Ref<OFRequestHandle> OFUsersCredentialService::getIndex(bool onlyIncludeNotLinkedCredentials,
                                                              bool onlyIncludeFriendsCredentials,
                                                              const OFDelegate& success,
                                                              const OFDelegate& failure) {
    Writer w = writer();
    addFlag(*w, "only_include_not_linked_credentials", onlyIncludeNotLinkedCredentials);
    addFlag(*w, "only_include_friends_credentials", onlyIncludeFriendsCredentials);
    addMe(*w);
    return getAction("users_credentials", w.get(), success, failure, 2,
                     OFNotificationData::foreGroundDataWithText("Downloaded").get());
}

core::Ref<OFRequestHandle> OFUsersCredentialService::importFriendsFromCredentialType(
    const std::string& credentialType, const OFDelegate& success, const OFDelegate& failure) {
    Writer w = writer();
    OFText name = credentialType;
    // The parameter is called "credential_name", yet it carries the type, such as "twitter", not
    // the display name.
    w->io("credential_name", name);
    addMe(*w);
    return getAction("users_credentials/import_friends", w.get(), success, failure, 0, nullptr);
}

core::Ref<OFRequestHandle> OFUsersCredentialService::getProfilePictureCredentialsForLocalUser(
    const OFDelegate& success, const OFDelegate& failure) {
    // The temporary writer lives until the end of the full expression, so the raw pointer stays
    // valid throughout the getAction call.
    return getAction("profile_picture", writer().get(), success, failure, 0, nullptr);
}

core::Ref<OFRequestHandle> OFUsersCredentialService::requestProfilePictureUpdateForLocalUser(
    const OFDelegate& success, const OFDelegate& failure) {
    return postAction("profile_picture/refresh", writer().get(), success, failure, 0, nullptr);
}

core::Ref<OFRequestHandle> OFUsersCredentialService::selectProfilePictureSourceForLocalUser(
    const std::string& credentialType, const OFDelegate& success, const OFDelegate& failure) {
    // Without this default an empty type would leave the path ending in "select/". With it, the
    // path equals the one used for uploads, and only the absence of the picture parameter tells
    // the two requests apart.
    const std::string type = credentialType.empty() ? "http_basic" : credentialType;
    return postAction("profile_picture/select/" + OFPathSegment(type), writer().get(), success, failure, 0,
                      nullptr);
}

core::Ref<OFRequestHandle> OFUsersCredentialService::uploadProfilePictureLocalUser(
    const std::vector<uint8_t>& jpeg, const OFDelegate& success, const OFDelegate& failure) {
    Writer w = writer();
    // An empty picture is still posted, with the parameter present but blank; leaving the
    // parameter out would make the request the same as merely selecting "http_basic".
    if (jpeg.empty()) {
        OFText none = std::string();
        w->io("uploaded_profile_picture", none);
    } else {
        w->addBlobParameter("uploaded_profile_picture", jpeg);
    }
    return postAction("profile_picture/select/http_basic", w.get(), success, failure, 0, nullptr);
}
