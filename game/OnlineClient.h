#pragma once
// The game's online seam over the real online client (ZaruZudiv): the
// default of game::online(). initialize() starts the client with the
// product's credentials and the display name, no settings and no delegates;
// without a settings file naming a server the client logs one line and
// sends nothing. The approval of the online features is asked with an alert
// ("Yes" / "No") until the dashboard's own screen exists. shutdown() ends
// the client (the application's termination).
//
// Score posts, achievements and the dashboard wait for their services:
// accepted and dropped for now. Main thread.
#include "game/Online.h"

namespace game {

class OnlineClient : public Online {
public:
    void initialize(const ProductCredentials& credentials) override;
    void launchDashboard() override {}
    void postScore(const std::string&, int64_t) override {}
    void reportAchievement(const std::string&, double) override {}
    void shutdown() override;
};

}  // namespace game
