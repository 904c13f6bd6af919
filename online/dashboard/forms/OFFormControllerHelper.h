#pragma once
// The base of every dashboard screen that is a form. The editable views
// carry the tags 1, 2, 3, … in focus order; a view-data map (filled by
// populateViewDataMap) names the request field of each tag.
//
// On load the form becomes the delegate of the text fields and text views
// below its view that have none; one with its own keeps it.
//
// Return key: in the field tagged n, the view tagged n + 1 takes the focus
// when it is a text field or text view; another view there only ends the
// editing; no view there submits the form.
//
// A form is a page (OFViewController): it turns only to the dashboard's
// orientation and, while a submission is in flight, shows the page's loading
// screen: the dashboard stack's indicator when the form sits in one; a form
// shown outside a dashboard stack shows the page's own overlay with
// getLoadingScreenText instead.
//
// Submitting (onSubmitForm): ignored while a submission is in flight;
// otherwise the loading screen shows, the keyboard goes, and the values of the
// mapped views are written as `<resource>[<field>]` parameters (the
// getter's exact-class writers), with addHiddenParameters, through the
// request provider (request type 2, the banner with getLoadingScreenText).
// Success ends in onFormSubmitted. A failure (after the client core's own
// handling, e.g. its retry message) shows the alert "Oops! There was a
// problem:" listing the reply's `<errors>`: a "base" error as its reason on
// a line, any other as "- field: reason", button "Ok"; a reply without
// errors shows the failure's description "text (domain[code])", button
// "Ok.". The form stays filled in and can be sent again. A refusal for
// missing extended credentials (430) shows nothing: the client core's
// credential screens hold the request and send it again, and its answer
// ends here as any other would.
//
// Keyboard: while it is up (not on a large screen) the first scroll view of
// the form shrinks to end above it, keeping the field being edited in view,
// and grows back when it goes. A form without a scroll view (an interface
// file's plain page) scrolls its view's contents up instead, just enough to
// show the field being edited above the keyboard (a tall text view's first
// lines; its top kept in view), for
// each field the focus moves to, and back down when the keyboard goes; the
// navigation bar stays where it is. A keyboard of no height (a desktop's
// physical one) moves nothing.
//
// Hooks of a form:
//
// | hook                                   | a form                                  | checked   |
// |----------------------------------------|-----------------------------------------|-----------|
// | registerActionsNow                     | required                                | compiling |
// | singularResourceName,                  | required of a form that submits         | running   |
// | getFormSubmissionUrl, onFormSubmitted  |                                         |           |
// | the others (populateViewDataMap, …)    | optional                                |           |
//
// "compiling": pure here, so a form without it cannot be made. "running":
// whether a form submits is its actions' run-time choice (a form of buttons,
// the account type chooser, never does), so a missing one is only logged
// when a submission reaches it: "Controller '<class>' forgot to override
// '<operation>'".
//
// canReceiveCallbacksNow answers whether the form is on a navigation stack
// (see OFTableControllerHelper.h for when a page may answer true instead).
//
// Ownership: the controller owns its HTTP service (cancelled when the screen
// goes), the map and the actions; text views are delegates-weak. Main thread.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "online/client/net/OFNotificationData.h"
#include "online/client/net/OFProvider.h"
#include "online/dashboard/forms/OFViewDataMap.h"
#include "online/dashboard/loader/OFViewController.h"
#include "online/kernel/delegate/OFDelegate.h"
#include "online/kernel/net/OFHttpService.h"
#include "online/kernel/serializer/OFHttpNestedQueryStringWriter.h"
#include "platform/core/Value.h"
#include "platform/ui/tables/ScrollView.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"

class OAuthAPIRequestLoader;

