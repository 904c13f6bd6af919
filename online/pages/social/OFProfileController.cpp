/*
 * Opens one player's profile page, fills it from a downloaded profile and carries out what its
 * buttons ask for. The page's context user, given when the page is pushed, decides nearly
 * everything: whose profile is asked for, how the lines read and which actions apply. Services are
 * looked up in viewWillAppear, so viewDidAppear can send the request; the answer goes through
 * setProfile, which stores the section headers that the games and friends buttons test later.
 * Requests follow one pattern: show the loading screen, send with a success and a failure
 * delegate, and hide the screen in whichever callback arrives.
 */
#include "online/pages/social/OFProfileController.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivNotifications.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFDashboardShortcuts.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/loader/OFPageContext.h"
#include "online/messaging/MessagingRecords.h"
#include "online/pages/OFPages.h"
#include "online/pages/social/OFFriendsController.h"
#include "online/pages/social/OFSelectProfilePictureController.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/navigation/NavigationItem.h"

namespace {

// Both players need an id to match: two records without one count as different, so a missing id
// can't stop a profile from opening.
bool sameUser(const OFUser* a, const OFUser* b) {
    return a && b && a->resourceId() && a->resourceId() == b->resourceId();
}

// The framed stack whose page the player sees (null: no dashboard stack).
OFFramedNavigationController* activeFramedStack() {
    // The stack is reached through the page that is visible now, and the cast leaves null when
    // that page sits on a plain navigation controller. showProfileForUser needs the framed kind
    // because its push also takes a context user.
    OFNavigationTarget* target = OFDashboard::activeNavigationTarget();
    ui::ViewController* visible = target ? target->visibleViewController() : nullptr;
    return visible ? dynamic_cast<OFFramedNavigationController*>(visible->navigationController()) : nullptr;
}

// "You have" for the local player, "<name> has" for another.
std::string subjectAndVerb(const std::string& name, bool localUser) {
    return localUser ? "You have" : name + " has";
}

// Logs a missing service by name and returns null, so callers test the reference before use. The
// temporary string in the log call lives until that call has returned, which keeps its c_str()
// valid.
template <class Service>
core::Ref<Service> runningService() {
    Service* service = OFClientServices::get<Service>();
    if (!service)
        core::log("OFProfileController: no %s is running", std::string(Service::kServiceName).c_str());
    return core::keepAlive(service);
}

}  // namespace

// --- making and showing -------------------------------------------------------------------------

void OFProfileController::registerClasses(ui::ClassRegistry& r) {
    // The constructor is protected, so the page is made by a lambda written inside this member,
    // which has access to it.
    r.add<OFProfileController, ui::ViewController>(
         "OFProfileController", [] { return core::Ref<OFProfileController>(new OFProfileController); })
        .outlet("friendsSubtextLabel", &OFProfileController::setFriendsSubtextLabel)
        .outlet("gamesSubtextLabel", &OFProfileController::setGamesSubtextLabel)
        .outlet("actionPanelView", &OFProfileController::setActionPanelView)
        .outlet("toggleFriendButton", &OFProfileController::setToggleFriendButton)
        .action("onToggleFollowing", &OFProfileController::onToggleFollowing)
        .action("onInstantMessage", &OFProfileController::onInstantMessage)
        .action("onFlag", &OFProfileController::onFlag)
        .action("onGamesClicked", &OFProfileController::onGamesClicked)
        .action("onFriendsClicked", &OFProfileController::onFriendsClicked);
    // The button class is added only when the registry doesn't have it yet, since another page may
    // have registered it first.
    if (!r.find("OFGreenBorderedButton")) OFDefaultButton::registerClasses(r);
}

void OFProfileController::showProfileForUser(OFUser* user) {
    OFFramedNavigationController* nav = activeFramedStack();
    if (!user || !nav) {
        // The message names what is missing; without a user it says "player", even if there is no
        // stack either.
        core::log("OFProfileController: no %s to show a profile on", user ? "dashboard stack" : "player");
        return;
    }
    // Null here means the profile is already visible or the page did not load, and in both cases
    // the stack stays as it is. The third argument makes the user the new page's context, which
    // the rest of this class reads through getPageContextUser.
    if (core::Ref<OFProfileController> page = getProfileControllerForUser(user, nav))
        nav->pushViewController(page.get(), true, user);
}

