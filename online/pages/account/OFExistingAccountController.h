#pragma once
// The existing-account screen: "ExistingAccount" shows the account the
// device logged in as (name, gamer score); "ExistingAccountMultiple" shows
// the device's accounts in a chooser (OFSelectUserWidget) and logs in as the
// one tapped (a bootstrap with its id, under the loading screen). "OK" goes
// on: "LinkSocialNetworks" with the completion delegate after a completed
// bootstrap, else the flow closes; "This isn't me" opens the e-mail login.
// The one-account layout shows the account's picture (the local player's
// default until the picture's address loads) and its gamer score ("%d");
// the several-accounts layout has "Edit" / "Done" for the chooser's editing.
// While it shows, its stack's navigation bar is slid out of sight; it slides
// back in when the screen goes (customAnimateNavigationController, also used
// by the new-account and linking screens).
// A failed bootstrap as a chosen account pushes the dead end "ZaruZudiv was
// unable to log you in at this time.  Some features will be unavailable
// until the next time you are online." The screen ends once.
//
// Ownership: holds its delegate, outlets and the chooser. Main thread only.
#include <memory>

#include "online/dashboard/dashboard/OFAccountFlowScreens.h"
#include "online/dashboard/loader/OFLabelledText.h"
#include "online/dashboard/loader/OFViewController.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/dashboard/tables/OFSelectUserWidget.h"
#include "online/pages/account/OFAccountFlow.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFPaginatedSeries;

class OFExistingAccountController : public OFViewController,
                                    public OFAccountFlowScreen,
                                    public OFCallbackable,
                                    public OFSelectUserWidgetDelegate {
public:
    static constexpr const char* kName = "ExistingAccount";
    // The same page for a device logged in to several accounts.
    static constexpr const char* kMultipleName = "ExistingAccountMultiple";
    static constexpr const char* kUnableToLogIn =
        "ZaruZudiv was unable to log you in at this time.  Some features will be unavailable until the "
        "next time you are online.";
    static constexpr const char* kEditTitle = "Edit";
    static constexpr const char* kDoneTitle = "Done";
    static void registerClasses(ui::ClassRegistry& registry);

    // The navigation bar of `stack` slid into sight (animateIn) or out of it
    // over kBarSlideSeconds, default curve, on the animation clock: shown
    // (or hidden) at once, placed at y = kBarTop - its height (or kBarTop),
    // then animated to kBarTop (or kBarTop - its height). Null: nothing.
    static constexpr double kBarSlideSeconds = 0.5;
    static constexpr float kBarTop = 4;
    static void customAnimateNavigationController(ui::NavigationController* stack, bool animateIn);

    void setCompleteDelegate(const OFDelegate& complete) override { m_onCompletionDelegate = complete; }
    // The game's name and the account shown (default: the running client's).
    void setApplicationName(std::string name) { m_shown.setApplicationName(std::move(name)); }
    void setAccountUser(OFUser* user) { m_shown.setUser(user); }
    // The several-accounts layout: the chooser lists `users`, removing
    // through `deviceUsers`.
    void setDeviceUsers(std::shared_ptr<OFDeviceUsers> deviceUsers) {
        m_deviceUsers = std::move(deviceUsers);
    }
    void setUsers(OFPaginatedSeries* users) { m_users = core::keepAlive(users); }
    void setMultipleAccounts(bool multiple) { m_multiple = multiple; }
    // A sign-in's answer must come even after the page left: it ends the flow.
    bool canReceiveCallbacksNow() override { return true; }

    OFSelectUserWidget* selectUserWidget() const { return m_selectUserWidget.get(); }
    ui::Label* usernameLabel() const { return m_username.label(); }
    ui::Button* okButton() const { return m_okButton.get(); }
    ui::Label* scoreLabel() const { return m_score.label(); }
    OFImageView* profileImageView() const { return m_profileImageView.get(); }
    // The several-accounts layout's "Edit" / "Done": the chooser's editing
    // (removing an account from the device) on and off.
    ui::Button* editButton() const { return m_editButton.get(); }
    void edit();

    void ok();
    void thisIsntMe();
    void continueFlow();
    void dismiss();
    void popBackToMe();
    void selectUserWidgetDidSelectUser(OFSelectUserWidget* widget, OFUser* user) override;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    OFExistingAccountController() = default;
    void loadView() override;

private:
    void bootstrapSucceeded(core::Object*, core::Object*) { continueFlow(); }
    void bootstrapFailed(core::Object*, core::Object*);
    void popBackToMeCall(core::Object*, core::Object*) { popBackToMe(); }
    void continueFlowCall(core::Object*, core::Object*) { continueFlow(); }

    OFAccountFlow::ShownAccount m_shown;
    OFLabelledText m_appName;
    OFLabelledText m_username;
    OFLabelledText m_score;
    core::Ref<ui::Button> m_okButton;
    core::Ref<ui::Button> m_editButton;
    core::Ref<OFImageView> m_profileImageView;
    core::Ref<OFSelectUserWidget> m_selectUserWidget;
    std::shared_ptr<OFDeviceUsers> m_deviceUsers;
    core::Ref<OFPaginatedSeries> m_users;
    OFDelegate m_onCompletionDelegate;
    bool m_multiple = false;
    bool m_hasBeenDismissed = false;
};
