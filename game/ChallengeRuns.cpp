#include "game/ChallengeRuns.h"

#include "engine/director/CCDirector.h"
#include "game/HelloWorld.h"
#include "platform/core/Log.h"

namespace game {

bool ChallengeRuns::implements(Operation operation) const {
    return operation == Operation::userLaunchedChallenge || operation == Operation::userRestartedChallenge;
}

void ChallengeRuns::userLaunchedChallenge(OFChallengeToUser&, const std::string*) {
    startRun();
}

void ChallengeRuns::userRestartedChallenge() {
    startRun();
}

void ChallengeRuns::startRun() {
    core::log("Varnotrek: challenge run started");
    CCDirector::sharedDirector()->replaceScene(HelloWorld::scene());
}

}  // namespace game
