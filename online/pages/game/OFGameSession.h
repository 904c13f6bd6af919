#pragma once
// What the game area's pages ask of the session: the client context (the
// program's current one, else the running client's), the running game's id
// and display name (the client's, else the stored local game's), whether a
// player is the local one and whether a challenge type belongs to the
// running game. Main thread only.
#include <string>

#include "online/client/front/OFClientContext.h"

class OFChallengeDefinition;
class OFUser;

namespace OFGameSession {

OFClientContext& context();
std::string localGameId();
std::string applicationDisplayName();
// The player is the session's local player (false without one).
bool isLocalPlayer(const OFUser* user);
// The type's game is the running one (false without a type).
bool isLocalGame(const OFChallengeDefinition* definition);

}  // namespace OFGameSession
