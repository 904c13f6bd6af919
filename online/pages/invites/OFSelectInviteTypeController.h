#pragma once
// The invitation flow's first page ("SelectInviteType", title "Invite"):
// the game's invite definition (icon and incentive text, fetched every time
// the page shows) in the header, and two rows, "Ruzez Friends" and
// "Contacts", each reading "%d Friends Selected" and opening its picker
// ("SelectFriendsToInvite", "SelectContactsToInvite"). The right button
// "Invite" goes on to the compose page ("InviteFriends") with the friends
// then the contacts picked.
//
// Without a definition the header keeps its default icon and "Invite" asks
// for one again instead of going on: nothing is sent without it.
//
// The selections and the contacts added so far live here while the flow
// lasts. `contactsFile` names the player's vCard file the contact picker
// reads (empty: ui::ContactsStore::defaultPath()).
//
// Ownership: the page owns its rows, header, definition and selections; the
// invite service is the client's running one unless setService gave
// another. Main thread only.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/dashboard/tables/OFTableControllerHelper.h"
#include "online/dashboard/tables/OFTableStaticControllerHelper.h"
#include "online/services/community/OFInviteService.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"

// One row of the type page: icon, title and the count picked.
class OFSelectInviteTypeCell : public OFTableCellHelper, public OFNamedCell {
public:
    static constexpr const char* kCellName = "SelectInviteType";
    static constexpr float kHeight = 56;

    void initOFTableCellHelper(const std::string& reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }

    ui::ImageView* iconView() const { return m_iconView.get(); }
    ui::Label* titleLabel() const { return m_titleLabel.get(); }
    ui::Label* amountSelectedLabel() const { return m_amountSelectedLabel.get(); }
    // The page's action the row runs (a registered action name).
    const std::string& createControllerSelector() const { return m_createControllerSelector; }
    void setCreateControllerSelector(std::string action) { m_createControllerSelector = std::move(action); }

protected:
    OFSelectInviteTypeCell() = default;

private:
    friend class OFSelectInviteTypeController;
    core::Ref<ui::ImageView> m_iconView;
    core::Ref<ui::Label> m_titleLabel, m_amountSelectedLabel;
    std::string m_createControllerSelector;
};

// The type page's header: the invitation's icon in its frame and the
// incentive text under it.
class OFSelectInviteTypeHeaderController : public ui::ViewController, public OFTableControllerHeader {
public:
    static constexpr const char* kDefaultIcon = "OFDefaultInviteIcon.png";

    void loadView() override;
    void resizeView(ui::View* pageView) override;
    ui::Label* enticeLabel() const { return m_enticeLabel.get(); }
    OFImageView* inviteIcon() const { return m_inviteIcon.get(); }

protected:
    OFSelectInviteTypeHeaderController() = default;

private:
    friend class OFSelectInviteTypeController;
    core::Ref<ui::Label> m_enticeLabel;
    core::Ref<OFImageView> m_inviteIcon;
};

class OFSelectInviteTypeController : public OFTableStaticControllerHelper, public ui::AlertViewDelegate {
public:
    static constexpr const char* kName = "SelectInviteType";
    static constexpr const char* kTitle = "Invite";
    static constexpr const char* kSectionTitle = "Select Friends To Invite";
    static constexpr const char* kCountFormat = "%d Friends Selected";
    static constexpr const char* kNoDefinitionTitle = "Invitation Unavailable";
    static constexpr const char* kRetry = "Retry";
    static constexpr const char* kNoDefinitionMessage =
        "The invitation could not be loaded, so nothing can be sent yet. Please try again.";
    enum RecipientType : int { kFriends = 0, kContacts = 1 };

    static void registerClasses(ui::ClassRegistry& registry);
    // Loads the page with its title and "Invite" button; the identifier
    // names a definition ("" or none: the game's primary one).
    static core::Ref<OFSelectInviteTypeController> inviteTypeControllerWithInviteIdentifier(
        const std::string& identifier);
    // Gives the page the system Cancel button (dismissing the dashboard)
    // and presents it in a framed stack of its own.
    void openAsModal();
    // The modal Cancel: closes the dashboard.
    void dismissFlow();

    const std::string& inviteId() const { return m_inviteId; }
    void setInviteId(std::string id) { m_inviteId = std::move(id); }
    const std::string& contactsFile() const { return m_contactsFile; }
    void setContactsFile(std::string path) { m_contactsFile = std::move(path); }
    void setService(OFInviteService* service) { m_service = core::keepAlive(service); }
    OFInviteService* service() const override { return m_service.get(); }
    OFInviteDefinition* definition() const { return m_definition.get(); }
    OFSelectInviteTypeHeaderController* header() const { return m_header.get(); }

    // ---- the pickers' side
    const OFResourceRecords& getSelectedListForType(int type) const;
    void updateSelectedType(int type, const OFResourceRecords& selected);
    const OFResourceRecords& addedContacts() const { return m_addedContacts; }
    void setAddedContacts(const OFResourceRecords& contacts) { m_addedContacts = contacts; }
    // The count shown on the row of that type.
    std::string selectedCountText(int type) const;

    // ---- actions
    void inviteZaruZudivFriends();
    void inviteContacts();
    void advance();
    // Fetches the definition again (the retry after a failed fetch).
    void fetchDefinition();
    // Takes the definition as if it had just arrived: the header's icon and
    // incentive text.
    void showDefinition(OFInviteDefinition& definition);

    // ---- the table's hooks
    Sections buildTableSectionDescriptions() override;
    std::optional<std::string> tableHeaderControllerName() override {
        return std::string("SelectInviteTypeHeader");
    }
    void onTableHeaderCreated(ui::ViewController* header) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;
    // The no-definition alert's "Retry".
    void alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int32_t index) override;

protected:
    OFSelectInviteTypeController() = default;

private:
    void createCell(std::vector<core::Ref<core::Object>>& cells, int type, const std::string& title,
                    const char* icon, const std::string& action);
    void updateCell(int type);
    void didFailGetInviteDefinition();
    void pushPage(ui::ViewController* page);
    std::function<void()> closeInvocation();

    std::string m_inviteId;
    std::string m_contactsFile;
    core::Ref<OFSelectInviteTypeHeaderController> m_header;
    core::Ref<OFInviteDefinition> m_definition;
    core::Ref<OFInviteService> m_service;
    std::array<OFResourceRecords, 2> m_selected;
    std::array<core::Ref<OFSelectInviteTypeCell>, 2> m_cells;
    OFResourceRecords m_addedContacts;
    core::Ref<OFRequestHandle> m_fetch;
};
