/*
 * Builds destinations as plain values, a tab plus screen requests, and hands them to the
 * dashboard. The page methods only describe where to go; nothing opens until launch receives the
 * result, which turns each request into an entry and starts the dashboard. The conversation takes
 * a path of its own, because its page must be loaded and given its player and text before it
 * becomes an entry. No state is kept between calls.
 */
#include "online/dashboard/dashboard/OFDashboardShortcuts.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFScreenRequests.h"
#include "platform/core/Log.h"

OFDashboardLaunch OFDashboardShortcuts::imToUser() {
    return {ZaruZudivDashBoardTabMyRuzez, {"Conversation"}};
}
OFDashboardLaunch OFDashboardShortcuts::specificInvite(const std::string& inviteIdentifier) {
    // The value attached here makes launch load the screen before the dashboard opens, whereas
    // invitePage names the same screen without values and leaves the loading to the dashboard.
    return {ZaruZudivDashBoardTabMyRuzez,
            {OFScreenRequest("SelectInviteType", {{"inviteId", inviteIdentifier}})}};
}
// The invite page opens on the game's tab, unlike a specific invite.
OFDashboardLaunch OFDashboardShortcuts::invitePage() {
    return {ZaruZudivDashBoardTabNowPlaying, {"SelectInviteType"}};
}
OFDashboardLaunch OFDashboardShortcuts::iPurchasePage(const std::string& applicationId) {
    return {ZaruZudivDashBoardTabGames,
            {OFScreenRequest("ApplicationDescription", {{"resourceId", applicationId},
                                                        {"appBannerPlacement", "directDashboardLaunch"}})}};
}
OFDashboardLaunch OFDashboardShortcuts::findFriendsPage() {
    return {ZaruZudivDashBoardTabMyRuzez, {ZaruZudivControllerFindFriends}};
}
OFDashboardLaunch OFDashboardShortcuts::challengesPage() {
    return {ZaruZudivDashBoardTabNowPlaying, {ZaruZudivControllerChallengesList}};
}
OFDashboardLaunch OFDashboardShortcuts::highscorePage(const std::string& leaderboardId) {
    return {ZaruZudivDashBoardTabNowPlaying, {ZaruZudivControllerLeaderboardsList, leaderboardId}};
}
OFDashboardLaunch OFDashboardShortcuts::listLeaderboardsPage() {
    return {ZaruZudivDashBoardTabNowPlaying, {ZaruZudivControllerLeaderboardsList}};
}
OFDashboardLaunch OFDashboardShortcuts::achievementsPage() {
    return {ZaruZudivDashBoardTabNowPlaying, {ZaruZudivControllerAchievementsList}};
}
OFDashboardLaunch OFDashboardShortcuts::whosPlayingPage() {
    return {ZaruZudivDashBoardTabNowPlaying, {ZaruZudivControllerWhosPlaying}};
}
void OFDashboardShortcuts::launchSocialNotification(const std::string& text,
                                                    const std::string& originalMessage,
                                                    const std::string& imageName,
                                                    const std::string& linkedUrl) {
    ZaruZudiv::context().launchSocialNotification(text, originalMessage, imageName, linkedUrl);
}
std::optional<OFDashboardLaunch> OFDashboardShortcuts::forumsPage() {
    // The empty result can go straight to launch, which does nothing with it.
    if (!ZaruZudiv::allowUserGeneratedContent()) return std::nullopt;
    return OFDashboardLaunch{ZaruZudivDashBoardTabNowPlaying, {"ForumTopicList"}};
}
OFDashboardLaunch OFDashboardShortcuts::switchUserPage() {
    return {ZaruZudivDashBoardTabMyRuzez, {"UseNewOrOldAccount"}};
}
OFDashboardLaunch OFDashboardShortcuts::listGlobalChatRoomsPage() {
    return {ZaruZudivDashBoardTabNowPlaying, {"SelectChatRoomDefinition"}};
}

void OFDashboardShortcuts::launch(const std::optional<OFDashboardLaunch>& destination) {
    if (!destination) return;
    std::vector<OFDashboard::Entry> entries;
    for (const OFScreenRequest& screen : destination->screens) {
        // Values or records can't travel with a bare name, so a request that has either takes the
        // loading branch. For example, findFriendsPage yields a name entry, while iPurchasePage,
        // with two values, yields a loaded screen.
        if (screen.values.empty() && screen.records.empty()) {
            entries.emplace_back(screen.controllerName);
        } else if (core::Ref<ui::ViewController> loaded = OFScreenRequests::load(screen)) {
            entries.emplace_back(std::move(loaded));
        }
    }
    // The entries may be empty here; the launch still goes ahead with the tab alone.
    OFDashboard::launchDashboard(nullptr, destination->tab, entries);
}

core::Ref<ui::ViewController> OFDashboardShortcuts::conversationPage(
    std::optional<std::string> conversationId, OFResource* user, const std::string& initialText) {
    // Taking the name from imToUser keeps the two in step, and front() relies on that destination
    // listing at least one screen.
    core::Ref<ui::ViewController> page =
        OFDashboard::loadController(imToUser().screens.front().controllerName);
    // A dynamic_cast of null gives null, so the check below covers both a page that did not load
    // and one that does not implement the interface.
    auto* opening = dynamic_cast<OFConversationOpening*>(page.get());
    if (!opening) {
        core::log("ZaruZudiv: no conversation page to open");
        return nullptr;
    }
    // The page receives its conversation before it is returned, so callers get it ready to present
    // and need not open it themselves.
    opening->openConversation(std::move(conversationId), user, initialText);
    return page;
}

void OFDashboardShortcuts::launchIMToUser(OFUser* user, const std::string& initialText) {
    core::Ref<ui::ViewController> page = conversationPage(std::nullopt, user, initialText);
    // A null page stops the launch entirely, so the dashboard does not open on the tab without its
    // conversation.
    if (page) OFDashboard::launchDashboard(nullptr, imToUser().tab, {page});
}
