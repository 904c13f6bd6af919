/*
 * Runs the first step of the invitation flow: it fetches the invite definition, shows it in the
 * header, opens the two recipient pickers and passes the combined picks to the compose page. Rows
 * reach their pickers by action name: each cell stores a name, and a tap performs it through the
 * class registry, so the names given to createCell must match those in registerClasses. The
 * pickers report back through updateSelectedType, which stores the list and refreshes that row's
 * count. Going on needs at least one pick and a definition, checked in that order.
 */
#include "online/pages/invites/OFSelectInviteTypeController.h"

#include <cstdio>

#include "online/client/front/OFClientServices.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/frame/OFNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/loader/OFPageContext.h"
#include "online/pages/OFPages.h"
#include "online/pages/invites/OFInviteFriendsController.h"
#include "online/pages/invites/OFInviteLook.h"
#include "online/pages/invites/OFInvitePickers.h"
#include "online/pages/shell/OFPageViews.h"
#include "platform/core/Log.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/tables/TableView.h"

using namespace OFPageViews;

// ---- the row

void OFSelectInviteTypeCell::initOFTableCellHelper(const std::string& reuseIdentifier) {
    // The subviews are built only once the base cell is set up; if that fails, the icon and label
    // accessors stay null.
    if (!initWithStyle(ui::TableViewCellStyle::Default, reuseIdentifier)) return;
    setFrame(gfx::makeRect(0, 0, 320, kHeight));
    ui::View* content = contentView();
    // With a height of 56 the icon's top is (56 - 36) / 2 = 10, which centres it. The text column
    // starts at 56, leaving 10 points after the icon's right edge at 46.
    m_iconView = addIcon(content, gfx::makeRect(10, (kHeight - 36) / 2, 36, 36));
    m_titleLabel = addLabel(content, gfx::makeRect(56, 8, 230, 22), 16, true, OFInviteLook::kRowTitle);
    m_amountSelectedLabel =
        addLabel(content, gfx::makeRect(56, 30, 230, 18), 13, false, OFInviteLook::kRowDetail);
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
}

// ---- the header

void OFSelectInviteTypeHeaderController::loadView() {
    core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 120));
    root->setBackgroundColor(OFInviteLook::headerBackground());
    m_inviteIcon = OFInviteLook::addInviteIcon(root.get(), gfx::makeRect(10, 10, 64, 64), kDefaultIcon);
    m_enticeLabel = addLabel(root.get(), gfx::makeRect(84, 10, 226, 20), 13, false, kRowText, 0);
    // The label starts as 320 - 84 - 10 = 226 wide. Flexible width keeps both margins when the
    // header widens, so a 480 point header gives it 386.
    m_enticeLabel->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    setView(root.get());
}

void OFSelectInviteTypeHeaderController::resizeView(ui::View* pageView) {
    // Called for its side effect: it makes loadView run if it has not yet, and the label and icon
    // dereferenced next exist only after that.
    view();
    OFInviteLook::fitHeaderBelow(*view(), *m_enticeLabel, *m_inviteIcon, pageView);
}

// ---- the page

void OFSelectInviteTypeController::registerClasses(ui::ClassRegistry& registry) {
    // The factories are lambdas inside this member function because the constructors are
    // protected; the cell and the header name this class as a friend for that reason.
    registry.add<OFSelectInviteTypeCell, ui::View>("OFSelectInviteTypeCell", [] {
        return core::Ref<OFSelectInviteTypeCell>(new OFSelectInviteTypeCell);
    });
    registry.add<OFSelectInviteTypeHeaderController, ui::ViewController>(
        "OFSelectInviteTypeHeaderController",
        [] { return core::Ref<OFSelectInviteTypeHeaderController>(new OFSelectInviteTypeHeaderController); });
    registry
        .add<OFSelectInviteTypeController, ui::TableViewController>(
            "OFSelectInviteTypeController",
            [] { return core::Ref<OFSelectInviteTypeController>(new OFSelectInviteTypeController); })
        .property("inviteId", &OFSelectInviteTypeController::setInviteId)
        .property("contactsFile", &OFSelectInviteTypeController::setContactsFile)
        .action("inviteZaruZudivFriends", &OFSelectInviteTypeController::inviteZaruZudivFriends)
        .action("inviteContacts", &OFSelectInviteTypeController::inviteContacts);
}

