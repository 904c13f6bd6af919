/*
 * Four account forms that build their views in code and leave the sending to
 * OFFormControllerHelper. The send button and the registered "submit" action both lead to
 * submit(), which hands the view to onSubmitForm. The hooks here supply the rest: field names tied
 * to view tags, an "id" parameter, and in three forms a step before submission that records what
 * onFormSubmitted needs later. onFormSubmitted brings the form up to date where it has fields, and
 * pushes a confirmation. viewWillAppear expects loadView to have run, since it writes to the
 * labels, fields or button made there.
 */
#include "online/pages/account/OFAccountChangeControllers.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/pages/account/OFAccountFlow.h"
#include "online/pages/account/OFAccountSetupBaseController.h"
#include "online/pages/shell/OFShowMessageAndReturnController.h"
#include "online/services/users/OFCredentials.h"
#include "online/services/users/OFUserService.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/ui/navigation/NavigationController.h"

namespace {

// Shared by the e-mail and name forms: loadView puts this tag on the input and populateViewDataMap
// refers to the input by it, so both places must use the same value.
constexpr int32_t kNewValueTag = 1;
const gfx::Color kFormButtonColour = OFAccountFlow::kMainButtonFace;

// Pushes the confirmation "ShowMessageAndReturn" on `form`'s stack.
void pushConfirmation(ui::ViewController& form, const std::string& messageTitle, const std::string& message) {
    core::Ref<OFShowMessageAndReturnController> screen =
        OFShowMessageAndReturnController::messageWithTitle(messageTitle, message);
    // Without a screen or a navigation stack the confirmation is skipped with no log line, and the
    // caller carries on.
    if (!screen || !form.navigationController()) return;
    screen->setTitle(messageTitle);
    form.navigationController()->pushViewController(screen.get(), true);
}

// A form's heading, its text field for the new value and its send button
// wired to `submit`.
struct FormParts {
    core::Ref<ui::View> root;
    core::Ref<ui::Button> send;
};

// Lays out the parts the four forms have in common. It is a template because CORE_SELECTOR needs
// the concrete Form, whose submit() must be accessible from here. Each caller passes a buttonY
// that lies below its own last field or text.
template <class Form>
FormParts formWithHeading(Form* form, const char* heading, float buttonY, const char* buttonTitle) {
    FormParts parts;
    parts.root = OFAccountFlow::screenView();
    OFAccountFlow::addLabel(parts.root.get(), gfx::makeRect(20, 16, 280, 30), 20, true)->setText(heading);
    parts.send = OFAccountFlow::addButton(parts.root.get(), gfx::makeRect(30, buttonY, 260, 44), buttonTitle,
                                          kFormButtonColour);
    parts.send->addTarget(form, core::CallSelector(CORE_SELECTOR(Form, submit)),
                          ui::ControlEvent::TouchUpInside);
    return parts;
}

// The label starts without text and fills 54 to 98, just above the field that both callers place
// at 108. The caller's viewWillAppear gives it its text.
core::Ref<ui::Label> addCurrentValue(ui::View* root) {
    core::Ref<ui::Label> label = OFAccountFlow::addLabel(root, gfx::makeRect(20, 54, 280, 44), 15, false);
    return label;
}

}  // namespace

// --- change e-mail ------------------------------------------------------------------------------

void OFChangeEmailController::registerClasses(ui::ClassRegistry& r) {
    // The constructor is protected, so the factory lambda has to be written inside a member
    // function to be able to call it. The same holds for the other three forms.
    r.add<OFChangeEmailController, ui::ViewController>("OFChangeEmailController", [] {
         return core::Ref<OFChangeEmailController>(new OFChangeEmailController);
     }).action("submit", &OFChangeEmailController::submit);
}

// From the top: heading 16 to 46, current address 54 to 98, field 108 to 144, button 160 to 204.
// Making one of them taller means moving those below it.
void OFChangeEmailController::loadView() {
    FormParts parts = formWithHeading(this, "Change Email", 160, "Change Email");
    m_currentEmail = addCurrentValue(parts.root.get());
    m_newEmail = OFAccountFlow::addField(parts.root.get(), gfx::makeRect(30, 108, 260, 36), kNewValueTag,
                                         "New e-mail address", false);
    m_newEmail->setKeyboardType(ui::KeyboardType::EmailAddress);
    m_newEmail->setDelegate(this);
    setView(parts.root.get());
}

