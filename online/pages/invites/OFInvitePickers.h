#pragma once
// The invitation flow's two recipient pickers, opened from the type page
// (OFSelectInviteTypeController) and handing their picks back to it with
// "Done" (each hides its back button):
//
// "SelectFriendsToInvite" (title "Invite Friends"): the network friends the
// server says can still be invited ("Friends To Invite", "SelectableUser"
// rows with tick boxes). It asks first whether the player follows anyone
// (for the empty list's message), then loads; every refresh after the first
// waits kRefreshDelay seconds behind the loading screen. The loading screen
// goes only once neither request is outstanding.
//
// "SelectContactsToInvite" (title "Invite Contacts"): the contacts the
// player added one by one from their own contacts file through the people
// picker (the header's "Add Contact"), each with a tick box ("Contacts To
// Invite"). Nothing is sent anywhere: the picker only lists what was added,
// and only the ticked contacts' chosen address or number later goes with the
// invitation. Adding the same person again replaces their value and keeps
// one row.
//
// Ownership: each picker retains the type page and its lists. Main thread.
#include <string>

#include "online/dashboard/frame/OFFramedPageProtocols.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/dashboard/tables/OFTableControllerHelper.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/services/community/OFTickerService.h"
#include "online/services/social/OFFriendsService.h"
#include "platform/core/Timer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/people/PeoplePicker.h"
#include "platform/ui/popover/Popover.h"

class OFSelectInviteTypeController;

// A contact row: picture (the contact's photo, else the other-player
// default), name, and the number or e-mail with its small icon.
class OFContactCell : public OFTableCellHelper, public OFNamedCell {
public:
    static constexpr const char* kCellName = "Contact";
    static constexpr float kHeight = 52;
    static constexpr const char* kPhoneIcon = "OFSelectInviteContactPhoneSmall.png";
    static constexpr const char* kMailIcon = "OFSelectInviteContactMailSmall.png";

    void initOFTableCellHelper(const std::string& reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
    void onResourceChanged(core::Object* record) override;

    OFImageView* profilePictureView() const { return m_profilePictureView.get(); }
    ui::Label* nameLabel() const { return m_nameLabel.get(); }
    ui::Label* numberOrEmail() const { return m_numberOrEmail.get(); }
    ui::ImageView* phoneOrEmailIcon() const { return m_phoneOrEmailIcon.get(); }

protected:
    friend class OFSelectContactsToInviteController;  // registers the rows
    OFContactCell() = default;

private:
    core::Ref<OFImageView> m_profilePictureView;
    core::Ref<ui::Label> m_nameLabel, m_numberOrEmail;
    core::Ref<ui::ImageView> m_phoneOrEmailIcon;
};

// A contact row with a tick box.
class OFSelectableContactCell : public OFContactCell {
public:
    static constexpr const char* kCellName = "SelectableContact";