class OFFormControllerHelper : public OFViewController,
                               public OFCallbackable,
                               public ui::TextFieldDelegate,
                               public ui::TextViewDelegate {
public:
    static constexpr const char* kErrorTitle = "Oops! There was a problem:";
    static constexpr int kExtendedCredentialsStatus = 430;

    // ---- actions by tag ----
    // A tag that already has an action keeps its first one.
    void registerActionForTag(int32_t tag, std::function<void()> action);
    // Runs the action of the sender's tag; nothing without one.
    void onTriggerAction(ui::View* sender);

    // ---- submitting ----
    void onSubmitForm(ui::View* sender);
    bool isSubmitting() const { return m_isSubmitting; }
    // The stack's indicator or the page's own overlay is up.
    bool isShowingLoadingScreen() const;
    // The provider to send through; default: the running client's.
    void setProvider(OFProvider* provider) { m_provider = core::keepAlive(provider); }

    // ---- state, for screens and tests ----
    OFViewDataMap* viewDataMap() const { return m_viewDataMap.get(); }
    ui::ScrollView* scrollContainer() const { return m_scrollContainer.get(); }
    ui::View* activeTextField() const { return m_activeTextField.lock().get(); }
    bool isKeyboardShown() const { return m_isKeyboardShown; }
    OFHttpService* httpService() const { return m_httpService.get(); }

    // ---- the controller's life ----
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool canReceiveCallbacksNow() override;

    // ---- editing ----
    void textFieldDidBeginEditing(ui::TextField* field) override { beginEditing(field); }
    void textFieldDidEndEditing(ui::TextField* field) override { endEditing(field); }
    bool textFieldShouldReturn(ui::TextField* field) override;
    void textViewDidBeginEditing(ui::TextView* view) override { beginEditing(view); }
    void textViewDidEndEditing(ui::TextView* view) override { endEditing(view); }
    void keyboardDidShow(const core::Value& userInfo);
    void keyboardDidHide();

protected:
    OFFormControllerHelper() = default;
    ~OFFormControllerHelper() override;

    // ---- what subclasses provide ----
    virtual std::string singularResourceName();
    virtual std::string getFormSubmissionUrl();
    virtual void onFormSubmitted();
    virtual void registerActionsNow() = 0;
    virtual void populateViewDataMap(OFViewDataMap* /*map*/) {}
    virtual void addHiddenParameters(OFHttpNestedQueryStringWriter* /*parameters*/) {}
    virtual void onBeforeFormSubmitted() {}
    virtual void onAfterFormSubmitted() {}
    virtual void onPresentingErrorDialog() {}
    // Why the form must not be sent now (shown in the error alert; nothing
    // is sent); empty when it may be.
    virtual std::string refusalBeforeSending() { return {}; }
    virtual std::string getHTTPMethod() { return "POST"; }
    std::string getLoadingScreenText() const override { return "Submitting"; }
    virtual bool shouldUseOAuth() { return true; }
    virtual bool shouldShowLoadingScreenWhileSubmitting() { return true; }
    virtual bool shouldDismissKeyboardWhenSubmitting() { return true; }
    // Shows the error alert; tests and screens may catch it.
    virtual void presentErrorAlert(const std::string& title, const std::string& message,
                                   const std::string& button);
    // In a dashboard stack, its indicator; outside one, the page's own overlay.
    void showLoadingScreen() override;
    void hideLoadingScreen() override;

    // The alert's message and button for a failed request's reply.
    struct ErrorText {
        std::string message;
        std::string button;
    };
    static ErrorText errorTextForReply(const std::string& body, const std::string& fallback);

private:
    void submitForm();
    void requestResponded(core::Object* loader, core::Object* param);
    void requestErrored(core::Object* loader, core::Object* param);
    void beginEditing(ui::View* view);
    void endEditing(ui::View* view);
    void scrollToActiveTextField();
    // The plain page's contents scrolled so the active field clears the
    // keyboard's top (m_keyboardTop), or back to 0 when it is down.
    void liftActiveFieldAboveKeyboard();
    void forgotToOverride(const char* operation) const;
    void stopObservingKeyboard();

    std::map<int32_t, std::function<void()>> m_tagActions;
    core::Ref<ui::ScrollView> m_scrollContainer;
    core::Weak<ui::View> m_activeTextField;
    OFPointer<OFViewDataMap> m_viewDataMap;
    core::Ref<OFHttpService> m_httpService;
    core::Ref<OFProvider> m_provider;
    bool m_isKeyboardShown = false;
    float m_viewHeightWithoutKeyboard = 0;
    gfx::Rect m_keyboardFrame;  // in the window, while it is up
    bool m_isSubmitting = false;
    core::Ref<core::Object> m_keyboardShowObserver;
    core::Ref<core::Object> m_keyboardHideObserver;
};
