/*
 * Collects an e-mail address and a password typed twice, and submits them to secure the signed-in
 * account. Fields are found by tag in the loaded view, and the same tags serve the field map, the
 * checks before sending and the list of password fields. Once the form is accepted, a user flag is
 * set and a confirmation screen is built.
 */
#include "online/pages/account/OFHttpCredentialsCreateController.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/pages/shell/OFShowMessageAndReturnController.h"

void OFHttpCredentialsCreateController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFHttpCredentialsCreateController, ui::ViewController>("OFHttpCredentialsCreateController", [] {
         return core::Ref<OFHttpCredentialsCreateController>(new OFHttpCredentialsCreateController);
     }).action("submit", &OFHttpCredentialsCreateController::submit);
}

void OFHttpCredentialsCreateController::awakeFromNib() {
    OFAccountSetupBaseController::awakeFromNib();
    // Runs the setup by hand when the view is already there, because no load will trigger it. If
    // the view is not loaded yet, the setup is left to the normal load.
    if (isViewLoaded()) viewDidLoad();
}

ui::TextField* OFHttpCredentialsCreateController::fieldWithTag(int32_t tag) {
    // Gives null before the view loads, when no view has the tag, or when the tagged view is not a
    // text field, so callers must check the result.
    return isViewLoaded() ? dynamic_cast<ui::TextField*>(view()->viewWithTag(tag)) : nullptr;
}

ui::TextField* OFHttpCredentialsCreateController::emailField() {
    return fieldWithTag(kEmailTag);
}

ui::TextField* OFHttpCredentialsCreateController::passwordField() {
    return fieldWithTag(kPasswordTag);
}

ui::TextField* OFHttpCredentialsCreateController::passwordConfirmationField() {
    return fieldWithTag(kConfirmationTag);
}

void OFHttpCredentialsCreateController::populateViewDataMap(OFViewDataMap* map) {
    map->addFieldReference("email", kEmailTag);
    map->addFieldReference("password", kPasswordTag);
    map->addFieldReference("password_confirmation", kConfirmationTag);
}

void OFHttpCredentialsCreateController::addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) {
    OFAccountSetupBaseController::addHiddenParameters(parameters);
    parameters->addAsciiParameter("credential_type", "http_basic");
}

std::string OFHttpCredentialsCreateController::refusalBeforeSending() {
    // The base class's refusal wins, so the fields are not even looked at when it objects.
    if (std::string refusal = OFAccountSetupBaseController::refusalBeforeSending(); !refusal.empty())
        return refusal;
    ui::TextField* email = emailField();
    ui::TextField* password = passwordField();
    ui::TextField* confirmation = passwordConfirmationField();
    if (!email || !password || !confirmation) return "The form is missing its fields.";
    // Only an empty address is refused here; its form is not checked, so "abc" passes on to the
    // password check.
    if (email->text().empty()) return kNoEmailRefusal;
    return passwordPairRefusal(password->text(), confirmation->text(), "password");
}

void OFHttpCredentialsCreateController::onFormSubmitted() {
    // Set before the base class carries on, so whatever it starts next already finds the flag.
    ZaruZudiv::setUserFlag(ZaruZudivKeys::kLastLoggedInUserHttpBasicCredential, true);
    OFAccountSetupBaseController::onFormSubmitted();
}

core::Ref<ui::ViewController> OFHttpCredentialsCreateController::controllerToPushOnCompletion() {
    core::Ref<OFShowMessageAndReturnController> screen =
        OFShowMessageAndReturnController::messageWithTitle(kSecuredMessageTitle, kSecuredMessage);
    // The message's heading is "Secure Account", while the screen's own title becomes "Account
    // Secured". If no screen could be made, null is returned.
    if (screen) screen->setTitle(kSecuredTitle);
    return screen;
}
