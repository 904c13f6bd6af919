// Sections: contact rows · friend picker · contact picker header · contact picker
#include "online/pages/invites/OFInvitePickers.h"

#include <algorithm>
#include <cstdio>

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFRootController.h"
#include "online/dashboard/frame/OFDashboardDevice.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/OFPages.h"
#include "online/pages/invites/OFInviteLook.h"
#include "online/pages/invites/OFSelectInviteTypeController.h"
#include "online/pages/shell/OFPageViews.h"
#include "online/pages/social/OFFullScreenImportFriendsMessage.h"
#include "online/pages/social/OFUserCells.h"
#include "platform/core/Log.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/tables/TableView.h"

using namespace OFPageViews;

namespace {

// "Done" on the right calling `done`, no back button.
template <class Page>
void addDoneButton(Page& page) {
    // The selector is formed from the concrete page type, so a page using this template must have
    // a done() method that can be called as an action.
    page.navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::itemWithTitle("Done", ui::BarButtonItemStyle::Plain, &page,
                                         CORE_SELECTOR(Page, done))
            .get());
    // With the back button hidden, the bar's way out is done(), the step that hands the picker's
    // choice to the type page.
    page.navigationItem()->setHidesBackButton(true);
}

void titleFirstSection(OFTableControllerHelper::Sections& sections, const char* title) {
    // A table without sections is left alone; with several, the first one alone gets the title.
    if (!sections.empty()) sections.front()->title = title;
}

void popPicker(ui::ViewController& page) {
    // A page that is not on a navigation stack stays where it is.
    if (ui::NavigationController* stack = page.navigationController()) stack->popViewControllerAnimated(true);
}

}  // namespace

// Keeps a row from having a blank name: a person stored without one, picked by the number 555
// 0100, is listed as "555 0100".
std::string inviteContactName(const ui::Person& person, const std::string& chosenValue) {
    std::string name = person.fullName();
    return name.empty() ? chosenValue : name;
}

// --- contact rows ----------------------------------------------------------------------------------

void OFContactCell::initOFTableCellHelper(const std::string& reuseIdentifier) {
    // The subviews below are made after the base accepts the style. onResourceChanged uses them
    // without testing, so a record may be set once this has run through.
    if (!initWithStyle(ui::TableViewCellStyle::Default, reuseIdentifier)) return;
    setFrame(gfx::makeRect(0, 0, 320, kHeight));
    ui::View* content = contentView();
    // The picture takes the player rows' column (10 points in, 42 square),
    // centred in the row, so a list mixing friends and contacts lines up.
    constexpr float kPicture = 42, kText = 62;
    m_profilePictureView =
        addPicture(content, gfx::makeRect(10, (kHeight - kPicture) / 2, kPicture, kPicture));
    // The text column starts at 62 (10 + 42 for the picture + 10) and is 274 - 62 = 212 wide. It
    // ends at 274, which leaves 8 points before the tick that the selectable row puts at 282.
    m_nameLabel =
        addLabel(content, gfx::makeRect(kText, 6, 274 - kText, 20), 15, true, OFInviteLook::kRowTitle);
    m_phoneOrEmailIcon = addIcon(content, gfx::makeRect(kText, 30, 14, 14));
    // Indented by 18 to clear the 14-point icon, and narrowed by the same 18, so it too ends at
    // 274.
    m_numberOrEmail = addLabel(content, gfx::makeRect(kText + 18, 28, 274 - kText - 18, 18), 12, false,
                               OFInviteLook::kRowDetail);
}

