/*
 * Builds achievement records from server text or from a row of the offline store, and the wrapper
 * record that reports an unlocked achievement with its result. For server data, the data maps
 * route each XML field to a setter that converts the text; local rows fill the members directly by
 * column. Both paths end in the same members, but they do not fill the same set of them.
 */
#include "online/services/achievements/OFAchievement.h"

#include "online/kernel/storage/OFSqlQuery.h"
#include "online/services/OFServerDates.h"
#include "online/services/store/OFOfflineDatabase.h"
#include "platform/core/LeadingNumber.h"

namespace {

using Map = OFResourceDataMap;

// Shared by gamerscore and position. A negative number wraps modulo 2^32 instead of being
// rejected.
uint32_t unsignedOf(const std::string& text) {
    return static_cast<uint32_t>(core::integerValue(text));
}

}  // namespace

// Lets other records name this class as the type of a nested field, as OFUnlockedAchievement does
// below.
const OFResourceClass OFAchievement::kClass{"OFAchievement", &OFAchievement::create};

core::Ref<core::Object> OFAchievement::create() {
    return core::Ref<core::Object>(new OFAchievement);
}

// Sets the id alone; the remaining members keep their initial values until something fills them.
core::Ref<OFAchievement> OFAchievement::withId(const std::string& id) {
    core::Ref<OFAchievement> record(new OFAchievement);
    record->setResourceId(id);
    return record;
}

// Columns are read from the row's current position, so the caller must have stepped the query to a
// row. Percent complete and the compared-user members have no column here and stay at their
// initial values.
core::Ref<OFAchievement> OFAchievement::fromLocalRow(OFSqlQuery& row) {
    core::Ref<OFAchievement> record(new OFAchievement);
    record->setResourceId(OFSqlText(row, "id"));
    record->title = OFSqlText(row, "title");
    record->description = OFSqlText(row, "description");
    record->gamerscore = static_cast<uint32_t>(row.getInt("gamerscore"));
    // The member holds a file name after a local load, but the server's icon_url text after a
    // decode.
    record->iconUrl = OFSqlText(row, "icon_file_name");
    record->isSecret = row.getBool("is_secret");
    record->position = static_cast<uint32_t>(row.getInt("position"));
    record->startVersion = OFSqlText(row, "start_version");
    record->endVersion = OFSqlText(row, "end_version");
    int64_t unlocked = row.getInt64("unlocked_date");
    // A stored date of 0 or less means no unlock, so unlockDate stays empty; it is not set to
    // 1970.
    if (unlocked > 0) record->unlockDate = unlocked;
    return record;
}

void OFAchievement::setGamerscoreFromString(const std::string& v) {
    gamerscore = unsignedOf(v);
}

void OFAchievement::setIsSecretFromString(const std::string& v) {
    isSecret = core::boolValue(v);
}

void OFAchievement::setPercentCompleteFromString(const std::string& v) {
    percentComplete = core::doubleValue(v);
}

void OFAchievement::setIsUnlockedByComparedToUserFromString(const std::string& v) {
    isUnlockedByComparedToUser = core::boolValue(v);
}

void OFAchievement::setUnlockDateFromString(const std::string& v) {
    // Text that does not parse empties the date, even if one was set before. "1970-01-02 00:00:00
    // GMT" gives 86400, the same unit as the unlocked_date column.
    unlockDate = OFParseRecordDate(v);
}

void OFAchievement::setPositionFromString(const std::string& v) {
    position = unsignedOf(v);
}

const OFResourceDataMap& OFAchievement::getDataMap() const {
    // Built once and shared by all achievements. The getters are null, so the map can fill these
    // fields from text but offers no way to write them back out.
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        m->addField("title", Map::makeSetter(&OFAchievement::setTitle), nullptr);
        m->addField("description", Map::makeSetter(&OFAchievement::setDescription), nullptr);
        m->addField("gamerscore", Map::makeSetter(&OFAchievement::setGamerscoreFromString), nullptr);
        m->addField("icon_url", Map::makeSetter(&OFAchievement::setIconUrl), nullptr);
        m->addField("is_secret", Map::makeSetter(&OFAchievement::setIsSecretFromString), nullptr);
        m->addField("percent_complete", Map::makeSetter(&OFAchievement::setPercentCompleteFromString),
                    nullptr);
        // This field and compared_to_user_id belong together: they describe another player's
        // progress, not the local one's.
        m->addField("is_unlocked_by_compared_to_user",
                    Map::makeSetter(&OFAchievement::setIsUnlockedByComparedToUserFromString), nullptr);
        m->addField("compared_to_user_id", Map::makeSetter(&OFAchievement::setComparedToUserId), nullptr);
        m->addField("unlock_date", Map::makeSetter(&OFAchievement::setUnlockDateFromString), nullptr);
        m->addField("position", Map::makeSetter(&OFAchievement::setPositionFromString), nullptr);
        m->addField("end_version", Map::makeSetter(&OFAchievement::setEndVersion), nullptr);
        m->addField("start_version", Map::makeSetter(&OFAchievement::setStartVersion), nullptr);
        return m;
    }();
    return *map;
}

const OFResourceClass OFUnlockedAchievement::kClass{"OFUnlockedAchievement", &OFUnlockedAchievement::create};

core::Ref<core::Object> OFUnlockedAchievement::create() {
    return core::Ref<core::Object>(new OFUnlockedAchievement);
}

// The decoder hands over a general object, so its type is checked here. A null or a record of
// another class leaves achievement null, and users of the record must allow for that.
void OFUnlockedAchievement::setAchievement(const core::Ref<core::Object>& record) {
    achievement = core::keepAlive(dynamic_cast<OFAchievement*>(record.get()));
}

void OFUnlockedAchievement::setPercentCompleteFromString(const std::string& v) {
    percentComplete = core::doubleValue(v);
}

const OFResourceDataMap& OFUnlockedAchievement::getDataMap() const {
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        // Naming OFAchievement::kClass tells the decoder which record to build for the nested
        // element before it passes the result to setAchievement.
        m->addNestedResourceField("achievement_definition",
                                  Map::makeSetter(&OFUnlockedAchievement::setAchievement), nullptr,
                                  &OFAchievement::kClass);
        m->addField("result", Map::makeSetter(&OFUnlockedAchievement::setResult), nullptr);
        // This percentage is stored in the wrapper and is separate from the nested achievement's
        // own percent_complete; setting one does not change the other.
        m->addField("percent_complete", Map::makeSetter(&OFUnlockedAchievement::setPercentCompleteFromString),
                    nullptr);
        return m;
    }();
    return *map;
}
