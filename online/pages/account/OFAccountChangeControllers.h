#pragma once
// The signed-in player's account forms, each a signed POST with "id" and,
// once accepted, a "ShowMessageAndReturn" confirmation pushed on its stack:
//
//   "ChangeEmail"    the current address (asked for each time the form
//                    shows; none for a player without an e-mail sign-in;
//                    "error getting email for user" when that fails)
//                    and a new one (tag 1), to
//                    http_basic_credentials/update_email.xml as
//                    http_basic_credential[email]; "Your email has been
//                    changed to\n<address>." ("Change Email").
//   "ChangeName"     the current name and a new one (tag 1), to
//                    users/update_name.xml as user[name]; the player's stored
//                    name follows; "You have changed your ZaruZudiv name to
//                    <name>." ("Change Name"). The note tagged 5 (a player
//                    with only this device to log in with) hides once the
//                    player has another credential.
//   "ChangePassword" the old password (tag 1), the new one (2) and its
//                    confirmation (3), to
//                    http_basic_credentials/update_password.xml. Checked
//                    before sending (the old one filled in, the two new
//                    ones equal, and a server safe for passwords); a
//                    refusal sends nothing and says why. Both new ones left
//                    empty go to the server, which judges them. Accepted:
//                    the three fields are emptied and "Your password has
//                    been successfully changed!", or "Your password has not
//                    been changed." when no new password was sent ("Change
//                    Password"). Passwords are never kept, logged or
//                    written back.
//   "ResetPassword"  one button, "Reset Your Password": support/do_pw_reset.xml
//                    with "id" the last logged-in player's; "We generated a
//                    new password and sent an email to the address we have on
//                    file. It should be there in a few minutes." ("Password
//                    Reset").
//
// An accepted new address or name unloads the dashboard's other tabs, so
// they show the account anew when chosen. A refused form shows the form's
// error alert and keeps what the player typed. Views are built in code. Ownership: each form holds its views.
// Main thread only.
#include <functional>
#include <string>
#include <utility>

#include "online/dashboard/forms/OFFormControllerHelper.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFChangeEmailController : public OFFormControllerHelper {
public:
    static constexpr const char* kName = "ChangeEmail";
    static constexpr const char* kEmailUnknown = "error getting email for user";
    static void registerClasses(ui::ClassRegistry& registry);

    // Asks for the player's current address: answers `success` with a series
    // holding the player's e-mail credential (empty: no e-mail sign-in), or
    // `failure`. Default: the running user service, for "me".
    using EmailLookup = std::function<void(const OFDelegate& success, const OFDelegate& failure)>;
    void setEmailLookup(EmailLookup lookup) { m_lookup = std::move(lookup); }
    ui::Label* currentEmailLabel() const { return m_currentEmail.get(); }
    ui::TextField* newEmailField() const { return m_newEmail.get(); }
    void submit() { onSubmitForm(view()); }
    void viewWillAppear(bool animated) override;

protected:
    OFChangeEmailController() = default;
    void loadView() override;
    std::string singularResourceName() override { return "http_basic_credential"; }
    std::string getFormSubmissionUrl() override { return "http_basic_credentials/update_email.xml"; }
    void populateViewDataMap(OFViewDataMap* map) override;
    void addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) override;
    void registerActionsNow() override {}
    void onBeforeFormSubmitted() override;
    void onFormSubmitted() override;

private:
    void onGetEmailSuccess(core::Object* series, core::Object*);
    void onGetEmailFailure(core::Object*, core::Object*);

    EmailLookup m_lookup;
    core::Ref<ui::Label> m_currentEmail;
    core::Ref<ui::TextField> m_newEmail;
    std::string m_emailAttemptingToClaim;
};

class OFChangeNameController : public OFFormControllerHelper {
public:
    static constexpr const char* kName = "ChangeName";
    static constexpr int32_t kDeviceOnlyNoteTag = 5;
    static void registerClasses(ui::ClassRegistry& registry);

    ui::Label* currentNameLabel() const { return m_currentName.get(); }
    ui::TextField* newNameField() const { return m_newName.get(); }
    void submit() { onSubmitForm(view()); }
    void viewWillAppear(bool animated) override;

protected:
    OFChangeNameController() = default;
    void loadView() override;
    std::string singularResourceName() override { return "user"; }
    std::string getFormSubmissionUrl() override { return "users/update_name.xml"; }
    void populateViewDataMap(OFViewDataMap* map) override;
    void addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) override;
    void registerActionsNow() override {}
    void onBeforeFormSubmitted() override;
    void onFormSubmitted() override;

private:
    core::Ref<ui::Label> m_currentName;
    core::Ref<ui::TextField> m_newName;
    std::string m_nameAttemptingToClaim;
};

class OFChangePasswordController : public OFFormControllerHelper {
public:
    static constexpr const char* kName = "ChangePassword";
    static constexpr int32_t kOldPasswordTag = 1;
    static constexpr int32_t kPasswordTag = 2;
    static constexpr int32_t kConfirmationTag = 3;
    static constexpr const char* kChangedMessage = "Your password has been successfully changed!";
    static constexpr const char* kUnchangedMessage = "Your password has not been changed.";
    static void registerClasses(ui::ClassRegistry& registry);

    ui::TextField* oldPasswordField() const { return m_fields[0].get(); }
    ui::TextField* passwordField() const { return m_fields[1].get(); }
    ui::TextField* passwordConfirmationField() const { return m_fields[2].get(); }
    void submit() { onSubmitForm(view()); }
    void viewWillAppear(bool animated) override;

protected:
    OFChangePasswordController() = default;
    void loadView() override;
    std::string singularResourceName() override { return "http_basic_credential"; }
    std::string getFormSubmissionUrl() override { return "http_basic_credentials/update_password.xml"; }
    void populateViewDataMap(OFViewDataMap* map) override;
    void addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) override;
    void registerActionsNow() override {}
    std::string refusalBeforeSending() override;
    void onBeforeFormSubmitted() override;
    void onFormSubmitted() override;

private:
    void clearFields();

    core::Ref<ui::TextField> m_fields[3];
    // Whether the submission under way carries a new password (never the
    // password itself).
    bool m_sendingNewPassword = false;
};

class OFResetPasswordController : public OFFormControllerHelper {
public:
    static constexpr const char* kName = "ResetPassword";
    static void registerClasses(ui::ClassRegistry& registry);

    ui::Button* resetButton() const { return m_resetButton.get(); }
    void submit() { onSubmitForm(view()); }
    void viewWillAppear(bool animated) override;

protected:
    OFResetPasswordController() = default;
    void loadView() override;
    std::string singularResourceName() override { return "credential"; }
    std::string getFormSubmissionUrl() override { return "support/do_pw_reset.xml"; }
    void addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) override;
    void registerActionsNow() override {}
    void onFormSubmitted() override;

private:
    core::Ref<ui::Button> m_resetButton;
};
