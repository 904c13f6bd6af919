#pragma once
// The invitation pages in a framed page stack over the game's menu, with
// the invitation samples (no server): "invite-flow" (the type page: the
// invitation's icon and incentive text, a friend and two contacts picked),
// "people-picker" (the contact picker: three people added from the address
// book, two ticked), "invite-friends" (the friend picker, one ticked),
// "invite-compose" (the message over a friend and a contact),
// "invite-sent" (the confirmation), "dashboard-invitations" (the
// invitations three drivers sent, the newest unviewed) and
// "dashboard-invitation" (one invitation's web page).
#include "app/SceneRegistry.h"

namespace app {

void registerInviteScenes(SceneRegistry& registry);

}  // namespace app