void OFContactCell::onResourceChanged(core::Object* record) {
    auto* contact = dynamic_cast<OFDeviceContact*>(record);
    if (!contact) return;
    m_nameLabel->setText(contact->name);
    // The number wins when a contact has both, and the icon is chosen together with the text so
    // the two agree.
    if (!contact->number.empty()) {
        m_numberOrEmail->setText(contact->number);
        showBundleImage(m_phoneOrEmailIcon.get(), kPhoneIcon);
    } else if (!contact->email.empty()) {
        m_numberOrEmail->setText(contact->email);
        showBundleImage(m_phoneOrEmailIcon.get(), kMailIcon);
    }
    // Null here means either no picture bytes or bytes that gave no image. Both cases set the
    // default player picture explicitly, because a reused row may still show the previous
    // contact's photo.
    core::Ref<ui::Image> photo = contact->imageData.empty() ? nullptr
                                                            : ui::Image::fromData(contact->imageData.data(),
                                                                                  contact->imageData.size());
    if (photo)
        m_profilePictureView->setDefaultImage(photo.get());
    else
        m_profilePictureView->useOtherPlayerProfilePictureDefault();
}

void OFSelectableContactCell::initOFTableCellHelper(const std::string& reuseIdentifier) {
    OFContactCell::initOFTableCellHelper(reuseIdentifier);
    // The 28-point tick ends at 310, 10 points short of a 320-point row's right edge, and is
    // centred in the row's height.
    m_checkbox = addIcon(contentView(), gfx::makeRect(282, (kHeight - 28) / 2, 28, 28));
    m_checkbox->setAutoresizingMask(
        ui::Autoresizing::FlexibleLeftMargin);  // the tick keeps to the right edge
    // Has to follow the creation of m_checkbox, since setChecked draws into it; a new row starts
    // unticked.
    setChecked(false);
}

// Changes the flag and the picture together so they cannot disagree. The row merely displays the
// state: which contacts are chosen is decided by the picker's list.
void OFSelectableContactCell::setChecked(bool checked) {
    m_checked = checked;
    showBundleImage(m_checkbox.get(), checked ? OFSelectableUserCell::kCheckedPicture
                                              : OFSelectableUserCell::kUncheckedPicture);
}

// --- friend picker ---------------------------------------------------------------------------------

void OFSelectFriendsToInviteController::registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFSelectFriendsToInviteController, ui::TableViewController>(
        "OFSelectFriendsToInviteController",
        [] { return core::Ref<OFSelectFriendsToInviteController>(new OFSelectFriendsToInviteController); });
}

core::Ref<OFSelectFriendsToInviteController> OFSelectFriendsToInviteController::inviteController(
    OFSelectInviteTypeController* typePage, const OFResourceRecords& alreadySelected) {
    core::Ref<OFSelectFriendsToInviteController> page = OFPages::load<OFSelectFriendsToInviteController>();
    // Nothing has been set up yet when loading fails, so the caller has to be ready for null.
    if (!page) return nullptr;
    prepare(*page, typePage, alreadySelected);
    return page;
}

void OFSelectFriendsToInviteController::prepare(OFSelectFriendsToInviteController& page,
                                                OFSelectInviteTypeController* typePage,
                                                const OFResourceRecords& alreadySelected) {
    page.setTitle(kTitle);
    // A strong reference: the type page stays alive as long as this picker does, so done() can
    // still report to it.
    page.m_inviteTypeController = core::keepAlive(typePage);
    addDoneButton(page);
    // The picker edits its own list. Ticks made here reach the type page when done() passes the
    // list back, not before.
    page.m_selectedUsers = alreadySelected;
}

bool OFSelectFriendsToInviteController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    // Set during initialisation so the maker is in place before the table asks for its first row.
    OFInviteLook::loadCellsByName(*this);
    return true;
}

void OFSelectFriendsToInviteController::viewDidLoad() {
    // A service that is already set is kept. The lookup comes before the base's viewDidLoad so
    // that whatever the base starts finds the service ready.
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<OFFriendsService>());
    OFTableSequenceControllerHelper::viewDidLoad();
}

void OFSelectFriendsToInviteController::viewWillAppear(bool animated) {
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    // Shown on every appearance, because viewDidAppear asks the service again each time;
    // hideLoadingScreen takes it down once no answer is awaited.
    showLoadingScreen();
}

