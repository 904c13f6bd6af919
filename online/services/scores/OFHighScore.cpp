/*
 * Builds score records from three sources: a bare number to submit, a row of the local store, and
 * server fields. For server fields, getDataMap() ties field names to setters that convert the text
 * and fill a member, while create() gives the resource class an empty record to fill. The full and
 * the abridged record share the score's text helper, and both displayText() methods fall back to
 * the score's digits.
 */
#include "online/services/scores/OFHighScore.h"

#include <cstdlib>

#include "online/client/resource/OFFieldConversion.h"
#include "online/kernel/storage/OFSqlQuery.h"

namespace {

// Turns the empty string into none, so that value_or() fallbacks and presence tests work.
std::optional<std::string> unlessEmpty(const std::string& v) {
    return v.empty() ? std::nullopt : std::optional<std::string>(v);
}

// strtod reads the leading number and yields 0 when there is none: "12.5 km" gives 12.5, "" gives
// 0.
double doubleOf(const std::string& v) {
    return std::strtod(v.c_str(), nullptr);
}

// The cast settles the std::to_string overload, whichever type int64_t stands for on the platform.
std::string scoreText(int64_t score) {
    return std::to_string(static_cast<long long>(score));
}

}  // namespace

const OFResourceClass OFHighScore::kClass{"OFHighScore", &OFHighScore::create};
const OFResourceClass OFAbridgedHighScore::kClass{"OFAbridgedHighScore", &OFAbridgedHighScore::create};

core::Ref<core::Object> OFHighScore::create() {
    return core::Ref<core::Object>(new OFHighScore);
}

core::Ref<OFHighScore> OFHighScore::forSubmission(int64_t score) {
    core::Ref<OFHighScore> s(new OFHighScore);
    s->score = score;
    return s;
}

// The row must be standing on a result; what is read is copied, so the record outlives the query.
// blobUrl stays empty, which makes hasBlob() depend on the stored bytes alone.
core::Ref<OFHighScore> OFHighScore::fromLocalRow(OFSqlQuery& row, OFUser* user, int rank) {
    core::Ref<OFHighScore> s(new OFHighScore);
    s->user = core::keepAlive(user);
    s->leaderboardId = std::to_string(row.getInt("leaderboard_id"));
    s->score = row.getInt64("score");
    if (std::optional<std::string> display = row.getString("display_text"); display && !display->empty())
        s->storedDisplayText = std::move(*display);
    const void* bytes = nullptr;
    uint32_t length = 0;
    row.getBlob("blob", bytes, length);
    // The explicit length keeps zero bytes inside the blob, and a zero-length blob is stored as
    // none.
    if (bytes && length > 0) s->blob = std::string(static_cast<const char*>(bytes), length);
    if (std::optional<std::string> custom = row.getString("custom_data")) s->customData = std::move(*custom);
    s->rank = rank;
    s->setResourceId("1");
    return s;
}

std::string OFHighScore::displayText() const {
    return storedDisplayText.value_or(scoreText(score));
}

void OFHighScore::setScoreText(const std::string& v) {
    setIntegerField(v, score, "OFHighScore", "score");
}
void OFHighScore::setRankText(const std::string& v) {
    setIntegerField(v, rank, "OFHighScore", "rank");
}
// An empty text leaves the earlier value in place rather than clearing it; the same holds for the
// next two setters.
void OFHighScore::setDisplayTextText(const std::string& v) {
    if (!v.empty()) storedDisplayText = v;
}
void OFHighScore::setToHighRankTextText(const std::string& v) {
    if (!v.empty()) m_toHighRankText = v;
}
void OFHighScore::setCustomDataText(const std::string& v) {
    if (!v.empty()) customData = v;
}
void OFHighScore::setLatitudeText(const std::string& v) {
    latitude = doubleOf(v);
}
void OFHighScore::setLongitudeText(const std::string& v) {
    longitude = doubleOf(v);
}
void OFHighScore::setDistanceText(const std::string& v) {
    distance = doubleOf(v);
}
void OFHighScore::setGameCenterTimestampText(const std::string& v) {
    int64_t seconds = 0;
    // The value is parsed as 64 bits and narrowed only inside the unsigned 32-bit range, so it
    // cannot wrap: 4294967295 is kept, while 4294967296 or -1 leaves gameCenterSeconds as it was.
    if (setIntegerField(v, seconds, "OFHighScore", "gamecenter_timestamp") && seconds >= 0 &&
        seconds <= int64_t(UINT32_MAX))
        gameCenterSeconds = uint32_t(seconds);
}
// A record that is no OFUser casts to null instead of being read as the wrong type.
void OFHighScore::setUserRecord(const core::Ref<core::Object>& v) {
    user = core::keepAlive(dynamic_cast<OFUser*>(v.get()));
}
void OFHighScore::setUploadParametersRecord(const core::Ref<core::Object>& v) {
    blobUploadParameters = core::keepAlive(dynamic_cast<OFS3UploadParameters*>(v.get()));
}