// Returns null when the page cannot be loaded. The identifier is set before the page is shown,
// because viewWillAppear starts the fetch that reads it.
core::Ref<OFSelectInviteTypeController>
OFSelectInviteTypeController::inviteTypeControllerWithInviteIdentifier(const std::string& identifier) {
    core::Ref<OFSelectInviteTypeController> page = OFPages::load<OFSelectInviteTypeController>();
    if (!page) return nullptr;
    page->setInviteId(identifier);
    return page;
}

// The Cancel button does more than close the page: closeInvocation looks for a left bar button
// and, finding one, reuses its action to end the flow after composing.
void OFSelectInviteTypeController::openAsModal() {
    navigationItem()->setLeftBarButtonItem(
        ui::BarButtonItem::itemWithSystemItem(ui::BarButtonSystemItem::Cancel, this,
                                              CORE_SELECTOR(OFSelectInviteTypeController, dismissFlow))
            .get());
    OFDashboard::presentRootControllerWithModal(
        OFFramedNavigationController::controllerWithRootViewController(this).get());
}

void OFSelectInviteTypeController::dismissFlow() {
    OFDashboard::dismissDashboard();
}

void OFSelectInviteTypeController::viewDidLoad() {
    // A service set before the view loads is kept. The lookup can leave this null, which
    // fetchDefinition handles.
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<OFInviteService>());
    setTitle(kTitle);
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::itemWithTitle("Invite", ui::BarButtonItemStyle::Plain, this,
                                         CORE_SELECTOR(OFSelectInviteTypeController, advance))
            .get());
    OFTableStaticControllerHelper::viewDidLoad();
}

void OFSelectInviteTypeController::viewWillAppear(bool animated) {
    OFTableStaticControllerHelper::viewWillAppear(animated);
    // Runs on every appearance, so coming back from a picker also fetches again and replaces the
    // definition once the answer arrives.
    fetchDefinition();
}

void OFSelectInviteTypeController::fetchDefinition() {
    if (!m_service) {
        core::log("OFSelectInviteTypeController: no invite service is running; no invitation can load");
        // Ends the same way as a failed request, so the page is left in one state whichever way
        // the fetch fails.
        didFailGetInviteDefinition();
        return;
    }
    showLoadingScreen();
    // The callbacks hold the page weakly: a pending request does not keep a closed page alive, and
    // an answer that comes after it has gone is dropped.
    const core::Weak<OFSelectInviteTypeController> weak(this);
    auto got = [weak](OFInviteDefinition& definition) {
        if (core::Ref<OFSelectInviteTypeController> page = weak.lock()) page->showDefinition(definition);
    };
    auto failed = [weak] {
        if (core::Ref<OFSelectInviteTypeController> page = weak.lock()) page->didFailGetInviteDefinition();
    };
    // An empty identifier asks for the primary definition, any other for the one it names. The
    // handle is held until either callback clears it.
    m_fetch = m_inviteId.empty() ? m_service->getPrimaryInviteDefinition(got, failed)
                                 : m_service->getInviteDefinition(m_inviteId, got, failed);
}

void OFSelectInviteTypeController::showDefinition(OFInviteDefinition& definition) {
    m_fetch = nullptr;
    hideLoadingScreen();
    // Stored before the header check, so advance can go on even when no header was created.
    m_definition = core::keepAlive(&definition);
    if (!m_header) return;
    // An empty URL leaves the picture already in the header, which is the default icon until some
    // definition has supplied another.
    if (!definition.inviteIconURL.empty()) m_header->inviteIcon()->setImageUrl(definition.inviteIconURL);
    m_header->enticeLabel()->setText(definition.senderIncentiveText);
    // Comes after the new text is set, since the header is fitted around the label. Without a
    // table there is no width to fit to yet.
    if (tableView()) m_header->resizeView(tableView());
}

