#pragma once
// The Twitter form ("TwitterAccountLogin"): a user name (tag 1) and a
// password (tag 2) in the scope "credential", with "udid" and
// credential_type "twitter".
//  - signing in (addingAdditionalCredential NO): POSTed unsigned to
//    session.xml; the device then bootstraps as the account that owns the
//    identity (OFAccountSetupBaseController), ending on the standard
//    logged-in screen;
//  - linking (YES, setupForConnectTwitter): POSTed signed to
//    users_credentials.xml with enable_stream_integration "true", ending on
//    "Connected to Twitter" ("Finding Friends").
// Either way the user is recorded as having a Twitter credential. The
// password goes only over https (loopback in tests) and is emptied once
// sent. The frame goes full screen while the form shows. The bar's title is
// "Twitter". The privacy line sits under "Connect" in every orientation, so
// the button is never moved up onto the line's bottom: that move fits a
// layout with the line above the button, which this form does not have.
// While the on-screen keyboard is up the form's content moves up
// so the fields and "Connect" stay above it (as far as the user-name field
// allows), and back down when it goes.
//
// Ownership: holds its outlets. Main thread only.
#include "online/dashboard/loader/OFLabelledText.h"
#include "online/pages/account/OFAccountSetupBaseController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/text/KeyboardObservers.h"

class OFTwitterAccountLoginController : public OFAccountSetupBaseController {
public:
    static constexpr const char* kName = "TwitterAccountLogin";
    static constexpr int32_t kUsernameTag = 1;
    static constexpr int32_t kPasswordTag = 2;
    static constexpr const char* kLinkingInfo =
        "Connect Twitter to find friends with ZaruZudiv and import your profile picture.";
    static constexpr const char* kSignInInfo =
        "Enter the Twitter credentials you used to secure your ZaruZudiv account.";
    static void registerClasses(ui::ClassRegistry& registry);

    void setupForConnectTwitter() { setAddingAdditionalCredential(true); }
    ui::TextField* usernameField() const { return m_username.get(); }
    ui::TextField* passwordField() const { return m_password.get(); }
    ui::Button* submitButton() const { return m_submitButton.get(); }
    ui::Label* integrationInfoLabel() const { return m_integrationInfo.label(); }
    // Holds every control of the form; moved up while the keyboard is up.
    ui::View* contentView() const { return m_contentView.get(); }
    static constexpr const char* kTitle = "Twitter";

    void submit() { onSubmitForm(m_submitButton.get()); }

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    OFTwitterAccountLoginController() = default;
    void loadView() override;
    std::string getLoadingScreenText() const override;
    std::string singularResourceName() override { return "credential"; }
    std::string getFormSubmissionUrl() override;
    void populateViewDataMap(OFViewDataMap* map) override;
    void addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) override;
    bool shouldUseOAuth() override { return addingAdditionalCredential(); }
    void registerActionsNow() override {}
    std::vector<int32_t> passwordFieldTags() override { return {kPasswordTag}; }
    core::Ref<ui::ViewController> controllerToPushOnCompletion() override;

private:
    // Moves the content so the form's bottom clears the keyboard's top
    // (screen coordinates), or back to its place.
    void keyboardWillShow(const core::Value& userInfo);
    void keyboardWillHide();

    core::Ref<ui::View> m_contentView;
    ui::KeyboardObservers m_keyboard;
    core::Ref<ui::TextField> m_username;
    core::Ref<ui::TextField> m_password;
    core::Ref<ui::Button> m_submitButton;
    OFLabelledText m_integrationInfo;
};
