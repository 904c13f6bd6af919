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
    void setOwner(OFSelectUserWidget* owner) { owner_ = core::Weak<OFSelectUserWidget>(owner); }
    // Shows these users in place of the list.
    void replaceUsers(OFPaginatedSeries* users) { onDataLoaded(users, false); }
    ui::View* loadingView() const { return loadingView_.get(); }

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
    core::Weak<OFSelectUserWidget> owner_;
    core::Ref<ui::View> loadingView_;
};

class OFSelectUserWidget : public ui::View {
public:
    static core::Ref<OFSelectUserWidget> widgetWithFrame(const gfx::Rect& frame,
                                                         std::shared_ptr<OFDeviceUsers> users);

    OFSelectUserController* widgetController() const { return controller_.get(); }
    OFDeviceUsers* deviceUsers() const { return users_.get(); }
    template <class D>
    void setDelegate(D* delegate) {
        delegate_.set(delegate);
    }
    bool hideHeader() const { return hideHeader_; }
    void setHideHeader(bool hide) { hideHeader_ = hide; }
    bool disallowEdit() const { return disallowEdit_; }
    void setDisallowEdit(bool disallow) { disallowEdit_ = disallow; }

    void setEditing(bool editing);
    void setUserResources(OFPaginatedSeries* users) { controller_->replaceUsers(users); }
    void reloadUserList() { controller_->reloadDataFromServer(); }
    // Tells the delegate (nothing without one).
    void clickedUser(OFUser* user);

protected:
    OFSelectUserWidget() = default;
    ~OFSelectUserWidget() override;

private:
    core::Ref<OFSelectUserController> controller_;
    std::shared_ptr<OFDeviceUsers> users_;
    ui::WeakDelegate<OFSelectUserWidgetDelegate> delegate_;
    bool hideHeader_ = false;
    bool disallowEdit_ = false;
};