// Starts a new lookup at each appearance, also on the way back from the confirmation, so the label
// follows a change just made. The answer arrives through the two delegates, at onGetEmailSuccess
// or onGetEmailFailure.
void OFChangeEmailController::viewWillAppear(bool animated) {
    OFFormControllerHelper::viewWillAppear(animated);
    setTitle("Change Email");
    // Blanked before asking, because an empty answer leaves the label untouched and the address
    // from an earlier appearance would otherwise remain.
    m_currentEmail->setText("");
    m_newEmail->setText("");
    const OFDelegate success(this, CORE_SELECTOR(OFChangeEmailController, onGetEmailSuccess));
    const OFDelegate failure(this, CORE_SELECTOR(OFChangeEmailController, onGetEmailFailure));
    // A lookup set through setEmailLookup replaces the user service entirely, so none has to be
    // running in that case.
    if (m_lookup) {
        m_lookup(success, failure);
        return;
    }
    OFUserService* users = OFClientServices::get<OFUserService>();
    if (!users) {
        core::log("ChangeEmail: no user service is running; the current address is unknown");
        // Called directly to put kEmailUnknown in the label; the handler ignores both arguments,
        // so null is enough.
        onGetEmailFailure(nullptr, nullptr);
        return;
    }
    users->getEmailForUser("me", success, failure);
}

// There are three outcomes. A series with no entries keeps the label blank, a first entry that is
// an OFHttpBasicCredential shows its address, and anything else, including a null or an object of
// another class, ends in the failure text.
void OFChangeEmailController::onGetEmailSuccess(core::Object* series, core::Object*) {
    auto* page = dynamic_cast<OFPaginatedSeries*>(series);
    // No credential: the player has no e-mail sign-in, so no address to show.
    if (page && page->count() == 0) return;
    // Only entry 0 is read, and the count check above must stay ahead of it so that an empty
    // series is never indexed.
    auto* credential = page ? dynamic_cast<OFHttpBasicCredential*>(page->objectAtIndex(0)) : nullptr;
    if (!credential) {
        onGetEmailFailure(nullptr, nullptr);
        return;
    }
    m_currentEmail->setText(credential->email());
}

void OFChangeEmailController::onGetEmailFailure(core::Object*, core::Object*) {
    m_currentEmail->setText(kEmailUnknown);
}

// The name given here is the bare attribute; the http_basic_credential part of the parameter comes
// from singularResourceName().
void OFChangeEmailController::populateViewDataMap(OFViewDataMap* map) {
    map->addFieldReference("email", kNewValueTag);
}

void OFChangeEmailController::addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) {
    parameters->addAsciiParameter("id", "me");
}

// Keeps the address as it stood at submission, so that the confirmation names that one even if the
// field is edited while the request is under way.
void OFChangeEmailController::onBeforeFormSubmitted() {
    m_emailAttemptingToClaim = m_newEmail->text();
}

void OFChangeEmailController::onFormSubmitted() {
    const std::string email = std::move(m_emailAttemptingToClaim);
    // A moved-from string has an unspecified value, so it is cleared explicitly to leave nothing
    // for the next submission.
    m_emailAttemptingToClaim.clear();
    // Puts the submitted address back in the field, over anything typed since; the next
    // viewWillAppear blanks it.
    m_newEmail->setText(email);
    OFDashboard::reloadInactiveTabBars();  // the other tabs show the account anew when chosen
    pushConfirmation(*this, "Change Email",
                     core::format("Your email has been changed to\n%s.", email.c_str()));
}

// --- change name --------------------------------------------------------------------------------

void OFChangeNameController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFChangeNameController, ui::ViewController>("OFChangeNameController", [] {
         return core::Ref<OFChangeNameController>(new OFChangeNameController);
     }).action("submit", &OFChangeNameController::submit);
}