core::Ref<OFProfileController> OFProfileController::getProfileControllerForUser(
    OFUser* user, ui::NavigationController* nav) {
    if (!user) return nullptr;
    ui::ViewController* visible = nav ? nav->visibleViewController() : nullptr;
    // Only the visible page is compared, so the same player's profile may still lie deeper in the
    // stack. A null `nav` skips the check and a page is always asked for.
    if (auto* shown = dynamic_cast<OFProfileController*>(visible);
        shown && sameUser(shown->getPageContextUser(), user))
        return nullptr;
    core::Ref<OFProfileController> page = OFPages::load<OFProfileController>();
    if (!page) return nullptr;
    // This title lasts until viewWillAppear, which sets the longer "'s Profile" form from the
    // context user.
    page->setTitle(user->name());
    return page;
}

// --- texts --------------------------------------------------------------------------------------

std::string OFProfileController::friendsLine(const std::string& name, bool localUser, uint32_t count) {
    const std::string subject = subjectAndVerb(name, localUser);
    // Zero needs its own wording, as the subject already ends in the verb: for the local player 0
    // gives "You have not added any friends", 1 gives "You have 1 friend" and 2 gives "You have 2
    // friends".
    if (count == 0) return subject + " not added any friends";
    return subject + " " + std::to_string(count) + (count > 1 ? " friends" : " friend");
}

std::string OFProfileController::gamesLine(const std::string& name, bool localUser, uint32_t count) {
    const std::string subject = subjectAndVerb(name, localUser);
    // Built like friendsLine, with "played" after the verb: 1 gives "You have played 1 game", 3
    // gives "You have played 3 games".
    if (count == 0) return subject + " not played any games";
    return subject + " played " + std::to_string(count) + (count > 1 ? " games" : " game");
}

// --- outlets ------------------------------------------------------------------------------------

void OFProfileController::setFriendsSubtextLabel(ui::View* view) {
    // The outlet hands over a plain view; one of another class becomes null here, and setProfile
    // then skips the line.
    m_friendsSubtextLabel = core::keepAlive(dynamic_cast<ui::Label*>(view));
}

void OFProfileController::setGamesSubtextLabel(ui::View* view) {
    m_gamesSubtextLabel = core::keepAlive(dynamic_cast<ui::Label*>(view));
}

void OFProfileController::setToggleFriendButton(ui::View* view) {
    m_toggleFriendButton = core::keepAlive(dynamic_cast<OFDefaultButton*>(view));
}

// --- appearing and the download -----------------------------------------------------------------

// Once, before the page first shows (a page from its interface file gets
// its view without viewDidLoad).
void OFProfileController::lookUpServices() {
    if (m_servicesLookedUp) return;
    // Set before the lookups and whatever they find, so a missing service is logged once per page
    // and not at each appearance. It also stays missing for this page.
    m_servicesLookedUp = true;
    if (!m_profileService) m_profileService = runningService<OFProfileService>();
    if (!m_friendsService) m_friendsService = runningService<OFFriendsService>();
    if (!m_conversationService) m_conversationService = runningService<messaging::OFConversationService>();
    if (!m_abuseReportService) m_abuseReportService = runningService<OFAbuseReportService>();
}

void OFProfileController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    lookUpServices();
    const OFUser* user = getPageContextUser();
    setTitle(user ? core::withObject("%@'s Profile", user->name()) : std::string(kName));
}

void OFProfileController::viewDidAppear(bool animated) {
    OFViewController::viewDidAppear(animated);
    // One header is enough to count as loaded. After a failure, or an answer with neither section,
    // both are still null and the next appearance asks again.
    if (m_friendsInfo || m_gamesInfo) return;
    const OFUser* user = getPageContextUser();
    showLoadingScreen();
    // Made before the check so that a missing service or user ends in the same callback as a
    // failed request, which takes the loading screen down again.
    const OFDelegate failed(this, CORE_SELECTOR(OFProfileController, profileDownloadFailed));
    if (!m_profileService || !user) {
        failed.invoke(nullptr);
        return;
    }
    m_profileService->getProfileForUser(
        user->userId(), OFDelegate(this, CORE_SELECTOR(OFProfileController, profileDownloadSucceeded)),
        failed);
}

void OFProfileController::profileDownloadSucceeded(core::Object* result, core::Object*) {
    hideLoadingScreen();
    // A result of another type casts to null; setProfile then clears both headers and writes the
    // lines for a count of 0.
    setProfile(dynamic_cast<OFPaginatedSeries*>(result));
}

