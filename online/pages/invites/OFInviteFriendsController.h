#pragma once
// The invitation flow's compose page ("InviteFriends", title "Compose
// Invite"): the recipients picked under "Selected Friends" (players as
// "User" rows, contacts as "Contact" rows; no row can be selected), a header
// ("InviteFriendsHeader") with "Invite Friends to play <game>" and the
// message, starting as the definition's suggested message, and "Send".
//
// Send refuses an empty recipient list, an unreachable server and a missing
// definition (each with its alert); otherwise it posts the invitation with
// the header's text and the recipients and, once accepted, pushes the
// confirmation ("InviteComplete"), whose "OK" runs the flow's close
// action. A failed send enables Send again and keeps the message.
//
// Ownership: the page owns its recipients, definition and close action and
// is held by its stack; the header holds the page weakly. Main thread only.
#include <functional>
#include <string>

#include "online/dashboard/pictures/OFImageView.h"
#include "online/dashboard/tables/OFTableControllerHelper.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/pages/shell/OFShowMessageAndReturnController.h"
#include "online/services/community/OFInviteService.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/text/TextView.h"

class OFInviteFriendsController;

// The compose header: the title and the message's text view. Editing that
// begins on the suggested message empties it; ending with no text, or the
// suggested text again, puts the suggested message back.
class OFInviteFriendsHeaderController : public ui::ViewController,
                                        public OFTableControllerHeader,
                                        public ui::TextViewDelegate {
public:
    static constexpr const char* kTitleFormat = "Invite Friends to play %s";

    void loadView() override;
    void resizeView(ui::View* pageView) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;

    void setInviteFriendsController(OFInviteFriendsController* page);
    // The title and the suggested message of the page's definition.
    void showDefinition(const std::string& applicationName, const std::string& suggestedMessage);
    bool inviteTextHasDefaultText() const { return m_inviteTextHasDefaultText; }
    ui::Label* titleLabel() const { return m_titleLabel.get(); }
    ui::TextView* inviteText() const { return m_inviteText.get(); }

    void textViewDidBeginEditing(ui::TextView* view) override;
    void textViewDidEndEditing(ui::TextView* view) override;

protected:
    friend class OFInviteFriendsController;  // registers the header
    OFInviteFriendsHeaderController() = default;

private:
    std::string suggestedMessage() const;

    bool m_inviteTextHasDefaultText = true;
    core::Weak<OFInviteFriendsController> m_page;
    core::Ref<ui::Label> m_titleLabel;
    core::Ref<ui::TextView> m_inviteText;
};

// The confirmation: the invitation's icon over the shell's message screen.
class OFInviteCompleteController : public OFShowMessageAndReturnController {
public:
    static constexpr const char* kName = "InviteComplete";
    // The confirmation of an invitation sent to `recipients` people, loaded
    // by name: its title, message (one or several), "OK" running `onOk`, and
    // the definition's icon when it has one (null: the default icon). Null
    // (logged) when no page loads by that name.
    static core::Ref<OFInviteCompleteController> confirmation(size_t recipients,
                                                              const OFInviteDefinition* definition,
                                                              std::function<void()> onOk);
    OFImageView* inviteIcon() const { return m_inviteIcon.get(); }

protected:
    OFInviteCompleteController() = default;
    void loadView() override;

private:
    friend class OFInviteFriendsController;
    core::Ref<OFImageView> m_inviteIcon;
};

class OFInviteFriendsController : public OFTableSequenceControllerHelper {
public:
    static constexpr const char* kName = "InviteFriends";
    static constexpr const char* kTitle = "Compose Invite";
    static constexpr const char* kSectionTitle = "Selected Friends";
    static constexpr const char* kNoConnectionTitle = "No internet connection";
    static constexpr const char* kNoConnectionMessage =
        "You must have an internet connection to invite friends.";
    static constexpr const char* kFailedTitle = "An error occurred";
    static constexpr const char* kFailedMessage = "Your invite was not submitted. Please try again.";

    static void registerClasses(ui::ClassRegistry& registry);
    // Loads the page by name with its recipients, definition (may be null:
    // Send then refuses), close action and invite service (null: the
    // client's running one).
    static core::Ref<OFInviteFriendsController> composeWith(const OFResourceRecords& recipients,
                                                            OFInviteDefinition* definition,
                                                            std::function<void()> closeInvocation,
                                                            OFInviteService* service);

    const OFResourceRecords& selectedUsers() const { return m_selectedUsers; }
    OFInviteDefinition* definition() const { return m_definition.get(); }
    OFInviteFriendsHeaderController* header() const { return m_header.get(); }
    ui::BarButtonItem* sendButton();

    void inviteFriends();
    void cancel();

    // ---- the table's hooks
    bool initWithStyle(ui::TableViewStyle style) override;
    void viewDidLoad() override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    std::optional<std::string> tableHeaderControllerName() override {
        return std::string("InviteFriendsHeader");
    }
    void onTableHeaderCreated(ui::ViewController* header) override;
    bool usePlainTableSectionHeaders() override { return true; }
    bool allowPagination() override { return false; }
    // A sent invitation is still confirmed after the player went back.
    bool canReceiveCallbacksNow() override { return true; }
    std::string noDataFoundMessage() override;
    core::Ref<ui::ViewController> noDataFoundViewController() override;

protected:
    OFInviteFriendsController() = default;

private:
    void inviteSuccess(core::Object* result, core::Object* userParam);
    void inviteFailure(core::Object* result, core::Object* userParam);

    OFResourceRecords m_selectedUsers;
    core::Ref<OFInviteDefinition> m_definition;
    std::function<void()> m_closeInvocation;
    core::Ref<OFInviteService> m_service;
    core::Ref<OFInviteFriendsHeaderController> m_header;
};