void OFSelectFriendsToInviteController::viewDidAppear(bool animated) {
    OFTableSequenceControllerHelper::viewDidAppear(animated);
    if (!m_service) {
        core::log("OFSelectFriendsToInviteController: no friends service is running; no friends can load");
        // Takes the same road as a failed answer: the loading screen goes, a refresh follows, and
        // doIndexActionWithPage reports failure to the table. The page thus ends in a settled
        // state instead of waiting.
        localUserFollowingAnyoneFail(nullptr, nullptr);
        return;
    }
    // Raised before the call, so that an answer delivered from inside the call clears it and is
    // not overwritten afterwards.
    m_anyFriendsDownloadOutstanding = true;
    m_service->isLocalUserFollowingAnyone(
        OFDelegate(this, CORE_SELECTOR(OFSelectFriendsToInviteController, localUserFollowingAnyone)),
        OFDelegate(this, CORE_SELECTOR(OFSelectFriendsToInviteController, localUserFollowingAnyoneFail)));
}

void OFSelectFriendsToInviteController::viewWillDisappear(bool animated) {
    OFTableSequenceControllerHelper::viewWillDisappear(animated);
    // Dropping both flags keeps a request left open on this appearance from holding up the loading
    // screen on the next one.
    m_friendsDownloadOutstanding = false;
    m_anyFriendsDownloadOutstanding = false;
}

void OFSelectFriendsToInviteController::localUserFollowingAnyone(core::Object* answer, core::Object*) {
    // Cleared first, because hideLoadingScreen tests this flag and would otherwise leave the
    // screen up.
    m_anyFriendsDownloadOutstanding = false;
    hideLoadingScreen();
    auto* following = dynamic_cast<OFBoolean*>(answer);
    // An answer that is missing or not an OFBoolean counts as following nobody.
    m_followingAnyone = following && following->value;
    refreshDataPaced();
}

void OFSelectFriendsToInviteController::localUserFollowingAnyoneFail(core::Object*, core::Object*) {
    m_anyFriendsDownloadOutstanding = false;
    hideLoadingScreen();
    // The answer only words the empty list's message: the list still loads.
    refreshDataPaced();
}

// Starts the list load after either answer to the following question. While m_stallNextRefresh is
// unset the load begins at once; after doIndexAction has set it, a refresh waits kRefreshDelay
// behind the loading screen.
void OFSelectFriendsToInviteController::refreshDataPaced() {
    if (!m_stallNextRefresh) {
        refreshData();
        return;
    }
    showLoadingScreen();
    // Restarts the wait: a second request within the delay replaces the first, so the two lead to
    // one refresh.
    if (m_refreshTimer) m_refreshTimer->invalidate();
    // The timer's closure holds the page weakly, so a pending refresh does not keep a closed
    // picker alive; if the page is gone when the timer fires, nothing happens.
    const core::Weak<OFSelectFriendsToInviteController> weak(this);
    m_refreshTimer = core::Timer::scheduledTimer(
        kRefreshDelay,
        [weak](core::Timer*) {
            if (core::Ref<OFSelectFriendsToInviteController> page = weak.lock()) {
                // Forgotten before refreshing, so that a paced refresh started from within it does
                // not find and invalidate the timer that has just fired.
                page->m_refreshTimer = nullptr;
                page->refreshData();
            }
        },
        false);
}

// Two requests share one loading screen, so a request to hide it is ignored while either is open.
// If the friends arrive while the following question is unanswered, the screen stays until that
// answer clears its flag and calls here again.
void OFSelectFriendsToInviteController::hideLoadingScreen() {
    if (!m_friendsDownloadOutstanding && !m_anyFriendsDownloadOutstanding)
        OFTableSequenceControllerHelper::hideLoadingScreen();
}

void OFSelectFriendsToInviteController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<OFUser>(OFSelectableUserCell::kCellName);
}