void OFProfileController::setProfile(OFPaginatedSeries* sections) {
    // Cleared first so that a section absent from the new profile doesn't keep its old count. With
    // a "friends" section of 2 and no "games" section, the local player reads "You have 2 friends"
    // and "You have not played any games".
    m_friendsInfo = nullptr;
    m_gamesInfo = nullptr;
    if (sections) {
        for (const auto& object : sections->objects()) {
            auto* section = dynamic_cast<OFTableSectionDescription*>(object.get());
            // Identifier and page may each be absent, and both are dereferenced below.
            if (!section || !section->identifier || !section->page) continue;
            if (*section->identifier == "friends") m_friendsInfo = core::keepAlive(section->page->header());
            if (*section->identifier == "games") m_gamesInfo = core::keepAlive(section->page->header());
        }
    }
    OFUser* user = getPageContextUser();
    // A page without a context user is treated as the local player's, which hides the action
    // panel, whose buttons need another player.
    const bool local = !user || user->isLocalUser();
    if (m_actionPanelView) m_actionPanelView->setHidden(local);
    updateFriendButtonState(user && user->followedByLocalUser());
    const std::string name = user ? user->name() : std::string();
    if (m_friendsSubtextLabel)
        m_friendsSubtextLabel->setText(
            friendsLine(name, local, m_friendsInfo ? m_friendsInfo->totalObjects() : 0));
    if (m_gamesSubtextLabel)
        m_gamesSubtextLabel->setText(gamesLine(name, local, m_gamesInfo ? m_gamesInfo->totalObjects() : 0));
}

void OFProfileController::profileDownloadFailed(core::Object*, core::Object*) {
    hideLoadingScreen();
}

// --- following ----------------------------------------------------------------------------------

OFUser* OFProfileController::otherPlayer() const {
    OFUser* user = getPageContextUser();
    return user && !user->isLocalUser() ? user : nullptr;
}

void OFProfileController::updateFriendButtonState(bool following) {
    if (!m_toggleFriendButton) return;
    OFDefaultButton::setupButton(*m_toggleFriendButton, following ? OFDefaultButton::Dress::RedBordered
                                                                  : OFDefaultButton::Dress::GreenBordered);
    const char* title = following ? kUnfollowTitle : kFollowTitle;
    // The title is set for each of these states so that the button doesn't show the opposite
    // action while pressed or disabled.
    for (const ui::ControlState state :
         {ui::ControlStateBit::Normal, ui::ControlStateBit::Highlighted, ui::ControlStateBit::Disabled})
        m_toggleFriendButton->setTitle(std::string(title), state);
}

void OFProfileController::onToggleFollowing() {
    OFUser* player = otherPlayer();
    if (!player) return;
    showLoadingScreen();
    const OFDelegate changed(this, CORE_SELECTOR(OFProfileController, onFollowChangedState));
    const OFDelegate failed(this, CORE_SELECTOR(OFProfileController, onFollowFailedChangingState));
    if (!m_friendsService) {
        failed.invoke(nullptr);
        return;
    }
    // The current flag picks the request but is not changed here. Both requests share the same
    // callbacks, and onFollowChangedState flips the flag once the server has agreed.
    if (player->followedByLocalUser())
        m_friendsService->makeLocalUserStopFollowing(player->userId(), changed, failed);
    else
        m_friendsService->makeLocalUserFollow(player->userId(), changed, failed);
}

void OFProfileController::onFollowChangedState(core::Object*, core::Object*) {
    hideLoadingScreen();
    OFUser* player = otherPlayer();
    if (!player) return;
    // The answer isn't read for the new state: success means the opposite of what the flag still
    // says.
    const bool following = !player->followedByLocalUser();
    // Updated before the notifications are posted, so an observer that reads the player sees the
    // new state.
    player->setFollowedByLocalUser(following);
    updateFriendButtonState(following);
    // A follower followed back is no longer a pending friend, and one
    // dropped becomes pending again; the count never goes below 0.
    const int64_t pending = ZaruZudiv::pendingFriendsCount();
    if (following) {
        ZaruZudivNotifications::postAddFriend(*player);
        // Only a player who follows the local one affects the count. With 3 pending, following
        // such a player back leaves 2, and dropping him gives 4; at 0, following leaves 0.
        if (player->followsLocalUser() && pending >= 1) ZaruZudiv::setPendingFriendsCount(pending - 1);
    } else {
        ZaruZudivNotifications::postRemoveFriend(*player);
        if (player->followsLocalUser()) ZaruZudiv::setPendingFriendsCount(pending + 1);
    }
}

