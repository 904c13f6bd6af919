/*
 * Carries an account form from the check before sending to the screen shown afterwards. Before
 * sending, a form that names password fields is refused unless the server address qualifies;
 * afterwards those fields are emptied. Acceptance then splits on m_addingAdditionalCredential:
 * linking finishes at once, while signing in sets the stored tokens aside and bootstraps, and the
 * two bootstrap callbacks settle what becomes of them. Both successful routes meet in
 * pushCompletionControllerOrPopOut, which subclasses steer through controllerToPushOnCompletion.
 */
#include "online/pages/account/OFAccountSetupBaseController.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/client/front/ZaruZudivKeys.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/kernel/settings/OFSettings.h"
#include "online/pages/shell/OFShowMessageAndReturnController.h"
#include "platform/core/Format.h"
#include "platform/ui/navigation/NavigationController.h"

bool OFAccountSetupBaseController::isSafeForPasswords(const std::string& serverUrl) {
    if (serverUrl.rfind("https://", 0) == 0) return true;
    for (const char* loopback : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
        const std::string prefix = loopback;
        if (serverUrl.rfind(prefix, 0) == 0 &&
            (serverUrl.size() == prefix.size() || serverUrl[prefix.size()] == ':' ||
             serverUrl[prefix.size()] == '/'))
            return true;
    }
    return false;
}

// An empty string lets the form go. A form that lists no password tags skips the transport check.
std::string OFAccountSetupBaseController::refusalBeforeSending() {
    if (passwordFieldTags().empty()) return {};
    return passwordTransportRefusal();
}

std::string OFAccountSetupBaseController::passwordTransportRefusal() {
    const OFSettings* settings = OFSettings::Instance();
    // Missing settings give an empty address, which isSafeForPasswords rejects, so the password is
    // withheld when the server is unknown.
    const std::string url = settings ? settings->getSettingOr("server-url") : std::string();
    if (isSafeForPasswords(url)) return {};
    return "Your password can only be sent over a secure connection, and this server's is not secure.";
}

std::string OFAccountSetupBaseController::passwordPairRefusal(const std::string& password,
                                                              const std::string& confirmation,
                                                              const std::string& what) {
    // Emptiness is tested first, because two empty entries are equal and would otherwise pass as a
    // match.
    if (password.empty() || confirmation.empty()) return "Please enter your " + what + " twice.";
    if (password != confirmation) return "The " + what + " and its confirmation do not match.";
    return {};
}

void OFAccountSetupBaseController::addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) {
    parameters->addAsciiParameter("udid", ZaruZudiv::deviceIdentifier());
}

void OFAccountSetupBaseController::onAfterFormSubmitted() {
    if (!isViewLoaded()) return;
    // A tag with no view, or with a view that is not a text field, is skipped by the cast.
    for (int32_t tag : passwordFieldTags())
        if (auto* field = dynamic_cast<ui::TextField*>(view()->viewWithTag(tag))) field->setText("");
}

void OFAccountSetupBaseController::onFormSubmitted() {
    // Linking keeps the current sign-in, so no tokens move and no bootstrap runs. When isComplete
    // is false the form stays where it is, though the flag has already been recorded.
    if (m_addingAdditionalCredential) {
        ZaruZudiv::setUserFlag(ZaruZudivKeys::kLastLoggedInUserNonDeviceCredential, true);
        if (isComplete()) pushCompletionControllerOrPopOut();
        return;
    }
    showLoadingScreen();
    // This must come before doBootstrap: with the old tokens still in place the bootstrap would
    // not sign in anew as the other account.
    m_setAsideTokens.setAside();
    ZaruZudiv::doBootstrap(false, std::nullopt,
                           OFDelegate(this, CORE_SELECTOR(OFAccountSetupBaseController, bootstrapDone)),
                           OFDelegate(this, CORE_SELECTOR(OFAccountSetupBaseController, bootstrapFailed)));
}

void OFAccountSetupBaseController::bootstrapDone(core::Object*, core::Object*) {
    // The kept tokens belong to the previous account and are dropped now that the new sign-in has
    // succeeded.
    m_setAsideTokens.forget();
    hideLoadingScreen();
    // The other tabs show the new player when next chosen, however the form
    // was reached.
    OFDashboard::reloadInactiveTabBars();
    pushCompletionControllerOrPopOut();
}

