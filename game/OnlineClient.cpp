#include "game/OnlineClient.h"

#include "online/services/achievements/OFAchievementService.h"
#include "online/services/scores/OFHighScoreService.h"

namespace game {

OnlineClient::OnlineClient(std::shared_ptr<OFSecretStore> secretStore)
    : secretStore_(std::move(secretStore)) {}

void OnlineClient::initialize(const ProductCredentials& credentials) {
    client_.start({credentials.key, credentials.secret, credentials.displayName, secretStore_});
}

void OnlineClient::launchDashboard() {
    client_.launchDashboard();
}

void OnlineClient::reportAchievement(const std::string& achievement, double percentComplete) {
    if (OFAchievementService* achievements = OFRunningClient::achievements())
        achievements->updateAchievement(achievement, percentComplete, true, OFDelegate(), OFDelegate());
}

void OnlineClient::postScore(const std::string& leaderboard, int64_t score) {
    if (OFHighScoreService* highScores = OFRunningClient::highScores())
        highScores->setHighScore(score, leaderboard, OFDelegate(), OFDelegate());
}

bool OnlineClient::isBusy() {
    return client_.isBusy();
}

void OnlineClient::shutdown() {
    client_.stop();
}

}  // namespace game
