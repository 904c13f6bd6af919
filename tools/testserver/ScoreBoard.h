#pragma once
// The state behind the high-score endpoints (endpoints/HighScores.cpp): each
// player's best score per leaderboard, ranked in the leaderboard's
// direction, and every entry the score posts carried, in order.
//
// A post's entry for a leaderboard the achievement board does not define is
// left out of the answer. An entry with has_blob=1 that sets a new best gets
// blob upload parameters (a ticket of CloudBlobs) and a blob URL on the blob
// host. A score's record carries the display text it was posted with, else
// the score in the leaderboard's unit ("2 Kms"; LeaderboardDefinition::unit),
// else none. Every accepted entry is kept with its time as well, so a page asked
// for a time scope ranks each player's best of that scope.
//
// Threads: any; every member takes the object's own lock. Held by the Model.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/testserver/Message.h"

namespace testserver {

class AchievementBoard;
class CloudBlobs;
struct LeaderboardDefinition;

// One entry of a score post as received.
struct ReceivedScore {
    int userId = 0;
    int post = 0;  // 1, 2, … in arrival order
    std::string leaderboardId;
    std::string score;
    std::optional<std::string> displayText;
    std::optional<std::string> customData;
    bool hasBlob = false;
    std::optional<std::pair<double, double>> position;  // the post's "lat", "lng"
};

// What a leaderboard page is read against besides the request.
struct ScoreQuery {
    int64_t now = 0;           // model time, seconds since 1970 ("interval")
    std::vector<int> friends;  // "friends_leaderboard": the follower and the players they follow
};

class ScoreBoard {
public:
    // What a score's player record carries besides his id and name (the
    // model gives the game he last played); called under the board's lock,
    // so it must not call back into the board. Set before any request.
    void setUserFields(std::function<std::string(int userId)> fields) { userFields_ = std::move(fields); }

    // POST client_applications/@me/high_scores.xml of a player.
    Reply post(int userId, const std::string& userName, const Request& request, AchievementBoard& boards,
               CloudBlobs& blobs, int64_t now);
    // GET of one page of a leaderboard ("leaderboard_id", "page",
    // "page_size"), ranked over the last "interval" days of model time (each
    // player's best of that scope; absent or 0: all time):
    // - everybody's page: sections "My Score" (the player's row, then the
    //   row of "compared_user_id" when given; rows of players without a
    //   score are left out) and "Everyone" (the page, with its pagination);
    // - "friends_leaderboard": a flat page of `query.friends` only (the
    //   follower of "follower_id" and whom they follow), ranked among them;
    // - "near_user_id": the flat page holding the player, or the player's
    //   row with "better_count" rows above and "worse_count" below it;
    // - the map ("geolocation"): a flat page of bests posted with a
    //   position, each with "lat", "lng" and its "distance" in km from the
    //   origin, within "radius" miles of it when one is given. The origin is
    //   "lat" / "lng", else, for "map_me" = "location", the player's own
    //   position on this leaderboard; without one every distance is 0 and
    //   the radius is not applied. "map_me" = "no" leaves the player's own
    //   row out; "location" and "score" keep it even beyond the radius.
    // "across_leaderboards": the player's best on every active leaderboard
    // instead, each ranked on its leaderboard (flat, no pagination).
    Reply page(int userId, const Request& request, AchievementBoard& boards, const ScoreQuery& query);
    // GET leaderboards/<id>/high_scores/range/<start>/<delta>/<page>/<size>.xml:
    // the bests in [start + (page-1)·delta, start + page·delta), at most
    // <size> of them; an empty page past the last score.
    Reply range(const Request& request, AchievementBoard& boards);
    // GET client_applications/<app>/leaderboards.xml of a player: every
    // active, visible leaderboard with the player's best
    // ("current_user_high_score") and, given "compared_user_id", that
    // player's best ("compared_user_high_score"); a best nobody set is left
    // out.
    Reply leaderboards(int userId, const Request& request, AchievementBoard& boards);

    std::vector<ReceivedScore> received();
    int postCount();
    // A player's best on a leaderboard.
    std::optional<int64_t> best(int userId, const std::string& leaderboardId);
    // Sets a best directly (tests that need a filled leaderboard), posted at
    // `postedAt` (model time); an undated one counts in every time scope.
    // A `position` (latitude, longitude) puts it on the map.
    void setBest(int userId, const std::string& userName, const std::string& leaderboardId, int64_t score,
                 std::optional<int64_t> postedAt = std::nullopt,
                 std::optional<std::pair<double, double>> position = std::nullopt);
    // Gives a player's scores on a leaderboard attached data at `url` (a
    // file of the blob host, Model::putFile): their records carry it as
    // "blob_url". Nothing for a player without a score there.
    void setBlobUrl(int userId, const std::string& leaderboardId, const std::string& url);

private:
    struct Best {
        int64_t score = 0;
        std::string userName;
        std::optional<std::string> displayText;
        std::string blobUrl;
        std::optional<std::pair<double, double>> position;  // latitude, longitude
    };
    // One accepted score and when it was posted (nullopt: undated).
    struct Posted {
        int userId = 0;
        Best best;
        std::optional<int64_t> postedAt;
    };
    using Ranked = std::vector<std::pair<int, Best>>;
    Reply acrossLeaderboards(int userId, AchievementBoard& boards);
    // Players of a leaderboard, best first.
    Ranked rankedLocked(const std::string& leaderboardId, bool descending);
    // Players' bests among the scores posted since `since`, best first.
    Ranked rankedSinceLocked(const std::string& leaderboardId, bool descending, int64_t since);
    // A score record: "<element>" with the score's fields, then `extra`.
    std::string scoreXml(int userId, const Best& best, const LeaderboardDefinition& board, int rank,
                         const std::string& extra, const char* element = "high_score");

    std::function<std::string(int)> userFields_;
    std::mutex mutex_;
    std::map<std::string, std::map<int, Best>> boards_;   // leaderboard → user → best
    std::map<std::string, std::vector<Posted>> history_;  // leaderboard → accepted scores in order
    std::vector<ReceivedScore> received_;
    int posts_ = 0;
    int nextScoreId_ = 1;
};

}  // namespace testserver
