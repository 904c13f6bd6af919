/*
 * Holds achievement and leaderboard definitions and each player's progress in memory, and renders
 * them as XML by joining strings. The add methods stamp the time of the newest change, which
 * offlineRecordFor compares with the client's sync dates. Progress enters through unlock or
 * setProgress as a best percent per player and achievement, and definitions and offlineRecordFor
 * read it back, taking 100 or more as completed. Each public method locks the one mutex for its
 * work on this state, so none may call another while holding it.
 */
#include "tools/testserver/AchievementBoard.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace testserver {

namespace {

// Only the value is escaped; the name goes into the tags as it stands, so it must already be a
// valid element name.
std::string field(const char* name, const std::string& value) {
    return std::string("<") + name + ">" + xmlEscape(value) + "</" + name + ">";
}

const char* flag(bool value) {
    return value ? "true" : "false";
}

int64_t now() {
    return static_cast<int64_t>(std::time(nullptr));
}

// Writes the form that parseUtc reads, so 0 gives "1970-01-01 00:00:00". gmtime_r fills the
// caller's own tm, where gmtime would share one buffer between threads.
std::string utcText(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

// "YYYY-MM-DD HH:MM:SS" in UTC; -1 when absent or not that form.
int64_t parseUtc(const std::string* text) {
    // The length test is needed because strptime stops after the last field and would accept
    // trailing text.
    if (!text || text->size() != 19) return -1;
    std::tm tm{};
    if (!strptime(text->c_str(), "%Y-%m-%d %H:%M:%S", &tm)) return -1;
    // timegm takes the fields as UTC; mktime would shift the result by the machine's time zone.
    return static_cast<int64_t>(timegm(&tm));
}

}  // namespace

// The stamp is set under the same lock as the insertion, so a bootstrap on another thread sees
// both or neither.
void AchievementBoard::addAchievement(AchievementDefinition definition) {
    std::lock_guard<std::mutex> g(mutex_);
    achievements_.push_back(std::move(definition));
    changedAt_ = now();
}

bool AchievementBoard::hasAchievements() {
    std::lock_guard<std::mutex> g(mutex_);
    return !achievements_.empty();
}

void AchievementBoard::addLeaderboard(LeaderboardDefinition definition) {
    std::lock_guard<std::mutex> g(mutex_);
    leaderboards_.push_back(std::move(definition));
    changedAt_ = now();
}

// Neither id is checked against the leaderboards, so an aggregation may be added before the boards
// it names.
void AchievementBoard::addAggregation(const std::string& aggregateId, const std::string& childId) {
    std::lock_guard<std::mutex> g(mutex_);
    aggregations_.emplace_back(aggregateId, childId);
    changedAt_ = now();
}

void AchievementBoard::setOfflineRecord(OfflineRecord when) {
    std::lock_guard<std::mutex> g(mutex_);
    when_ = when;
}

// Works from its arguments alone. An empty unlockDate leaves the element out, which is how callers
// mark an achievement as not completed.
std::string AchievementBoard::achievementXml(const AchievementDefinition& d,
                                             const std::string& unlockDate) const {
    std::string xml = "<achievement>" + field("id", d.id) + field("title", d.title) +
                      field("description", d.description) +
                      field("gamerscore", std::to_string(d.gamerscore)) + field("is_secret", flag(d.secret)) +
                      field("position", std::to_string(d.position)) + field("start_version", d.startVersion) +
                      field("end_version", d.endVersion);
    if (!unlockDate.empty()) xml += field("unlock_date", unlockDate);
    return xml + "</achievement>";
}

std::string AchievementBoard::offlineRecordFor(const Request& bootstrap, int userId) {
    std::lock_guard<std::mutex> g(mutex_);
    // With no achievement and no leaderboard the answer is empty even under Always; aggregations
    // alone do not produce a record.
    if (when_ == OfflineRecord::Never || (achievements_.empty() && leaderboards_.empty())) return "";
    if (when_ == OfflineRecord::WhenChanged) {
        // The older of the two dates decides, as one record carries both kinds of definition. With
        // a change at 500 and dates 600 and 400, the minimum 400 is below 500 and the record goes
        // out. A missing or malformed date counts as -1, below any change time, so it also brings
        // the full record.
        const int64_t since = std::min(parseUtc(bootstrap.param("achievements_sync_date")),
                                       parseUtc(bootstrap.param("leaderboards_sync_date")));
        if (since >= changedAt_) return "";
    }
    std::string xml = "<offline><achievements>";
    for (const auto& d : achievements_) {
        // Indexing creates an empty map for a player not seen before, so find and end refer to the
        // same container.
        const auto progress = unlocked_[userId].find(d.id);
        if (progress == unlocked_[userId].end() || progress->second < 100.0) {
            xml += achievementXml(d, "");
            continue;
        }
        // Only the best percent is stored, not when it was reached, so the date is the time of
        // rendering.
        std::string unlocked = achievementXml(d, utcText(now()));
        // achievementXml returns a closed element, so the extra field is inserted just before its
        // 14-character end tag.
        unlocked.insert(unlocked.size() - std::string_view("</achievement>").size(),
                        field("percent_complete", "100"));
        xml += unlocked;
    }
    xml += "</achievements><leaderboards>";
    for (const auto& l : leaderboards_)
        xml += "<leaderboard>" + field("id", l.id) + field("name", l.name) +
               field("descending_sort_order", flag(l.descending)) + field("active", flag(l.active)) +
               field("visible", flag(l.visible)) + field("is_aggregate", flag(l.aggregate)) +
               field("allow_posting_lower_scores", flag(l.allowLowerScores)) +
               field("start_version", l.startVersion) + field("end_version", l.endVersion) + "</leaderboard>";
    xml += "</leaderboards><leaderboard_aggregations>";
    for (const auto& [aggregate, child] : aggregations_)
        xml += "<leaderboard_aggregation>" + field("aggregate_leaderboard_id", aggregate) +
               field("leaderboard_pushing_changes_id", child) + "</leaderboard_aggregation>";
    return xml + "</leaderboard_aggregations></offline>";
}

// Collects the uploaded pairs first, then records, scores and answers them one by one, in upload
// order. An id with no definition is answered "invalid" and leaves the stored progress alone.
Reply AchievementBoard::unlock(int userId, const Request& request, int* earned) {
    std::lock_guard<std::mutex> g(mutex_);
    if (earned) *earned = 0;
    // Entries pair up in order: each id, then its percent.
    std::vector<std::pair<std::string, std::string>> entries;
    // A percent before the first id is dropped, and an id without a percent keeps an empty text,
    // which atof later reads as 0.
    for (const auto& [name, value] : request.params) {
        if (name == "achievement_list[][achievement_definition_id]")
            entries.emplace_back(value, "");
        else if (name == "achievement_list[][percent_complete]" && !entries.empty())
            entries.back().second = value;
    }
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources>";
    for (const auto& entry : entries) {
        // Named, not bound: the lambda below captures the id.
        const std::string& id = entry.first;
        const std::string& percent = entry.second;
        // Recorded before the definition is looked up, so unknown ids and repeats show in received
        // and receivedCount too.
        received_[userId].emplace_back(id, percent);
        auto definition = std::find_if(achievements_.begin(), achievements_.end(),
                                       [&](const AchievementDefinition& d) { return d.id == id; });
        body += "<unlocked_achievement>" + field("id", std::to_string(nextEntryId_++));
        if (definition == achievements_.end()) {
            body += "<achievement_definition>" + field("id", id) + "</achievement_definition>" +
                    field("result", "invalid");
        } else {
            // A first upload creates the entry at 0. As this is a reference, the assignment below
            // updates the stored value.
            double& best = unlocked_[userId][id];
            // Must be read before best is raised, or no completion would look new. From 40, an
            // upload of 100 adds the gamerscore once; a second 100, even in the same request,
            // finds completedBefore true and adds nothing.
            const bool completedBefore = best >= 100.0;
            best = std::max(best, std::atof(percent.c_str()));
            if (earned && !completedBefore && best >= 100.0) *earned += definition->gamerscore;
            body += "<achievement_definition>" + field("id", id) + field("title", definition->title) +
                    field("gamerscore", std::to_string(definition->gamerscore)) +
                    field("unlock_date", utcText(now())) + "</achievement_definition>" +
                    field("result", "unlocked");
        }
        // Echoes the percent as sent, not the best: 30 after 80 is answered with 30 while 80 stays
        // stored.
        body += field("percent_complete", percent) + "</unlocked_achievement>";
    }
    return Reply::xml(body + "</resources>");
}

Reply AchievementBoard::definitions(int userId, const Request& request) {
    const std::string* compared = request.param("compared_to_user_id");
    const int comparedId = compared ? std::atoi(compared->c_str()) : 0;
    std::lock_guard<std::mutex> g(mutex_);
    // Reads unlocked_, so it may run only while the mutex is held. A player without progress gets
    // an empty map and counts as having completed nothing.
    const auto unlockedBy = [&](int player, const std::string& id) {
        const auto it = unlocked_[player].find(id);
        return it != unlocked_[player].end() && it->second >= 100.0;
    };
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources>";
    for (const auto& d : achievements_) {
        std::string xml = achievementXml(d, unlockedBy(userId, d.id) ? utcText(now()) : "");
        if (compared) {
            // Goes inside the element, before its end tag. The id is echoed as the client wrote
            // it, while the lookup uses the number parsed from it.
            xml.insert(xml.size() - std::string_view("</achievement>").size(),
                       field("compared_to_user_id", *compared) +
                           field("is_unlocked_by_compared_to_user", flag(unlockedBy(comparedId, d.id))));
        }
        body += xml;
    }
    return Reply::xml(body + "</resources>");
}

// Can only raise the percent. Unlike unlock it leaves received_ untouched, awards no gamerscore
// and accepts an id that has no definition.
void AchievementBoard::setProgress(int userId, const std::string& achievementId, double percent) {
    std::lock_guard<std::mutex> g(mutex_);
    double& best = unlocked_[userId][achievementId];
    best = std::max(best, percent);
}

std::vector<std::pair<std::string, std::string>> AchievementBoard::received(int userId) {
    std::lock_guard<std::mutex> g(mutex_);
    return received_[userId];
}

int AchievementBoard::receivedCount(int userId, const std::string& achievementId) {
    std::lock_guard<std::mutex> g(mutex_);
    return static_cast<int>(std::count_if(received_[userId].begin(), received_[userId].end(),
                                          [&](const auto& entry) { return entry.first == achievementId; }));
}

// Returns a copy, which stays valid after the lock is released. If two definitions share an id,
// the one added first wins.
std::optional<LeaderboardDefinition> AchievementBoard::leaderboard(const std::string& id) {
    std::lock_guard<std::mutex> g(mutex_);
    for (const LeaderboardDefinition& d : leaderboards_)
        if (d.id == id) return d;
    return std::nullopt;
}

std::vector<LeaderboardDefinition> AchievementBoard::leaderboards() {
    std::lock_guard<std::mutex> g(mutex_);
    return leaderboards_;
}

}  // namespace testserver
