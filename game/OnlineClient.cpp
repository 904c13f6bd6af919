#include "game/OnlineClient.h"

#include "online/services/achievements/OFAchievementService.h"
#include "online/services/scores/OFHighScoreService.h"
#include "platform/core/Log.h"

namespace game {

void OnlineClientDelegate::userDownloadedBlob(const std::string& blob, OFHighScore& score) {
    core::log("online: the data of %s's score %s arrived (%zu bytes)",
              score.user ? score.user->name().c_str() : "an unknown player", score.displayText().c_str(),
              blob.size());
}

OnlineClient::OnlineClient(std::shared_ptr<OFSecretStore> secretStore)
    : secretStore_(std::move(secretStore)) {}

void OnlineClient::initialize(const ProductCredentials& credentials) {
    // Banners (an unlocked achievement, a challenge) slide in along the
    // bottom: the score and the pause button sit along the top of the road.
    client_.start({credentials.key,
                   credentials.secret,
                   credentials.displayName,
                   secretStore_,
                   &delegate_,
                   &challenges_,
                   {{"ZaruZudivSettingNotificationPosition", int64_t(1)}}});
}

void OnlineClient::launchDashboard() {
    client_.launchDashboard();
}

void OnlineClient::reportAchievement(const std::string& achievement, double percentComplete) {
    if (OFAchievementService* achievements = OFRunningClient::achievements())
        achievements->updateAchievement(achievement, percentComplete, true, OFDelegate(), OFDelegate());
}

void OnlineClient::postScore(const std::string& leaderboard, int64_t score, const std::string& displayText) {
    OFHighScoreService::ScoreDetails details;
    if (!displayText.empty()) details.displayText = displayText;
    if (OFHighScoreService* highScores = OFRunningClient::highScores())
        highScores->setHighScore(score, leaderboard, details, OFDelegate(), OFDelegate());
}

bool OnlineClient::isBusy() {
    return client_.isBusy();
}

void OnlineClient::shutdown() {
    client_.stop();
}

}  // namespace game
