#pragma once
// The game's answer to the online client's challenge pages. A challenge the
// player starts ("Start Challenge", after the dashboard has closed) starts a
// run that shows what it must beat: the challenge's data, the challenger's
// distance in whole kilometres as decimal text ("3"), the only data this
// game reads or sends. At the run's game over the result goes to the
// challenge's copy: won (farther), tied (as far) or lost, with its text, is
// sent to the server, and the challenge service shows the completed-challenge
// screen ("Challenge Result") over the run. "Try Again" (a challenge of
// several attempts) starts the next attempt; closing the screen lets the run
// end as any run does (the best-ten list, then the high-score screen). A won
// attempt's data, sent back as a challenge, is its own distance.
//
// Data that is not a distance starts a plain run (logged): there is nothing
// to beat, and no result is sent. Without a running challenge service the
// result cannot go anywhere: the run ends as any run does (logged). Each
// start is logged ("Varnotrek: challenge run started"), and each result
// ("Varnotrek: challenge run ended at 2 km against 3 km: lose").
//
// Handed to the running client at its start (OFRunningClient::Start::
// challenges); the game keeps it for the client's whole run. The runs it
// starts hold only a weak link back to it. Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/HelloWorld.h"
#include "online/app/OFGameInterfaces.h"

namespace game {

class ChallengeRuns final : public OFChallengeDelegate {
public:
    ChallengeRuns();

    // The distance in a challenge's data: whole kilometres above 0 as
    // decimal digits only; null for anything else.
    static std::optional<int32_t> distanceOf(const std::string& data);
    // A run of `km` against a challenge of `target` km: Won, Tied or Lost.
    static OFChallengeToUser::Result resultOf(int32_t km, int32_t target);
    // The result's text, "%@" standing for the player; short enough for the
    // result's one line (the challenge's own text says what was to beat).
    static std::string resultDescription(int32_t km, int32_t target);
    // The text of the challenge a won attempt sends back.
    static std::string challengeText(int32_t km);

    bool implements(Operation operation) const override;
    void userLaunchedChallenge(OFChallengeToUser& challenge, const std::string* data) override;
    void userRestartedChallenge() override;
    void completedChallengeScreenClosed() override;

private:
    struct Attempts {
        core::Ref<OFChallengeToUser> challenge;  // the challenge played, kept between attempts
        int32_t target = 0;
        core::Ref<HelloWorld> endedRun;  // its result on screen, the run's own end waiting
    };
    // Replaces the shown screen with a new run, the challenge's when one is played.
    void startRun();
    static void runEnded(Attempts& attempts, HelloWorld& run);

    std::shared_ptr<Attempts> attempts_;
};

}  // namespace game