// Uses the same positions as the e-mail form and adds a note at 220 to 280, under the button that
// ends at 204.
void OFChangeNameController::loadView() {
    FormParts parts = formWithHeading(this, "Change Name", 160, "Change Name");
    m_currentName = addCurrentValue(parts.root.get());
    m_newName = OFAccountFlow::addField(parts.root.get(), gfx::makeRect(30, 108, 260, 36), kNewValueTag,
                                        "New name", false);
    m_newName->setDelegate(this);
    core::Ref<ui::Label> note =
        OFAccountFlow::addLabel(parts.root.get(), gfx::makeRect(20, 220, 280, 60), 13, false);
    note->setText(
        "Secure your account with an e-mail address and password to keep your name on other devices.");
    // The note has no member of its own; viewWillAppear finds it again by this tag.
    note->setTag(kDeviceOnlyNoteTag);
    setView(parts.root.get());
}

// The current name is read from what the client already holds, so unlike the e-mail form this one
// has no request to wait for and no failure text.
void OFChangeNameController::viewWillAppear(bool animated) {
    OFFormControllerHelper::viewWillAppear(animated);
    setTitle("Change Name");
    m_currentName->setText(ZaruZudiv::lastLoggedInUserName());
    if (ZaruZudiv::userFlag(ZaruZudivKeys::kLastLoggedInUserNonDeviceCredential))
        if (ui::View* note = view()->viewWithTag(kDeviceOnlyNoteTag)) note->setHidden(true);
}

void OFChangeNameController::populateViewDataMap(OFViewDataMap* map) {
    map->addFieldReference("name", kNewValueTag);
}

void OFChangeNameController::addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) {
    parameters->addAsciiParameter("id", "me");
}

// Held apart from the field because onFormSubmitted uses it three times: for the stored name, the
// label and the confirmation.
void OFChangeNameController::onBeforeFormSubmitted() {
    m_nameAttemptingToClaim = m_newName->text();
}

void OFChangeNameController::onFormSubmitted() {
    const std::string name = std::move(m_nameAttemptingToClaim);
    m_nameAttemptingToClaim.clear();
    // The stored name has to change as well as the label, because viewWillAppear fills the label
    // from lastLoggedInUserName() when the player comes back from the confirmation.
    ZaruZudiv::loggedInUserChangedNameTo(name);
    m_currentName->setText(name);
    OFDashboard::reloadInactiveTabBars();
    pushConfirmation(*this, "Change Name",
                     core::format("You have changed your ZaruZudiv name to %s.", name.c_str()));
}

// --- change password ----------------------------------------------------------------------------

void OFChangePasswordController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFChangePasswordController, ui::ViewController>("OFChangePasswordController", [] {
         return core::Ref<OFChangePasswordController>(new OFChangePasswordController);
     }).action("submit", &OFChangePasswordController::submit);
}

void OFChangePasswordController::loadView() {
    FormParts parts = formWithHeading(this, "Change Password", 210, "Change Password");
    const char* placeholders[] = {"Current password", "New password", "New password again"};
    // Index, tag and placeholder run in step: i = 0, 1, 2 gives tags 1, 2, 3 and tops at 58, 106
    // and 154. The last field ends at 190, clear of the button at 210. The accessors and
    // populateViewDataMap rely on this order.
    for (int32_t i = 0; i < 3; ++i) {
        m_fields[i] =
            OFAccountFlow::addField(parts.root.get(), gfx::makeRect(30, 58 + 48 * float(i), 260, 36),
                                    kOldPasswordTag + i, placeholders[i], true);
        m_fields[i]->setDelegate(this);
    }
    setView(parts.root.get());
}

// Whatever was typed earlier is dropped at each appearance, so a form that was left and shown
// again starts with empty password fields.
void OFChangePasswordController::viewWillAppear(bool animated) {
    OFFormControllerHelper::viewWillAppear(animated);
    setTitle("Change Password");
    clearFields();
}

// Needs loadView to have filled all three entries, since each is used without a null check.
void OFChangePasswordController::clearFields() {
    for (const core::Ref<ui::TextField>& field : m_fields) field->setText("");
}

