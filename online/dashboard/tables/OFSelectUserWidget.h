#pragma once
// The accounts used on this device, as a list the account-setup screens
// place in their views: the user picks one (the widget tells its delegate)
// or, when editing is allowed, removes one from the device after a
// confirmation naming the account; the removal is sent to the server and
// its result ignored (the account comes back on the next reload if it
// failed). The list never pages.
//
// OFDeviceUsers (online/client) is where the list comes from and where
// removals go: OFServiceDeviceUsers answers it from the user service with
// the installation's device id; whoever places the widget gives one.
//
// Ownership: the widget owns its controller; the controller holds the
// widget and the widget its delegate weakly. Main thread only.
#include <memory>
#include <string>

#include "online/client/resource/OFDeviceUsers.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "platform/ui/views/WeakDelegate.h"

class OFUser;
class OFSelectUserWidget;

class OFSelectUserWidgetDelegate {
public:
    virtual ~OFSelectUserWidgetDelegate() = default;
    virtual void selectUserWidgetDidSelectUser(OFSelectUserWidget*, OFUser*) {}
};

class OFSelectUserController : public OFTableSequenceControllerHelper {
public:
    static constexpr const char* kCellName = "User";
    static constexpr const char* kSectionTitle = "Device Users";

    static core::Ref<OFSelectUserController> controller(OFSelectUserWidget* owner);
    OFSelectUserWidget* owner() const;
    void setOwner(OFSelectUserWidget* owner) { m_owner = core::Weak<OFSelectUserWidget>(owner); }
    // Shows these users in place of the list.
    void replaceUsers(OFPaginatedSeries* users) { onDataLoaded(users, false); }
    ui::View* loadingView() const { return m_loadingView.get(); }

    // Lives in a widget on another page, never on a stack of its own.
    bool canReceiveCallbacksNow() override { return true; }
    bool shouldConfirmResourceDeletion() override { return true; }
    bool allowPagination() override { return false; }
    bool allowEditing() override;
    bool usePlainTableSectionHeaders() override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;
    void onDataLoaded(OFPaginatedSeries* series, bool incremental) override;
    std::string noDataFoundMessage() override { return "No data results were found"; }
    std::string resourceDeletePromptText(core::Object* record) override;
    std::string resourceDeleteCancelText() override { return "Cancel"; }
    std::string resourceDeleteConfirmText() override { return "Remove"; }
    void onResourceWasDeleted(core::Object* record) override;
    void showLoadingScreen() override;
    void hideLoadingScreen() override;

protected:
    OFSelectUserController() = default;
    core::Ref<ui::View> createPlainTableSectionHeader(int section) override;

private:
    core::Weak<OFSelectUserWidget> m_owner;
    core::Ref<ui::View> m_loadingView;
};

class OFSelectUserWidget : public ui::View {
public:
    static core::Ref<OFSelectUserWidget> widgetWithFrame(const gfx::Rect& frame,
                                                         std::shared_ptr<OFDeviceUsers> users);

    OFSelectUserController* widgetController() const { return m_controller.get(); }
    OFDeviceUsers* deviceUsers() const { return m_users.get(); }
    template <class D>
    void setDelegate(D* delegate) {
        m_delegate.set(delegate);
    }
    bool hideHeader() const { return m_hideHeader; }
    void setHideHeader(bool hide) { m_hideHeader = hide; }
    bool disallowEdit() const { return m_disallowEdit; }
    void setDisallowEdit(bool disallow) { m_disallowEdit = disallow; }

    void setEditing(bool editing);
    void setUserResources(OFPaginatedSeries* users) { m_controller->replaceUsers(users); }
    void reloadUserList() { m_controller->reloadDataFromServer(); }
    // Tells the delegate (nothing without one).
    void clickedUser(OFUser* user);

protected:
    OFSelectUserWidget() = default;
    ~OFSelectUserWidget() override;

private:
    core::Ref<OFSelectUserController> m_controller;
    std::shared_ptr<OFDeviceUsers> m_users;
    ui::WeakDelegate<OFSelectUserWidgetDelegate> m_delegate;
    bool m_hideHeader = false;
    bool m_disallowEdit = false;
};
