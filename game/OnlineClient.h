#pragma once
// The game's online seam over the real online client (ZaruZudiv): the
// default of game::online(). initialize() starts the client with the
// product's credentials and the display name, no settings and no delegates;
// without a settings file naming a server the client logs one line and
// sends nothing. The approval of the online features is asked with an alert
// ("Yes" / "No") until the dashboard's own screen exists. shutdown() ends
// the client (the application's termination).
//
// initialize() registers the service table (OFServiceTable) and the
// owner-started services (the offline store, presence) before the client
// starts. The dashboard opens over the game (online/dashboard), whose
// banners and error screens the client then shows. Achievement reports go to the
// offline store (stored, then posted when a player is logged in; a report
// that is no progress is refused there), which initialize() registers with
// the client. Score posts go to the store's high-score service the same way
// (written, then posted in one batch when a player is logged in online, or
// after the next login). Main thread.
#include "game/Online.h"

namespace game {

class OnlineClient : public Online {
public:
    void initialize(const ProductCredentials& credentials) override;
    void launchDashboard() override;
    void postScore(const std::string& leaderboard, int64_t score) override;
    void reportAchievement(const std::string& achievement, double percentComplete) override;
    bool isBusy() override;
    void shutdown() override;
};

}  // namespace game
