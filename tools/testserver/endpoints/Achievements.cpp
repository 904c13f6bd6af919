#include "tools/testserver/Endpoints.h"

namespace testserver {

namespace {

// The player a live access token belongs to (0 for none).
int playerOf(Model& m, const oauth::Verdict& v) {
    return m.userForAccessToken(v.token).value_or(0);
}

const Endpoint kAchievements[] = {
    {"api", "POST", "users/@me/unlocked_achievements.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict& v) {
         return m.achievementBoard().unlock(playerOf(m, v), r);
     }},
    {"api", "GET", "client_applications/@me/achievement_definitions.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict& v) {
         return m.achievementBoard().definitions(playerOf(m, v), r);
     }},
};

}  // namespace

std::span<const Endpoint> achievementEndpoints() {
    return kAchievements;
}

}  // namespace testserver
