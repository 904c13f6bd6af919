#pragma once
// The account chooser ("UseNewOrOldAccount", title "Choose Account"): the
// accounts used on this device (users/for_device.xml with the installation's
// id) as "User" rows, under the header view "UseNewOrOldAccountHeader" and
// over the footer view "UseNewOrOldAccountFooter", whose button
// (footerButton, a stretchable copy of its picture) opens the e-mail login.
// Both views come from interface files with the page as their owner and take
// the page's width.
//
// A tapped account: under the loading screen the stored tokens are set
// aside and the device bootstraps as that account. Once it has, the other
// tabs are reloaded and "Switch Accounts" ("You are now logged into
// ZaruZudiv as:\n <name>") is pushed; its Continue pops to the stack's first
// page. A bootstrap that fails puts the old tokens back and pushes the dead
// end "ZaruZudiv was unable to log you in …": a failure is never shown as a
// login. The e-mail login ends the same way; cancelling it reloads the other
// tabs and pops to the root.
//
// Opened by the dashboard's switch-user shortcut (the "My Ruzez" tab) and by
// the settings' "Switch User" row. The running user service is looked up
// when the view loads; setDeviceUsers gives another source (tests, scenes).
//
// Ownership: holds its device-user source, the footer button and the tokens
// set aside while a bootstrap runs. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "online/client/resource/OFDeviceUsers.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/pages/account/OFAccountFlow.h"
#include "online/services/users/OFUserService.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFUseNewOrOldAccountController : public OFTableSequenceControllerHelper {
public:
    static constexpr const char* kName = "UseNewOrOldAccount";
    static constexpr const char* kTitle = "Choose Account";
    static constexpr const char* kCellName = "User";
    static constexpr const char* kHeaderViewName = "UseNewOrOldAccountHeader";
    static constexpr const char* kFooterViewName = "UseNewOrOldAccountFooter";
    static constexpr int kButtonCap = 7;

    // Registers "OFUseNewOrOldAccountController" with its outlet
    // footerButton and its action clickedUseOld.
    static void registerClasses(ui::ClassRegistry& registry);

    bool initWithStyle(ui::TableViewStyle style) override;
    // A sign-in's answer must come even after the page left: it ends the flow.
    bool canReceiveCallbacksNow() override { return true; }

    // The running user service (null: none, or a source was given).
    OFUserService* service() const override { return m_service.get(); }
    void setDeviceUsers(std::shared_ptr<OFDeviceUsers> users) { m_deviceUsers = std::move(users); }
    ui::View* footerView() const { return m_footerView.get(); }
    ui::Button* footerButton() const { return m_footerButton.get(); }
    void setFooterButton(ui::Button* button) { m_footerButton = core::keepAlive(button); }
    // The e-mail login, pushed; its end comes back here.
    void clickedUseOld();

    // ---- the base's hooks
    void viewDidLoad() override;
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    bool allowPagination() override { return false; }
    bool usePlainTableSectionHeaders() override { return false; }
    // No account on the device: no empty-data page; the footer's e-mail
    // login stays the way on.
    bool shouldDisplayEmptyDataSet() override { return false; }
    std::optional<std::string> tableHeaderViewName() override { return std::string(kHeaderViewName); }
    void onTableHeaderCreated(ui::ViewController* header) override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;

protected:
    OFUseNewOrOldAccountController() = default;

private:
    void bootstrapSucceeded(core::Object*, core::Object*);
    void bootstrapFailed(core::Object*, core::Object*);
    void loginSucceeded(core::Object*, core::Object*) { showLoggedIn(); }
    void loginCancelled(core::Object*, core::Object*) { popBackToRoot(); }
    // "Switch Accounts" over the stack, popping to its first page.
    void showLoggedIn();
    void popBackToRoot();
    // The width the header and footer take: the page's view, or the view a
    // framed stack wraps.
    float contentWidth();

    core::Ref<OFUserService> m_service;
    std::shared_ptr<OFDeviceUsers> m_deviceUsers;
    core::Ref<ui::Button> m_footerButton;
    core::Ref<ui::View> m_footerView;
    OFAccountFlow::SetAsideTokens m_setAsideTokens;
};