void OFSelectFriendsToInviteController::doIndexAction(const OFDelegate& success, const OFDelegate& failure) {
    doIndexActionWithPage(1, success, failure);
    // From here on refreshes are paced. The flag is set after the request for page 1 and also when
    // that request failed for lack of a service.
    m_stallNextRefresh = true;
}

void OFSelectFriendsToInviteController::doIndexActionWithPage(uint32_t page, const OFDelegate& success,
                                                              const OFDelegate& failure) {
    if (!m_service) {
        // The table still hears an outcome, so it does not wait for a list that was not requested.
        failure.invoke(nullptr);
        return;
    }
    // Raised before the request for the same reason as the flag in viewDidAppear: an immediate
    // answer must be able to clear it.
    m_friendsDownloadOutstanding = true;
    // Both outcomes come to friendsAnswered first. The table's own delegate travels along as the
    // chained one, success with success and failure with failure, so the shared handler needs no
    // test of which it was.
    m_service->getInvitableFriends(
        int(page),
        OFDelegate(this, CORE_SELECTOR(OFSelectFriendsToInviteController, friendsAnswered), success),
        OFDelegate(this, CORE_SELECTOR(OFSelectFriendsToInviteController, friendsAnswered), failure));
}

void OFSelectFriendsToInviteController::friendsAnswered(core::Object* result, core::Object* next) {
    // Cleared before the table hears the answer, so its loading screen can go.
    m_friendsDownloadOutstanding = false;
    // Passes the unchanged result on to whichever delegate was chained. Without this step the
    // table would not learn that its load had ended.
    if (auto* chained = dynamic_cast<OFDelegateChained*>(next)) chained->invokeWith(result);
}

core::Ref<ui::ViewController> OFSelectFriendsToInviteController::noDataFoundViewController() {
    core::Ref<OFFullScreenImportFriendsMessage> message =
        OFPages::load<OFFullScreenImportFriendsMessage>(OFFullScreenImportFriendsMessage::kHeaderedName);
    if (!message) return nullptr;
    // Asked for before messageLabel() is read, so the label has been made by then.
    message->view();
    // The message keeps its own wording when the user follows nobody, when that question failed
    // with no earlier yes, or when there is no label to write to.
    if (m_followingAnyone && message->messageLabel()) {
        char text[512];
        // The buffer limits the text to 511 bytes and a terminator; a long application name is cut
        // off instead of running past the end.
        std::snprintf(text, sizeof text, kFollowingAnyoneFormat, ZaruZudiv::applicationDisplayName().c_str());
        message->messageLabel()->setText(text);
    }
    message->setOwner(this);
    return message;
}

void OFSelectFriendsToInviteController::onSectionsCreated(Sections& sections) {
    titleFirstSection(sections, "Friends To Invite");
}

// Compares user ids and not pointers, because a reload may bring a new object for the same user.
// With ids 4 and 9 selected, user 9 gives index 1 and user 5 gives kUserNotSelected. Entries that
// are not users are skipped but still count in the index, which keeps it valid for erasing.
int OFSelectFriendsToInviteController::userIsAtSelectedIndex(const OFUser& user) const {
    for (size_t i = 0; i < m_selectedUsers.size(); ++i)
        if (auto* picked = dynamic_cast<const OFUser*>(m_selectedUsers[i].get());
            picked && picked->userId() == user.userId())
            return int(i);
    return kUserNotSelected;
}

void OFSelectFriendsToInviteController::onCellResourceChanged(OFTableCellHelper* cell, core::Object* record) {
    auto* row = dynamic_cast<OFSelectableUserCell*>(cell);
    auto* user = dynamic_cast<OFUser*>(record);
    // Set in both directions each time a row gets a record, since a reused row may carry the tick
    // of the user it showed before.
    if (row && user) row->setChecked(userIsAtSelectedIndex(*user) != kUserNotSelected);
}