// The sign-in did not take: the player keeps the account they had, and is
// told so rather than shown a success.
void OFAccountSetupBaseController::bootstrapFailed(core::Object*, core::Object*) {
    hideLoadingScreen();
    // The old tokens return before the failure screen is pushed, so the former account's
    // credentials are in place by the time the player can act.
    m_setAsideTokens.putBack();
    OFAccountFlow::pushUnableToLogIn(navigationController());
}

// The first match wins: a valid completion delegate takes over entirely, then the subclass's next
// screen, and with neither the form leaves the account screens.
void OFAccountSetupBaseController::pushCompletionControllerOrPopOut() {
    if (m_completionDelegate.isValid()) {
        m_completionDelegate.invoke();
        return;
    }
    core::Ref<ui::ViewController> next = controllerToPushOnCompletion();
    if (!next) {
        popOutOfAccountFlow();
        return;
    }
    // The form behind the next screen has already been accepted, so the player gets no back button
    // to it.
    next->navigationItem()->setHidesBackButton(true);
    if (auto* message = dynamic_cast<OFShowMessageAndReturnController*>(next.get()))
        message->setControllerToPopTo(getControllerToPopTo());
    if (navigationController()) navigationController()->pushViewController(next.get(), true);
}

void OFAccountSetupBaseController::popOutOfAccountFlow() {
    ui::NavigationController* nav = navigationController();
    // A true answer also proves that nav and its parent are not null, which the next line relies
    // on.
    if (isInModalController()) {
        nav->parentViewController()->dismissModalViewControllerAnimated(true);
    } else if (ui::ViewController* target = getControllerToPopTo()) {
        nav->popToViewController(target, true);
    } else if (nav) {
        nav->popToRootViewControllerAnimated(true);
    }
}

// Being inside a parent is not enough; that parent must also be presenting a modal.
bool OFAccountSetupBaseController::isInModalController() {
    ui::NavigationController* nav = navigationController();
    ui::ViewController* parent = nav ? nav->parentViewController() : nullptr;
    return parent && parent->modalViewController();
}

ui::ViewController* OFAccountSetupBaseController::getControllerToPopTo() {
    if (m_controllerToPopTo) return m_controllerToPopTo.get();
    if (!m_addingAdditionalCredential || !navigationController()) return nullptr;
    const auto& stack = navigationController()->viewControllers();
    // Walks down from the top and stops before index 0. For root, settings, form, form it skips
    // indexes 3 and 2 and returns settings at 1. For root and one form it finds nothing, and
    // popOutOfAccountFlow then goes to the root.
    for (size_t i = stack.size(); i-- > 1;)
        if (!dynamic_cast<OFAccountSetupBaseController*>(stack[i].get())) return stack[i].get();
    return nullptr;
}

// A valid cancel delegate replaces the default entirely, so it must close the form itself. A form
// that has no delegate and is not in a modal stays where it is.
void OFAccountSetupBaseController::cancelSetup() {
    if (m_cancelDelegate.isValid())
        m_cancelDelegate.invoke();
    else if (isInModalController())
        navigationController()->parentViewController()->dismissModalViewControllerAnimated(true);
}

// The name is read when the screen is built, so call this after the bootstrap has finished or it
// will show the previous player.
core::Ref<ui::ViewController> OFAccountSetupBaseController::getStandardLoggedInController() {
    core::Ref<OFShowMessageAndReturnController> screen = OFShowMessageAndReturnController::messageWithTitle(
        "Switch Accounts", core::format("You are now logged into ZaruZudiv as:\n %s",
                                        ZaruZudiv::lastLoggedInUserName().c_str()));
    if (screen) screen->navigationItem()->setHidesBackButton(true);
    return screen;
}

core::Ref<ui::ViewController> OFAccountSetupBaseController::connectedController(
    const std::string& messageTitle, const std::string& message) {
    core::Ref<OFShowMessageAndReturnController> screen =
        OFShowMessageAndReturnController::messageWithTitle(messageTitle, message);
    if (screen) screen->setTitle("Finding Friends");
    return screen;
}
