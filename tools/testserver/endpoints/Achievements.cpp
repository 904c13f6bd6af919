#include "tools/testserver/Endpoints.h"
#include "tools/testserver/endpoints/EndpointHelpers.h"

namespace testserver {

namespace {

// The player a live access token belongs to (0 for none).
const Endpoint kAchievements[] = {
    {"api", "POST", "users/@me/unlocked_achievements.xml", AuthClass::Token,
     [](Model& m, const Request& r, const oauth::Verdict& v) {
         return m.achievementBoard().unlock(endpoints::callerOf(m, v), r);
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
