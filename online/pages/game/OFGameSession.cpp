/*
 * Resolves one client context for the game pages and answers their questions by comparing ids with
 * it. Nothing is cached here, so each answer follows whichever context is current at the time of
 * the call.
 */
#include "online/pages/game/OFGameSession.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/client/resource/OFUser.h"
#include "online/services/challenges/OFChallengeRecords.h"

namespace OFGameSession {

OFClientContext& context() {
    OFClientContext* current = OFClientContext::current();
    return current ? *current : ZaruZudiv::context();
}

std::string localGameId() {
    return context().clientApplicationId();
}

std::string applicationDisplayName() {
    std::string name = ZaruZudiv::applicationDisplayName();
    // The stored profile is read only when the client gives an empty name; without a profile the
    // result stays empty.
    if (name.empty())
        if (core::Ref<OFGameProfilePageInfo> game = context().localGameProfileInfo()) name = game->name();
    return name;
}

bool isLocalPlayer(const OFUser* user) {
    return user && user->isLocalUser(context().lastLoggedInUserId());
}

bool isLocalGame(const OFChallengeDefinition* definition) {
    return definition && definition->clientApplicationId == localGameId();
}

}  // namespace OFGameSession
