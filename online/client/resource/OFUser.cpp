/*
 * Makes player records (blank, never logged in, or from an archive) and decides whether one is
 * this device's player. The fields live in the text record beneath, so the data map is just a list
 * of names, built once and shared.
 */
#include "online/client/resource/OFUser.h"

#include "online/client/front/ZaruZudiv.h"

const OFResourceClass OFUser::kClass{"OFUser", [] { return core::Ref<core::Object>(OFUser::user()); }};

core::Ref<OFUser> OFUser::user() {
    // The new record has no id, so it is not the local user until one is set.
    return core::Ref<OFUser>(new OFUser);
}

core::Ref<OFUser> OFUser::invalidUser() {
    core::Ref<OFUser> u = user();
    u->setResourceId("0");
    u->setName("Not Logged In");
    u->setText("last_played_game_name", "ZaruZudiv Game");
    return u;
}

core::Ref<OFUser> OFUser::fromArchive(const core::Value::Dictionary& archive) {
    core::Ref<OFUser> u = user();
    u->unarchive(archive);
    return u;
}

const OFResourceDataMap& OFUser::getDataMap() const {
    static const OFPointer<OFResourceDataMap> map =
        fieldMap({"name", "profile_picture_url", "profile_picture_source", "uses_fanbase_profile_picture",
                  "last_played_game_id", "last_played_game_name", "gamer_score", "following_local_user",
                  "followed_by_local_user", "online", "lat", "lng"});
    return *map;
}

bool OFUser::isLocalUser() const {
    return isLocalUser(ZaruZudiv::lastLoggedInUserId());
}

bool OFUser::isLocalUser(const std::string& localUserId) const {
    const std::optional<std::string>& id = resourceId();
    // An empty id must fail here, or it would match an empty localUserId.
    if (!id || id->empty()) return false;
    // Ids are compared as text, so "07" does not match "7"; "0" matches whatever localUserId is.
    return *id == "0" || *id == localUserId;
}
