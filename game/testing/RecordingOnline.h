#pragma once
// A stand-in for the game's online seam that records each call in order, as
// one line ("initialize", "launchDashboard", "postScore LEADERBOARD SCORE",
// "reportAchievement ID PERCENT"), and keeps the credentials it was given.
// Installs itself for its lifetime (game::setOnline). Main thread.
#include <functional>
#include <string>
#include <vector>

#include "game/Online.h"

namespace game::testing {

class RecordingOnline : public Online {
public:
    RecordingOnline();
    ~RecordingOnline() override;
    RecordingOnline(const RecordingOnline&) = delete;
    RecordingOnline& operator=(const RecordingOnline&) = delete;

    void initialize(const ProductCredentials& credentials) override;
    void launchDashboard() override;
    void postScore(const std::string& leaderboard, int64_t score, const std::string& displayText) override;
    void reportAchievement(const std::string& achievement, double percentComplete) override;

    const std::vector<std::string>& calls() const { return calls_; }
    const ProductCredentials& credentials() const { return credentials_; }
    // Runs inside initialize() (to look at the game's state at that moment).
    std::function<void()> onInitialize;

private:
    std::vector<std::string> calls_;
    ProductCredentials credentials_;
};

}  // namespace game::testing