void OFSelectFriendsToInviteController::onCellWasClicked(core::Object* record, const ui::IndexPath& path) {
    auto* user = dynamic_cast<OFUser*>(record);
    // Taps on other kinds of record or row change nothing.
    if (user && dynamic_cast<OFSelectableUserCell*>(tableView()->cellForRowAtIndexPath(path)))
        toggleSelectionOfUser(user, path);
}

void OFSelectFriendsToInviteController::toggleSelectionOfUser(OFUser* user, const ui::IndexPath& path) {
    auto* cell = dynamic_cast<OFSelectableUserCell*>(tableView()->cellForRowAtIndexPath(path));
    // Looked up once before the list changes; the same index then serves to erase. From ids 4 and
    // 9, toggling 9 erases index 1 and leaves 4, and toggling it again appends it at the end.
    const int index = userIsAtSelectedIndex(*user);
    if (index == kUserNotSelected) {
        m_selectedUsers.push_back(core::keepAlive(static_cast<core::Object*>(user)));
        // The list is changed whether or not the row is at hand; onCellResourceChanged draws the
        // tick from the list when the row is next filled.
        if (cell) cell->setChecked(true);
    } else {
        m_selectedUsers.erase(m_selectedUsers.begin() + index);
        if (cell) cell->setChecked(false);
    }
    // Clears the table's tap highlight, which is separate from the tick that marks a chosen
    // friend.
    tableView()->deselectRowAtIndexPath(path, true);
}

void OFSelectFriendsToInviteController::done() {
    // The selection is handed over before the pop, because leaving the stack may release this
    // page. Without a type page the picker just closes.
    if (m_inviteTypeController)
        m_inviteTypeController->updateSelectedType(OFSelectInviteTypeController::kFriends, m_selectedUsers);
    popPicker(*this);
}

// --- contact picker header -------------------------------------------------------------------------

void OFSelectContactsToInviteHeaderController::loadView() {
    core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 76));
    root->setBackgroundColor(OFInviteLook::headerBackground());
    m_addContactIcon = addIcon(root.get(), gfx::makeRect(10, 12, 32, 32));
    showBundleImage(m_addContactIcon.get(), "OFSelectInviteTypePhone.png");
    m_addContactButton = addButton(root.get(), gfx::makeRect(52, 10, 150, 36), kAddContact,
                                   gfx::Color{0.20f, 0.45f, 0.80f, 1}, 15);
    m_addContactButton->addTarget(this, CORE_SELECTOR(OFSelectContactsToInviteHeaderController, addContact),
                                  ui::ControlEvent::TouchUpInside);
    m_addContactLabel = addLabel(root.get(), gfx::makeRect(10, 50, 300, 18), 12, false, kRowDetail);
    m_addContactLabel->setText("Invite your contacts by e-mail or text message.");
    m_addContactLabel->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    setView(root.get());
}

void OFSelectContactsToInviteHeaderController::resizeView(ui::View* pageView) {
    // Makes sure loadView has run, as m_addContactLabel is null before it.
    view();
    const float width = pageView ? pageView->frame().size.width : 320;
    const gfx::Rect label = m_addContactLabel->frame();
    // The height follows from the label: its top at 50 plus 18 plus a margin of 20 gives 88, which
    // replaces the 76 used when the view was built.
    view()->setFrame(gfx::makeRect(0, 0, width, label.origin.y + label.size.height + 20));
    view()->layoutIfNeeded();
}

void OFSelectContactsToInviteHeaderController::setContactInviteController(
    OFSelectContactsToInviteController* page) {
    // Weak because the page keeps this header by a strong reference in onTableHeaderCreated; a
    // strong one back would keep both alive for good.
    m_page = core::Weak<OFSelectContactsToInviteController>(page);
}

