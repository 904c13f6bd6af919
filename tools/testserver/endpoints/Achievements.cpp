#include "tools/testserver/Endpoints.h"
#include "tools/testserver/endpoints/EndpointHelpers.h"

namespace testserver {

namespace {

// The player a live access token belongs to (0 for none).
const Endpoint kAchievements[] = {
    {"api", "POST", "users/@me/unlocked_achievements.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict& v) {
         // A completed achievement's points join the player's gamer score in the game.
         const int player = endpoints::callerOf(m, v);
         int earned = 0;
         Reply reply = m.achievementBoard().unlock(player, r, &earned);
         if (earned && !m.appId().empty()) m.social().addGamerscore(player, m.appId(), earned);
         return reply;
     }},
    {"api", "GET", "client_applications/@me/achievement_definitions.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict& v) {
         return m.achievementBoard().definitions(endpoints::callerOf(m, v), r);
     }},
};

}  // namespace

std::span<const Endpoint> achievementEndpoints() {
    return kAchievements;
}

}  // namespace testserver
