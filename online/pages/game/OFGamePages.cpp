/*
 * Passes one class registry to the registerClasses of each game-area page class and of the
 * featured-game cell. OFGameProfileController's, for one, adds a class name, a parent class and a
 * function that makes a new page, and its setPushControllerData later asks the registry about a
 * page's kind by such names.
 */
#include "online/pages/game/OFGamePages.h"

#include "online/pages/game/OFAchievementListController.h"
#include "online/pages/game/OFChallengeDetailController.h"
#include "online/pages/game/OFChallengeListController.h"
#include "online/pages/game/OFFanClubController.h"
#include "online/pages/game/OFFavoriteThisGameController.h"
#include "online/pages/game/OFFeaturedGameCell.h"
#include "online/pages/game/OFGameProfileController.h"
#include "online/pages/game/OFHighScoreController.h"
#include "online/pages/game/OFHighScoreMapViewController.h"
#include "online/pages/game/OFLeaderboardController.h"
#include "online/pages/game/OFPlayedGameController.h"
#include "online/pages/game/OFSelectAchievementToShareController.h"
#include "online/pages/game/OFSendChallengeController.h"

// What is registered stays with each class, so a page added to the game area needs only its
// include and one line here.
void OFGamePages::registerClasses(ui::ClassRegistry& registry) {
    OFAchievementListController::registerClasses(registry);
    OFGameProfileController::registerClasses(registry);
    OFLeaderboardController::registerClasses(registry);
    OFHighScoreController::registerClasses(registry);
    OFChallengeListController::registerClasses(registry);
    OFChallengeDetailController::registerClasses(registry);
    OFSendChallengeController::registerClasses(registry);
    OFSelectAchievementToShareController::registerClasses(registry);
    OFPlayedGameController::registerClasses(registry);
    OFFeaturedGameCell::registerClasses(registry);
    OFFanClubController::registerClasses(registry);
    OFFavoriteThisGameController::registerClasses(registry);
    OFHighScoreMapViewController::registerClasses(registry);
}
