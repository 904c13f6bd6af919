#pragma once
// The game's answer to the online client's challenge pages: a challenge the
// player starts ("Start Challenge", after the dashboard has closed) or tries
// again starts a run, the road's own, as PLAY does. Nothing else of the
// challenge reaches the game. Each start is logged
// ("Varnotrek: challenge run started").
//
// Handed to the running client at its start (OFRunningClient::Start::
// challenges); the game keeps it for the client's whole run. Main thread.
#include <string>

#include "online/client/front/OFDelegatesContainer.h"

namespace game {

class ChallengeRuns final : public OFChallengeDelegate {
public:
    bool implements(Operation operation) const override;
    void userLaunchedChallenge(OFChallengeToUser& challenge, const std::string* data) override;
    void userRestartedChallenge() override;

private:
    // Replaces the shown screen with a new run.
    static void startRun();
};

}  // namespace game
