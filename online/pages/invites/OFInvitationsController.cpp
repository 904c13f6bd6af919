/*
 * Shows the list of received invitations and the web page of a single one, and keeps both in step
 * with the server when an invitation is ignored. Downloads go page by page through the invite
 * service; the records fill the rows, and each download then corrects the unread count and the
 * Edit button. An invitation can be ignored from its row or from its own page, and both ways end
 * in the service's ignoreInvite. The page leaves a mark on the list before it pops, so the list
 * has to sit directly below it on the stack.
 */
#include "online/pages/invites/OFInvitationsController.h"

#include <algorithm>

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/OFPages.h"
#include "online/pages/invites/OFInviteLook.h"
#include "online/pages/shell/OFPageViews.h"
#include "platform/core/Log.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/tables/TableView.h"

using namespace OFPageViews;

// ---- the row

void OFInviteCell::initOFTableCellHelper(const std::string& reuseIdentifier) {
    if (!initWithStyle(ui::TableViewCellStyle::Default, reuseIdentifier)) return;
    setFrame(gfx::makeRect(0, 0, 320, kHeight));
    ui::View* content = contentView();
    // The dot is centred in the row: (70 - 10) / 2 = 30, so it covers y 30 to 40. It ends at x 16,
    // before the picture at 22.
    m_freshnessIndicator = ui::View::viewWithFrame(gfx::makeRect(6, (kHeight - 10) / 2, 10, 10));
    m_freshnessIndicator->setBackgroundColor(ui::Color::colorWithRed(0.18f, 0.48f, 0.92f, 1));
    content->addSubview(m_freshnessIndicator.get());
    m_inviteIcon = addPicture(content, gfx::makeRect(22, 11, 48, 48));
    m_gameTitle = addLabel(content, gfx::makeRect(80, 6, 230, 20), 15, true, OFInviteLook::kRowTitle);
    m_invitedBy = addLabel(content, gfx::makeRect(80, 26, 230, 18), 12, false, OFInviteLook::kRowDetail);
    m_userMessage = addLabel(content, gfx::makeRect(80, 45, 230, 18), 12, false, OFInviteLook::kRowTitle);
}

// Sets each part again, because a reused row still shows its previous invitation. A record of
// another type leaves the row as it was.
void OFInviteCell::onResourceChanged(core::Object* record) {
    auto* invite = dynamic_cast<OFInvite*>(record);
    if (!invite) return;
    m_inviteIcon->useProfilePictureFromUser(invite->senderUser.get());
    m_gameTitle->setText(invite->clientApplicationName);
    // An invitation without a sender shows "Invited by " with no name after it.
    m_invitedBy->setText("Invited by " + (invite->senderUser ? invite->senderUser->name() : std::string()));
    m_userMessage->setText(invite->userMessage);
    m_freshnessIndicator->setHidden(invite->state != OFInvitationsController::kUnviewed);
}

// ---- the list

void OFInvitationsController::registerClasses(ui::ClassRegistry& registry) {
    // The row's constructor is protected and the cell names this class as its friend, so the
    // factory has to be written inside this class.
    registry.add<OFInviteCell, ui::View>("OFInviteCell",
                                         [] { return core::Ref<OFInviteCell>(new OFInviteCell); });
    registry.add<OFInvitationsController, ui::TableViewController>("OFInvitationsController", [] {
        return core::Ref<OFInvitationsController>(new OFInvitationsController);
    });
}

bool OFInvitationsController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    OFInviteLook::loadCellsByName(*this);
    return true;
}

void OFInvitationsController::viewDidLoad() {
    // Comes before the base's viewDidLoad, so that a download started from there already finds a
    // service. One given through setService is kept.
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<OFInviteService>());
    OFTableSequenceControllerHelper::viewDidLoad();
    setTitle(kTitle);
}

void OFInvitationsController::viewWillAppear(bool animated) {
    if (m_reloadOnWillAppear) reloadDataFromServer();
    OFTableSequenceControllerHelper::viewWillAppear(animated);
}

void OFInvitationsController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<OFInvite>(OFInviteCell::kCellName);
}

// Pages count from 1; a load without a page number is page 1 and so passes the same service check.
void OFInvitationsController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    doIndexActionWithPage(1, success, failure);
}

void OFInvitationsController::doIndexActionWithPage(uint32_t page, const OFDelegate& success,
                                                    const OFDelegate& failure) {
    if (!m_service) {
        core::log("OFInvitationsController: no invite service is running; the list cannot load");
        // The failure delegate still has to be called, or the one who asked for the page would get
        // no answer.
        failure.invoke(nullptr);
        return;
    }
    m_service->getInvites(int(page), success, failure);
}

// Runs for each downloaded page and subtracts only that page's unviewed invitations. With 5
// stored, a page bringing 3 leaves 2; a further page bringing 3 gives -1, stored as 0. The count
// stays right only while the server returns listed invitations as viewed, since an unviewed one
// that comes again is subtracted again. A null series subtracts nothing.
void OFInvitationsController::onResourcesDownloaded(OFPaginatedSeries* series) {
    int64_t unread = ZaruZudiv::unreadInviteCount();
    for (size_t i = 0; series && i < series->count(); ++i)
        if (auto* invite = dynamic_cast<OFInvite*>(series->objectAtIndex(i));
            invite && invite->state == kUnviewed)
            --unread;
    ZaruZudiv::setUnreadInviteCount(std::max<int64_t>(0, unread));
    updateEditButtonState();
}

