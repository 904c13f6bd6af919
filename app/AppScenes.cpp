/*
 * Fills one registry with the scenes of all the modules included here, by calling their
 * registration functions in a fixed order. The registry is passed on by reference and each call
 * adds to it, so the order of calls decides the order of the list.
 */
#include "app/AppScenes.h"

#include "app/AccountScenes.h"
#include "app/AchievementScenes.h"
#include "app/ChallengeScenes.h"
#include "app/ClientScenes.h"
#include "app/CommunityScenes.h"
#include "app/FanbaseScenes.h"
#include "app/FriendImportScenes.h"
#include "app/GameScenes.h"
#include "app/GameTabScenes.h"
#include "app/GamesScenes.h"
#include "app/InviteScenes.h"
#include "app/MessagingScenes.h"
#include "app/OwnTabScenes.h"
#include "app/PickerScenes.h"
#include "app/ScoreScenes.h"
#include "app/SettingsScenes.h"
#include "app/ShellScenes.h"
#include "app/SocialScenes.h"
#include "app/TestPattern.h"
#include "app/TickerScenes.h"
#include "app/UiScenes.h"
#include "app/WebScenes.h"

namespace app {

void registerAppScenes(SceneRegistry& registry) {
    registerGameScenes(registry);
    registerTestPatternScenes(registry);
    registerPickerScenes(registry);
    registerWebScenes(registry);
    registerUiScenes(registry);  // ends with the dashboard's first scene
    // From here on the calls add to the dashboard's group, so a module with scenes for an earlier
    // group belongs above this point.
    registerClientScenes(registry);
    registerFanbaseScenes(registry);
    registerTickerScenes(registry);
    registerGameTabScenes(registry);
    registerShellScenes(registry);
    registerScoreScenes(registry);
    registerGamesScenes(registry);
    registerAccountScenes(registry);
    registerSocialScenes(registry);
    registerOwnTabScenes(registry);
    registerCommunityScenes(registry);
    registerMessagingScenes(registry);
    // Separate from registerWebScenes above: this one is called among the dashboard's modules.
    registerWebPageScenes(registry);
    registerFriendImportScenes(registry);
    registerAchievementScenes(registry);
    registerChallengeScenes(registry);
    registerSettingsScenes(registry);
    registerInviteScenes(registry);
}

}  // namespace app
