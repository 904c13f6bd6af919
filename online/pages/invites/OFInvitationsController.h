#pragma once
// The invitations other players sent ("Invitations", title "Invitations"):
// a paged list of "Invite" rows (the sender's picture, the game, "Invited
// by <name>", the message, a dot while unviewed). Listing marks them viewed
// on the server, and each download lowers the stored unread-invite count by
// the unviewed ones it brought (never below 0). A swipe (or Edit) ignores
// an invitation: the row goes at once and the server is told; when the
// server refuses, the list is loaded again so the row comes back. A tap
// opens the invitation's web page ("ViewInvite").
//
// "ViewInvite" (title "Invitation") shows the service's page of one
// invitation; its "zaruzudiv:ignoreInvite" link ignores the invitation,
// tells the list below it and goes back to it. The list reloads on every
// appearance once an invitation was ignored from the page.
//
// Ownership: the pages hold their invite service (the client's running one
// unless setService gave another). Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "online/dashboard/frame/OFFramedPageProtocols.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/pages/web/OFWebViewController.h"
#include "online/services/community/OFInviteService.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFInviteCell : public OFTableCellHelper, public OFNamedCell {
public:
    static constexpr const char* kCellName = "Invite";
    static constexpr float kHeight = 70;

    void initOFTableCellHelper(const std::string& reuseIdentifier) override;
    bool hasConstantHeight() const override { return true; }
    void onResourceChanged(core::Object* record) override;

    OFImageView* inviteIcon() const { return m_inviteIcon.get(); }
    ui::Label* gameTitle() const { return m_gameTitle.get(); }
    ui::Label* invitedBy() const { return m_invitedBy.get(); }
    ui::Label* userMessage() const { return m_userMessage.get(); }
    ui::View* freshnessIndicator() const { return m_freshnessIndicator.get(); }

protected:
    friend class OFInvitationsController;  // registers the row
    OFInviteCell() = default;

private:
    core::Ref<OFImageView> m_inviteIcon;
    core::Ref<ui::Label> m_gameTitle, m_invitedBy, m_userMessage;
    core::Ref<ui::View> m_freshnessIndicator;
};

class OFInvitationsController : public OFTableSequenceControllerHelper,
                                public OFFramedNavigationControllerBehavior {
public:
    static constexpr const char* kName = "Invitations";
    static constexpr const char* kTitle = "Invitations";
    static constexpr const char* kUnviewed = "unviewed";
    static constexpr const char* kNoInvitations = "You have no unviewed game invitations at this time.";

    static void registerClasses(ui::ClassRegistry& registry);

    void setService(OFInviteService* service) { m_service = core::keepAlive(service); }
    OFInviteService* service() const override { return m_service.get(); }
    bool reloadOnWillAppear() const { return m_reloadOnWillAppear; }
    // An invitation was ignored from its page: reload on every appearance.
    void notifyInviteIgnored(const std::string& inviteId);
    // The Edit / Done button.
    void toggleEditing();

    // ---- the table's hooks
    bool initWithStyle(ui::TableViewStyle style) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void doIndexActionWithPage(uint32_t page, const OFDelegate& success, const OFDelegate& failure) override;
    void onResourcesDownloaded(OFPaginatedSeries* series) override;
    bool usePlainTableSectionHeaders() override { return true; }
    bool allowEditing() override { return true; }
    std::string noDataFoundMessage() override { return kNoInvitations; }
    void onResourceWasDeleted(core::Object* record) override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;
    // The bar holds the Edit button, even at a stack's root.
    bool shouldShowNavBar() override { return true; }

protected:
    OFInvitationsController() = default;

private:
    void updateEditButtonState();
    void ignoreFailed(core::Object*, core::Object*);
    void ignored(core::Object*, core::Object*) {}

    core::Ref<OFInviteService> m_service;
    bool m_reloadOnWillAppear = false;
};

class OFViewInviteController : public OFWebViewController, public OFCallbackable {
public:
    static constexpr const char* kName = "ViewInvite";
    static constexpr const char* kActionFormat = "client_webviews/invites/";
    static constexpr const char* kTitle = "Invitation";
    static constexpr const char* kIgnoreCommand = "ignoreInvite";

    static void registerClasses(ui::ClassRegistry& registry);
    // "ViewInvite" by name with its invitation id; null (logged) without one.
    static core::Ref<OFViewInviteController> viewInviteControllerWithInviteId(const std::string& inviteId);

    const std::string& resourceId() const { return m_resourceId; }
    void setResourceId(std::string id) { m_resourceId = std::move(id); }
    void setService(OFInviteService* service) { m_service = core::keepAlive(service); }

    std::string getAction() override { return kActionFormat + m_resourceId; }
    std::string getTitle() override { return kTitle; }
    bool performPageCommand(const std::string& word,
                            const std::optional<std::vector<std::string>>& parameters) override;
    // Hears the ignore's answer after it popped itself, to reload the list below.
    bool canReceiveCallbacksNow() override { return true; }

protected:
    OFViewInviteController() = default;

private:
    void ignoreAnswered(core::Object*, core::Object*);

    std::string m_resourceId;
    core::Ref<OFInviteService> m_service;
    core::Weak<OFInvitationsController> m_list;  // the list below, told again when the server answers
};
