#pragma once
// The bootstrap screen ("DoBootstrap"): finds or makes the player's account.
// On appearing it lists the device's accounts (users/for_device.xml with the
// installation's id): none makes a new account (bootstrap with
// create_new_account), one logs it in, several push "ExistingAccountMultiple"
// with them (no bootstrap until one is chosen). A bootstrap that succeeds
// pushes "NewAccount" (a new user: bar hidden, closing on completion) or
// "ExistingAccount"; each gets the complete delegate, invoked once when the
// flow ends.
//
// Offline, or when the lookup or the bootstrap fails, the screen shows
// "Error" with the message and the buttons "Retry" (looks again) and
// "Close" (ends the flow and invokes the complete delegate), so the player
// is never held in the first-run frame.
//
// Ownership: holds its delegate, outlets and the lookup in flight. Main
// thread only.
#include "online/dashboard/dashboard/OFAccountFlowScreens.h"
#include "online/dashboard/loader/OFLabelledText.h"
#include "online/dashboard/loader/OFViewController.h"
#include "online/dashboard/tables/OFSelectUserWidget.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFDoBootstrapController : public OFViewController, public OFAccountFlowScreen, public OFCallbackable {
public:
    static constexpr const char* kName = "DoBootstrap";
    static constexpr const char* kOfflineMessage =
        "You're offline! ZaruZudiv needs to connect to the internet one time to look up or create your "
        "account. Please connect to the internet and restart this application to enable ZaruZudiv.";
    static constexpr const char* kSupportAddress = "help@zaruzudiv.net";
    static void registerClasses(ui::ClassRegistry& registry);
    // The failed-to-initialize message with the support address.
    static std::string failedMessage();

    void setCompleteDelegate(const OFDelegate& complete) override { m_completeDelegate = complete; }
    // The device's accounts; null: the running user service's, for this
    // installation.
    void setDeviceUsers(std::shared_ptr<OFDeviceUsers> users) { m_users = std::move(users); }
    // The first sign-in's answer must come: it ends the first-run flow.
    bool canReceiveCallbacksNow() override { return true; }

    ui::Label* titleLabel() const { return m_title.label(); }
    ui::Label* messageLabel() const { return m_message.label(); }
    ui::Button* retryButton() const { return m_retryButton.get(); }
    ui::Button* closeButton() const { return m_closeButton.get(); }

    void dismiss();
    void skip();
    void retry();

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

protected:
    OFDoBootstrapController() = default;
    void loadView() override;

private:
    void lookUp();
    void findUsersSucceeded(core::Object* result, core::Object*);
    void findUsersFailed(core::Object*, core::Object*);
    void bootstrapSucceeded(core::Object*, core::Object*);
    void bootstrapFailed(core::Object*, core::Object*);
    void showMessageAndHideLoading(const std::string& message);
    void bootstrap(bool createAccount, const std::optional<std::string>& userId);

    OFLabelledText m_title;
    OFLabelledText m_message;
    core::Ref<ui::ActivityIndicator> m_activity;
    core::Ref<ui::Button> m_retryButton;
    core::Ref<ui::Button> m_closeButton;
    std::shared_ptr<OFDeviceUsers> m_users;
    OFDelegate m_completeDelegate;
};