void OFSelectContactsToInviteHeaderController::addContact() {
    core::Ref<OFSelectContactsToInviteController> page = m_page.lock();
    // The page's own contacts file is used when it names one; without a page or a name, the
    // store's default path is.
    const std::string file =
        page && !page->contactsFile().empty() ? page->contactsFile() : ui::ContactsStore::defaultPath();
    m_peoplePicker =
        ui::PeoplePicker::peoplePickerWithStore(ui::ContactsStore::storeWithContentsOfFile(file).get());
    m_peoplePicker->setPeoplePickerDelegate(this);
    // Limits the choice to these two kinds, which lets the selection callback treat whatever is
    // not an e-mail as a phone number.
    m_peoplePicker->setDisplayedProperties({ui::PersonProperty::Email, ui::PersonProperty::Phone});
    if (OFDashboardDevice::isLargeScreen()) {
        m_peoplePickerPopover = ui::Popover::popoverWithContentViewController(m_peoplePicker.get());
        m_peoplePickerPopover->setDelegate(this);
        // The popover points at the button, whose frame is in this view's coordinates. If it
        // cannot be presented, it is dropped and the picker is shown modally below, so a large
        // screen has a second way.
        if (m_peoplePickerPopover->presentPopoverFromRect(m_addContactButton->frame(), view(),
                                                          ui::kPopoverArrowAny, true))
            return;
        m_peoplePickerPopover = nullptr;
    }
    // The dashboard's root is preferred so the picker covers the whole dashboard; the page's
    // navigation controller stands in when there is no root.
    ui::ViewController* presenter = OFDashboard::getRootController();
    if (!presenter && page) presenter = page->navigationController();
    // Remembered so that dismissPicker asks the controller that presented the picker, even if the
    // root has changed since. Weak, as the header does not own it.
    m_presenter = core::Weak<ui::ViewController>(presenter);
    if (presenter)
        presenter->presentModalViewController(m_peoplePicker.get(), true);
    else
        core::log("OFSelectContactsToInviteHeaderController: nowhere to show the people picker");
}

void OFSelectContactsToInviteHeaderController::dismissPicker() {
    // Both members are moved into locals first: a callback that arrives during dismissal finds
    // nothing left to close, while the local keeps the picker alive until this method returns.
    core::Ref<ui::PeoplePicker> picker = std::move(m_peoplePicker);
    if (core::Ref<ui::Popover> popover = std::move(m_peoplePickerPopover)) {
        popover->dismissPopoverAnimated(true);
        return;
    }
    core::Ref<ui::ViewController> presenter = m_presenter.lock();
    // Dismisses the presenter's modal page when it is still this picker, so a different page shown
    // there in the meantime is not closed by mistake.
    if (picker && presenter && presenter->modalViewController() == picker.get())
        presenter->dismissModalViewControllerAnimated(true);
}

// Handles the pick of one e-mail or number: copies what is needed, closes the picker, then adds
// the contact to the page. The result is false on each path because the picker has already been
// told to close and has nothing to continue with.
bool OFSelectContactsToInviteHeaderController::peoplePickerShouldContinueAfterSelectingPersonProperty(
    ui::PeoplePicker*, const ui::Person& person, ui::PersonProperty property, int32_t identifier) {
    // The person is a view into the picker's store, which dismissing may
    // release: what the page keeps is copied out first.
    const ui::LabeledValue* chosen = person.values(property).entryWithIdentifier(identifier);
    // An identifier with no matching entry closes the picker and adds nothing.
    if (!chosen) {
        dismissPicker();
        return false;
    }
    const int32_t recordId = person.recordId;
    const std::string value(chosen->value);
    const std::string name = inviteContactName(person, value);
    const std::string image(person.imageData.begin(), person.imageData.end());
    dismissPicker();
    core::Ref<OFSelectContactsToInviteController> page = m_page.lock();
    // The page may have gone while the picker was open; the pick is then dropped.
    if (!page) return false;
    if (property == ui::PersonProperty::Email)
        page->addPersonWithEmail(recordId, name, image, value);
    else
        page->addPersonWithPhoneNumber(recordId, name, image, value);
    return false;
}

