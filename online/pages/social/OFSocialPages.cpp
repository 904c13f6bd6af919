/*
 * Registers the social area's classes by handing one registry to each page or row class in turn.
 * Nothing is kept here: each class names its own entries, outlets and properties. A new page of
 * this area needs its include above and its line in the function below.
 */
#include "online/pages/social/OFSocialPages.h"

#include "online/pages/social/OFFindUserController.h"
#include "online/pages/social/OFFriendPickerController.h"
#include "online/pages/social/OFFriendsController.h"
#include "online/pages/social/OFFullScreenImportFriendsMessage.h"
#include "online/pages/social/OFImportFriendsController.h"
#include "online/pages/social/OFMyRuzezController.h"
#include "online/pages/social/OFProfileController.h"
#include "online/pages/social/OFSelectProfilePictureController.h"
#include "online/pages/social/OFSendSocialNotificationController.h"
#include "online/pages/social/OFUserCells.h"
#include "online/pages/social/OFWhosPlayingController.h"

void OFSocialPages::registerClasses(ui::ClassRegistry& registry) {
    OFProfileController::registerClasses(registry);
    // Covers the whole family of player rows, OFWhosPlayingCell included, so the next line has
    // just the page to register.
    OFUserCell::registerClasses(registry);
    OFWhosPlayingController::registerClasses(registry);
    OFImportFriendsController::registerClasses(registry);
    OFFullScreenImportFriendsMessage::registerClasses(registry);
    OFSendSocialNotificationController::registerClasses(registry);
    OFFriendPickerController::registerClasses(registry);
    OFMyRuzezController::registerClasses(registry);
    OFFriendsController::registerClasses(registry);
    OFFindUserController::registerClasses(registry);
    OFSelectProfilePictureController::registerClasses(registry);
}