const OFResourceDataMap& OFHighScore::getDataMap() const {
    // Built on the first call and shared by every record of the class, so nothing in it may depend
    // on a single record.
    static const OFPointer<OFResourceDataMap> map = [] {
        using Map = OFResourceDataMap;
        using S = OFHighScore;
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        m->addField("score", Map::makeSetter(&S::setScoreText), nullptr);
        m->addField("rank", Map::makeSetter(&S::setRankText), nullptr);
        m->addField("leaderboard_id", Map::makeSetter(&S::setLeaderboardIdText), nullptr);
        m->addField("display_text", Map::makeSetter(&S::setDisplayTextText), nullptr);
        m->addField("to_high_rank_text", Map::makeSetter(&S::setToHighRankTextText), nullptr);
        m->addField("custom_data", Map::makeSetter(&S::setCustomDataText), nullptr);
        m->addField("blob_url", Map::makeSetter(&S::setBlobUrlText), nullptr);
        m->addField("lat", Map::makeSetter(&S::setLatitudeText), nullptr);
        m->addField("lng", Map::makeSetter(&S::setLongitudeText), nullptr);
        m->addField("distance", Map::makeSetter(&S::setDistanceText), nullptr);
        m->addField("gamecenter_timestamp", Map::makeSetter(&S::setGameCenterTimestampText), nullptr);
        m->addNestedResourceField("user", Map::makeSetter(&S::setUserRecord), nullptr, &OFUser::kClass);
        m->addNestedResourceField("blob_upload_parameters", Map::makeSetter(&S::setUploadParametersRecord),
                                  nullptr, &OFS3UploadParameters::kClass);
        return m;
    }();
    return *map;
}

core::Ref<core::Object> OFAbridgedHighScore::create() {
    return core::Ref<core::Object>(new OFAbridgedHighScore);
}

std::string OFAbridgedHighScore::displayText() const {
    return storedDisplayText.value_or(scoreText(score));
}

const OFResourceDataMap& OFAbridgedHighScore::getDataMap() const {
    static const OFPointer<OFResourceDataMap> map = [] {
        using A = OFAbridgedHighScore;
        // A setter that hands the field's text to `set`.
        const auto text = [](void (*set)(A&, const std::string&)) -> OFResourceDataMap::Setter {
            // Values that hold something other than text are skipped. The static_cast does no
            // check, so this map must be used only on OFAbridgedHighScore records.
            return [set](core::Object& record, const OFResourceValue& value) {
                if (const auto* v = std::get_if<std::string>(&value)) set(static_cast<A&>(record), *v);
            };
        };
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        m->addField("score", text([](A& a, const std::string& v) {
                        setIntegerField(v, a.score, "OFAbridgedHighScore", "score");
                    }),
                    nullptr);
        m->addField("leaderboard_id", text([](A& a, const std::string& v) { a.leaderboardId = v; }), nullptr);
        // Unlike the full record's setter, an empty text here clears the value to none, and
        // displayText() then shows the score.
        m->addField("display_text",
                    text([](A& a, const std::string& v) { a.storedDisplayText = unlessEmpty(v); }), nullptr);
        m->addField("user_id", text([](A& a, const std::string& v) { a.userId = unlessEmpty(v); }), nullptr);
        m->addField("user_name", text([](A& a, const std::string& v) { a.userName = unlessEmpty(v); }),
                    nullptr);
        m->addField("user_profile_picture_url",
                    text([](A& a, const std::string& v) { a.userProfilePictureUrl = unlessEmpty(v); }),
                    nullptr);
        m->addField("user_gamer_score", text([](A& a, const std::string& v) {
                        setIntegerField(v, a.userGamerScore, "OFAbridgedHighScore", "user_gamer_score");
                    }),
                    nullptr);
        return m;
    }();
    return *map;
}
