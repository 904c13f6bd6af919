#pragma once
// The two removal forms the settings page opens:
//
// OFRemoveCredentialController ("RemoveCredential", set up by the settings
// row's action setupForFanbase or setupForTwitter): disconnects a linked
// network from the player's account. "You are about to disconnect <network>
// from your account." and "You will no longer be able use your <network>
// profile picture."; the button sends users_credentials/remove.xml with
// credential_type (a GET, as the server expects: sent once per tap, never
// retried or sent ahead by the page). A player without an e-mail and
// password is asked first (an action sheet: "Continue" sends, "Go Back"
// pops). Accepted: Fanbase's connector session is logged out (its saved
// session deleted), the local player's picture is cleared when it came from
// that network, the network is marked unlinked, and the page pops.
//
// OFRemoveDeviceFromAccountController ("RemoveDeviceFromAccount"): removes
// the account from this device (users/remove_from_device.xml, a GET with
// user_id and the installation's random id) and then logs out and closes
// the dashboard. A player without an e-mail and password is warned at once
// (an action sheet: "Go Back" pops, "Continue" stays).
//
// A refused removal shows the form's error alert and changes nothing.
// Ownership: each page holds its views and the sheet it shows. Main thread.
#include <string>

#include "online/dashboard/forms/OFFormControllerHelper.h"
#include "online/fanbase/FBSession.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFRemoveCredentialController : public OFFormControllerHelper, public ui::ActionSheetDelegate {
public:
    static constexpr const char* kName = "RemoveCredential";
    static void registerClasses(ui::ClassRegistry& registry);
    // The settings rows' set-up actions (setupForFanbase, setupForTwitter).
    static void registerSettingActions();

    void setupForFanbase();
    void setupForTwitter();
    // The network session logged out after Fanbase is removed (default: the
    // one the settings describe, in the client's secret store).
    void setFanbaseSession(FBSession* session) { m_fanbaseSession = core::keepAlive(session); }
    const std::string& credentialType() const { return m_credentialType; }

    ui::Label* warningText() const { return m_warningText.get(); }
    ui::Label* warningTextTwo() const { return m_warningTextTwo.get(); }
    ui::Label* headerTitle() const { return m_headerTitle.get(); }
    ui::Button* submitButton() const { return m_submitButton.get(); }
    ui::ActionSheet* confirmation() const { return m_sheet.get(); }

    void onSubmitPressed();
    void viewWillAppear(bool animated) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet* sheet, int32_t index) override;
    // A removal the server accepted is still acted on after the page left.
    bool canReceiveCallbacksNow() override { return true; }

protected:
    OFRemoveCredentialController() = default;
    void loadView() override;
    std::string singularResourceName() override { return "users"; }
    std::string getFormSubmissionUrl() override { return "users_credentials/remove.xml"; }
    std::string getHTTPMethod() override { return "GET"; }
    void addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) override;
    void registerActionsNow() override {}
    void onFormSubmitted() override;

private:
    void setUp(const char* type, const char* spokenName, const char* title, bool fanbase);

    std::string m_credentialType;
    std::string m_credentialSpokenName;
    std::string m_title;
    bool m_logsOutOfFanbase = false;
    core::Ref<FBSession> m_fanbaseSession;
    core::Ref<ui::Label> m_warningText;
    core::Ref<ui::Label> m_warningTextTwo;
    core::Ref<ui::Label> m_headerTitle;
    core::Ref<ui::Button> m_submitButton;
    core::Ref<ui::ActionSheet> m_sheet;
};

class OFRemoveDeviceFromAccountController : public OFFormControllerHelper, public ui::ActionSheetDelegate {
public:
    static constexpr const char* kName = "RemoveDeviceFromAccount";
    static void registerClasses(ui::ClassRegistry& registry);

    ui::Label* warningText() const { return m_warningText.get(); }
    ui::Label* titleLabel() const { return m_titleLabel.get(); }
    ui::Button* submitButton() const { return m_submitButton.get(); }
    ui::ActionSheet* warning() const { return m_sheet.get(); }

    void submit() { onSubmitForm(view()); }
    void viewWillAppear(bool animated) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet* sheet, int32_t index) override;
    // A removal the server accepted is still acted on after the page left.
    bool canReceiveCallbacksNow() override { return true; }

protected:
    OFRemoveDeviceFromAccountController() = default;
    void loadView() override;
    std::string singularResourceName() override { return "users"; }
    std::string getFormSubmissionUrl() override { return "users/remove_from_device.xml"; }
    std::string getHTTPMethod() override { return "GET"; }
    void addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) override;
    void registerActionsNow() override {}
    void onFormSubmitted() override;

private:
    core::Ref<ui::Label> m_warningText;
    core::Ref<ui::Label> m_titleLabel;
    core::Ref<ui::Button> m_submitButton;
    core::Ref<ui::ActionSheet> m_sheet;
};
