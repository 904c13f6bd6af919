/*
 * Builds leaderboard records from two sources: the text fields of server replies and rows of the
 * local database. For a reply, the class descriptor's factory makes an object with default values,
 * and getDataMap pairs each XML field name with the setter that converts its text. For a stored
 * row, fromLocalRow reads the columns by name and bypasses those setters. The two paths therefore
 * have to agree on what each field means, and a new field needs an entry in each path that should
 * carry it.
 */
#include "online/services/scores/OFLeaderboardRecords.h"

#include "online/kernel/storage/OFSqlQuery.h"
#include "online/services/OFServerDates.h"
#include "online/services/store/OFOfflineDatabase.h"
#include "platform/core/LeadingNumber.h"

namespace {

using Map = OFResourceDataMap;

}  // namespace

// Ties the class name to its factory. The constructor is protected, so outside code gets instances
// through create or fromLocalRow.
const OFResourceClass OFLeaderboard_Sync::kClass{"OFLeaderboard_Sync", &OFLeaderboard_Sync::create};

core::Ref<core::Object> OFLeaderboard_Sync::create() {
    return core::Ref<core::Object>(new OFLeaderboard_Sync);
}

// Reads the row the query currently stands on and doesn't step or reset it, so the caller must
// have executed it successfully first. score, reachedAt, displayText and customData keep their
// defaults here, so a score of 0 on such a record says nothing about the player.
core::Ref<OFLeaderboard_Sync> OFLeaderboard_Sync::fromLocalRow(OFSqlQuery& row) {
    core::Ref<OFLeaderboard_Sync> record(new OFLeaderboard_Sync);
    record->setResourceId(OFSqlText(row, "id"));
    record->name = OFSqlText(row, "name");
    record->active = row.getBool("active");
    record->allowPostingLowerScores = row.getBool("allow_posting_lower_scores");
    record->descendingSortOrder = row.getBool("descending_sort_order");
    record->isAggregate = row.getBool("is_aggregate");
    record->endVersion = OFSqlText(row, "end_version");
    record->startVersion = OFSqlText(row, "start_version");
    record->visible = row.getBool("visible");
    return record;
}

void OFLeaderboard_Sync::setActive(const std::string& v) {
    active = core::boolValue(v);
}
void OFLeaderboard_Sync::setAllowPostingLowerScores(const std::string& v) {
    allowPostingLowerScores = core::boolValue(v);
}
void OFLeaderboard_Sync::setDescendingSortOrder(const std::string& v) {
    descendingSortOrder = core::boolValue(v);
}
void OFLeaderboard_Sync::setIsAggregate(const std::string& v) {
    isAggregate = core::boolValue(v);
}
void OFLeaderboard_Sync::setReachedAt(const std::string& v) {
    // The date text becomes seconds since 1970. The field stays unset when the reply has no such
    // element, which is how a missing date differs from time 0.
    reachedAt = OFParseRecordDate(v);
}
void OFLeaderboard_Sync::setScore(const std::string& v) {
    score = core::integerValue(v);
}
void OFLeaderboard_Sync::setVisible(const std::string& v) {
    visible = core::boolValue(v);
}

const OFResourceDataMap& OFLeaderboard_Sync::getDataMap() const {
    // The lambda runs on the first call only, and the resulting map is shared by every instance.
    // That works because it holds member function pointers and no object's state. The keys are the
    // XML element names and must match the reply exactly.
    static const OFPointer<OFResourceDataMap> map = [] {
        using L = OFLeaderboard_Sync;
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        m->addField("name", Map::makeSetter(&L::setName), nullptr);
        m->addField("active", Map::makeSetter(&L::setActive), nullptr);
        m->addField("allow_posting_lower_scores", Map::makeSetter(&L::setAllowPostingLowerScores), nullptr);
        m->addField("descending_sort_order", Map::makeSetter(&L::setDescendingSortOrder), nullptr);
        m->addField("is_aggregate", Map::makeSetter(&L::setIsAggregate), nullptr);
        m->addField("reached_at", Map::makeSetter(&L::setReachedAt), nullptr);
        m->addField("score", Map::makeSetter(&L::setScore), nullptr);
        m->addField("end_version", Map::makeSetter(&L::setEndVersion), nullptr);
        m->addField("start_version", Map::makeSetter(&L::setStartVersion), nullptr);
        m->addField("visible", Map::makeSetter(&L::setVisible), nullptr);
        m->addField("display_text", Map::makeSetter(&L::setDisplayText), nullptr);
        m->addField("custom_data", Map::makeSetter(&L::setCustomData), nullptr);
        return m;
    }();
    return *map;
}