void OFInvitationsController::updateEditButtonState() {
    // An empty table has no button, except while it is being edited: Done then stays, so that the
    // player can leave editing. Pressing it ends editing, and the next call removes the button.
    if (numCellsInTable() == 0 && !(tableView() && tableView()->isEditing())) {
        navigationItem()->setRightBarButtonItem(nullptr);
        return;
    }
    const bool editing = tableView() && tableView()->isEditing();
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::itemWithSystemItem(
            editing ? ui::BarButtonSystemItem::Done : ui::BarButtonSystemItem::Edit, this,
            CORE_SELECTOR(OFInvitationsController, toggleEditing))
            .get());
}

void OFInvitationsController::toggleEditing() {
    // The table changes first, because updateEditButtonState reads its editing state to choose
    // between Edit and Done.
    if (ui::TableView* table = tableView()) table->setEditing(!table->isEditing(), true);
    updateEditButtonState();
}

// Only sets the mark that viewWillAppear reads. The id is not used, as the whole list is loaded
// again rather than one row removed.
void OFInvitationsController::notifyInviteIgnored(const std::string&) {
    m_reloadOnWillAppear = true;
}

// The server can only be told about an invitation that has an id. A missing service is handled
// like a refusal, so the list is loaded again. Success needs no further work, since the row has
// already gone.
void OFInvitationsController::onResourceWasDeleted(core::Object* record) {
    auto* invite = dynamic_cast<OFInvite*>(record);
    if (!invite || !invite->resourceId()) return;
    if (!m_service) {
        ignoreFailed(nullptr, nullptr);
        return;
    }
    m_service->ignoreInvite(*invite->resourceId(),
                            OFDelegate(this, CORE_SELECTOR(OFInvitationsController, ignored)),
                            OFDelegate(this, CORE_SELECTOR(OFInvitationsController, ignoreFailed)));
}

void OFInvitationsController::ignoreFailed(core::Object*, core::Object*) {
    // The row went before the server answered: show what the server still has.
    core::log("OFInvitationsController: the invitation could not be ignored; the list is loaded again");
    reloadDataFromServer();
}

void OFInvitationsController::onCellWasClicked(core::Object* record, const ui::IndexPath&) {
    auto* invite = dynamic_cast<OFInvite*>(record);
    if (!invite || !invite->resourceId()) return;
    core::Ref<OFViewInviteController> page =
        OFViewInviteController::viewInviteControllerWithInviteId(*invite->resourceId());
    if (!page) return;
    // The page shares the list's service, so one given through setService serves both.
    page->setService(m_service.get());
    if (ui::NavigationController* stack = navigationController()) stack->pushViewController(page.get(), true);
}

// ---- one invitation's page

void OFViewInviteController::registerClasses(ui::ClassRegistry& registry) {
    registry
        .add<OFViewInviteController, ui::ViewController>(
            "OFViewInviteController",
            [] { return core::Ref<OFViewInviteController>(new OFViewInviteController); })
        .property("resourceId", &OFViewInviteController::setResourceId);
}

core::Ref<OFViewInviteController> OFViewInviteController::viewInviteControllerWithInviteId(
    const std::string& inviteId) {
    // The id becomes the end of the page's action: id "42" gives "client_webviews/invites/42". An
    // empty id would name no invitation, so it is refused before a page is loaded.
    if (inviteId.empty()) {
        core::log("OFViewInviteController: no invitation to show");
        return nullptr;
    }
    core::Ref<OFViewInviteController> page = OFPages::load<OFViewInviteController>();
    if (!page) return nullptr;
    page->setResourceId(inviteId);
    return page;
}

// Returns false for a word it does not know. True means the command was handled, even when no
// service was there to send it.
bool OFViewInviteController::performPageCommand(const std::string& word,
                                                const std::optional<std::vector<std::string>>&) {
    if (word != kIgnoreCommand) return false;
    // The page's own invitation is the one ignored, whatever the link names.
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<OFInviteService>());
    ui::NavigationController* stack = navigationController();
    if (stack) {
        const auto& pages = stack->viewControllers();
        // Looks for this page's place and takes the page directly below. In a stack of menu, list
        // and this page, it is found at 2 and the list at 1. The search starts at 1 because the
        // root has nothing below it. When the page below is not the list, m_list stays empty.
        for (size_t i = 1; i < pages.size(); ++i)
            if (pages[i].get() == this)
                if (auto* list = dynamic_cast<OFInvitationsController*>(pages[i - 1].get())) {
                    list->notifyInviteIgnored(m_resourceId);
                    m_list = core::Weak<OFInvitationsController>(list);
                }
    }
    // Both answers go to the same method, because the list must show the server's state whether
    // the ignore was accepted or refused.
    if (m_service)
        m_service->ignoreInvite(m_resourceId,
                                OFDelegate(this, CORE_SELECTOR(OFViewInviteController, ignoreAnswered)),
                                OFDelegate(this, CORE_SELECTOR(OFViewInviteController, ignoreAnswered)));
    else
        core::log("OFViewInviteController: no invite service is running; the invitation is not ignored");
    // Popping comes after the list was marked, since the list reads that mark in viewWillAppear as
    // it comes back.
    if (stack) stack->popViewControllerAnimated(true);
    return true;
}

// Does nothing when no list was found below the page, or when the list has gone since; the weak
// link does not keep it alive.
void OFViewInviteController::ignoreAnswered(core::Object*, core::Object*) {
    // The list reloaded as it came back; the server's answer may have come later.
    if (core::Ref<OFInvitationsController> list = m_list.lock()) list->reloadDataFromServer();
}
