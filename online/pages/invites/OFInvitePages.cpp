/*
 * Passes one class registry to each invitation page in turn; the contact picker's call also
 * registers its header and both contact row classes, which is why those have no line of their own
 * here.
 */
#include "online/pages/invites/OFInvitePages.h"

#include "online/pages/invites/OFInvitationsController.h"
#include "online/pages/invites/OFInviteFriendsController.h"
#include "online/pages/invites/OFInviteNotificationController.h"
#include "online/pages/invites/OFInvitePickers.h"
#include "online/pages/invites/OFSelectInviteTypeController.h"

void OFInvitePages::registerClasses(ui::ClassRegistry& registry) {
    OFSelectInviteTypeController::registerClasses(registry);
    OFInviteFriendsController::registerClasses(registry);
    OFSelectFriendsToInviteController::registerClasses(registry);
    OFSelectContactsToInviteController::registerClasses(registry);
    OFInvitationsController::registerClasses(registry);
    OFViewInviteController::registerClasses(registry);
    OFInviteNotificationController::registerClasses(registry);
}