const OFResourceClass OFLeaderboardAggregation::kClass{"OFLeaderboardAggregation",
                                                       &OFLeaderboardAggregation::create};

core::Ref<core::Object> OFLeaderboardAggregation::create() {
    return core::Ref<core::Object>(new OFLeaderboardAggregation);
}

const OFResourceDataMap& OFLeaderboardAggregation::getDataMap() const {
    // Built once and shared, like the map above. Both ids are kept as plain text, so their setters
    // convert nothing.
    static const OFPointer<OFResourceDataMap> map = [] {
        using A = OFLeaderboardAggregation;
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        m->addField("aggregate_leaderboard_id", Map::makeSetter(&A::setAggregateLeaderboardId), nullptr);
        m->addField("leaderboard_pushing_changes_id", Map::makeSetter(&A::setLeaderboardPushingChangesId),
                    nullptr);
        return m;
    }();
    return *map;
}

const OFResourceClass OFLeaderboard::kClass{"OFLeaderboard", &OFLeaderboard::create};

core::Ref<core::Object> OFLeaderboard::create() {
    return core::Ref<core::Object>(new OFLeaderboard);
}

void OFLeaderboard::setDescendingSortOrder(const std::string& v) {
    // The XML field and the table column are called descending_sort_order, while this class keeps
    // the value as descendingScoreOrder. OFLeaderboard_Sync uses descendingSortOrder for the same
    // flag.
    descendingScoreOrder = core::boolValue(v);
}

void OFLeaderboard::setCurrentUserScore(const core::Ref<core::Object>& v) {
    // The map hands over nested resources as plain objects. The cast gives null for a missing
    // object or one that is not an OFHighScore, so a wrong type is never stored as a score.
    currentUserScore = core::keepAlive(dynamic_cast<OFHighScore*>(v.get()));
}

void OFLeaderboard::setComparedUserScore(const core::Ref<core::Object>& v) {
    // isComparison and comparedToUser depend on this field alone, so a failed cast makes the board
    // look like one without a compared player.
    comparedUserScore = core::keepAlive(dynamic_cast<OFHighScore*>(v.get()));
}

const OFResourceDataMap& OFLeaderboard::getDataMap() const {
    static const OFPointer<OFResourceDataMap> map = [] {
        OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
        m->addField("name", Map::makeSetter(&OFLeaderboard::setName), nullptr);
        m->addField("descending_sort_order", Map::makeSetter(&OFLeaderboard::setDescendingSortOrder),
                    nullptr);
        // Nested fields go through a setter that takes an object instead of text, and
        // OFHighScore::kClass names the type expected inside the element.
        m->addNestedResourceField("current_user_high_score",
                                  Map::makeSetter(&OFLeaderboard::setCurrentUserScore), nullptr,
                                  &OFHighScore::kClass);
        m->addNestedResourceField("compared_user_high_score",
                                  Map::makeSetter(&OFLeaderboard::setComparedUserScore), nullptr,
                                  &OFHighScore::kClass);
        return m;
    }();
    return *map;
}

// Fills only the id, name and sort direction. Both score fields stay null, and
// getLeaderboardsLocal adds the player's best afterwards.
core::Ref<OFLeaderboard> OFLeaderboard::fromLocalRow(OFSqlQuery& row) {
    core::Ref<OFLeaderboard> record(new OFLeaderboard);
    record->setResourceId(OFSqlText(row, "id"));
    record->name = OFSqlText(row, "name");
    record->descendingScoreOrder = row.getBool("descending_sort_order");
    return record;
}
