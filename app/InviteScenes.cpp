#include "app/InviteScenes.h"

#include "app/AnsweringPage.h"
#include "app/ScoreScenes.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/samples/OFSampleRecords.h"
#include "online/pages/invites/OFInvitationsController.h"
#include "online/pages/invites/OFInviteNotificationController.h"
#include "online/pages/invites/OFInvitePickers.h"
#include "online/pages/invites/OFInviteSamples.h"
#include "online/pages/invites/OFSelectInviteTypeController.h"

namespace app {
namespace {

core::Ref<ui::ViewController> inviteTypePage() {
    return OFControllerLoader::load(OFSelectInviteTypeController::kPageName);
}

// The definition arrived, one friend and two contacts picked.
void settleInviteTypePage(ui::ViewController* made) {
    auto* page = dynamic_cast<OFSelectInviteTypeController*>(made);
    if (!page) return;
    page->showDefinition(*OFInviteSamples::primaryDefinition());
    page->updateSelectedType(OFSelectInviteTypeController::kFriends,
                             {OFSampleRecords::bannerPlayer(42, "Bo Lindqvist", 860, "Snowline", false)});
    const OFResourceRecords contacts = OFInviteSamples::addedContacts();
    page->setAddedContacts(contacts);
    page->updateSelectedType(OFSelectInviteTypeController::kContacts, {contacts[0], contacts[2]});
}

core::Ref<ui::ViewController> contactPicker() {
    const OFResourceRecords contacts = OFInviteSamples::addedContacts();
    return OFSelectContactsToInviteController::inviteController(nullptr, contacts,
                                                                {contacts[0], contacts[2]});
}

core::Ref<ui::ViewController> invitations() {
    return AnsweringPage<OFInvitationsController>::page(&OFInviteSamples::receivedInvites);
}

// Bo's invitation announced over the game's menu.
void announceInvitation(UiHost& host, ui::Window*) {
    core::Ref<OFUser> bo = OFSampleRecords::bannerPlayer(42, "Bo Lindqvist", 860, "Snowline", false);
    OFInviteNotificationController::showInviteNotification(
        "Bo Lindqvist invited you to race him on the coast road tonight", bo.get(), "New Invitation");
    host.atEnd(&OFDashboard::reset);
}

}  // namespace

void registerInviteScenes(SceneRegistry& registry) {
    registry.startGroup(kDashboardGroup);
    registry.add(
        "invite-flow",
        "inviting friends: the invitation's icon and incentive, the friends and contacts picked so far",
        [] { return menuSceneWithUi(dashboardPageStack(inviteTypePage, settleInviteTypePage)); });
    registry.add("people-picker", "the contacts added from the player's address book to invite, two ticked",
                 [] { return menuSceneWithUi(dashboardPageStack(contactPicker)); });
    registry.add("dashboard-invitations", "the invitations three drivers sent, the newest not seen yet",
                 [] { return menuSceneWithUi(dashboardPageStack(invitations)); });
    registry.add("invite-notification",
                 "an invitation from Bo Lindqvist announced over the game's menu, with his picture",
                 [] { return menuSceneWithUi(&announceInvitation); });
}

}  // namespace app
