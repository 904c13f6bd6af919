// Score posts, leaderboard pages and the leaderboard list (ScoreBoard), with
// blob upload parameters for new bests that carry a blob.
#include <cstdlib>

#include "tools/testserver/Endpoints.h"
#include "tools/testserver/ScoreBoard.h"
#include "tools/testserver/endpoints/EndpointHelpers.h"

namespace testserver {

namespace {

// A post is made playing the game: the caller plays it now.
Reply postScores(Model& m, const Request& r, const oauth::Verdict& v) {
    const int user = endpoints::callerOf(m, v);
    if (!m.appId().empty()) m.social().playNow(user, m.appId());
    return m.scoreBoard().post(user, m.userName(user).value_or(""), r, m.achievementBoard(), m.cloudBlobs(),
                               m.now());
}

// A page of a leaderboard; the friends' page takes the follower of
// "follower_id" ("me": the caller) and whom they follow.
Reply readScores(Model& m, const Request& r, const oauth::Verdict& v) {
    const int caller = endpoints::callerOf(m, v);
    ScoreQuery query;
    query.now = m.now();
    const std::string* follower = r.param("follower_id");
    const int friendsOf =
        !follower || *follower == "me" || *follower == "@me" ? caller : std::atoi(follower->c_str());
    query.friends = m.social().followedBy(friendsOf);
    query.friends.push_back(friendsOf);
    return m.scoreBoard().page(caller, r, m.achievementBoard(), query);
}

Reply readRange(Model& m, const Request& r, const oauth::Verdict&) {
    return m.scoreBoard().range(r, m.achievementBoard());
}

Reply listLeaderboards(Model& m, const Request& r, const oauth::Verdict& v) {
    return m.scoreBoard().leaderboards(endpoints::callerOf(m, v), r, m.achievementBoard());
}

Reply invalidateBlob(Model&, const Request&, const oauth::Verdict&) {
    return Reply::xml("<resources/>");
}

const Endpoint kHighScores[] = {
    {"api", "POST", "high_scores/:id/invalidate_blob.xml", AuthClass::Token, invalidateBlob},
    {"api", "GET", "leaderboards/:id/high_scores/range/:start/:delta/:page/:size", AuthClass::Token,
     readRange},
    {"api", "POST", "client_applications/@me/high_scores.xml", AuthClass::Token, postScores},
    {"api", "GET", "client_applications/@me/high_scores.xml", AuthClass::Token, readScores},
    {"api", "GET", "client_applications/:app/leaderboards.xml", AuthClass::Token, listLeaderboards},
};

}  // namespace

std::span<const Endpoint> highScoreEndpoints() {
    return kHighScores;
}

}  // namespace testserver