// Leaves m_definition alone: when a later fetch fails, the definition from an earlier one stays in
// use and "Invite" still goes on.
void OFSelectInviteTypeController::didFailGetInviteDefinition() {
    m_fetch = nullptr;
    hideLoadingScreen();
}

void OFSelectInviteTypeController::onTableHeaderCreated(ui::ViewController* header) {
    m_header = core::keepAlive(dynamic_cast<OFSelectInviteTypeHeaderController*>(header));
    if (!m_header) return;
    // Loads the header's view first, because the label used on the next line is created in
    // loadView.
    m_header->view();
    m_header->enticeLabel()->setText("");
}

// Builds one row and appends it to the section's cells. The type is also the index into m_cells,
// so it must be 0 or 1. If the cell cannot be loaded the row is left out; a row below it still
// works, as a tap uses the action stored in the cell and not the row number.
void OFSelectInviteTypeController::createCell(std::vector<core::Ref<core::Object>>& cells, int type,
                                              const std::string& title, const char* icon,
                                              const std::string& action) {
    core::Ref<ui::TableViewCell> loaded =
        OFControllerLoader::loadCell(OFSelectInviteTypeCell::kCellName, this);
    core::Ref<OFSelectInviteTypeCell> cell(dynamic_cast<OFSelectInviteTypeCell*>(loaded.get()));
    if (!cell) return;
    cell->titleLabel()->setText(title);
    cell->setCreateControllerSelector(action);
    showBundleImage(cell->iconView(), icon);
    // Must come before updateCell, which finds the row through this array. The page and the table
    // section then share the same cell object.
    m_cells[size_t(type)] = cell;
    updateCell(type);
    cells.push_back(core::Ref<core::Object>(cell.get()));
}

OFTableControllerHelper::Sections OFSelectInviteTypeController::buildTableSectionDescriptions() {
    std::vector<core::Ref<core::Object>> cells;
    createCell(cells, kFriends, "Ruzez Friends", "OFSelectInviteTypeLeaf.png", "inviteZaruZudivFriends");
    createCell(cells, kContacts, "Contacts", "OFSelectInviteTypePhone.png", "inviteContacts");
    return {OFTableSectionDescription::sectionWithTitleAndStaticCells(std::string(kSectionTitle),
                                                                      std::move(cells))};
}

// Three picks give "3 Friends Selected", and the contacts row uses the same wording. The longest
// int takes 11 characters, so the text stays well within the 64 byte buffer.
std::string OFSelectInviteTypeController::selectedCountText(int type) const {
    char text[64];
    std::snprintf(text, sizeof text, kCountFormat, int(getSelectedListForType(type).size()));
    return text;
}

void OFSelectInviteTypeController::updateCell(int type) {
    // The row is null until the table's sections are built. A count changed before then is not
    // lost, since createCell calls this again.
    if (OFSelectInviteTypeCell* cell = m_cells[size_t(type)].get())
        cell->amountSelectedLabel()->setText(selectedCountText(type));
}

const OFResourceRecords& OFSelectInviteTypeController::getSelectedListForType(int type) const {
    // Any type other than kContacts reads the friends list, the same fallback updateSelectedType
    // applies when storing.
    return m_selected[type == kContacts ? 1 : 0];
}

// Replaces the whole list for that type and does not merge, so passing an empty list clears the
// selection and the row reads 0.
void OFSelectInviteTypeController::updateSelectedType(int type, const OFResourceRecords& selected) {
    const int index = type == kContacts ? kContacts : kFriends;
    m_selected[size_t(index)] = selected;
    updateCell(index);
}

void OFSelectInviteTypeController::onCellWasClicked(core::Object*, const ui::IndexPath& path) {
    if (sections().empty() || path.section != 0 || path.row < 0 ||
        size_t(path.row) >= sections()[0]->staticCells.size())
        return;
    auto* cell = dynamic_cast<OFSelectInviteTypeCell*>(sections()[0]->staticCells[size_t(path.row)].get());
    if (!cell) return;
    // Holds the page until the end of the method, because the action performed next may drop the
    // last other reference while the table is still to be used.
    const core::Ref<OFSelectInviteTypeController> keep = core::keepAlive(this);
    ui::ClassRegistry::shared().perform(*this, cell->createControllerSelector(), nullptr);
    if (tableView()) tableView()->deselectRowAtIndexPath(path, true);
}

