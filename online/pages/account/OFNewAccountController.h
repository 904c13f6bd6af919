#pragma once
// The new-account screen ("NewAccount"): the account the server just made,
// "Now Playing <game>", and its name in an editable field. Accepting an
// unchanged (or empty) name sends nothing and goes on; another name is
// POSTed to users/update_name.xml (user[name], id = me) and, once accepted,
// stored as the local user's name. A refused name (e.g. taken) shows the
// form's error alert with the server's reason, and the name stays in the
// field. Return in the field accepts as the button does. "Use <name>" keeps
// the current name; "I already have an account" opens the e-mail login.
//
// Going on: with closeDashboardOnCompletion (the first-run flow) and a
// completed bootstrap, "LinkSocialNetworks" is pushed with the completion
// delegate; without a completed bootstrap, or when that page is not there,
// the screen dismisses the flow (never a dead end); without the flag it only
// invokes the completion delegate. It ends once (dismiss).
//
// Ownership: holds its delegates and outlets. Main thread only.
#include "online/dashboard/dashboard/OFAccountFlowScreens.h"
#include "online/dashboard/forms/OFFormControllerHelper.h"
#include "online/dashboard/loader/OFLabelledText.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/pages/account/OFAccountFlow.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFNewAccountController : public OFFormControllerHelper, public OFAccountFlowScreen {
public:
    static constexpr const char* kName = "NewAccount";
    static constexpr int32_t kNameFieldTag = 1;
    // The views the layout variants move or hide, by tag.
    static constexpr int32_t kFrameDecorationTag = 101;
    static constexpr int32_t kBottomViewTag = 102;  // kept at the bottom ("I already have an account")
    static constexpr int32_t kIntroTopStripeTag = 103;
    static constexpr int32_t kIntroBottomStripeTag = 104;
    static constexpr float kContentFrameShift = 5;
    static constexpr float kIntroFlowShift = 32;
    static constexpr float kIntroFlowShiftInFrame = 42;
    static void registerClasses(ui::ClassRegistry& registry);

    void setCompleteDelegate(const OFDelegate& complete) override { m_onCompletionDelegate = complete; }
    // The game's name and the account shown (default: the running client's).
    void setApplicationName(std::string name) { m_shown.setApplicationName(std::move(name)); }
    void setAccountUser(OFUser* user) { m_shown.setUser(user); }
    void setCancelDelegate(const OFDelegate& cancel) { m_onCancelDelegate = cancel; }
    // Set: the stack's bar slides out while the screen shows and back in
    // when it goes (OFExistingAccountController::customAnimateNavigationController).
    void setHideNavigationBar(bool hide) { m_hideNavigationBar = hide; }
    void setAllowNavigatingBack(bool allow) { m_allowNavigatingBack = allow; }
    void setCloseDashboardOnCompletion(bool close) { m_closeDashboardOnCompletion = close; }
    bool closeDashboardOnCompletion() const { return m_closeDashboardOnCompletion; }

    ui::TextField* nameEntryField() const { return m_nameEntryField.get(); }
    ui::Button* acceptNameButton() const { return m_acceptNameButton.get(); }
    ui::Button* useDefaultNameButton() const { return m_useDefaultNameButton.get(); }
    ui::Button* alreadyHaveAccountButton() const { return m_alreadyHaveAccountButton.get(); }
    ui::View* nameLoadingView() const { return m_loadingView.get(); }
    OFImageView* profileImageView() const { return m_profileImageView.get(); }
    ui::View* contentView() const { return m_contentView.get(); }

    // Large screens (the bootstrap screen): the frame decoration hidden and
    // the content 5 points up.
    void hideContentFrame();
    // Pushed inside the full-screen dashboard: the frame decoration and the
    // intro's stripes hidden, the content 42 points up while a first-run
    // frame is live (else 32), the bottom view at the bottom, the frame full
    // screen, and the content view as the screen's view.
    void hideIntroFlowViews();

    // The accept button: sends the typed name unless it is the current one.
    void submitName();
    void useDefaultName();
    void alreadyCreatedAccount();
    void continueFlow();
    void dismiss();
    void cancelled();
    void popBackToMe();

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void textFieldDidBeginEditing(ui::TextField* field) override;
    // Return in the name field is the accept button (submitName).
    bool textFieldShouldReturn(ui::TextField* field) override;

protected:
    OFNewAccountController() = default;
    void loadView() override;
    std::string singularResourceName() override { return "user"; }
    std::string getFormSubmissionUrl() override { return "users/update_name.xml"; }
    void populateViewDataMap(OFViewDataMap* map) override;
    void addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) override;
    void registerActionsNow() override {}
    void onFormSubmitted() override;
    void onPresentingErrorDialog() override;
    bool shouldShowLoadingScreenWhileSubmitting() override { return false; }

private:
    void showNameLoadingView(const std::string& text);
    void hideNameLoadingView();
    void setButtonsEnabled(bool enabled);
    // Every view of the content but the large logo, `points` higher.
    void moveContentUp(float points);
    void popBackToMeCall(core::Object*, core::Object*) { popBackToMe(); }
    void dismissCall(core::Object*, core::Object*) { dismiss(); }

    core::Ref<ui::View> m_contentView;
    core::Ref<ui::View> m_ruzezLogoLargeView;  // none in the view made in code
    core::Ref<OFImageView> m_profileImageView;
    core::Ref<ui::TextField> m_nameEntryField;
    core::Ref<ui::Button> m_acceptNameButton;
    core::Ref<ui::Button> m_useDefaultNameButton;
    core::Ref<ui::Button> m_alreadyHaveAccountButton;
    OFAccountFlow::ShownAccount m_shown;
    OFLabelledText m_appName;
    core::Ref<ui::View> m_loadingView;
    std::string m_desiredName;
    OFDelegate m_onCompletionDelegate;
    OFDelegate m_onCancelDelegate;
    bool m_hasBeenDismissed = false;
    bool m_hideNavigationBar = false;
    bool m_allowNavigatingBack = false;
    bool m_closeDashboardOnCompletion = false;
};
