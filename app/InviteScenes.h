#pragma once
// The invitation pages in a framed page stack over the game's menu, with
// the invitation samples (no server): "invite-flow" (the type page: the
// invitation's icon and incentive text, a friend and two contacts picked),
// "people-picker" (the contact picker: three people added from the address
// book, two ticked) and "dashboard-invitations" (the invitations three
// drivers sent, the newest unviewed).
#include "app/SceneRegistry.h"

namespace app {

void registerInviteScenes(SceneRegistry& registry);

}  // namespace app
