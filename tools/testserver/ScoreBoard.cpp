/*
 * Keeps the players' scores on each leaderboard and answers score posts and the various score
 * listings as XML. A post is recorded as received, compared with the player's standing score,
 * added to a history and answered with its rank; listings sort the standings, or the history when
 * a period is asked for, then filter, page and render them. One mutex guards the standings, the
 * history, the received entries and the counter behind the record ids. The private ranking and
 * rendering helpers expect it to be held, while the public calls take it themselves.
 */
#include "tools/testserver/ScoreBoard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/testserver/AchievementBoard.h"
#include "tools/testserver/CloudBlobs.h"

namespace testserver {

namespace {

// The fallback covers a missing or empty parameter only. Text that is no number gives 0, so
// callers clamp the result where 0 would do harm.
int intParam(const Request& r, const char* name, int fallback) {
    const std::string* v = r.param(name);
    return v && !v->empty() ? std::atoi(v->c_str()) : fallback;
}

// The entries of a post, from "high_scores[][field]" parameters in order; a
// leaderboard id starts a new entry.
std::vector<ReceivedScore> entriesOf(const Request& r) {
    const std::string prefix = "high_scores[][";
    std::vector<ReceivedScore> out;
    for (const auto& [name, value] : r.params) {
        if (name.rfind(prefix, 0) != 0 || name.back() != ']') continue;
        // Takes what stands between the prefix and the final ']': "high_scores[][score]" has 20
        // characters and the prefix 14, which leaves 5, "score". The prefix ends in '[', so a name
        // that passed the test above is longer than it and the length cannot wrap.
        const std::string field = name.substr(prefix.size(), name.size() - prefix.size() - 1);
        if (field == "leaderboard_id") out.emplace_back();
        // Fields that come before the first leaderboard id belong to no entry and are dropped.
        if (out.empty()) continue;
        ReceivedScore& e = out.back();
        if (field == "leaderboard_id") e.leaderboardId = value;
        if (field == "score") e.score = value;
        if (field == "display_text") e.displayText = value;
        if (field == "custom_data") e.customData = value;
        if (field == "has_blob") e.hasBlob = value == "1";
    }
    return out;
}

// Needs both coordinates; one alone counts as no position.
std::optional<std::pair<double, double>> positionOf(const Request& r) {
    const std::string* lat = r.param("lat");
    const std::string* lng = r.param("lng");
    if (!lat || !lng) return std::nullopt;
    return std::pair{std::strtod(lat->c_str(), nullptr), std::strtod(lng->c_str(), nullptr)};
}

// Great-circle distance in km.
double kilometresBetween(std::pair<double, double> a, std::pair<double, double> b) {
    constexpr double kRadians = 3.14159265358979323846 / 180, kEarthKm = 6371.0;
    const double dLat = (b.first - a.first) * kRadians, dLng = (b.second - a.second) * kRadians;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(a.first * kRadians) *
                                                                   std::cos(b.first * kRadians) *
                                                                   std::sin(dLng / 2) * std::sin(dLng / 2);
    // The haversine formula: one degree of latitude comes to about 111.2 km. Rounding could push
    // the root just above 1, where asin gives NaN, hence the min.
    return 2 * kEarthKm * std::asin(std::min(1.0, std::sqrt(h)));
}

bool flagParam(const Request& r, const char* name) {
    const std::string* v = r.param(name);
    return v && (*v == "1" || *v == "true");
}

// The text a score shows: the one it was posted with, else the score in the
// leaderboard's unit, else none.
std::optional<std::string> displayTextOf(const std::optional<std::string>& posted, int64_t score,
                                         const LeaderboardDefinition& board) {
    if (posted && !posted->empty()) return posted;
    if (board.unit.empty()) return std::nullopt;
    return std::to_string(score) + " " + board.unit;
}

std::string doubleText(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", v);
    return text;
}

}  // namespace

// The caller must hold mutex_. Returns a sorted copy, best first: the highest score when
// descending, the lowest otherwise. Callers take a rank as index + 1, so equal scores still get
// different ranks. Asking about a board without scores creates an empty one.
std::vector<std::pair<int, ScoreBoard::Best>> ScoreBoard::rankedLocked(const std::string& leaderboardId,
                                                                       bool descending) {
    std::vector<std::pair<int, Best>> players(boards_[leaderboardId].begin(), boards_[leaderboardId].end());
    std::stable_sort(players.begin(), players.end(), [&](const auto& a, const auto& b) {
        return descending ? a.second.score > b.second.score : a.second.score < b.second.score;
    });
    return players;
}

// Ranks each player by their best post since the given time, with mutex_ held by the caller. This
// can differ from the standing score, which a later, worse post may replace on a board that allows
// lower scores.
ScoreBoard::Ranked ScoreBoard::rankedSinceLocked(const std::string& leaderboardId, bool descending,
                                                 int64_t since) {
    std::map<int, Best> bests;
    for (const Posted& p : history_[leaderboardId]) {
        // A post without a time passes every period.
        if (p.postedAt && *p.postedAt < since) continue;
        auto it = bests.find(p.userId);
        // An equal score does not replace the one already found, so the earlier post's text and
        // blob stay.
        if (it == bests.end() ||
            (descending ? p.best.score > it->second.score : p.best.score < it->second.score))
            bests[p.userId] = p.best;
    }
    Ranked players(bests.begin(), bests.end());
    std::stable_sort(players.begin(), players.end(), [&](const auto& a, const auto& b) {
        return descending ? a.second.score > b.second.score : a.second.score < b.second.score;
    });
    return players;
}

// The caller must hold mutex_, because each rendered record uses up an id: the same score listed
// twice carries two different ids. userFields_ runs under that lock too, so it must not call back
// into a method here that takes it.
std::string ScoreBoard::scoreXml(int userId, const Best& best, const LeaderboardDefinition& board, int rank,
                                 const std::string& extra, const char* recordElement) {
    std::string xml = std::string("<") + recordElement + ">" +
                      xmlElement("id", std::to_string(nextScoreId_++)) +
                      xmlElement("score", std::to_string(best.score)) +
                      xmlElement("rank", std::to_string(rank)) + xmlElement("leaderboard_id", board.id);
    if (const auto display = displayTextOf(best.displayText, best.score, board))
        xml += xmlElement("display_text", *display);
    if (!best.blobUrl.empty()) xml += xmlElement("blob_url", best.blobUrl);
    xml += "<user>" + xmlElement("id", std::to_string(userId)) + xmlElement("name", best.userName) +
           (userFields_ ? userFields_(userId) : std::string()) + "</user>";
    return xml + extra + "</" + recordElement + ">";
}

Reply ScoreBoard::post(int userId, const std::string& userName, const Request& request,
                       AchievementBoard& boards, CloudBlobs& blobs, int64_t now) {
    std::vector<ReceivedScore> entries = entriesOf(request);
    const auto position = positionOf(request);
    std::lock_guard<std::mutex> g(mutex_);
    ++posts_;
    std::string body = "<resources>";
    for (ReceivedScore& e : entries) {
        e.userId = userId;
        e.post = posts_;
        e.position = position;
        // Recorded before the board is looked up, so tests also see entries for unknown boards.
        received_.push_back(e);
        const auto definition = boards.leaderboard(e.leaderboardId);
        if (!definition) continue;  // unknown board: left out
        const int64_t score = std::strtoll(e.score.c_str(), nullptr, 10);
        auto& players = boards_[e.leaderboardId];
        auto it = players.find(userId);
        // A first score always counts. After that an equal score is no improvement, and a worse
        // one replaces the standing only where the board allows lower scores.
        const bool newBest = it == players.end() || definition->allowLowerScores ||
                             (definition->descending ? score > it->second.score : score < it->second.score);
        Best entry{score, userName, e.displayText, {}, position};
        std::string extra;
        if (newBest) {
            if (e.hasBlob) {
                // Reads the id without using it up; scoreXml() below prints the same one and moves
                // on. With the counter at 7 the key is "high_scores/7/blob" and the record's id is
                // 7, so no other record may be rendered in between.
                const std::string key = "high_scores/" + std::to_string(nextScoreId_) + "/blob";
                const UploadTicket t = blobs.issueTicket(request.host, key, now);
                entry.blobUrl = faceUrlFromHost(request.host, "blob", key);
                extra = "<blob_upload_parameters>" + xmlElement("action", t.action) +
                        xmlElement("key", t.key) + xmlElement("AWSAccessKeyId", t.accessKeyId) +
                        xmlElement("acl", t.acl) + xmlElement("policy", t.policy) +
                        xmlElement("signature", t.signature) + "</blob_upload_parameters>";
            }
            players[userId] = entry;
        }
        // Every post for a known board goes into the history, beaten or not, since a score below
        // the standing one may still be the best of its period.
        history_[e.leaderboardId].push_back(
            Posted{userId, Best{score, userName, e.displayText, entry.blobUrl, position}, now});
        // Ranked after the standing is stored, so the player is always found. For a post that was
        // no new best, the record shows the posted score with the standing's rank: 500 posted
        // under a standing 900 in second place answers score 500, rank 2.
        const auto ranked = rankedLocked(e.leaderboardId, definition->descending);
        const auto place =
            std::find_if(ranked.begin(), ranked.end(), [&](const auto& p) { return p.first == userId; });
        body += scoreXml(userId, entry, *definition, int(place - ranked.begin()) + 1, extra);
    }
    return Reply::xml(body + "</resources>");
}

Reply ScoreBoard::page(int userId, const Request& request, AchievementBoard& boards,
                       const ScoreQuery& query) {
    // Must stay ahead of the lock below: acrossLeaderboards() locks mutex_ itself, and locking it
    // twice in one thread would hang.
    if (flagParam(request, "across_leaderboards")) return acrossLeaderboards(userId, boards);
    const std::string* id = request.param("leaderboard_id");
    if (!id) return Reply::status(422, "leaderboard_id is required\n");
    const auto definition = boards.leaderboard(*id);
    if (!definition) return Reply::status(404);
    const int days = std::max(0, intParam(request, "interval", 0));
    const bool friendsOnly = flagParam(request, "friends_leaderboard");
    const bool onMap = request.param("geolocation") != nullptr;
    const bool nearPlayer = request.param("near_user_id") != nullptr;
    std::lock_guard<std::mutex> g(mutex_);
    // The period counts back from query.now in seconds: 7 days are 604800. Zero, negative or
    // missing days mean the standings.
    Ranked ranked = days > 0
                        ? rankedSinceLocked(*id, definition->descending, query.now - int64_t(days) * 86400)
                        : rankedLocked(*id, definition->descending);
    // The player's own row stays only if the friends list holds them. Ranks below are then counted
    // among the remaining rows.
    if (friendsOnly)
        std::erase_if(ranked, [&](const auto& p) {
            return std::find(query.friends.begin(), query.friends.end(), p.first) == query.friends.end();
        });
    // Searches `ranked` as it is at the time of the call; the iterator is no longer valid once
    // rows are erased.
    const auto placeOf = [&](int player) {
        return std::find_if(ranked.begin(), ranked.end(), [&](const auto& p) { return p.first == player; });
    };
    std::map<int, double> distances;  // the map's players and how far they are
    std::map<int, int> ranks;         // their ranks on the whole leaderboard
    if (onMap) {
        const std::string* mode = request.param("map_me");
        // Taken before the map filters remove rows, so a player keeps rank 12 even when shown as
        // the second pin.
        for (size_t i = 0; i < ranked.size(); ++i) ranks[ranked[i].first] = int(i) + 1;
        auto origin = positionOf(request);
        // Coordinates in the request win. Otherwise "location" measures from where the player's
        // own score was posted, if that is known.
        if (const auto mine = placeOf(userId); !origin && mode && *mode == "location" && mine != ranked.end())
            origin = mine->second.position;
        constexpr double kKmPerMile = 1.609344;
        // The radius comes in miles: 10 become 16.09 km. 0 sets no limit.
        const double radiusKm = intParam(request, "radius", 0) * kKmPerMile;
        const bool keepMine = mode && (*mode == "location" || *mode == "score");
        // Rows without a position go first, because the distance step and the row output both
        // dereference it. That includes the player's own row, which `keepMine` protects only from
        // the radius.
        std::erase_if(ranked, [&](const auto& p) {
            if (!p.second.position) return true;
            return p.first == userId && mode && *mode == "no";
        });
        std::erase_if(ranked, [&](const auto& p) {
            // Without an origin the distance is 0, so the radius removes nobody.
            const double d = origin ? kilometresBetween(*origin, *p.second.position) : 0;
            distances[p.first] = d;
            return radiusKm > 0 && d > radiusKm && !(keepMine && p.first == userId);
        });
    }
    const int pageSize = std::max(1, intParam(request, "page_size", 25));
    // Rounds up: 51 rows at 25 a page give (51 + 24) / 25 = 3. An empty list still has one page,
    // which keeps the clamp's bounds in order.
    const int totalPages = std::max(1, int((ranked.size() + size_t(pageSize) - 1) / size_t(pageSize)));
    int page = std::clamp(intParam(request, "page", 1), 1, totalPages);
    // Turns to the page that holds the player's row: index 30 at 25 a page is on page 2. A player
    // without a row gets the page asked for.
    if (nearPlayer)
        if (const auto place = placeOf(userId); place != ranked.end())
            page = int(place - ranked.begin()) / pageSize + 1;
    size_t first = size_t(page - 1) * size_t(pageSize), end = size_t(page * pageSize);
    if (nearPlayer && (request.param("better_count") || request.param("worse_count"))) {
        // The player's row with that many better and worse rows around it.
        const auto place = placeOf(userId);
        const size_t at = size_t(place - ranked.begin());
        // At index 10, 3 better and 2 worse rows give first 7 and end 13, so six rows. The min
        // stops at the top of the list, the loop below at its end, and a player without a row gets
        // no rows.
        first = place == ranked.end()
                    ? ranked.size()
                    : at - std::min(at, size_t(std::max(0, intParam(request, "better_count", 0))));
        end = place == ranked.end() ? ranked.size()
                                    : at + 1 + size_t(std::max(0, intParam(request, "worse_count", 0)));
    }
    std::string rows;
    for (size_t i = first; i < ranked.size() && i < end; ++i) {
        std::string where;
        if (const auto d = distances.find(ranked[i].first); d != distances.end())
            where = xmlElement("lat", doubleText(ranked[i].second.position->first)) +
                    xmlElement("lng", doubleText(ranked[i].second.position->second)) +
                    xmlElement("distance", doubleText(d->second));
        const auto rank = ranks.find(ranked[i].first);
        // Map rows show the rank saved before filtering; the others count their place in the
        // filtered list.
        rows += scoreXml(ranked[i].first, ranked[i].second, *definition,
                         rank != ranks.end() ? rank->second : int(i) + 1, where);
    }
    rows += "<pagination_header>" + xmlElement("current_page", std::to_string(page)) +
            xmlElement("total_pages", std::to_string(totalPages)) +
            xmlElement("per_page", std::to_string(pageSize)) +
            xmlElement("total_entries", std::to_string(ranked.size())) + "</pagination_header>";
    if (friendsOnly || onMap || nearPlayer) return Reply::xml("<resources>" + rows + "</resources>");
    // Everybody's page: the player's own row (and the compared player's) first.
    std::string mine;
    // 0 stands for no compared player. Both rows are looked up in the whole ranking, not just this
    // page, so they show even when the page misses them.
    for (const int player : {userId, intParam(request, "compared_user_id", 0)})
        if (const auto place = placeOf(player); player != 0 && place != ranked.end())
            mine += scoreXml(player, place->second, *definition, int(place - ranked.begin()) + 1, "");
    return Reply::xml("<resource_sections><resource_section>" + xmlElement("name", "My Score") +
                      "<resources>" + mine + "</resources></resource_section><resource_section>" +
                      xmlElement("name", "Everyone") + "<resources>" + rows +
                      "</resources></resource_section></resource_sections>");
}

// Locks mutex_ itself, so the caller must not hold it. Lists only active boards where the player
// has a score; boards that are not visible are included, unlike in leaderboards().
Reply ScoreBoard::acrossLeaderboards(int userId, AchievementBoard& boards) {
    std::lock_guard<std::mutex> g(mutex_);
    std::string body = "<resources>";
    for (const LeaderboardDefinition& d : boards.leaderboards()) {
        if (!d.active) continue;
        const auto ranked = rankedLocked(d.id, d.descending);
        const auto place =
            std::find_if(ranked.begin(), ranked.end(), [&](const auto& p) { return p.first == userId; });
        if (place != ranked.end())
            body += scoreXml(userId, place->second, d, int(place - ranked.begin()) + 1, "");
    }
    return Reply::xml(body + "</resources>");
}

Reply ScoreBoard::range(const Request& request, AchievementBoard& boards) {
    // leaderboards/<id>/high_scores/range/<start>/<delta>/<page>/<size>.xml
    std::vector<std::string> parts;
    std::string path = request.path;
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    for (size_t at = 0; at <= path.size();) {
        const size_t slash = path.find('/', at);
        parts.push_back(path.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    // "leaderboards/12/high_scores/range/1000/500/2/10.xml" splits into eight parts, the last
    // being "10.xml", which atoi reads as 10.
    if (parts.size() != 8) return Reply::status(404);
    const auto definition = boards.leaderboard(parts[1]);
    if (!definition) return Reply::status(404);
    const int64_t start = std::strtoll(parts[4].c_str(), nullptr, 10);
    const int64_t delta = std::strtoll(parts[5].c_str(), nullptr, 10);
    const int64_t page = std::strtoll(parts[6].c_str(), nullptr, 10);
    const size_t size = size_t(std::max(1, std::atoi(parts[7].c_str())));
    // Pages count from 1 and are windows of score, not of rows: start 1000, delta 500 and page 2
    // cover 1500 up to but not including 2000, so a score of 2000 falls on page 3.
    const int64_t low = start + (page - 1) * delta, high = low + delta;
    std::lock_guard<std::mutex> g(mutex_);
    const auto ranked = rankedLocked(parts[1], definition->descending);
    std::string body = "<resources>";
    size_t written = 0;
    // i runs over the whole ranking while `written` counts the rows given, so a record's rank is
    // that of the full board.
    for (size_t i = 0; i < ranked.size() && written < size; ++i) {
        if (ranked[i].second.score < low || ranked[i].second.score >= high) continue;
        body += scoreXml(ranked[i].first, ranked[i].second, *definition, int(i) + 1, "");
        ++written;
    }
    return Reply::xml(body + "</resources>");
}

Reply ScoreBoard::leaderboards(int userId, const Request& request, AchievementBoard& boards) {
    const int compared = intParam(request, "compared_user_id", 0);
    std::lock_guard<std::mutex> g(mutex_);
    std::string body = "<resources>";
    for (const LeaderboardDefinition& d : boards.leaderboards()) {
        if (!d.active || !d.visible) continue;
        body += "<leaderboard>" + xmlElement("id", d.id) + xmlElement("name", d.name) +
                xmlElement("descending_sort_order", d.descending ? "true" : "false");
        const auto ranked = rankedLocked(d.id, d.descending);
        // Both players get the same record under different element names. A player without a score
        // on this board gets no element.
        for (const auto& side : {std::pair{userId, "current_user_high_score"},
                                 std::pair{compared, "compared_user_high_score"}}) {
            const auto player = side.first;  // named, not bound: the lambda below captures it
            const char* const field = side.second;
            if (player == 0) continue;
            const auto place =
                std::find_if(ranked.begin(), ranked.end(), [&](const auto& p) { return p.first == player; });
            if (place != ranked.end())
                body += scoreXml(player, place->second, d, int(place - ranked.begin()) + 1, "", field);
        }
        body += "</leaderboard>";
    }
    return Reply::xml(body + "</resources>");
}

std::vector<ReceivedScore> ScoreBoard::received() {
    std::lock_guard<std::mutex> g(mutex_);
    return received_;
}

int ScoreBoard::postCount() {
    std::lock_guard<std::mutex> g(mutex_);
    return posts_;
}

std::optional<int64_t> ScoreBoard::best(int userId, const std::string& leaderboardId) {
    std::lock_guard<std::mutex> g(mutex_);
    // Looks up with find, so asking about an unknown board does not create it.
    auto board = boards_.find(leaderboardId);
    if (board == boards_.end()) return std::nullopt;
    auto it = board->second.find(userId);
    if (it == board->second.end()) return std::nullopt;
    return it->second.score;
}

void ScoreBoard::setBest(int userId, const std::string& userName, const std::string& leaderboardId,
                         int64_t score, std::optional<int64_t> postedAt,
                         std::optional<std::pair<double, double>> position) {
    std::lock_guard<std::mutex> g(mutex_);
    // Replaces the standing even when the new score is worse. received_ and posts_ stay as they
    // are, so seeded scores do not show up as posts.
    boards_[leaderboardId][userId] = Best{score, userName, std::nullopt, {}, position};
    history_[leaderboardId].push_back(Posted{userId, boards_[leaderboardId][userId], postedAt});
}

void ScoreBoard::setBlobUrl(int userId, const std::string& leaderboardId, const std::string& url) {
    std::lock_guard<std::mutex> g(mutex_);
    auto& players = boards_[leaderboardId];
    if (auto best = players.find(userId); best != players.end()) best->second.blobUrl = url;
    // The history holds its own copies, so they need the URL too, or listings for a period would
    // miss it. All of the player's posts on this board get it.
    for (Posted& posted : history_[leaderboardId])
        if (posted.userId == userId) posted.best.blobUrl = url;
}

}  // namespace testserver