    void initOFTableCellHelper(const std::string& reuseIdentifier) override;
    bool checked() const { return m_checked; }
    void setChecked(bool checked);
    ui::ImageView* checkbox() const { return m_checkbox.get(); }

protected:
    friend class OFSelectContactsToInviteController;
    OFSelectableContactCell() = default;

private:
    core::Ref<ui::ImageView> m_checkbox;
    bool m_checked = false;
};

class OFSelectFriendsToInviteController : public OFTableSequenceControllerHelper,
                                          public OFFramedNavigationControllerBehavior {
public:
    static constexpr const char* kName = "SelectFriendsToInvite";
    static constexpr const char* kTitle = "Invite Friends";
    static constexpr double kRefreshDelay = 5.0;
    static constexpr int kUserNotSelected = -1;
    static constexpr const char* kFollowingAnyoneFormat =
        "All of your friends have %s. You can make more friends by importing them from Fanbase or Twitter or "
        "find friends by their ZaruZudiv name.";

    static void registerClasses(ui::ClassRegistry& registry);
    static core::Ref<OFSelectFriendsToInviteController> inviteController(
        OFSelectInviteTypeController* typePage, const OFResourceRecords& alreadySelected);
    // What inviteController does to the page it loads: the title, Done (which
    // hands the ticked users to `typePage`, when there is one) and the users
    // ticked already. For a page made another way (a scene's own).
    static void prepare(OFSelectFriendsToInviteController& page, OFSelectInviteTypeController* typePage,
                        const OFResourceRecords& alreadySelected);

    const OFResourceRecords& selectedUsers() const { return m_selectedUsers; }
    void setService(OFFriendsService* service) { m_service = core::keepAlive(service); }
    bool isRefreshWaiting() const { return m_refreshTimer != nullptr; }
    void done();
    // Ticks or unticks the user shown in the row at `path`.
    void toggleSelectionOfUser(OFUser* user, const ui::IndexPath& path);

    // ---- the table's hooks
    bool initWithStyle(ui::TableViewStyle style) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    bool autoLoadData() override { return false; }
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void doIndexActionWithPage(uint32_t page, const OFDelegate& success, const OFDelegate& failure) override;
    std::string noDataFoundMessage() override { return ""; }
    std::string dataNotLoadedYetMessage() override { return "Loading Invitation..."; }
    core::Ref<ui::ViewController> noDataFoundViewController() override;
    void onSectionsCreated(Sections& sections) override;
    bool usePlainTableSectionHeaders() override { return true; }
    bool shouldShowNavBar() override { return true; }
    // Answers only fill its own list; a late one does no harm.
    bool canReceiveCallbacksNow() override { return true; }
    void hideLoadingScreen() override;
    void onCellResourceChanged(OFTableCellHelper* cell, core::Object* record) override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;

protected:
    OFSelectFriendsToInviteController() = default;

private:
    int userIsAtSelectedIndex(const OFUser& user) const;
    void localUserFollowingAnyone(core::Object* answer, core::Object*);
    void localUserFollowingAnyoneFail(core::Object*, core::Object*);
    void refreshDataPaced();
    void friendsAnswered(core::Object* result, core::Object* next);

    OFResourceRecords m_selectedUsers;
    core::Ref<OFSelectInviteTypeController> m_inviteTypeController;
    core::Ref<OFFriendsService> m_service;
    core::Ref<core::Timer> m_refreshTimer;
    bool m_stallNextRefresh = false;
    bool m_friendsDownloadOutstanding = false;
    bool m_anyFriendsDownloadOutstanding = false;
    bool m_followingAnyone = false;
};

class OFSelectContactsToInviteController;

// The contact picker's header: "Add Contact" opens the people picker over
// the player's contacts file (a popover on a large screen, else a modal
// page); the chosen value comes back to the picker page.
class OFSelectContactsToInviteHeaderController : public ui::ViewController,
                                                 public OFTableControllerHeader,
                                                 public ui::PeoplePickerDelegate,
                                                 public ui::PopoverDelegate {
public:
    static constexpr const char* kAddContact = "Add Contact";

    void loadView() override;
    void resizeView(ui::View* pageView) override;
    void setContactInviteController(OFSelectContactsToInviteController* page);
    ui::Button* addContactButton() const { return m_addContactButton.get(); }
    ui::Label* addContactLabel() const { return m_addContactLabel.get(); }
    // The people picker shown by addContact (null when none is up).
    ui::PeoplePicker* peoplePicker() const { return m_peoplePicker.get(); }

    void addContact();

    bool peoplePickerShouldContinueAfterSelectingPerson(ui::PeoplePicker*, const ui::Person&) override {
        return true;
    }
    bool peoplePickerShouldContinueAfterSelectingPersonProperty(ui::PeoplePicker* picker,
                                                                const ui::Person& person,
                                                                ui::PersonProperty property,
                                                                int32_t identifier) override;
    void peoplePickerDidCancel(ui::PeoplePicker* picker) override;
    void popoverControllerDidDismissPopover(ui::Popover*) override;

protected:
    friend class OFSelectContactsToInviteController;  // registers the header
    OFSelectContactsToInviteHeaderController() = default;

private:
    void dismissPicker();

    core::Weak<OFSelectContactsToInviteController> m_page;
    core::Ref<ui::Label> m_addContactLabel;
    core::Ref<ui::ImageView> m_addContactIcon;
    core::Ref<ui::Button> m_addContactButton;
    core::Ref<ui::Popover> m_peoplePickerPopover;
    core::Ref<ui::PeoplePicker> m_peoplePicker;
    core::Weak<ui::ViewController> m_presenter;  // who shows the picker as a modal page
};

class OFSelectContactsToInviteController : public OFTableSequenceControllerHelper,
                                           public OFFramedNavigationControllerBehavior {
public:
    static constexpr const char* kName = "SelectContactsToInvite";
    static constexpr const char* kTitle = "Invite Contacts";

    static void registerClasses(ui::ClassRegistry& registry);
    static core::Ref<OFSelectContactsToInviteController> inviteController(
        OFSelectInviteTypeController* typePage, const OFResourceRecords& alreadyAdded,
        const OFResourceRecords& alreadySelected);

    const OFResourceRecords& addedContacts() const { return m_addedContacts; }
    const OFResourceRecords& selectedContacts() const { return m_selectedContacts; }
    // The player's contacts file (empty: ui::ContactsStore::defaultPath()).
    const std::string& contactsFile() const { return m_contactsFile; }
    void setContactsFile(std::string path) { m_contactsFile = std::move(path); }
    OFSelectContactsToInviteHeaderController* header() const { return m_header.get(); }

    void addPersonWithPhoneNumber(int32_t recordId, const std::string& name, const std::string& imageData,
                                  const std::string& number);
    void addPersonWithEmail(int32_t recordId, const std::string& name, const std::string& imageData,
                            const std::string& email);
    void done();

    // ---- the table's hooks
    bool initWithStyle(ui::TableViewStyle style) override;
    void viewDidLoad() override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void doIndexActionWithPage(uint32_t, const OFDelegate&, const OFDelegate&) override {}
    std::string noDataFoundMessage() override { return ""; }
    std::string dataNotLoadedYetMessage() override { return "Loading Contacts..."; }
    bool shouldDisplayEmptyDataSet() override { return false; }
    bool allowPagination() override { return false; }
    std::optional<std::string> tableHeaderControllerName() override {
        return std::string("SelectContactsToInviteHeader");
    }
    void onTableHeaderCreated(ui::ViewController* header) override;
    void onSectionsCreated(Sections& sections) override;
    bool usePlainTableSectionHeaders() override { return true; }
    bool shouldShowNavBar() override { return true; }
    void onCellResourceChanged(OFTableCellHelper* cell, core::Object* record) override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;

protected:
    OFSelectContactsToInviteController() = default;

private:
    void addPerson(int32_t recordId, const std::string& name, const std::string& imageData,
                   const std::string& number, const std::string& email);
    bool isSelected(const core::Object* contact) const;

    OFResourceRecords m_addedContacts;
    OFResourceRecords m_selectedContacts;
    std::string m_contactsFile;
    core::Ref<OFSelectInviteTypeController> m_inviteTypeController;
    core::Ref<OFSelectContactsToInviteHeaderController> m_header;
};

// What a contact is listed as: "First Last", either name alone, else the
// chosen value itself.
std::string inviteContactName(const ui::Person& person, const std::string& chosenValue);