void OFSelectContactsToInviteHeaderController::peoplePickerDidCancel(ui::PeoplePicker*) {
    dismissPicker();
}

void OFSelectContactsToInviteHeaderController::popoverControllerDidDismissPopover(ui::Popover*) {
    // The popover has already closed here, so the references are just released; calling
    // dismissPicker would try to close it again.
    m_peoplePickerPopover = nullptr;
    m_peoplePicker = nullptr;
}

// --- contact picker --------------------------------------------------------------------------------

void OFSelectContactsToInviteController::registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFContactCell, ui::View>("OFContactCell",
                                          [] { return core::Ref<OFContactCell>(new OFContactCell); });
    registry.add<OFSelectableContactCell, ui::View>("OFSelectableContactCell", [] {
        return core::Ref<OFSelectableContactCell>(new OFSelectableContactCell);
    });
    registry.add<OFSelectContactsToInviteHeaderController, ui::ViewController>(
        "OFSelectContactsToInviteHeaderController", [] {
            return core::Ref<OFSelectContactsToInviteHeaderController>(
                new OFSelectContactsToInviteHeaderController);
        });
    registry.add<OFSelectContactsToInviteController, ui::TableViewController>(
        "OFSelectContactsToInviteController",
        [] { return core::Ref<OFSelectContactsToInviteController>(new OFSelectContactsToInviteController); });
}

core::Ref<OFSelectContactsToInviteController> OFSelectContactsToInviteController::inviteController(
    OFSelectInviteTypeController* typePage, const OFResourceRecords& alreadyAdded,
    const OFResourceRecords& alreadySelected) {
    core::Ref<OFSelectContactsToInviteController> page = OFPages::load<OFSelectContactsToInviteController>();
    if (!page) return nullptr;
    page->setTitle(kTitle);
    page->m_inviteTypeController = core::keepAlive(typePage);
    addDoneButton(*page);
    // Two lists describe the page: the added contacts are the rows, the selected ones are the
    // ticked rows. They must share the same objects, because isSelected compares pointers; an
    // equal copy of a contact would show as unticked.
    page->m_addedContacts = alreadyAdded;
    page->m_selectedContacts = alreadySelected;
    // Without a type page this stays as it was, and the header falls back to the default store
    // when the name is empty.
    if (typePage) page->m_contactsFile = typePage->contactsFile();
    return page;
}

bool OFSelectContactsToInviteController::initWithStyle(ui::TableViewStyle style) {
    if (!OFTableSequenceControllerHelper::initWithStyle(style)) return false;
    OFInviteLook::loadCellsByName(*this);
    return true;
}

void OFSelectContactsToInviteController::viewDidLoad() {
    OFTableSequenceControllerHelper::viewDidLoad();
}

void OFSelectContactsToInviteController::populateResourceMap(OFResourceControllerMap& map) {
    map.addResource<OFDeviceContact>(OFSelectableContactCell::kCellName);
}

void OFSelectContactsToInviteController::doIndexAction(const OFDelegate& success, const OFDelegate&) {
    // The rows are already in memory, so success is reported before this returns, with no request
    // and no use for the failure delegate.
    success.invoke(OFPaginatedSeries::paginatedSeriesFromArray(m_addedContacts).get());
}

void OFSelectContactsToInviteController::onTableHeaderCreated(ui::ViewController* header) {
    // A header of another class gives null and is left unlinked.
    m_header = core::keepAlive(dynamic_cast<OFSelectContactsToInviteHeaderController*>(header));
    if (m_header) m_header->setContactInviteController(this);
}

void OFSelectContactsToInviteController::onSectionsCreated(Sections& sections) {
    titleFirstSection(sections, "Contacts To Invite");
}

// Identity is enough because addPerson reuses the object it already has for a record id.
bool OFSelectContactsToInviteController::isSelected(const core::Object* contact) const {
    return std::any_of(m_selectedContacts.begin(), m_selectedContacts.end(),
                       [contact](const core::Ref<core::Object>& picked) { return picked.get() == contact; });
}

