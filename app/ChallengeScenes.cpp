#include "app/ChallengeScenes.h"

#include "app/SamplePage.h"
#include "app/ScoreScenes.h"
#include "app/UiHost.h"
#include "online/client/front/OFClientContext.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/dashboard/dashboard/OFScreenRequests.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/pages/game/OFChallengeDetailController.h"
#include "online/pages/game/OFChallengeListController.h"
#include "online/pages/game/OFCompletedChallengeHeaderController.h"
#include "online/pages/game/OFSelectAchievementToShareController.h"
#include "online/pages/game/OFSendChallengeController.h"
#include "online/pages/samples/OFAchievementSamples.h"
#include "online/pages/samples/OFChallengeSamples.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "online/pages/social/OFSendSocialNotificationController.h"
#include "online/services/challenges/OFChallengeService.h"
#include "online/services/users/OFCredentials.h"

namespace app {
namespace {

// The session the scenes show: online in the game "623" ("Varnotrek") as
// the local player "1001".
class ChallengeSceneSession : public OFClientContext {
public:
    bool isOnline() override { return true; }
    std::string clientApplicationId() override { return OFChallengeSamples::kGameId; }
    std::string lastLoggedInUserId() override { return OFChallengeSamples::kLocalPlayerId; }
    core::Ref<OFGameProfilePageInfo> localGameProfileInfo() override {
        return OFDashboardSamples::gameProfileInfo();
    }
};

// The posting page's reply for a player who linked Twitter only.
core::Ref<OFPaginatedSeries> twitterLinkedOnly() {
    core::Ref<OFUsersCredential> twitter = OFUsersCredential::credential();
    twitter->setText("credential_type", "twitter");
    twitter->setText("is_linked", "true");
    core::Ref<OFPaginatedSeries> linked = OFPaginatedSeries::paginatedSeries();
    linked->addObject(twitter.get());
    return linked;
}

// The page `makeRoot` makes at the root of a framed stack, settled by
// `settle`, in the scenes' session.
UiHost::Build challengeStack(PageMaker makeRoot, PageSettler settle = nullptr) {
    static ChallengeSceneSession* session = new ChallengeSceneSession;  // outlives the scene's pages
    return inClientContext(*session, dashboardPageStack(std::move(makeRoot), std::move(settle)));
}

// The challenge list by its list type: the pending challenges, or under the
// History tab the player's results per type.
core::Ref<ui::ViewController> pendingList() {
    core::Ref<OFChallengeListController> made = OFPages::load<OFChallengeListController>();
    if (!made) return made;
    made->setClientApplicationId(OFChallengeSamples::kGameId);
    const OFChallengeListController* list = made.get();  // the page holds its source
    return answeringPage(made, [list] {
        return list->listType() == OFChallengeListController::Types ? OFChallengeSamples::types()
                                                                    : OFChallengeSamples::pending();
    });
}

void pushDetail(ui::ViewController* list) {
    OFFramedNavigationController* stack = framedStackOf(list);
    core::Ref<OFChallengeDetailController> detail =
        samplePage<OFChallengeDetailController>(&OFChallengeSamples::receivers);
    if (!stack || !detail) return;
    detail->setClientApplicationId(OFChallengeSamples::kGameId);
    detail->setChallengeId("777");
    stack->pushViewController(detail.get(), false);
}

core::Ref<ui::ViewController> sendPage() {
    core::Ref<OFSendChallengeController> page =
        samplePage<OFSendChallengeController>([] { return OFChallengeSamples::friends(); });
    if (!page) return page;
    page->setTitle("Challenge Friends");
    page->setChallengeText("Drive further than 12.4 km in one run.");
    page->setChallengeDefinition(OFChallengeSamples::definition(0).get());
    OFScreenRequests::addCloseButton(*page);  // as the challenge service shows it
    return page;
}

// The answering form after Bo's challenge was won on the second attempt:
// the result to send back, Bo ticked by the header.
core::Ref<ui::ViewController> resultPage() {
    core::Ref<OFSendChallengeController> page =
        samplePage<OFSendChallengeController>([] { return OFChallengeSamples::friends(); });
    if (!page) return page;
    page->setTitle("Challenge Result");
    page->setIsCompleted(true);
    page->setUserChallenge(OFChallengeSamples::wonCopy().get());
    page->setChallengeText("Reach the third bridge in under 1:48.");
    page->setResultData("run-7781");
    OFScreenRequests::addCloseButton(*page);  // as the challenge service shows it
    return page;
}

// The completed header on its own, as the challenge service shows a lost
// one-attempt challenge: loaded by name with its title and the record.
core::Ref<ui::ViewController> completedHeaderPage() {
    core::Ref<ui::ViewController> page =
        OFScreenRequests::load({OFCompletedChallengeHeaderController::kName,
                                {{"title", OFChallengeService::kResultTitle}},
                                {{"challenge", OFChallengeSamples::shortOneShotCopy()}}});
    if (page) OFScreenRequests::addCloseButton(*page);
    return page;
}

// Two friends ticked once the list is in.
void tickTwoFriends(ui::ViewController* shown) {
    auto* page = dynamic_cast<OFSendChallengeController*>(shown);
    if (!page) return;
    for (int row : {0, 2})
        if (auto* user = dynamic_cast<OFUser*>(page->recordAtIndexPath({0, row})))
            page->toggleSelectionOfUser(user);
}

// The achievement picker over the local player's sample achievements.
core::Ref<ui::ViewController> achievementPicker() {
    core::Ref<OFSelectAchievementToShareController> page =
        samplePage<OFSelectAchievementToShareController>(&OFAchievementSamples::localPlayersPage);
    if (page) page->setTitle("Share");
    return page;
}

core::Ref<ui::ViewController> postingPage() {
    core::Ref<OFSendSocialNotificationController> page =
        samplePage<OFSendSocialNotificationController>(&twitterLinkedOnly);
    page->setTitle("Post");
    return page;
}

void prefillPost(ui::ViewController* shown) {
    auto* page = dynamic_cast<OFSendSocialNotificationController*>(shown);
    if (!page) return;
    page->setPrepopulatedText(std::string("I unlocked the achievement First Kilometre in Varnotrek."),
                              std::string("Your turn!"));
    page->setImageType("achievement_definitions", "101", std::nullopt);
    page->setImageUrl(std::nullopt, std::string("OFUnlockedAchievementIcon.png"));
}

}  // namespace

void registerChallengeScenes(SceneRegistry& registry) {
    registry.startGroup(kDashboardGroup);
    registry.add("dashboard-challenges",
                 "the pending challenges: four friends' challenges, Bo's still new, under the Pending and "
                 "History tabs",
                 [] { return menuSceneWithUi(challengeStack(pendingList)); });
    registry.add(
        "dashboard-challenge-detail",
        "Bo's Race to the Bridge: the challenge in its frame, Start Challenge, and who else received it",
        [] { return menuSceneWithUi(challengeStack(pendingList, pushDetail)); });
    registry.add(
        "send-challenge",
        "Challenge Friends: Beat My Distance with a message field and Send, two of five friends ticked",
        [] { return menuSceneWithUi(challengeStack(sendPage, tickTwoFriends)); });
    registry.add("send-challenge-result",
                 "Challenge Result: Bo's Race to the Bridge won in 1:48, a message field and Send Result As "
                 "Challenge, Bo ticked among five friends",
                 [] { return menuSceneWithUi(challengeStack(resultPage)); });
    registry.add("challenge-completed",
                 "Challenge Result over the game: Di's one-attempt Beat My Distance lost at 11.9 km, OK "
                 "to close, Cancel in the bar",
                 [] { return menuSceneWithUi(challengeStack(completedHeaderPage)); });
    registry.add("share-achievement",
                 "choosing what to share: all achievements (2 out of 5) and the two unlocked ones",
                 [] { return menuSceneWithUi(challengeStack(achievementPicker)); });
    registry.add(
        "post-social",
        "posting to the social networks: the prepared line and message, Twitter ticked, Fanbase to connect",
        [] { return menuSceneWithUi(challengeStack(postingPage, prefillPost)); });
}

}  // namespace app
