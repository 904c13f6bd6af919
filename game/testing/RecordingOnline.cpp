/*
 * Takes the place of the online client and turns each call into a line of text that a test can
 * compare, sending nothing.
 */
#include "game/testing/RecordingOnline.h"

#include "platform/core/Format.h"

namespace game::testing {

RecordingOnline::RecordingOnline() {
    setOnline(this);
}

RecordingOnline::~RecordingOnline() {
    setOnline(nullptr);
}

void RecordingOnline::initialize(const ProductCredentials& credentials) {
    calls_.push_back("initialize");
    credentials_ = credentials;
    // Runs after the line and the credentials are stored, so the hook can read both.
    if (onInitialize) onInitialize();
}

void RecordingOnline::launchDashboard() {
    calls_.push_back("launchDashboard");
}

void RecordingOnline::postScore(const std::string& leaderboard, int64_t score,
                                const std::string& displayText) {
    calls_.push_back(core::format("postScore %s %lld", leaderboard.c_str(), static_cast<long long>(score)));
    // Score 12 with text "12 Kms" ends in: 12 "12 Kms".
    if (!displayText.empty()) calls_.back() += " \"" + displayText + "\"";
}

void RecordingOnline::reportAchievement(const std::string& achievement, double percentComplete) {
    calls_.push_back(core::format("reportAchievement %s %g", achievement.c_str(), percentComplete));
}

}  // namespace game::testing
