/*
 * Builds the invitation scenes over the menu from sample players, contacts and an invitation
 * definition. A page scene names a maker for the stack's root and, where the flow goes a step
 * further, a settler that gets the shown root and fills it or pushes the next page through
 * pushOver. The type page is the root both for its own scene and for the friend picker, and the
 * compose page both for its own and for the confirmation. The same sample people appear in several
 * functions, so their ids and counts have to agree.
 */
#include "app/InviteScenes.h"

#include "app/SamplePage.h"
#include "app/ScoreScenes.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/invites/OFInvitationsController.h"
#include "online/pages/invites/OFInviteFriendsController.h"
#include "online/pages/invites/OFInviteNotificationController.h"
#include "online/pages/invites/OFInvitePickers.h"
#include "online/pages/invites/OFSelectInviteTypeController.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "online/pages/samples/OFInviteSamples.h"

namespace app {
namespace {

// `page` pushed over the stack's root, as the flow shows it.
void pushOver(ui::ViewController* root, core::Ref<ui::ViewController> page) {
    // Does nothing when the page could not be made or the root is on no stack, so callers may pass
    // an unchecked page.
    if (root && page && root->navigationController())
        root->navigationController()->pushViewController(page, false);
}

core::Ref<ui::ViewController> inviteTypePage() {
    // Loading by name gives a plain view controller, which is why the settler has to cast it back.
    return OFControllerLoader::load(OFSelectInviteTypeController::kName);
}

// The definition arrived, one friend and two contacts picked.
void settleInviteTypePage(ui::ViewController* made) {
    auto* page = dynamic_cast<OFSelectInviteTypeController*>(made);
    if (!page) return;
    page->showDefinition(*OFInviteSamples::primaryDefinition());
    page->updateSelectedType(OFSelectInviteTypeController::kFriends,
                             {OFDashboardSamples::bannerPlayer(42, "Bo Lindqvist", 860, "Snowline", false)});
    const OFResourceRecords contacts = OFInviteSamples::addedContacts();
    // The page gets the whole list first, then the picks as records from that same list: positions
    // 0 and 2 are the first and third contacts, so the sample needs at least three.
    page->setAddedContacts(contacts);
    page->updateSelectedType(OFSelectInviteTypeController::kContacts, {contacts[0], contacts[2]});
}

core::Ref<ui::ViewController> contactPicker() {
    const OFResourceRecords contacts = OFInviteSamples::addedContacts();
    return OFSelectContactsToInviteController::inviteController(nullptr, contacts,
                                                                {contacts[0], contacts[2]});
}

// The player's friends who do not have the game yet, listed at once (the
// page's own first question, whether the player follows anyone, only words
// its empty message).
class SampleInvitableFriends : public OFSelectFriendsToInviteController {
public:
    void viewDidAppear(bool animated) override {
        // The qualified call goes past the direct base's viewDidAppear, and with it the question
        // that base would ask first. What remains is done by hand: the loading screen is taken
        // away and a reload is started, which asks doIndexActionWithPage for the friends.
        OFTableSequenceControllerHelper::viewDidAppear(animated);
        hideLoadingScreen();
        reloadDataFromServer();
    }
    void doIndexActionWithPage(uint32_t, const OFDelegate& success, const OFDelegate&) override {
        // Answers within the request with all four friends, whatever page is asked for; the
        // failure delegate is unused. The series is a temporary that lives until invoke returns.
        success.invoke(
            OFPaginatedSeries::paginatedSeriesFromArray(
                {OFDashboardSamples::bannerPlayer(41, "Ann Mare", 1240, "Harbour Hop", true),
                 OFDashboardSamples::bannerPlayer(42, "Bo Lindqvist", 860, "Snowline", false),
                 OFDashboardSamples::bannerPlayer(43, "Chidi Okafor", 530, "Harbour Hop", false),
                 OFDashboardSamples::bannerPlayer(44, "Dana Whitfield", 2015, "Night Drift", true)})
                .get());
    }
};

// The friend picker opened from the type page, Bo ticked before.
void pushFriendPicker(ui::ViewController* typePage) {
    core::Ref<SampleInvitableFriends> page = core::makeInitialised(
        new SampleInvitableFriends, [](auto& made) { return made.initWithStyle(ui::TableViewStyle::Plain); });
    if (!page) return;
    // Prepared before the push, because appearing starts the reload and the ticked friend must be
    // known by then. The ticked record carries id 42, the same as the second friend in the list
    // above.
    OFSelectFriendsToInviteController::prepare(
        *page, dynamic_cast<OFSelectInviteTypeController*>(typePage),
        {OFDashboardSamples::bannerPlayer(42, "Bo Lindqvist", 860, "Snowline", false)});
    pushOver(typePage, page);
}

// A friend and a contact picked: the message to them.
core::Ref<ui::ViewController> composePage() {
    const OFResourceRecords contacts = OFInviteSamples::addedContacts();
    // One friend and one contact make two recipients; pushSentPage confirms 2 on that account, so
    // a recipient added here has to be counted there.
    return OFInviteFriendsController::composeWith(
        {OFDashboardSamples::bannerPlayer(42, "Bo Lindqvist", 860, "Snowline", false), contacts[0]},
        OFInviteSamples::primaryDefinition().get(), nullptr, nullptr);
}

// Sent from the compose page.
void pushSentPage(ui::ViewController* compose) {
    pushOver(compose, OFInviteCompleteController::confirmation(2, OFInviteSamples::primaryDefinition().get(),
                                                               nullptr));
}

// One received invitation's page as the service serves it.
constexpr const char* kInvitationPage = R"html(<!DOCTYPE html>
<html><head><title>Invitation</title><style>
body { margin: 0; font-size: 15px; color: #20262e; background: #f3f0e8 }
h1 { margin: 0; padding: 12px 14px; font-size: 20px; color: #fff; background: #2f5f3a }
p { margin: 8px 14px } .message { padding: 8px 10px; border: 1px solid #c9c3b3; background: #fff }
a[href] { color: #1d62b8 }
</style></head><body>
<h1>Ann Mare invited you to Varnotrek</h1>
<p class="message">Beat my 12 kms on the coast road!</p>
<p>Race up an endless road that narrows and turns as you go.</p>
<p><a href="zaruzudiv:ignoreInvite?12">Ignore this invitation</a></p>
</body></html>
)html";

// Opened from the list of invitations.
void pushInvitationPage(ui::ViewController* list) {
    // The id 12 is also the one in the page's ignore link, so the two must change together.
    core::Ref<OFViewInviteController> page = OFViewInviteController::viewInviteControllerWithInviteId("12");
    if (page) page->showPageText(kInvitationPage, "");
    pushOver(list, page);
}

core::Ref<ui::ViewController> invitations() {
    return samplePage<OFInvitationsController>(&OFInviteSamples::receivedInvites);
}

// Bo's invitation announced over the game's menu.
void announceInvitation(UiHost& host, ui::Window*) {
    core::Ref<OFUser> bo = OFDashboardSamples::bannerPlayer(42, "Bo Lindqvist", 860, "Snowline", false);
    OFInviteNotificationController::showInviteNotification(
        "Bo Lindqvist invited you to race him on the coast road tonight", bo.get(), "New Invitation");
    // No view or controller is given to the host in this scene, so the dashboard's shared state is
    // cleared by this hook when the scene ends.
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
    registry.add("invite-friends", "the friends who can be invited, with Bo Lindqvist ticked, and Done",
                 [] { return menuSceneWithUi(dashboardPageStack(inviteTypePage, pushFriendPicker)); });
    registry.add("invite-compose",
                 "the invitation's message (the suggested one) over a friend and a contact picked, and Send",
                 [] { return menuSceneWithUi(dashboardPageStack(composePage)); });
    registry.add("invite-sent", "the confirmation that the invitations were sent, with the invitation's icon",
                 [] { return menuSceneWithUi(dashboardPageStack(composePage, pushSentPage)); });
    registry.add("dashboard-invitations", "the invitations three drivers sent, the newest not seen yet",
                 [] { return menuSceneWithUi(dashboardPageStack(invitations)); });
    registry.add("dashboard-invitation",
                 "Ann Mare's invitation as its web page, with the link that ignores it",
                 [] { return menuSceneWithUi(dashboardPageStack(invitations, pushInvitationPage)); });
    // Takes no page stack: announceInvitation is itself the build that the menu scene runs with
    // its host and window.
    registry.add("invite-notification",
                 "an invitation from Bo Lindqvist announced over the game's menu, with his picture",
                 [] { return menuSceneWithUi(&announceInvitation); });
}

}  // namespace app