void OFSelectContactsToInviteController::addPersonWithPhoneNumber(int32_t recordId, const std::string& name,
                                                                  const std::string& imageData,
                                                                  const std::string& number) {
    addPerson(recordId, name, imageData, number, "");
}

void OFSelectContactsToInviteController::addPersonWithEmail(int32_t recordId, const std::string& name,
                                                            const std::string& imageData,
                                                            const std::string& email) {
    addPerson(recordId, name, imageData, "", email);
}

// Adds a picked person or updates the row that person already has. The record id decides: picking
// id 7 by number and later by e-mail leaves one row, and the second pick replaces the contact
// details of the first.
void OFSelectContactsToInviteController::addPerson(int32_t recordId, const std::string& name,
                                                   const std::string& imageData, const std::string& number,
                                                   const std::string& email) {
    core::Ref<OFDeviceContact> contact;
    for (const core::Ref<core::Object>& added : m_addedContacts)
        if (auto* known = dynamic_cast<OFDeviceContact*>(added.get()); known && known->recordId == recordId) {
            contact = core::keepAlive(known);
            break;
        }
    if (contact) {
        // Both fields are overwritten, so nothing of the earlier pick remains beside the new one.
        // The name and picture stay as first stored.
        contact->number = number;
        contact->email = email;
    } else {
        contact = OFDeviceContact::make();
        contact->recordId = recordId;
        contact->name = name;
        contact->imageData = imageData;
        contact->number = number;
        contact->email = email;
        m_addedContacts.push_back(core::Ref<core::Object>(contact.get()));
    }
    // A new contact starts out ticked, and picking one again that had been unticked ticks it
    // again. The test keeps an already ticked contact from entering the list twice.
    if (!isSelected(contact.get())) m_selectedContacts.push_back(core::Ref<core::Object>(contact.get()));
    // Comes after both lists are final, because the rows filled by the refresh take their ticks
    // from isSelected.
    refreshData();
}

void OFSelectContactsToInviteController::onCellResourceChanged(OFTableCellHelper* cell,
                                                               core::Object* record) {
    // As in the friend picker, the tick is derived from the list each time, so a reused row does
    // not keep an old one.
    if (auto* row = dynamic_cast<OFSelectableContactCell*>(cell)) row->setChecked(isSelected(record));
}

void OFSelectContactsToInviteController::onCellWasClicked(core::Object* record, const ui::IndexPath& path) {
    auto* contact = dynamic_cast<OFDeviceContact*>(record);
    auto* cell = dynamic_cast<OFSelectableContactCell*>(tableView()->cellForRowAtIndexPath(path));
    if (!contact || !cell) return;
    const auto found =
        std::find_if(m_selectedContacts.begin(), m_selectedContacts.end(),
                     [contact](const core::Ref<core::Object>& picked) { return picked.get() == contact; });
    if (found == m_selectedContacts.end()) {
        m_selectedContacts.push_back(core::keepAlive(static_cast<core::Object*>(contact)));
        cell->setChecked(true);
    } else {
        // Removes the contact from the selection alone. It stays in m_addedContacts, so its row
        // remains and can be ticked again without a trip to the people picker.
        m_selectedContacts.erase(found);
        cell->setChecked(false);
    }
    tableView()->deselectRowAtIndexPath(path, true);
}

void OFSelectContactsToInviteController::done() {
    if (m_inviteTypeController) {
        // Both lists go back to the type page: the selection names the recipients, and the added
        // contacts include the unticked ones. They are the same two lists inviteController takes,
        // so a later picker given them starts with these rows and ticks.
        m_inviteTypeController->updateSelectedType(OFSelectInviteTypeController::kContacts,
                                                   m_selectedContacts);
        m_inviteTypeController->setAddedContacts(m_addedContacts);
    }
    // Last, since the pop may release this page and its lists.
    popPicker(*this);
}
