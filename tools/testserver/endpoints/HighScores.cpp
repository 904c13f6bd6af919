// Score posts, leaderboard pages and the leaderboard list (ScoreBoard), with
// blob upload parameters for new bests that carry a blob.
#include "tools/testserver/Endpoints.h"
#include "tools/testserver/ScoreBoard.h"
#include "tools/testserver/endpoints/EndpointHelpers.h"

namespace testserver {

namespace {

Reply postScores(Model& m, const Request& r, const oauth::Verdict& v) {
    const int user = endpoints::callerOf(m, v);
    return m.scoreBoard().post(user, m.userName(user).value_or(""), r, m.achievementBoard(), m.cloudBlobs(),
                               m.now());
}

Reply readScores(Model& m, const Request& r, const oauth::Verdict& v) {
    return m.scoreBoard().page(endpoints::callerOf(m, v), r, m.achievementBoard());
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