void OFSelectInviteTypeController::pushPage(ui::ViewController* page) {
    if (!page) return;
    if (ui::NavigationController* stack = navigationController())
        stack->pushViewController(page, true);
    else
        core::log("OFSelectInviteTypeController: the page is in no stack; nothing is pushed");
}

void OFSelectInviteTypeController::inviteZaruZudivFriends() {
    pushPage(OFSelectFriendsToInviteController::inviteController(this, m_selected[kFriends]).get());
}

void OFSelectInviteTypeController::inviteContacts() {
    // Passes two lists: all contacts added so far, and the ticked ones, so the picker can show
    // again those that were added but left unticked.
    pushPage(
        OFSelectContactsToInviteController::inviteController(this, m_addedContacts, m_selected[kContacts])
            .get());
}

// Builds the callback the compose page is given for closing the flow. With a left bar button, as
// openAsModal sets, it sends that button's action; otherwise it pops the stack to the page from
// which the flow was entered.
std::function<void()> OFSelectInviteTypeController::closeInvocation() {
    if (ui::BarButtonItem* cancel = navigationItem()->leftBarButtonItem())
        return [item = core::keepAlive(cancel)] { item->sendAction(); };
    // Both are held weakly, so the callback keeps neither the stack nor this page alive. The
    // position is looked up when it runs, not now, as the stack will have changed by then.
    const core::Weak<ui::NavigationController> stack(navigationController());
    const core::Weak<OFSelectInviteTypeController> self(this);
    return [stack, self] {
        core::Ref<ui::NavigationController> nav = stack.lock();
        if (!nav) return;
        core::Ref<OFSelectInviteTypeController> page = self.lock();
        const auto& pages = nav->viewControllers();
        // Starts at 1 because the target is the page beneath this one: in a stack of home, this
        // page, compose, the match is at 1 and it pops to home at 0. It returns straight after
        // popping, as the list being walked changes. When this page is the root or is gone, the
        // loop finds nothing and the stack goes to its root.
        for (size_t i = 1; page && i < pages.size(); ++i)
            if (pages[i].get() == page.get()) {
                nav->popToViewController(pages[i - 1].get(), true);
                return;
            }
        nav->popToRootViewControllerAnimated(true);
    };
}

void OFSelectInviteTypeController::advance() {
    if (m_selected[kFriends].empty() && m_selected[kContacts].empty()) {
        OFInviteLook::showAlert(OFInviteLook::kNoneSelectedTitle, OFInviteLook::kNoneSelectedMessage);
        return;
    }
    if (!m_definition) {
        // Nothing is sent without the definition: offer to fetch it again.
        if (core::Ref<ui::AlertView> alert = ui::AlertView::alertWithTitle(
                kNoDefinitionTitle, kNoDefinitionMessage, this, "Cancel", {kRetry}))
            alert->show();
        return;
    }
    // A copy, so joining the lists leaves the stored selections as they were. Two friends and
    // three contacts give five recipients, the friends at 0 and 1 and the contacts from 2 to 4.
    OFResourceRecords recipients = m_selected[kFriends];
    recipients.insert(recipients.end(), m_selected[kContacts].begin(), m_selected[kContacts].end());
    core::Ref<OFInviteFriendsController> compose = OFInviteFriendsController::composeWith(
        recipients, m_definition.get(), closeInvocation(), m_service.get());
    pushPage(compose.get());
}

void OFSelectInviteTypeController::alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int32_t index) {
    // The button is recognised by its title, so Cancel does nothing. Retry only fetches; the
    // player presses "Invite" again once the definition has come.
    if (alert && alert->buttonTitleAtIndex(index) == kRetry) fetchDefinition();
}
