#pragma once
// Securing the signed-in account with an e-mail address and password
// ("HttpCredentialsCreate", interface file HttpCredentialsCreateControllerOf):
// the e-mail (tag 2), the password (3) and its confirmation (4) POSTed
// signed to users_credentials.xml in the scope "credential" with "udid" and
// credential_type "http_basic".
//
// Checked before sending: a server safe for passwords, an e-mail address,
// and the password typed twice alike; a refusal sends nothing and says why
// in the form's error alert, as does the server's refusal. Both passwords
// are emptied once the form is sent.
//
// Accepted: the player now has an e-mail sign-in (the front's user option),
// then OFAccountSetupBaseController goes on. Opened to add the credential
// to the signed-in account (setAddingAdditionalCredential(true), as the
// settings and newsletter pages open it), it pushes "ShowMessageAndReturn"
// ("Secure Account": "Your account is secured! …", titled "Account
// Secured") whose button returns to the page below the account forms;
// without it, the device bootstraps again first.
//
// Ownership: the interface file's views belong to the page. Main thread only.
#include "online/pages/account/OFAccountSetupBaseController.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFHttpCredentialsCreateController : public OFAccountSetupBaseController {
public:
    static constexpr const char* kName = "HttpCredentialsCreate";
    static constexpr int32_t kEmailTag = 2;
    static constexpr int32_t kPasswordTag = 3;
    static constexpr int32_t kConfirmationTag = 4;
    static constexpr const char* kSecuredMessageTitle = "Secure Account";
    static constexpr const char* kSecuredMessage =
        "Your account is secured! You may now login from any device.";
    static constexpr const char* kSecuredTitle = "Account Secured";
    static constexpr const char* kNoEmailRefusal = "Please enter your e-mail address.";

    // Registers "OFHttpCredentialsCreateController" and its "submit" action.
    static void registerClasses(ui::ClassRegistry& registry);

    // The interface file's fields by tag (null before the view loads).
    ui::TextField* emailField();
    ui::TextField* passwordField();
    ui::TextField* passwordConfirmationField();
    void submit() { onSubmitForm(view()); }
    // The interface file hands the page its view, so no view load runs: the
    // form is set up here (its field map, its fields' delegates).
    void awakeFromNib() override;

protected:
    OFHttpCredentialsCreateController() = default;
    std::string singularResourceName() override { return "credential"; }
    std::string getFormSubmissionUrl() override { return "users_credentials.xml"; }
    void populateViewDataMap(OFViewDataMap* map) override;
    void addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) override;
    bool shouldUseOAuth() override { return true; }
    void registerActionsNow() override {}
    std::vector<int32_t> passwordFieldTags() override { return {kPasswordTag, kConfirmationTag}; }
    std::string refusalBeforeSending() override;
    void onFormSubmitted() override;
    core::Ref<ui::ViewController> controllerToPushOnCompletion() override;

private:
    ui::TextField* fieldWithTag(int32_t tag);
};
