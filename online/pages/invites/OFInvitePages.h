#pragma once
// Registers the invitation pages for the controller loader: the sending
// flow ("SelectInviteType", "InviteFriends", "InviteComplete" and their
// headers and rows), the recipient pickers ("SelectFriendsToInvite",
// "SelectContactsToInvite", the contact rows) and the received invitations
// ("Invitations", "ViewInvite", the "Invite" row) and the overlay announcing
// one ("InviteNotification"). Main thread only.
#include "platform/ui/layout/ClassRegistry.h"

namespace OFInvitePages {

void registerClasses(ui::ClassRegistry& registry);

}  // namespace OFInvitePages
