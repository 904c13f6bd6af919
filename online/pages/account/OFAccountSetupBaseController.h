#pragma once
// The base of every form that signs the player in or links one more
// credential to the signed-in account. It adds the installation's random id
// ("udid") to the request, and after the server accepted the form:
//  - adding a credential: records that the user has a non-device credential
//    and, when isComplete, pushes the completion screen or pops out;
//  - signing in as another account: under the loading screen, the stored
//    tokens are set aside and the device bootstraps again. Success goes on
//    (the completion delegate, else controllerToPushOnCompletion, else out
//    of the account screens). Failure puts the old tokens back and pushes
//    the dead end "ZaruZudiv was unable to log you in …": it is never shown
//    as a success.
//
// Forms carrying a password are sent only to an https server (or a loopback
// one, in tests); otherwise the form's error alert says so and nothing is
// sent. The password fields are emptied once the form is sent, and no
// field's value is ever logged.
//
// Leaving: a cancel without a cancel delegate dismisses the modal the form
// is in, if any; popping out goes back to the page below the account forms
// (adding a credential) or to the stack's root.
//
// Ownership: holds its delegates. Main thread only.
#include <optional>
#include <string>

#include "online/dashboard/forms/OFFormControllerHelper.h"
#include "online/pages/account/OFAccountFlow.h"

class OFAccountSetupBaseController : public OFFormControllerHelper {
public:
    bool addingAdditionalCredential() const { return m_addingAdditionalCredential; }
    void setAddingAdditionalCredential(bool adding) { m_addingAdditionalCredential = adding; }
    void setCancelDelegate(const OFDelegate& cancel) { m_cancelDelegate = cancel; }
    void setCompletionDelegate(const OFDelegate& completion) { m_completionDelegate = completion; }
    const OFDelegate& cancelDelegate() const { return m_cancelDelegate; }
    const OFDelegate& completionDelegate() const { return m_completionDelegate; }
    // The sign-in's answer must come even after the form left: it puts back or forgets the set-aside tokens.
    bool canReceiveCallbacksNow() override { return true; }

    virtual void cancelSetup();
    void pushCompletionControllerOrPopOut();
    void popOutOfAccountFlow();
    bool isInModalController();
    // The page to go back to after a linking form: controllerToPopTo when
    // set, else the page below the account forms (none when signing in).
    ui::ViewController* getControllerToPopTo();
    void setControllerToPopTo(ui::ViewController* controller) {
        m_controllerToPopTo = core::keepAlive(controller);
    }
    // "ShowMessageAndReturn" titled "Switch Accounts" with "You are now
    // logged into ZaruZudiv as:\n <name>" (null when that page is missing).
    static core::Ref<ui::ViewController> getStandardLoggedInController();
    // A password-bearing form may go to `serverUrl`: https, or plain http to
    // the loopback host.
    static bool isSafeForPasswords(const std::string& serverUrl);
    // Why a password must not be sent to the configured server now (empty:
    // it may be): every password-bearing form asks this before sending.
    static std::string passwordTransportRefusal();
    // Why a password typed twice must not be sent (empty: it may be): "Please
    // enter your <what> twice." when either is empty, "The <what> and its
    // confirmation do not match." when they differ.
    static std::string passwordPairRefusal(const std::string& password, const std::string& confirmation,
                                           const std::string& what);
    // "ShowMessageAndReturn" titled "Finding Friends" with `messageTitle`
    // and `message`: a linked network's confirmation.
    static core::Ref<ui::ViewController> connectedController(const std::string& messageTitle,
                                                             const std::string& message);

protected:
    OFAccountSetupBaseController() = default;
    virtual core::Ref<ui::ViewController> controllerToPushOnCompletion() { return nullptr; }
    virtual bool isComplete() { return true; }
    // The tags of the fields whose values are passwords (emptied once sent).
    virtual std::vector<int32_t> passwordFieldTags() { return {}; }
    void addHiddenParameters(OFHttpNestedQueryStringWriter* parameters) override;
    void onFormSubmitted() override;
    void onAfterFormSubmitted() override;
    std::string refusalBeforeSending() override;

private:
    void bootstrapDone(core::Object*, core::Object*);
    void bootstrapFailed(core::Object*, core::Object*);

    bool m_addingAdditionalCredential = false;
    OFDelegate m_cancelDelegate;
    OFDelegate m_completionDelegate;
    OFAccountFlow::SetAsideTokens m_setAsideTokens;
    core::Ref<ui::ViewController> m_controllerToPopTo;
};
