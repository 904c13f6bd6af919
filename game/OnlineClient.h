#pragma once
// The game's online seam over the real online client: the default of
// game::online(). initialize() starts the running client
// (online/app/OFRunningClient.h) with the product's credentials and the
// display name; without a settings file naming a server the client logs one
// line and sends nothing. shutdown() stops it (the application's
// termination). The running client installs the dashboard over the game,
// whose banners, error screens and approval alert the client then shows.
//
// Achievement reports go to the offline store's achievement service (stored,
// then posted when a player is logged in; a report that is no progress is
// refused there). Score posts go to the store's high-score service the same
// way (written, then posted in one batch when a player is logged in online,
// or after the next login). Both are dropped while no store is open. The
// client tells the game of the session through OnlineClientDelegate, and a
// started or restarted challenge starts a run (game/ChallengeRuns.h). Main
// thread.
#include <memory>

#include "game/ChallengeRuns.h"
#include "game/Online.h"
#include "online/app/OFGameInterfaces.h"
#include "online/app/OFRunningClient.h"

namespace game {

// The game's answers to the online client. The data attached to a score,
// downloaded from the high-score page's row, is logged with its size and
// the score it came with: the game keeps nothing of another player's drive.
class OnlineClientDelegate : public ZaruZudivDelegate {
public:
    void userDownloadedBlob(const std::string& blob, OFHighScore& score) override;
};

class OnlineClient : public Online {
public:
    // `secretStore`: where the client keeps its tokens (null: the platform's).
    explicit OnlineClient(std::shared_ptr<OFSecretStore> secretStore = nullptr);

    void initialize(const ProductCredentials& credentials) override;
    void launchDashboard() override;
    void postScore(const std::string& leaderboard, int64_t score, const std::string& displayText) override;
    void reportAchievement(const std::string& achievement, double percentComplete) override;
    bool isBusy() override;
    void shutdown() override;

private:
    std::shared_ptr<OFSecretStore> secretStore_;
    OnlineClientDelegate delegate_;
    ChallengeRuns challenges_;
    OFRunningClient client_;
};

}  // namespace game