void OFChangePasswordController::populateViewDataMap(OFViewDataMap* map) {
    map->addFieldReference("old_password", kOldPasswordTag);
    map->addFieldReference("password", kPasswordTag);
    map->addFieldReference("password_confirmation", kConfirmationTag);
}

void OFChangePasswordController::addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) {
    parameters->addAsciiParameter("id", "me");
}

// Returns the text to show, or an empty string to let the form go out. The first refusal wins, in
// the order transport, old password, new pair.
std::string OFChangePasswordController::refusalBeforeSending() {
    // Asked first, so that an unsuitable transport refuses the form whatever has been typed.
    if (std::string refusal = OFAccountSetupBaseController::passwordTransportRefusal(); !refusal.empty())
        return refusal;
    if (oldPasswordField()->text().empty()) return "Please enter your current password.";
    // No new password at all is the server's to judge; one typed once is a slip.
    if (passwordField()->text().empty() && passwordConfirmationField()->text().empty()) return {};
    // Reached when at least one of the two is filled. A new password "abc" with an empty
    // confirmation does not pass the both-empty test above, so it is judged here; with || in that
    // test it would go out unchecked.
    return OFAccountSetupBaseController::passwordPairRefusal(
        passwordField()->text(), passwordConfirmationField()->text(), "new password");
}

// Has to be worked out before onFormSubmitted empties the fields. Two filled fields give true; two
// empty ones give false and so lead to kUnchangedMessage.
void OFChangePasswordController::onBeforeFormSubmitted() {
    m_sendingNewPassword = !passwordField()->text().empty() && !passwordConfirmationField()->text().empty();
}

// The fields are emptied first, so that no password stays in the form beneath the confirmation.
// The message can still be chosen afterwards because it depends on the flag and not on the fields.
void OFChangePasswordController::onFormSubmitted() {
    clearFields();
    pushConfirmation(*this, "Change Password", m_sendingNewPassword ? kChangedMessage : kUnchangedMessage);
    // Reset only after the message has been chosen from it.
    m_sendingNewPassword = false;
}

// --- reset password -----------------------------------------------------------------------------

void OFResetPasswordController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFResetPasswordController, ui::ViewController>("OFResetPasswordController", [] {
         return core::Ref<OFResetPasswordController>(new OFResetPasswordController);
     }).action("submit", &OFResetPasswordController::submit);
}

// There is nothing to type, hence no populateViewDataMap override here. The explanation fills 54
// to 118 and the button follows at 130.
void OFResetPasswordController::loadView() {
    FormParts parts = formWithHeading(this, "Reset Password", 130, "Reset Your Password");
    OFAccountFlow::addLabel(parts.root.get(), gfx::makeRect(20, 54, 280, 64), 15, false)
        ->setText("We will send a new password to the e-mail address of your account.");
    // This is the one form that keeps its button, because viewWillAppear sets the titles again.
    m_resetButton = parts.send;
    setView(parts.root.get());
}

void OFResetPasswordController::viewWillAppear(bool animated) {
    OFFormControllerHelper::viewWillAppear(animated);
    setTitle("Reset Password");
    // Titles are set per control state, so each of these four gets the same wording and the text
    // does not change while the button is pressed or disabled.
    for (ui::ControlState state : {ui::ControlStateBit::Normal, ui::ControlStateBit::Highlighted,
                                   ui::ControlStateBit::Disabled, ui::ControlStateBit::Selected})
        m_resetButton->setTitle(std::string("Reset Your Password"), state);
}

// The other forms send the literal "me"; this one names the player by the stored id of the last
// login, taken from whichever context clientContext() picks.
void OFResetPasswordController::addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) {
    parameters->addAsciiParameter("id", OFAccountFlow::clientContext().lastLoggedInUserId());
}

// No field or stored value has to follow the change, so the confirmation is all that is left to
// do.
void OFResetPasswordController::onFormSubmitted() {
    pushConfirmation(
        *this, "Password Reset",
        "We generated a new password and sent an email to the address we have on file. It should be "
        "there in a few minutes.");
}
