/*
 * Finds the delegates that the dashboard's pages call. A container set through install takes
 * precedence; otherwise the running client's container is read afresh at each call, so nothing is
 * cached here. The functions for sending challenge operations build on the same lookup and first
 * ask whether the delegate implements the operation.
 */
#include "online/pages/game/OFGameDelegates.h"

#include "online/client/front/ZaruZudiv.h"

namespace OFGameDelegates {
namespace {

// Returns a reference to the static pointer, so install can assign through it and currentDelegates
// can read it.
const OFDelegatesContainer*& installedDelegates() {
    static const OFDelegatesContainer* installed = nullptr;
    return installed;
}

const OFDelegatesContainer* currentDelegates() {
    // The choice is made for the container as a whole. If an installed container has no brag
    // delegate, brag() gives null and does not turn to the client's.
    return installedDelegates() ? installedDelegates() : ZaruZudiv::delegates();
}

}  // namespace

ZaruZudivDelegate* game() {
    const OFDelegatesContainer* delegates = currentDelegates();
    return delegates ? delegates->zaruZudivDelegate : nullptr;
}

OFChallengeDelegate* challenge() {
    const OFDelegatesContainer* delegates = currentDelegates();
    return delegates ? delegates->challengeDelegate : nullptr;
}

OFBragDelegate* brag() {
    const OFDelegatesContainer* delegates = currentDelegates();
    return delegates ? delegates->bragDelegate : nullptr;
}

// Stores the pointer without taking ownership, so a container must be uninstalled with null before
// it is destroyed.
void install(const OFDelegatesContainer* delegates) {
    installedDelegates() = delegates;
}

bool challengeDelegateImplements(OFChallengeDelegate::Operation operation) {
    OFChallengeDelegate* delegate = challenge();
    return delegate && delegate->implements(operation);
}

// Does nothing when there is no delegate or it does not implement the operation. A new operation
// needs its own case here, since the switch has no default that would forward it.
void tellChallengeDelegate(OFChallengeDelegate::Operation operation) {
    OFChallengeDelegate* found = challenge();
    if (!found || !found->implements(operation)) return;
    OFChallengeDelegate& delegate = *found;
    using Op = OFChallengeDelegate::Operation;
    switch (operation) {
        case Op::userSentChallenges:
            delegate.userSentChallenges();
            break;
        case Op::sendChallengeScreenClosed:
            delegate.sendChallengeScreenClosed();
            break;
        case Op::completedChallengeScreenClosed:
            delegate.completedChallengeScreenClosed();
            break;
        case Op::userRestartedChallenge:
            delegate.userRestartedChallenge();
            break;
        case Op::createStrongerChallenge:
            delegate.createStrongerChallenge();
            break;
        case Op::userRestartedCreateChallenge:
            delegate.userRestartedCreateChallenge();
            break;
        case Op::userLaunchedChallenge:
            break;  // takes the challenge: the detail page calls it
    }
}

}  // namespace OFGameDelegates