void OFProfileController::onFollowFailedChangingState(core::Object*, core::Object*) {
    // Flag, button and pending count are untouched, so the button still offers the same action for
    // another try.
    hideLoadingScreen();
}

// --- message, flag, games and friends -----------------------------------------------------------

void OFProfileController::onInstantMessage() {
    const OFUser* user = getPageContextUser();
    if (!user) return;
    showLoadingScreen();
    const OFDelegate failed(this, CORE_SELECTOR(OFProfileController, conversationError));
    // Invoking the failure delegate shows the player the same error alert as a failed request.
    if (!m_conversationService) {
        failed.invoke(nullptr);
        return;
    }
    m_conversationService->startConversationWithUser(
        user->userId(), OFDelegate(this, CORE_SELECTOR(OFProfileController, conversationStarted)), failed);
}

void OFProfileController::conversationStarted(core::Object* result, core::Object*) {
    hideLoadingScreen();
    auto* series = dynamic_cast<OFPaginatedSeries*>(result);
    // Exactly one conversation is expected; the test also makes index 0 valid below.
    if (!series || series->count() != 1) return;
    auto* conversation = dynamic_cast<messaging::OFConversation*>(series->objectAtIndex(0));
    ui::NavigationController* nav = navigationController();
    // The page may have left its stack by the time the answer arrives, and then there is nothing
    // to push on.
    if (!conversation || !nav) return;
    // The conversation page belongs to the messaging pages, above this area:
    // it is reached by name through the interface it answers.
    core::Ref<ui::ViewController> page =
        OFDashboardShortcuts::conversationPage(conversation->resourceId(), conversation->otherUser.get());
    if (page) nav->pushViewController(page.get(), true);
}

void OFProfileController::conversationError(core::Object*, core::Object*) {
    hideLoadingScreen();
    if (core::Ref<ui::AlertView> alert =
            ui::AlertView::alertWithTitle(kErrorTitle, kErrorMessage, nullptr, "Ok", {}))
        alert->show();
}

void OFProfileController::onFlag() {
    const OFUser* player = otherPlayer();
    if (!player) return;
    // Tested first because the reporter takes the service by reference.
    if (!m_abuseReportService) {
        core::log("OFProfileController: no %s is running; nothing is reported",
                  std::string(OFAbuseReportService::kServiceName).c_str());
        return;
    }
    // The thread page is held as a plain view controller, so the cast finds out whether it can
    // show the loading state; if not, this page does.
    auto* threadIndicator = dynamic_cast<OFLoadingIndicator*>(m_forumThreadView.get());
    // A post report needs the post, its thread page and the post's id; lacking one of them, the
    // report is about the player alone.
    if (m_reportUserForumPost && m_forumThreadView && m_reportUserForumPost->resourceId())
        OFAbuseReporter::reportAbuseInPost(*m_abuseReportService, player->userId(),
                                           *m_reportUserForumPost->resourceId(),
                                           threadIndicator ? threadIndicator : this);
    else
        OFAbuseReporter::reportAbuseByUser(*m_abuseReportService, player->userId(), this);
}

void OFProfileController::push(core::Ref<ui::ViewController> page, const std::string& title) {
    ui::NavigationController* nav = navigationController();
    if (!page || !nav) return;
    // The title is set before the push, and an empty one leaves the title the page chose for
    // itself.
    if (!title.empty()) page->navigationItem()->setTitle(title);
    nav->pushViewController(page.get(), true);
}

void OFProfileController::onGamesClicked() {
    // Without a profile yet, or with a count of 0, the touch does nothing, so no empty list opens.
    if (m_gamesInfo && m_gamesInfo->totalObjects() != 0)
        push(OFDashboard::loadController("PlayedGame"), "Games Played");  // an area above: by name
}

void OFProfileController::onFriendsClicked() {
    if (m_friendsInfo && m_friendsInfo->totalObjects() != 0) push(OFPages::load<OFFriendsController>());
}

void OFProfileController::bannerProfilePictureTouched() {
    const OFUser* user = getPageContextUser();
    // Only the local player can change his picture, so a touch on another player's banner picture
    // is ignored.
    if (user && user->isLocalUser()) push(OFPages::load<OFSelectProfilePictureController>());
}
