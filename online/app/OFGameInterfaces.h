#pragma once
// What a game implements and is handed when it plugs into the online
// client: the delegates it may answer (ZaruZudivDelegate, the challenge and
// notification delegates and the others of the delegates' container) and
// the records they carry (a player, a challenge sent to the player, a high
// score). With OFRunningClient.h (the client started and stopped) and the
// achievement and high-score services a game reports to, it is the game's
// whole way into the online client: scripts/checks/layers.txt holds game/ to
// these headers.
#include "online/client/front/OFDelegatesContainer.h"
#include "online/client/resource/OFUser.h"
#include "online/services/challenges/OFChallengeRecords.h"
#include "online/services/scores/OFHighScore.h"
