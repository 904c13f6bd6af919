/*
 * Turns an online challenge into a run with a distance to beat and hands back how it went. A
 * launch reads the target from the challenge's data and starts a scene; a restart starts another
 * against the same target. When such a run ends, its callback completes the challenge and keeps
 * the run until the result screen closes, and only then does the high-score step follow. The
 * challenge, target and ended run sit in one shared block, which the callback reaches through a
 * weak pointer.
 */
#include "game/ChallengeRuns.h"

#include <cstdlib>

#include "engine/director/CCDirector.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/TextEscapes.h"

namespace game {

ChallengeRuns::ChallengeRuns() : attempts_(std::make_shared<Attempts>()) {}

std::optional<int32_t> ChallengeRuns::distanceOf(const std::string& data) {
    constexpr size_t kMostDigits = 6;  // a million kilometres is beyond any run
    // Six digits at most, so the number fits in 32 bits. "0042" gives 42, while "000", "12a" and
    // "-5" give nothing.
    if (data.empty() || data.size() > kMostDigits) return std::nullopt;
    for (char c : data)
        if (c < '0' || c > '9') return std::nullopt;
    const int32_t km = static_cast<int32_t>(std::strtol(data.c_str(), nullptr, 10));
    return km > 0 ? std::optional<int32_t>(km) : std::nullopt;
}

OFChallengeToUser::Result ChallengeRuns::resultOf(int32_t km, int32_t target) {
    if (km > target) return OFChallengeToUser::Won;
    return km == target ? OFChallengeToUser::Tied : OFChallengeToUser::Lost;
}

std::string ChallengeRuns::resultDescription(int32_t km, int32_t target) {
    switch (resultOf(km, target)) {
        case OFChallengeToUser::Won:
            // The doubled percent sign leaves a plain %@ in the text: 12 km against 10 gives "%@
            // drove 12 km and won!".
            return core::format("%%@ drove %d km and won!", km);
        case OFChallengeToUser::Tied:
            return core::format("%%@ drove %d km: a tie.", km);
        default:
            return core::format("%%@ ran out of road at %d km.", km);
    }
}

std::string ChallengeRuns::challengeText(int32_t km) {
    return core::format("Drive farther than %d km in one run.", km);
}

bool ChallengeRuns::implements(Operation operation) const {
    return operation == Operation::userLaunchedChallenge || operation == Operation::userRestartedChallenge ||
           operation == Operation::completedChallengeScreenClosed;
}

void ChallengeRuns::userLaunchedChallenge(OFChallengeToUser& challenge, const std::string* data) {
    attempts_->endedRun = nullptr;
    const std::optional<int32_t> target = data ? distanceOf(*data) : std::nullopt;
    if (target) {
        // Holds the challenge beyond this call, since runEnded needs it when the run is over.
        attempts_->challenge = core::keepAlive(&challenge);
        attempts_->target = *target;
    } else {
        constexpr size_t kShownBytes = 40;
        const std::string shown = data ? core::quotedLiteral(std::string_view(*data).substr(0, kShownBytes))
                                       : std::string("(none)");
        core::log("Varnotrek: the challenge's data %s is no distance to beat; the run is a plain one",
                  shown.c_str());
        // Without this, the plain run would be played against the challenge of an earlier launch.
        attempts_->challenge = nullptr;
    }
    startRun();
}

void ChallengeRuns::userRestartedChallenge() {
    attempts_->endedRun = nullptr;
    startRun();
}

void ChallengeRuns::completedChallengeScreenClosed() {
    // Does nothing when no ended run is waiting.
    if (core::Ref<HelloWorld> run = std::move(attempts_->endedRun)) run->whetherScoreIsHigh();
}

void ChallengeRuns::startRun() {
    core::log("Varnotrek: challenge run started");
    core::Ref<CCScene> scene = HelloWorld::scene();
    HelloWorld* run = HelloWorld::layerOf(scene.get());
    if (run && attempts_->challenge) {
        // Weak, because the kept run holds this callback: a strong pointer would close a loop from
        // the attempts to the run and back. If the attempts are gone when the run ends, it goes
        // straight to the high-score step.
        std::weak_ptr<Attempts> weak = attempts_;
        run->setChallengeGoal({attempts_->target, [weak](HelloWorld& ended) {
                                   if (std::shared_ptr<Attempts> attempts = weak.lock())
                                       runEnded(*attempts, ended);
                                   else
                                       ended.whetherScoreIsHigh();
                               }});
    }
    CCDirector::sharedDirector()->replaceScene(scene);
}

void ChallengeRuns::runEnded(Attempts& attempts, HelloWorld& run) {
    OFChallengeToUser& challenge = *attempts.challenge;
    const int32_t km = run.state().distance;
    const OFChallengeToUser::Result result = resultOf(km, attempts.target);
    core::log("Varnotrek: challenge run ended at %d km against %d km: %s", km, attempts.target,
              OFChallengeToUser::resultText(result));
    challenge.resultDescription = resultDescription(km, attempts.target);
    challenge.completeWithResult(result);
    // Kept before the display call, so the run is already in place when the screen's closing is
    // reported.
    attempts.endedRun = core::keepAlive(&run);
    if (challenge.displayCompletionWithData(std::to_string(km), challengeText(km))) return;
    core::log("Varnotrek: the challenge's result is not sent: the online client is not running");
    // No screen will close in this case, so the run is let go and its high-score step is taken
    // here instead.
    attempts.endedRun = nullptr;
    run.whetherScoreIsHigh();
}

}  // namespace game
