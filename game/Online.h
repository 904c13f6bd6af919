#pragma once
// The game's seam to the online client: initialisation with the product's
// credentials, the dashboard, score posts, achievements and the shutdown at
// the application's end. game::online() is the real client
// (game/OnlineClient.h); tests install game/testing/RecordingOnline.h to see
// what the game asked for.
//
// The product key and secret identify the game to the online service. They
// come from one place, the kernel settings' "product-key" and
// "product-secret" (OFSettings: the built-in values, replaced by
// VARNOTREK_PRODUCT_KEY and VARNOTREK_PRODUCT_SECRET or the settings file).
// They are never logged.
//
// Ownership: setOnline() does not take the stand-in; the caller keeps it
// alive until it restores the default (null). Main thread.
#include <cstdint>
#include <string>

namespace game {

struct ProductCredentials {
    std::string key;
    std::string secret;
    std::string displayName;
};

ProductCredentials productCredentials();

class Online {
public:
    virtual ~Online() = default;
    virtual void initialize(const ProductCredentials& credentials) = 0;
    virtual void launchDashboard() = 0;
    // `displayText`: how the score reads on the board's rows ("2 Kms"), as
    // the server answers it for the board; empty for a bare number.
    virtual void postScore(const std::string& leaderboard, int64_t score, const std::string& displayText) = 0;
    virtual void reportAchievement(const std::string& achievement, double percentComplete) = 0;
    // True while the client still has something of the player's to finish:
    // a login under way, or scores and unlocks the server has not confirmed
    // while it is reachable. A run that decides its own end waits on it for
    // a few seconds before the application ends.
    virtual bool isBusy() { return false; }
    // The application ends.
    virtual void shutdown() {}
};

Online& online();
// Installs `stand-in` (not owned); null restores the real client.
void setOnline(Online* standIn);

}  // namespace game
