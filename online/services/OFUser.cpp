/*
 * Builds player records from server text, from a row of the local store or from a bare id, and
 * describes their fields to the resource code. The data map ties each XML name to a text setter
 * and getter. Text fields are copied as they are, while flags, scores and coordinates are
 * converted on the way in and out. The map is built once and shared by all records, since it holds
 * member pointers and no data of a particular player.
 */
#include "online/services/OFUser.h"

#include <charconv>
#include <cstdio>

#include "online/kernel/OFSqlQuery.h"
#include "online/services/OFOfflineDatabase.h"
#include "platform/core/LeadingNumber.h"

namespace {

using Map = OFResourceDataMap;

// Flags are written as "1" or "0", whatever text they were read from.
std::string flagText(bool flag) {
    return flag ? "1" : "0";
}

// "%f" writes six decimals, so 51.5 becomes "51.500000". Coordinates fit easily: "-180.000000"
// takes 11 characters, and snprintf cuts longer text at the buffer's end.
std::string degreesText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

}  // namespace

// The whole text must be consumed, so "12a" gives 0 and not 12. A number too large for 64 bits is
// reported as an error and also gives 0, as does "+5", because from_chars takes no plus sign.
int64_t OFUserIdValue(const std::string& userId) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(userId.data(), userId.data() + userId.size(), value);
    return error == std::errc() && end == userId.data() + userId.size() && value > 0 ? value : 0;
}

// Pairs the class name with create(), so a record can be made from the descriptor alone.
const OFResourceClass OFUser::kClass{"OFUser", &OFUser::create};

core::Ref<core::Object> OFUser::create() {
    // The constructor is protected, so outside code gets its records through these static
    // functions.
    return core::Ref<core::Object>(new OFUser);
}

core::Ref<OFUser> OFUser::withId(const std::string& id, const std::string& name) {
    core::Ref<OFUser> user(new OFUser);
    user->setResourceId(id);
    user->name = name;
    return user;
}

core::Ref<OFUser> OFUser::invalidUser() {
    // OFUserIdValue turns "0" into 0, the same answer as for an unusable id, so this record does
    // not pass for a real player there.
    core::Ref<OFUser> user = withId("0", "Not Logged In");
    user->lastPlayedGameName = "ZaruZudiv Game";
    return user;
}

// Fields the row does not hold keep their defaults, such as score 0 and offline; they say nothing
// about the player's real state.
core::Ref<OFUser> OFUser::fromLocalRow(OFSqlQuery& row) {
    core::Ref<OFUser> user = withId(OFSqlText(row, "id"), OFSqlText(row, "name"));
    user->profilePictureUrl = OFSqlText(row, "profile_picture_url");
    return user;
}

// Keeps URL, flag and source in step, which setProfilePictureUrl does not: that one changes the
// URL alone. With fanbase and twitter both true the source is "FbauthCredential"; with no flag set
// it becomes empty.
void OFUser::changeProfilePictureUrl(const std::string& url, bool fanbase, bool twitter, bool uploaded) {
    profilePictureUrl = url;
    usesFanbaseProfilePicture = fanbase;
    profilePictureSource = fanbase    ? "FbauthCredential"
                           : twitter  ? "TwitterCredential"
                           : uploaded ? "Upload"
                                      : "";
}

void OFUser::setUsesFanbaseProfilePicture(const std::string& v) {
    usesFanbaseProfilePicture = core::boolValue(v);
}
std::string OFUser::getUsesFanbaseProfilePicture() const {
    return flagText(usesFanbaseProfilePicture);
}
void OFUser::setGamerScore(const std::string& v) {
    // The cast wraps a negative number modulo 2^32, so -1 would be stored as 4294967295.
    gamerScore = static_cast<uint32_t>(core::integerValue(v));
}
void OFUser::setFollowsLocalUser(const std::string& v) {
    followsLocalUser = core::boolValue(v);
}
std::string OFUser::getFollowsLocalUser() const {
    return flagText(followsLocalUser);
}
void OFUser::setFollowedByLocalUser(const std::string& v) {
    followedByLocalUser = core::boolValue(v);
}
std::string OFUser::getFollowedByLocalUser() const {
    return flagText(followedByLocalUser);
}
void OFUser::setOnline(const std::string& v) {
    online = core::boolValue(v);
}
std::string OFUser::getOnline() const {
    return flagText(online);
}
void OFUser::setLatitude(const std::string& v) {
    latitude = core::doubleValue(v);
}
std::string OFUser::getLatitude() const {
    // Only the text is limited to six decimals; the stored double keeps its precision.
    return degreesText(latitude);
}
void OFUser::setLongitude(const std::string& v) {
    longitude = core::doubleValue(v);
}
std::string OFUser::getLongitude() const {
    return degreesText(longitude);
}

const OFResourceDataMap& OFUser::getDataMap() const {
    // The lambda runs at the first call; later calls from any record return the same map.
    static const OFPointer<OFResourceDataMap> map = [] {
        using U = OFUser;
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        m->addField("name", Map::makeSetter(&U::setName), Map::makeGetter(&U::getName));
        m->addField("profile_picture_url", Map::makeSetter(&U::setProfilePictureUrl),
                    Map::makeGetter(&U::getProfilePictureUrl));
        m->addField("profile_picture_source", Map::makeSetter(&U::setProfilePictureSource),
                    Map::makeGetter(&U::getProfilePictureSource));
        m->addField("uses_fanbase_profile_picture", Map::makeSetter(&U::setUsesFanbaseProfilePicture),
                    Map::makeGetter(&U::getUsesFanbaseProfilePicture));
        m->addField("last_played_game_id", Map::makeSetter(&U::setLastPlayedGameId),
                    Map::makeGetter(&U::getLastPlayedGameId));
        m->addField("last_played_game_name", Map::makeSetter(&U::setLastPlayedGameName),
                    Map::makeGetter(&U::getLastPlayedGameName));
        m->addField("gamer_score", Map::makeSetter(&U::setGamerScore), Map::makeGetter(&U::getGamerScore));
        // The XML name differs from the member: "following_local_user" fills followsLocalUser. The
        // keys here are the names used in the data, so renaming a member must leave them alone.
        m->addField("following_local_user", Map::makeSetter(&U::setFollowsLocalUser),
                    Map::makeGetter(&U::getFollowsLocalUser));
        m->addField("followed_by_local_user", Map::makeSetter(&U::setFollowedByLocalUser),
                    Map::makeGetter(&U::getFollowedByLocalUser));
        m->addField("online", Map::makeSetter(&U::setOnline), Map::makeGetter(&U::getOnline));
        m->addField("lat", Map::makeSetter(&U::setLatitude), Map::makeGetter(&U::getLatitude));
        m->addField("lng", Map::makeSetter(&U::setLongitude), Map::makeGetter(&U::getLongitude));
        return m;
    }();
    return *map;
}
