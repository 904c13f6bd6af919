#pragma once
// The game's delegates as the dashboard's pages reach
// them: the container installed here (tests, scenes), else the running
// client's (ZaruZudiv::delegates()). Null when there is none. Borrowed: the
// game (or the test) keeps them alive.
//
// tellChallengeDelegate sends an operation without arguments only when the
// delegate implements it; every optional call of the pages goes through it
// or asks implements() itself before calling.
//
// Main thread only.
#include "online/client/front/OFDelegatesContainer.h"

namespace OFGameDelegates {

ZaruZudivDelegate* game();
OFChallengeDelegate* challenge();
OFBragDelegate* brag();
// Null goes back to the running client's delegates.
void install(const OFDelegatesContainer* delegates);

bool challengeDelegateImplements(OFChallengeDelegate::Operation operation);
void tellChallengeDelegate(OFChallengeDelegate::Operation operation);

}  // namespace OFGameDelegates
